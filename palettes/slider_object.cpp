/*
 * Runs a slider with a value box: a slider control does the dragging and shows the label, and an
 * edit record takes typed numbers. Both show one 16.16 variable, reached through the control: the
 * object's own `value` at first, or another once the attach procedure has set it. A drag or an
 * arrow key changes that variable at once, while typed text waits in the edit record until
 * GetFixedValue reads it. Redraw either draws at once or invalidates an area, and Draw then places
 * the thumb and refreshes the box from the variable. The control and the edit record keep their
 * own rectangles and window, so moves, resizes and owner changes must be passed on to them.
 */
#include "palettes/slider_object.h"
#include "palettes/palette_compiler_internal.h"
#include "palettes/palette_content_port.h"
#include "palettes/palette_layer_source.h"

#include "palettes/palette_records.h"
#include "palettes/value_field.h"
#include "platform/okt_colors.h"
#include "platform/okt_fonts.h"
#include "platform/okt_geometry.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_textedit.h"
#include "platform/okt_theme.h"
#include "platform/okt_windows.h"
#include "script/command_dispatch.h"
#include "script/palette_callbacks.h"
#include "script/state_binding.h"
#include "shell/dialog_numbers.h"
#include "shell/dialog_slider.h"
#include "shell/label_drawing.h"
#include "toolkit/ui_fonts.h"

namespace {

// Keeps the high byte of each 16-bit component and packs them as 0xRRGGBB: red 0xFFFF, green
// 0x8000, blue 0 gives 0xFF8000.
uint32_t rgb_word(const OktRGBColor& c)
{
    return (uint32_t(c.red >> 8) << 16) | (uint32_t(c.green >> 8) << 8) | uint32_t(c.blue >> 8);
}

// The size of the palette's content that shows now (width in h, height in
// v): a closed state's closed size when it has one.
OktPoint visible_content_size(const PaletteRecord& palette)
{
    const PaletteStateRecord* state = palette.current_state_record;
    if (state == nullptr)
        return OktPoint{palette.height, palette.width};
    // Both closed dimensions must be positive; with either one at 0, a closed state still reports
    // its full size.
    if (state->closed && state->closed_width > 0 && state->closed_height > 0)
        return OktPoint{state->closed_height, state->closed_width};
    return OktPoint{state->height, state->width};
}

// The control's value-text procedure: draws its label (and value) texts
// inside what the palette shows, left-aligned over the object's height.
void draw_slider_text(void* data, const uint8_t* text, const OktRect& box, const OktRGBColor* color)
{
    // `data` is the `this` that the constructor handed over with this procedure.
    auto* slider = static_cast<slider_object*>(data);
    if (slider == nullptr || slider->owner == nullptr)
        return;
    OktWindowRecord* window = slider->OwnerWindow();
    if (window == nullptr || !window->visible)
        return;
    const OktPoint size = visible_content_size(*slider->owner);
    const OktRect shown_area{0, 0, size.v, size.h};
    OktRect shown{};
    if (!OktSectRect(&box, &shown_area, &shown))
        return;
    // The line is as wide as the measured text, so `box` supplies only the left edge here, besides
    // its part in the `shown` area passed to the port scope.
    const int16_t width = measure_label_text(text, kValueFieldLabelKind).width;
    const OktRect line{slider->draw_rect.top, box.left, slider->draw_rect.bottom, int16_t(box.left + width)};
    PalettePortScope scope(window, &shown);
    draw_label_text_color(text, line, kValueFieldLabelKind, 0,
                          color != nullptr ? rgb_word(*color) : 0x000000);
}

// Compares the low 16 bits only, so whatever the upper half of the message carries does not
// matter.
bool is_arrow_key(uint32_t message, uint32_t arrow)
{
    return (message & 0xFFFF) == arrow;
}

} // namespace

// The order of reads is the stored format: 30 bytes of numbers, then three 64-byte texts, 222 in
// all. WriteFields must keep the same order and widths.
void SliderPayload::ReadPayload(PaletteReadCursor& cursor)
{
    value = cursor.s32();
    kept_word_4 = cursor.s16();
    kept_byte_6 = cursor.u8();
    kept_byte_7 = cursor.u8();
    disabled = cursor.u8();
    // Must still be consumed, or `minimum` and everything after it would be read one byte early.
    cursor.u8(); // reserved
    minimum = cursor.s32();
    maximum = cursor.s32();
    step = cursor.s32();
    font_id = cursor.s16();
    text_size = cursor.s16();
    display_kind = cursor.s16();
    kept_word_28 = cursor.s16();
    cursor.counted(label_text, sizeof label_text);
    cursor.counted(command_name, sizeof command_name);
    cursor.counted(state_name, sizeof state_name);
}

void SliderPayload::WriteFields(PaletteWriteCursor& out) const
{
    out.s32(value);
    out.s16(kept_word_4);
    out.u8(kept_byte_6);
    out.u8(kept_byte_7);
    out.u8(disabled);
    out.u8(0);
    out.s32(minimum);
    out.s32(maximum);
    out.s32(step);
    out.s16(font_id);
    out.s16(text_size);
    out.s16(display_kind);
    out.s16(kept_word_28);
    out.counted(label_text, sizeof label_text);
    out.counted(command_name, sizeof command_name);
    out.counted(state_name, sizeof state_name);
}

// The payload is read first because the control is built from its range, step and display kind.
// The control exists before the attach procedure runs, and the state is bound last, when both
// control and value box have been set up.
slider_object::slider_object(PaletteReadCursor& cursor) : palette_obj(cursor)
{
    ReadPayload(cursor);
    // The value box grows by one pixel above and below, and the drawing rectangle takes the same
    // top and bottom so that Draw's overlap test covers it.
    extra_hit_rect.top = int16_t(extra_hit_rect.top - 1);
    extra_hit_rect.bottom = int16_t(extra_hit_rect.bottom + 1);
    draw_rect.top = extra_hit_rect.top;
    draw_rect.bottom = extra_hit_rect.bottom;

    OktRect box = bounds;
    box.bottom = int16_t(box.bottom + 3);
    char label[sizeof name + 1] = {};
    pstr_to_cstr(name, label);
    // The control receives the address of `value`, not a copy, so this object must stay at its
    // address for as long as the control uses it.
    control_ = slider_new(box, minimum, maximum, &value, OwnerWindow(), slider_object_change_proc(*this),
                          label, slider_proc_for_kind(display_kind), step, false);
    if (control_ != nullptr) {
        slider_set_value_draw_proc(control_, &draw_slider_text, this);
        if (const SliderAttachProc attach = slider_object_attach_proc(*this))
            attach(control_);
    }

    OktRect view = extra_hit_rect;
    OktInsetRect(&view, 2, 2);
    int16_t font = 0, size = 0;
    load_ui_font_setting(font, size);
    // The owner window is the current port while the edit record is made, and the previous port is
    // put back afterwards. Without a window the port stays as it was.
    OktPort* saved = nullptr;
    OktGetPort(&saved);
    if (OktWindowRecord* window = OwnerWindow())
        OktSetPort(window);
    edit_ = new_value_edit_record(view, 1, font, size);
    OktSetPort(saved);

    BindState(true);
}

slider_object::slider_object(const PaletteLayerSource& source) : palette_obj(source) {}

slider_object::slider_object(int16_t object_id, PaletteRecord* palette, PaletteStateRecord* palette_state,
                             const OktRect* rect, const uint8_t* label)
    : palette_obj(object_id, kSliderObject, kObjClickable, palette, palette_state, rect, label)
{
}

// The control may still point at `value` and holds `this` for its text procedure, so it is
// disposed of while the object is still whole.
slider_object::~slider_object()
{
    slider_dispose(control_);
    OktTEDispose(edit_);
}

void slider_object::WritePayload(PaletteWriteCursor& out) const
{
    WriteFields(out);
}

// Follows the control's pointer on every call, so a variable attached later is picked up without
// copying it into `value`.
OktFixed slider_object::Variable() const
{
    return control_ != nullptr && control_->variable != nullptr ? *control_->variable : value;
}

void slider_object::ValueText(uint8_t* text) const
{
    // Set first, so that a kind without a formatter leaves an empty counted text.
    text[0] = 0;
    const SliderValueFormatter format = slider_proc_for_kind(display_kind);
    if (format == nullptr)
        return;
    format(Variable(), text, true);
    dialog_trim_leading_spaces(text);
}

void slider_object::ShowValueText(bool select_all)
{
    CountedString text{};
    ValueText(text);
    set_edit_record_text(edit_, text, select_all);
}

void slider_object::DrawValueBox()
{
    set_field_colors(0xFFFFFF);
    OktPaintRect(&extra_hit_rect);
    OktDrawThemePart(kOktThemeEditClass, kOktThemeEditFieldPart, kOktThemeNormal, &extra_hit_rect);
    if (edit_ == nullptr)
        return;
    // An inactive box is refilled from the variable on every draw. An active one keeps its text,
    // since it may hold typing that has not been applied yet.
    if (!edit_->active)
        ShowValueText(true);
    // Set only after the white fill, which uses the same colour setting.
    set_field_colors(disabled ? kPaletteGreyTextColor : 0x000000);
    OktTEUpdate(&edit_->viewRect, edit_);
}

bool slider_object::Draw(PixelMapHandle /*offscreen*/, const OktRect& clip, int16_t pass)
{
    OktRect meet{};
    if (pass != kPassWindow || !OktSectRect(&draw_rect, &clip, &meet))
        return false;
    // The thumb is placed from the variable, then the whole control drawn:
    // the label too, which a thumb-only sync leaves out.
    if (control_ != nullptr) {
        slider_set_value_quiet(control_, Variable());
        slider_draw(control_, &meet, control_->position);
    }
    // Without a window the control has been handled but the value box is skipped; the pass still
    // counts as drawn.
    OktWindowRecord* window = OwnerWindow();
    if (window == nullptr)
        return true;
    PalettePortScope scope(window, &meet);
    DrawValueBox();
    return true;
}

bool slider_object::ClickValueBox(const OktEventRecord& event)
{
    // When the focus is elsewhere, the command of the pending edit goes out before this box takes
    // over. A further click in this box sends nothing, so typing can go on.
    if (get_focused_edit_text() != this)
        palette_object_send_command();
    if (edit_ == nullptr)
        return false;
    OktWindowRecord* window = OwnerWindow();
    PalettePortScope scope(window, &extra_hit_rect);
    // Focus, fresh text and activation come before the click is passed on, so that the insertion
    // point is set in the current value's text.
    if (!edit_->active) {
        set_focused_edit_text(this);
        ShowValueText(true);
        OktTEActivate(edit_);
    }
    const OktPoint local = window != nullptr ? OktGlobalToLocalIn(window, event.where) : event.where;
    OktTEClick(local, false, edit_);
    OktTEUpdate(&edit_->viewRect, edit_);
    return true;
}

bool slider_object::TrackClick(const OktEventRecord& event)
{
    if (disabled)
        return false;
    OktWindowRecord* window = OwnerWindow();
    const OktPoint local = window != nullptr ? OktGlobalToLocalIn(window, event.where) : event.where;
    // With display kind -1 a click in the box is not an edit; it falls through and is tracked like
    // one on the slider.
    if (display_kind != -1 && OktPtInRect(local, &extra_hit_rect))
        return ClickValueBox(event);

    palette_object_send_command();
    {
        // The inner block ends the port scope before the command below is dispatched.
        PalettePortScope scope(window, &draw_rect);
        // While this is set, Redraw limits itself to the value box.
        tracking_ = 1;
        if (control_ != nullptr)
            slider_track_click(control_, &event);
        tracking_ = 0;
    }
    // Sent once, after tracking returns, with the modifiers of the original press.
    dispatch_named_command(command_name, this, 0, event.modifiers);
    // The slider takes the keys after a drag, so the arrows can refine the value. The focus is
    // tested again because the command may have moved it.
    if (edit_ != nullptr) {
        if (get_focused_edit_text() != this)
            palette_object_send_command();
        set_focused_edit_text(this);
        OktTESetSelect(0, 0, edit_);
        OktTEActivate(edit_);
    }
    return true;
}

bool slider_object::HandleKey(const OktEventRecord& event)
{
    if (get_focused_edit_text() != this)
        return false;
    const bool up = is_arrow_key(event.message, kUpArrowMessage);
    if (up || is_arrow_key(event.message, kDownArrowMessage)) {
        // GetFixedValue applies typed text first, so the step starts from the number in the box
        // rather than from the older variable.
        const OktFixed next = stepped_value(GetFixedValue(), step, up, minimum, maximum);
        if (control_ != nullptr)
            slider_set_value_quiet(control_, next);
        else
            value = next;
        // The box is normally active here, and DrawValueBox leaves an active box alone, so the new
        // number must be put in explicitly.
        ShowValueText(true);
        Redraw(false);
        return true;
    }
    if (edit_ == nullptr)
        return false;
    PalettePortScope scope(OwnerWindow(), &extra_hit_rect);
    set_field_colors(0x000000);
    // Only the edit text changes; the variable follows at the next GetFixedValue.
    OktTEKey(uint8_t(event.message & 0xFF), event.modifiers, edit_);
    return true;
}

// Reading can write: while the box is active, text that parses and converts for the display kind
// is stored through the control first. Other text leaves the variable unchanged, and the last good
// value is returned.
OktFixed slider_object::GetFixedValue()
{
    if (edit_ != nullptr && edit_->active && control_ != nullptr) {
        CountedString text{};
        edit_record_text(edit_, text);
        double typed = 0;
        if (parse_real_in_range(text, &typed, 1.0, 0.0))
            if (const std::optional<OktFixed> v = slider_typed_value(display_kind, typed))
                slider_set_value_quiet(control_, *v);
    }
    return Variable();
}

void slider_object::BindState(bool bind)
{
    bind_state_object_by_name(bind, state_name, this);
}

// `mode` true draws the area at once; false only invalidates it. During a drag the area is the
// inside of the value box, one pixel in from its edge; otherwise it is the drawing rectangle,
// widened at the top, right and bottom.
void slider_object::Redraw(bool mode)
{
    if (tracking_) {
        OktRect box = extra_hit_rect;
        OktInsetRect(&box, 1, 1);
        if (mode)
            draw_palette_objects(owner, &box, 0);
        else
            palette_invalidate_rect(OwnerWindow(), box);
        return;
    }
    if (owner == nullptr || !InCurrentState())
        return;
    OktRect area = draw_rect;
    area.top = int16_t(area.top - 1);
    area.right = int16_t(area.right + 1);
    area.bottom = int16_t(area.bottom + 1);
    if (mode)
        draw_palette_objects(owner, &area, 0);
    else
        palette_invalidate_rect(OwnerWindow(), area);
}

void slider_object::SetEnabled(bool enabled, bool mode)
{
    const uint8_t now = enabled ? 0 : 1;
    // The object and its control each keep a disabled flag. A difference in either one causes a
    // redraw, so a control out of step is brought back in line.
    bool changed = disabled != now;
    disabled = now;
    if (control_ != nullptr) {
        changed = changed || control_->disabled != now;
        control_->disabled = now;
    }
    if (changed)
        Redraw(mode);
}

// The passed value is ignored: the slider shows its variable, so a change there needs only a
// repaint. SetFixedValue works the same way.
void slider_object::SetIndexValue(int16_t /*value*/, bool mode)
{
    if (control_ != nullptr && control_->variable != nullptr)
        Redraw(mode);
}

void slider_object::SetFixedValue(OktFixed /*value*/, bool mode)
{
    if (control_ != nullptr && control_->variable != nullptr)
        Redraw(mode);
}

void slider_object::MoveContentBy(int16_t dh, int16_t dv)
{
    if (control_ != nullptr) {
        OktOffsetRect(&control_->frame, dh, dv);
        OktOffsetRect(&control_->track, dh, dv);
        OktOffsetRect(&control_->thumb, dh, dv);
    }
    offset_edit_record(edit_, dh, dv);
}

// The thumb is not moved here; the next Draw places it from the variable.
void slider_object::Resize(int16_t dh, int16_t dv)
{
    palette_obj::Resize(dh, dv);
    if ((flags & kObjAnchorRightFollows) != 0) {
        OktOffsetRect(&extra_hit_rect, dh, 0);
        offset_edit_record(edit_, dh, 0);
    }
    if (control_ == nullptr)
        return;
    AnchorRect(control_->frame, dh, dv);
    AnchorRect(control_->track, dh, dv);
    // Kept equal to the track's new width: a track from 10 to 110 gives 100.
    control_->length = int16_t(control_->track.right - control_->track.left);
}

void slider_object::SetOwner(PaletteRecord* new_owner)
{
    // Comes first, so that OwnerWindow below already answers for the new owner.
    palette_obj::SetOwner(new_owner);
    OktWindowRecord* window = OwnerWindow();
    if (control_ != nullptr)
        slider_set_window(control_, window);
    if (edit_ != nullptr)
        edit_->inPort = window;
}

// Changes only what the control shows; `label_text` and the stored payload stay as they were.
void slider_object::SetLabel(const uint8_t* text)
{
    if (control_ != nullptr)
        slider_set_label(control_, text);
}
