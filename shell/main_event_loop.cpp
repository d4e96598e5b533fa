// shell/main_event_loop.cpp: the passes of the main event loop, the mouse
// region handed to each wait, and the mouse-event flush.
#include "shell/main_event_loop.h"

#include "platform/okt_events.h"
#include "platform/okt_menus.h"
#include "platform/okt_regions.h"
#include "platform/okt_time.h"
#include "platform/okt_windows.h"
#include "script/menu_services.h"
#include "script/playback_commands.h"
#include "script/player.h"
#include "shell/cursor_feedback.h"
#include "shell/document_input.h"
#include "shell/document_window.h"
#include "shell/event_dispatch.h"
#include "shell/idle_work.h"
#include "shell/loop_services.h"
#include "shell/main_event_loop_internal.h"
#include "shell/menu_state.h"
#include "shell/window_object.h"

namespace {

// Step 3: one wait for any event.
void wait_for_next_event(OktEventRecord* event)
{
    if (!net_painting_allowed() && event_sleep_ticks > 3)
        event_sleep_ticks = 3;
    wait_start_tick = OktTickCount();
    // event_sleep_ticks is cleared after the wait, so a sleep holds for one wait and must be asked
    // for again. wait_sleep_ticks keeps the length used, which dispatch_event needs later for
    // mouse-moved events.
    wait_sleep_ticks = event_sleep_ticks;
    in_wait_next_event = 1;
    OktWaitNextEvent(kOktEveryEvent, event, event_sleep_ticks, mouse_region);
    in_wait_next_event = 0;
    restore_fpu_control_word();
    event_sleep_ticks = 0;
}

bool is_mouse_moved(const OktEventRecord& event)
{
    // The top byte of an OS event's message tells its kind; the lower bytes are masked off.
    return event.what == kOktOSEvt && (event.message & 0xFF000000u) == kOktMouseMovedMessage;
}

// Steps 5 and 6: a real event, or the first null event after one, ends the
// user's idle time.
void note_user_activity(const OktEventRecord& event)
{
    if (event.what == kOktNullEvent || is_mouse_moved(event)) {
        // For a key press followed by two null events, the key and the first null reset the idle
        // state below, and the second null returns here. Mouse-moved events count as null events,
        // so moving the mouse alone does not keep resetting it.
        const bool was_real = previous_event_real != 0;
        previous_event_real = 0;
        if (!was_real)
            return;
    } else {
        previous_event_real = 1;
    }
    if (brush_cursor_overlay_shown())
        erase_brush_cursor_overlay();
    background_work_armed = 0;
    marquee_phase_started = 0;
    last_event_tick = OktTickCount();
}

// An update is drawn at once unless it is a document window's while a
// tracking interaction runs: false then, and the pass idles instead.
bool draw_update(OktEventRecord* event)
{
    OktWindowRecord* window = OktWindowFromHWND(event->message);
    WindowObject* object = window_object_from_window(window);
    // This returns before OktBeginUpdate, so the update has not been started when the pass goes on
    // to short idle work.
    if (object != nullptr && window_object_has_flag(object, kWindowKindDocument) && interaction_in_progress())
        return false;
    if (window == nullptr)
        return true;
    OktBeginUpdate(window);
    OktSetPort(window);
    // A window without an object still gets the begin and end pair, but draws nothing.
    if (object != nullptr)
        object->update(object, event);
    OktEndUpdate(window);
    return true;
}

void dispatch_activate(OktEventRecord* event)
{
    if (WindowObject* object = window_object_from_window(OktWindowFromHWND(event->message)))
        object->activate(object, event);
    OktWindowRecord* front = front_document_window();
    OktWindowRecord* framework_front = OktFrontWindow();
    // When a window is being activated and a window of positive kind is in front, the front
    // document window is highlighted too if it was not already, and its frame is redrawn to match.
    if (front != nullptr && (event->modifiers & kOktActiveFlag) != 0 && !front->hilited &&
        framework_front != nullptr && OktGetWindowKind(framework_front) > 0) {
        OktHiliteWindow(front, true);
        draw_document_window_chrome(front);
    }
    update_menus();
}

// What step 7 leaves to the idle steps.
enum class AfterDispatch { kEndPass, kShortIdle, kFullIdle };

AfterDispatch dispatch_event(OktEventRecord* event, bool reads_live_stream)
{
    switch (event->what) {
    case kOktMouseDown:
        // During playback a click goes straight to its window, unless the playback reads the live
        // stream; then it takes the ordinary path.
        if (!playback_state().playing || reads_live_stream)
            mouse_down_dispatch(event, true);
        else
            route_click_to_window(*event);
        // The tick is stored after the handler, so during the handler last_mouse_down_tick still
        // holds the previous click's time. Mouse up follows the same order.
        last_mouse_down_tick = event->when;
        return AfterDispatch::kEndPass;
    case kOktMouseUp:
        if (mouse_up_target != nullptr)
            mouse_up_target->mouse_up(mouse_up_target, event);
        last_mouse_up_tick = event->when;
        return AfterDispatch::kEndPass;
    case kOktKeyDown:
    case kOktAutoKey:
        route_key_event(event);
        return AfterDispatch::kEndPass;
    case kOktUpdateEvt:
        return draw_update(event) ? AfterDispatch::kEndPass : AfterDispatch::kShortIdle;
    case kOktActivateEvt:
        dispatch_activate(event);
        return AfterDispatch::kEndPass;
    case kOktOSEvt:
        if (!is_mouse_moved(*event))
            return AfterDispatch::kEndPass;
        // A mouse move that ended a real sleep goes to the full idle work; after a wait with no
        // sleep it is handled like a null event.
        return wait_sleep_ticks != 0 ? AfterDispatch::kFullIdle : AfterDispatch::kShortIdle;
    case kOktNullEvent:
        return AfterDispatch::kShortIdle;
    default:
        return AfterDispatch::kEndPass;
    }
}

} // namespace

bool main_event_loop_pass()
{
    if (quit_requested)
        return false;
    OktEventRecord event;
    // Playback must not be held up by a sleep asked for earlier.
    if (playback_state().playing)
        event_sleep_ticks = 0;
    if (menu_bar_dirty) {
        // Cleared before drawing, so a request made while the bar is drawn is kept for the next
        // pass.
        menu_bar_dirty = false;
        OktDrawMenuBar();
    }
    // The region is rebuilt only when this pass is going to sleep.
    if (!shutdown_done && event_sleep_ticks != 0)
        update_mouse_region(last_mouse_point);
    for (;;) {
        wait_for_next_event(&event);
        // Read before the event is dispatched, since a handler may change the playback state.
        const bool reads_live_stream = playback_reads_live_stream();
        note_user_activity(event);
        AfterDispatch next = dispatch_event(&event, reads_live_stream);
        if (next == AfterDispatch::kShortIdle) {
            const ShortIdleResult result = short_idle_pass(&event);
            // Waiting again stays in the same pass: the quit test, menu bar and mouse region are
            // not revisited, and the end-of-pass work is put off. The last wait cleared the sleep,
            // so the next one has none unless something set it since.
            if (result == ShortIdleResult::kWaitAgain)
                continue;
            next = result == ShortIdleResult::kFullIdle ? AfterDispatch::kFullIdle : AfterDispatch::kEndPass;
        }
        if (next == AfterDispatch::kFullIdle)
            full_idle_pass(&event);
        break;
    }
    end_of_pass_work();
    return true;
}

void main_event_loop()
{
    while (main_event_loop_pass()) {
    }
}

void flush_mouse_events()
{
    OktEventRecord event;
    // Waiting mouse events are handled here, not thrown away, and in the order they arrive. Mouse
    // downs are dispatched with false where the main loop passes true.
    while (OktGetNextEvent(kOktMouseDownMask | kOktMouseUpMask, &event)) {
        restore_fpu_control_word();
        if (event.what == kOktMouseDown) {
            mouse_down_dispatch(&event, false);
            last_mouse_down_tick = event.when;
        } else {
            if (mouse_up_target != nullptr)
                mouse_up_target->mouse_up(mouse_up_target, &event);
            last_mouse_up_tick = event.when;
        }
    }
    // Covers the last OktGetNextEvent call, the one that found nothing and so skipped the restore
    // inside the loop.
    restore_fpu_control_word();
}

namespace {

// The global position of a window's local origin.
OktPoint local_origin_in_global(OktWindowRecord* window)
{
    // Global (0, 0) seen from a window whose origin is at h 100, v 50 is h -100, v -50; changing
    // the signs gives the origin back. OktPoint takes v first.
    const OktPoint origin = OktGlobalToLocalIn(window, OktPoint{});
    return OktPoint{int16_t(-origin.v), int16_t(-origin.h)};
}

} // namespace

void update_mouse_region(OktPoint global)
{
    LoopRegions& regions = loop_regions();
    if (mouse_region == nullptr || regions.accumulated == nullptr)
        return;
    OktWindowRecord* under = nullptr;
    OktFindWindow(global, &under);
    OktSetEmptyRgn(regions.accumulated);
    const OktPoint local = under != nullptr ? OktGlobalToLocalIn(under, global) : OktPoint{};
    for (WindowObject* object = window_object_first(); object != nullptr;
         object = window_object_next(object)) {
        OktWindowRecord* window = object->window;
        if (window->visRgn == nullptr || OktEmptyRgn(window->visRgn))
            continue;
        // Emptied for each window, so one window's answer cannot leak into the next.
        OktSetEmptyRgn(regions.scratch);
        const int16_t answer = object->mouse_region(object, local, window == under, regions.scratch);
        if (answer <= kMouseRegionNone)
            continue;
        // The window answers in its own coordinates; the shift makes them global before they are
        // joined with the others.
        const OktPoint offset = local_origin_in_global(window);
        OktOffsetRgn(regions.scratch, offset.h, offset.v);
        // A final answer replaces the whole result, dropping what earlier windows added and
        // leaving later windows unasked.
        if (answer == kMouseRegionFinal) {
            OktCopyRgn(regions.scratch, mouse_region);
            return;
        }
        OktUnionRgn(regions.accumulated, regions.scratch, regions.accumulated);
    }
    // Without a final answer, the region is the screens minus all the windows claimed; if none
    // claimed anything it is the whole screen area.
    OktDiffRgn(regions.screens, regions.accumulated, mouse_region);
}

bool key_is_down(uint8_t key_code)
{
    uint8_t map[16];
    // The map holds 128 bits, so higher codes would read past it. Code 50 is bit 2 of byte 6.
    if (key_code >= 8 * sizeof map)
        return false;
    OktGetKeys(map);
    return ((map[key_code >> 3] >> (key_code & 7)) & 1) != 0;
}
