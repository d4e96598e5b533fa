/*
 * Paints a themed button into the palette window and turns a tracked click into a named command.
 * The reading constructor and WritePayload walk the same fields in the same order, so a change to
 * one needs the other. A button read from a payload joins the command binding under command_name,
 * and registered records that for the destructor; the other two constructors leave it false. Draw
 * picks the face from disabled and pressed, which SetEnabled and click tracking change.
 */
#include "palettes/push_btn_object.h"

#include "palettes/button_internal.h"
#include "palettes/palette_compiler_internal.h"
#include "palettes/palette_layer_source.h"
#include "platform/okt_theme.h"
#include "script/command_binding.h"
#include "toolkit/counted_string.h"

namespace {

constexpr int16_t kPushLabelInset = 4;
constexpr int16_t kPushFitExtra = 16;
// The two picture ids a push button stores but never shows.
constexpr int16_t kPushNoPicture = -1;

} // namespace

// The parts must add up to kPayloadSize: 4 bytes of picture ids, 4 single bytes, 3 words (6 bytes)
// and three 64-byte name fields (192) make 206.
push_btn_object::push_btn_object(PaletteReadCursor& cursor) : palette_obj(cursor)
{
    cursor.skip(4); // the two picture ids, always -1
    cursor.u8();    // reserved, written 0
    disabled = cursor.u8();
    cursor.u8(); // reserved, written 0
    pressed = cursor.u8();
    for (int16_t& w : words)
        w = cursor.s16();
    cursor.counted(label_text, kButtonNameField);
    cursor.counted(command_name, kButtonNameField);
    cursor.counted(third_name, kButtonNameField);
    // Registration is keyed by command_name, so it has to follow the reads above.
    command_binding_by_name(kBindCommand, nullptr, 0, this, command_name, nullptr);
    registered = true;
    flags |= kObjHotTracking;
}

push_btn_object::push_btn_object(const PaletteLayerSource& source) : palette_obj(source) {}

push_btn_object::push_btn_object(int16_t id, uint32_t object_flags, PaletteRecord* owner_record,
                                 PaletteStateRecord* state, const OktRect* rect, const uint8_t* label,
                                 const uint8_t* command)
    : palette_obj(id, kPushBtnObject, object_flags | kObjHotTracking, owner_record, state, rect, label)
{
    pstr_copy_to_str63(command_name, command);
}

push_btn_object::~push_btn_object()
{
    if (registered)
        command_binding_by_name(kUnbindCommand, nullptr, 0, this, command_name, nullptr);
}

void push_btn_object::WritePayload(PaletteWriteCursor& out) const
{
    out.s16(kPushNoPicture);
    out.s16(kPushNoPicture);
    out.u8(0);
    out.u8(disabled);
    out.u8(0);
    out.u8(pressed);
    for (int16_t w : words)
        out.s16(w);
    out.counted(label_text, kButtonNameField);
    out.counted(command_name, kButtonNameField);
    out.counted(third_name, kButtonNameField);
}

bool push_btn_object::Draw(PixelMapHandle, const OktRect& clip, int16_t pass)
{
    // The result is false whether or not the button was painted.
    if (pass != kPassWindow || !rects_meet(draw_rect, clip))
        return false;
    set_button_port(*this);
    const int16_t state = face_theme_state(disabled != 0, pressed != 0, false, hot_object() == this);
    OktDrawThemePart(kOktThemeButtonClass, kOktThemePushButtonPart, state, &bounds);
    OktRect label = bounds;
    // Narrows the text area at the left and right only: bounds from 10 to 90 give a label from 14
    // to 86.
    OktInsetRect(&label, kPushLabelInset, 0);
    draw_button_label(name, label, 1, disabled != 0);
    return false;
}

bool push_btn_object::TrackClick(const OktEventRecord& event)
{
    // This runs before the disabled test, so a click handled here never reaches the code below.
    if (custom_button_click(*this, event) == CustomClick::kHandled)
        return true;
    // A disabled button still consumes the click, but sends nothing.
    if (disabled != 0)
        return true;
    palette_object_send_command();
    set_button_port(*this);
    if (track_pressed_byte(*this, pressed))
        send_and_release(*this, pressed, command_name, event.modifiers);
    return true;
}

void push_btn_object::FitToContent()
{
    fit_button_to_label(*this, kPushFitExtra);
}

void push_btn_object::SetEnabled(bool enabled, bool mode)
{
    store_and_redraw(*this, disabled, enabled ? 0 : 1, mode);
}
