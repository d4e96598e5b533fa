// shell/dialog_slider_track.cpp: following a click on a slider: dragging
// the thumb, jumping to a click in the track, and the repeating arrow boxes.
#include "shell/dialog_slider.h"

#include <cstdint>

#include "platform/okt_cursors.h"
#include "platform/okt_events.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_time.h"
#include "platform/okt_windows.h"
#include "shell/dialog_controls.h"

namespace {

// An arrow box steps at the press; the first countdown of 30 ticks then
// runs out without a step and every later one of 3 ticks steps again, so
// the second step comes 33 ticks after the press.
constexpr uint32_t kSliderFirstCountdownTicks = 30;
constexpr uint32_t kSliderRepeatCountdownTicks = 3;

bool slider_point_in(OktPoint p, const OktRect& r)
{
    return p.h >= r.left && p.h < r.right && p.v >= r.top && p.v < r.bottom;
}

void slider_invert_box(DialogSlider* slider, const OktRect& box)
{
    OktPort* saved = nullptr;
    OktGetPort(&saved);
    OktSetPort(slider->window);
    OktInvertRect(&box);
    OktSetPort(saved);
}

// Follows the mouse from `start` with the thumb at `from` until the button
// goes up: the thumb moves by the horizontal distance moved.
void slider_drag_thumb(DialogSlider* slider, OktPoint start, int16_t from)
{
    OktInitCursor();
    for (;;) {
        OktPoint at;
        int16_t kind = 0;
        wait_mouse_move_or_up(slider->window, &at, &kind);
        if (kind == kTrackMouseUp)
            return;
        const int32_t position = from + (at.h - start.h);
        slider_set_thumb(slider, int16_t(position < 0                ? 0
                                         : position > slider->length ? slider->length
                                                                     : position));
    }
}

void slider_step_value(DialogSlider* slider, OktFixed by)
{
    const int64_t target = int64_t(*slider->variable) + by;
    slider_set_value(slider, OktFixed(target > INT32_MAX   ? INT32_MAX
                                      : target < INT32_MIN ? INT32_MIN
                                                           : target));
    if (slider->change)
        slider->change(slider);
}

// The arrow box `box` was pressed: step once, then repeat while held.
void slider_track_arrow(DialogSlider* slider, const OktRect& box, OktFixed by)
{
    slider_invert_box(slider, box);
    slider_step_value(slider, by);
    bool inside = true;
    bool first = true;
    uint32_t countdown_start = OktTickCount();
    uint32_t countdown = kSliderFirstCountdownTicks;
    for (;;) {
        const uint32_t elapsed = OktTickCount() - countdown_start;
        OktPoint at;
        int16_t kind = kTrackTimedOut;
        if (elapsed < countdown)
            wait_mouse_move_or_up_timed(slider->window, 0, double(countdown - elapsed) / 60.0, &at, nullptr,
                                        &kind);
        if (kind == kTrackMouseUp)
            break;
        if (kind == kTrackTimedOut) {
            if (!first && inside)
                slider_step_value(slider, by);
            first = false;
            countdown = kSliderRepeatCountdownTicks;
            countdown_start = OktTickCount();
            continue;
        }
        const bool now_inside = slider_point_in(at, box);
        if (now_inside != inside)
            slider_invert_box(slider, box);
        inside = now_inside;
        if (!first) {
            countdown = kSliderRepeatCountdownTicks;
            countdown_start = OktTickCount();
        }
    }
    if (inside)
        slider_invert_box(slider, box);
}

} // namespace

void slider_track_click(DialogSlider* slider, const OktEventRecord* event)
{
    if (slider->disabled || !slider->window)
        return;
    const OktPoint local = OktGlobalToLocalIn(slider->window, event->where);
    if (slider_point_in(local, slider->thumb)) {
        slider_drag_thumb(slider, local, slider->position);
        return;
    }
    if (local.h >= slider->track.left && local.h < slider->track.right) {
        const int16_t position = int16_t(local.h - slider->track.left);
        slider_set_thumb(slider, position);
        slider_drag_thumb(slider, local, slider->position);
        return;
    }
    const OktRect left{slider->frame.top, slider->frame.left, slider->frame.bottom, slider->track.left};
    if (local.h < slider->track.left)
        slider_track_arrow(slider, left, -slider->step);
    else
        slider_track_arrow(
            slider,
            OktRect{slider->frame.top, slider->track.right, slider->frame.bottom, slider->frame.right},
            slider->step);
}

void slider_track_item_press(DialogSlider* slider)
{
    if (slider == nullptr || slider->window == nullptr)
        return;
    OktEventRecord event{};
    event.what = kOktMouseDown;
    OktSetPort(slider->window);
    OktGetMouse(&event.where);
    OktLocalToGlobal(&event.where);
    if (slider_hit(OktGlobalToLocalIn(slider->window, event.where), slider))
        slider_track_click(slider, &event);
}
