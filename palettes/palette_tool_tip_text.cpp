// What a palette object's tip says: by its class, its label or the name of
// the member its group has selected, else its name.
#include "palettes/palette_windows.h"

#include "palettes/button_2_state_object.h"
#include "palettes/check_box_object.h"
#include "palettes/edit_text_object.h"
#include "palettes/masked_24_bit_object.h"
#include "palettes/mini_btn_object.h"
#include "palettes/narrow_slider_object.h"
#include "palettes/palette_obj.h"
#include "palettes/palette_records.h"
#include "palettes/popup_object.h"
#include "palettes/push_btn_object.h"
#include "palettes/rect_picture_object.h"
#include "palettes/rect_program_object.h"
#include "palettes/rect_rb_icon_object.h"
#include "palettes/slider_object.h"
#include "toolkit/counted_string.h"

namespace {

// The 64-byte counted label of the classes that carry one first in their
// payload; null for the others.
const uint8_t* label_of(palette_obj* object)
{
    // The type number decides which cast is valid, so the case and the class must agree. Radio
    // buttons are not listed: they get null here, and their tip stays the object's name.
    switch (object->type) {
    case kMasked24BitObject:
        return static_cast<masked_24_bit_object*>(object)->text;
    case kButton2StateObject:
        return static_cast<button_2_state_object*>(object)->label_text;
    case kRectProgramObject:
        return static_cast<rect_program_object*>(object)->text;
    case kSliderObject:
        return static_cast<slider_object*>(object)->label_text;
    case kPopupObject:
        return static_cast<popup_object*>(object)->text;
    case kPushBtnObject:
        return static_cast<push_btn_object*>(object)->label_text;
    case kMiniBtnObject:
        return static_cast<mini_btn_object*>(object)->label_text;
    case kNarrowSliderObject:
        return static_cast<narrow_slider_object*>(object)->label_text;
    case kCheckBoxObject:
        return static_cast<check_box_object*>(object)->label_text;
    case kRectPictureObject:
        return static_cast<rect_picture_object*>(object)->text;
    case kEditTextObject:
        return static_cast<edit_text_object*>(object)->text;
    default:
        return nullptr;
    }
}

// A null or empty label leaves the text as it is, so the caller chooses the fallback by what it
// writes beforehand.
void copy_or_keep(uint8_t* text, const uint8_t* label)
{
    if (label != nullptr && label[0] != 0)
        pstr_copy(text, label);
}

} // namespace

// Writes the object's name first and lets the class replace it, keep it or clear it. An empty
// result means no tip, and the search in tip_from then goes on to the next object. The buffer must
// hold any counted name or label; tip_from passes 256 bytes.
void palette_object_tip_text(palette_obj* object, uint8_t* text, const OktEventRecord&)
{
    text[0] = 0;
    if (object == nullptr)
        return;
    pstr_copy(text, object->name);
    switch (object->type) {
    case kMasked24BitObject:
    case kRectPictureObject:
        copy_or_keep(text, label_of(object));
        return;
    case kRectRbIconObject:
    case kRectRbIconXObject: {
        // An icon with alternatives names the one it shows.
        const RadioGroupRecord* group = static_cast<rect_rb_icon_object*>(object)->radio.switch_group;
        // Without a group, or with nothing selected in it, the icon's own name stays.
        if (group != nullptr && group->selected_member != nullptr)
            pstr_copy(text, group->selected_member->name);
        return;
    }
    case kButton2StateObject:
    case kRectProgramObject:
    case kSliderObject:
    case kPopupObject:
    case kPushBtnObject:
    case kMiniBtnObject:
    case kNarrowSliderObject:
    case kRadioBtnObject:
    case kEditTextObject:
        copy_or_keep(text, label_of(object));
        return;
    case kCheckBoxObject:
        // A check box does not fall back to its name: with the name cleared, one without a label
        // gives no tip.
        text[0] = 0;
        copy_or_keep(text, label_of(object));
        return;
    case kQuickdrawRectObject:
    // These two keep the name written above, as they have no label to prefer.
    case kRectPictureMenuObject:
        return;
    default:
        // The remaining classes, score cards among them, give no tip of their own; card_tip looks
        // at a card's children instead.
        text[0] = 0;
        return;
    }
}
