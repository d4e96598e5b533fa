/*
 * Turns the height of the bounds, the thumb picture's height and the position count into
 * whole-pixel steps, and uses that one conversion for drawing, hit testing and dragging, so the
 * thumb is grabbed where it is drawn. A click on the thumb runs its own mouse loop, which changes
 * only the drag offset and the tracked position. The real position is stored after the loop ends,
 * and the named command goes out only if it changed. Drawing reads the drag fields, so the loop
 * sets them before each redraw.
 */
#include "palettes/narrow_slider_object.h"

#include "palettes/palette_compiler_internal.h"
#include "palettes/palette_layer_source.h"
#include "palettes/palette_loading.h"
#include "palettes/palette_records.h"
#include "platform/okt_geometry.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_windows.h"
#include "script/command_dispatch.h"
#include "script/state_binding.h"
#include "shell/dialog_controls.h"

namespace {

// The thumb picture's size (height in v, width in h); 0 by 0 while the
// widget pictures are not loaded.
OktPoint thumb_size()
{
    OktRect frame{};
    pixmap_get_bounds(palette_widget_picture(4), &frame);
    return OktPoint{int16_t(frame.bottom - frame.top), int16_t(frame.right - frame.left)};
}

OktPoint local_point(const palette_obj& object, OktPoint global)
{
    OktWindowRecord* window = object.OwnerWindow();
    return window != nullptr ? OktGlobalToLocalIn(window, global) : global;
}

} // namespace

NarrowSliderSteps NarrowSliderSteps::Of(int16_t track_height, int16_t thumb_height, int16_t count)
{
    if (count < 2)
        return {};
    // The division drops any remainder: a track of 103, a thumb of 20 and 5 positions give 83 / 4
    // = 20, so the last position stands at 80 and 3 pixels at the bottom stay unused.
    const int step = (track_height - thumb_height) / (count - 1);
    // This also catches travel shorter than the number of gaps: 3 pixels for 5 positions give 3 /
    // 4 = 0.
    if (step <= 0)
        return {};
    return NarrowSliderSteps{int16_t(step), count};
}

int16_t NarrowSliderSteps::OffsetAt(int16_t at, int16_t drag) const
{
    const int top = step * (positions - 1);
    // The sum is held to the track before it is narrowed to 16 bits. With steps of 20 and 5
    // positions, position 3 dragged by 35 gives 95 and is held to 80.
    const int offset = at * step + drag;
    return int16_t(offset < 0 ? 0 : offset > top ? top : offset);
}

int16_t NarrowSliderSteps::PositionAt(int16_t offset) const
{
    // Adding half a step rounds to the nearest position: with steps of 20, offset 29 gives 1 and
    // offset 30 gives 2. The offset is expected to come from OffsetAt, which keeps it from being
    // negative or past the end.
    return step == 0 ? 0 : int16_t((offset + step / 2) / step);
}

narrow_slider_object::narrow_slider_object(PaletteReadCursor& cursor) : palette_obj(cursor)
{
    kept_word_0 = cursor.s16();
    position = cursor.s16();
    count = cursor.s16();
    drag_offset = cursor.s16();
    tracked_position = cursor.s16();
    group_key = cursor.s16();
    position_key_base = cursor.s16();
    dragging = cursor.u8();
    reserved_15 = cursor.u8();
    cursor.counted(label_text, sizeof label_text);
    cursor.counted(command_name, sizeof command_name);
    cursor.counted(state_name, sizeof state_name);
    // Binding goes by state_name, so it has to come after the strings are read.
    BindState(true);
}

narrow_slider_object::narrow_slider_object(const PaletteLayerSource& source) : palette_obj(source) {}

// Keeps the field order of the cursor constructor. Seven words, two bytes and three 64-byte
// strings make 14 + 2 + 192 = 208, the value PayloadSize returns.
void narrow_slider_object::WritePayload(PaletteWriteCursor& out) const
{
    out.s16(kept_word_0);
    out.s16(position);
    out.s16(count);
    out.s16(drag_offset);
    out.s16(tracked_position);
    out.s16(group_key);
    out.s16(position_key_base);
    out.u8(dragging);
    out.u8(reserved_15);
    out.counted(label_text, sizeof label_text);
    out.counted(command_name, sizeof command_name);
    out.counted(state_name, sizeof state_name);
}

NarrowSliderSteps narrow_slider_object::Steps() const
{
    return NarrowSliderSteps::Of(int16_t(bounds.bottom - bounds.top), thumb_size().v, count);
}

OktRect narrow_slider_object::ThumbRect() const
{
    const NarrowSliderSteps steps = Steps();
    // TrackClick leaves the last drag_offset behind, so it counts only while dragging is set.
    const int16_t offset = steps.OffsetAt(position, dragging ? drag_offset : 0);
    const OktPoint size = thumb_size();
    const int16_t top = int16_t(bounds.top + offset);
    return OktRect{top, bounds.left, int16_t(top + size.v), int16_t(bounds.left + size.h)};
}

bool narrow_slider_object::Draw(PixelMapHandle offscreen, const OktRect& clip, int16_t pass)
{
    OktRect meet{};
    if (!OktSectRect(&draw_rect, &clip, &meet))
        return false;
    if (pass == kPassBackground)
        return true; // the widget shading under the thumb belongs to the shaded hosts
    if (pass != kPassOffscreen)
        return false;
    const OktRect thumb = ThumbRect();
    OktRect shown{};
    if (OktSectRect(&thumb, &clip, &shown)) {
        // The source is measured from the thumb's corner and the target from the clip's: a thumb
        // at 120 under a clip starting at 130 is copied from its row 10 to row 0.
        const OktRect from{int16_t(shown.top - thumb.top), int16_t(shown.left - thumb.left),
                           int16_t(shown.bottom - thumb.top), int16_t(shown.right - thumb.left)};
        OktRect to = shown;
        OktOffsetRect(&to, int16_t(-clip.left), int16_t(-clip.top));
        pixmap_copy_rect(palette_widget_picture(4), &from, offscreen, &to);
    }
    return true;
}

void narrow_slider_object::Light(int16_t key, bool on) const
{
    // Keyed objects are looked for in the slider's own state.
    if (state_record == nullptr)
        return;
    highlight_linked_objects(state_record, key, int16_t(bounds.left + thumb_size().h / 2), on, true);
}

bool narrow_slider_object::TrackClick(const OktEventRecord& event)
{
    // This comes before the hit test, so a click beside the thumb sends it too.
    palette_object_send_command();
    OktRect hit = ThumbRect();
    OktInsetRect(&hit, -4, -4);
    const OktPoint click = local_point(*this, event.where);
    if (!OktPtInRect(click, &hit))
        return false;

    const NarrowSliderSteps steps = Steps();
    tracked_position = position;
    Light(group_key, true);
    Light(int16_t(position_key_base + position), true);
    dragging = 1;
    drag_offset = 0;
    draw_palette_objects(owner, &draw_rect, 0);

    OktWindowRecord* window = OwnerWindow();
    for (;;) {
        OktPoint at{};
        int16_t kind = 0;
        wait_mouse_move_or_up(window, &at, &kind);
        if (kind != kTrackMouseMoved)
            break;
        // Measured from the click and not from the last point, so returning to the click's height
        // brings the drag back to 0.
        const int16_t moved = int16_t(at.v - click.v);
        if (moved == drag_offset)
            continue;
        drag_offset = moved;
        draw_palette_objects(owner, &bounds, 0);
        const int16_t now = steps.PositionAt(steps.OffsetAt(position, drag_offset));
        if (now != tracked_position) {
            // The key is derived from tracked_position, so the old object is unlit before the
            // field changes.
            Light(int16_t(position_key_base + tracked_position), false);
            tracked_position = now;
            Light(int16_t(position_key_base + tracked_position), true);
        }
    }

    // Cleared before the position is stored; otherwise ThumbRect would add the drag to the new
    // position as well.
    dragging = 0;
    if (tracked_position != position) {
        // Stored before the command is sent, so a handler that asks for the index value gets the
        // new one.
        position = tracked_position;
        dispatch_named_command(command_name, this, 0, event.modifiers);
    }
    Light(group_key, false);
    Light(int16_t(position_key_base + tracked_position), false);
    draw_palette_objects(owner, &draw_rect, 0);
    return true;
}

void narrow_slider_object::BindState(bool bind)
{
    bind_state_object_by_name(bind, state_name, this);
}

// Unlike a drag, this sends no command; an unchanged value causes no redraw.
void narrow_slider_object::SetIndexValue(int16_t value, bool mode)
{
    if (value == position)
        return;
    position = value;
    Redraw(mode);
}
