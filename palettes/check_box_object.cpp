/*
 * Keeps a check box's value and turns a completed click into a toggle and a named command. Reading
 * and writing the payload share one field order, while drawing and fitting go through the shared
 * button helpers. SetIndexValue ends in SetOnOff, which stores the value but, unlike a click,
 * dispatches no command itself.
 */
#include "palettes/check_box_object.h"

#include <algorithm>

#include "palettes/button_internal.h"
#include "palettes/palette_compiler_internal.h"
#include "palettes/palette_drawing.h"
#include "palettes/palette_layer_source.h"
#include "platform/okt_theme.h"
#include "script/state_binding.h"

namespace {

// Room for the box and its gap left of the label.
constexpr int16_t kCheckLabelRoom = 15;

} // namespace

check_box_object::check_box_object(PaletteReadCursor& cursor) : palette_obj(cursor)
{
    checked = cursor.u8();
    disabled = cursor.u8();
    pressed = cursor.u8();
    reserved_3 = cursor.u8();
    for (int16_t& w : words)
        w = cursor.s16();
    cursor.counted(label_text, kButtonNameField);
    cursor.counted(command_name, kButtonNameField);
    cursor.counted(state_name, kButtonNameField);
    // The name can run past the bounds: with left 10 and text 40 wide the label ends at 65, so a
    // draw rect ending at 60 grows to 65 and one ending at 80 stays. The bounds are not widened,
    // so presses still track over the original area.
    const int label_right = bounds.left + palette_text_width(name) + kCheckLabelRoom;
    draw_rect.right = static_cast<int16_t>(std::max<int>(draw_rect.right, label_right));
    BindState(true);
    flags |= kObjHotTracking;
}

check_box_object::check_box_object(const PaletteLayerSource& source) : palette_obj(source)
{
    words[0] = -1;
    words[1] = -1;
    words[2] = 9;
}

void check_box_object::WritePayload(PaletteWriteCursor& out) const
{
    out.u8(checked);
    out.u8(disabled);
    out.u8(pressed);
    out.u8(reserved_3);
    for (int16_t w : words)
        out.s16(w);
    out.counted(label_text, kButtonNameField);
    out.counted(command_name, kButtonNameField);
    out.counted(state_name, kButtonNameField);
}

bool check_box_object::Draw(PixelMapHandle, const OktRect& clip, int16_t pass)
{
    if (pass != kPassWindow || !rects_meet(draw_rect, clip))
        return false;
    draw_marked_button(*this, kOktThemeCheckBoxPart, checked != 0, disabled != 0, pressed != 0);
    return false;
}

bool check_box_object::TrackClick(const OktEventRecord& event)
{
    if (disabled != 0)
        return false;
    palette_object_send_command();
    set_button_port(*this);
    // A release outside has already cleared pressed and redrawn the box, so leaving here keeps the
    // old value.
    if (!track_pressed_byte(*this, pressed))
        return false;
    checked = checked != 0 ? 0 : 1;
    // Cleared before the redraw, so that one drawing shows the new mark at rest.
    pressed = 0;
    Redraw(true);
    dispatch_named_command(command_name, this, 0, event.modifiers);
    return true;
}

void check_box_object::FitToContent()
{
    fit_button_to_label(*this, kMarkedFitExtra);
}

void check_box_object::BindState(bool bind)
{
    bind_state_object_by_name(bind, state_name, this);
}

void check_box_object::SetEnabled(bool enabled, bool mode)
{
    store_and_redraw(*this, disabled, enabled ? 0 : 1, mode);
}

void check_box_object::SetOnOff(bool on, bool mode)
{
    // Setting the value already held causes no redraw.
    store_and_redraw(*this, checked, on ? 1 : 0, mode);
}

void check_box_object::SetIndexValue(int16_t value, bool mode)
{
    SetOnOff(value != 0, mode);
}
