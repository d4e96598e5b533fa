// The command a palette object sends, as menus and tool tips show it.
#include "palettes/button_2_state_object.h"
#include "palettes/check_box_object.h"
#include "palettes/edit_text_object.h"
#include "palettes/mini_btn_object.h"
#include "palettes/narrow_slider_object.h"
#include "palettes/palette_obj.h"
#include "palettes/popup_object.h"
#include "palettes/push_btn_object.h"
#include "palettes/rect_picture_menu_object.h"
#include "palettes/rect_picture_object.h"
#include "palettes/slider_object.h"
#include "script/menu_services.h"
#include "toolkit/counted_string.h"

namespace {

// The cast is unchecked, so Object must be the class that the object's type number stands for.
// sent_command keeps the two paired, one case for each class.
template <class Object> const uint8_t* command_of(const palette_obj* object)
{
    return static_cast<const Object*>(object)->command_name;
}

// The command name field of the classes that send one; null for the others.
const uint8_t* sent_command(const palette_obj* object)
{
    // A class that sends a command needs its own case here. Without one it falls to the default,
    // and palette_item_text leaves its text empty.
    switch (object->type) {
    case kButton2StateObject:
        return command_of<button_2_state_object>(object);
    case kSliderObject:
        return command_of<slider_object>(object);
    case kPopupObject:
        return command_of<popup_object>(object);
    case kPushBtnObject:
        return command_of<push_btn_object>(object);
    case kMiniBtnObject:
        return command_of<mini_btn_object>(object);
    case kRectPictureObject:
        return command_of<rect_picture_object>(object);
    case kNarrowSliderObject:
        return command_of<narrow_slider_object>(object);
    case kCheckBoxObject:
        return command_of<check_box_object>(object);
    case kEditTextObject:
        return command_of<edit_text_object>(object);
    case kRectPictureMenuObject:
        return command_of<rect_picture_menu_object>(object);
    default:
        return nullptr;
    }
}

} // namespace

// Leaves a valid counted string whatever the object: the length byte is cleared first, so a null
// object, or one of a class without a command, gives the empty string. The text must not be null
// and needs room for the length byte and the whole command name, since no size is passed.
void palette_item_text(palette_obj* object, uint8_t* text)
{
    text[0] = 0;
    if (object == nullptr)
        return;
    if (const uint8_t* command = sent_command(object))
        pstr_copy(text, command);
}
