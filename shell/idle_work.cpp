// shell/idle_work.cpp: the short and the full idle pass, the cursor pass
// and the work at the end of every pass.
#include "shell/idle_work.h"

#include <algorithm>

#include "layers/channel_list_control.h"
#include "layers/crop_tool.h"
#include "layers/floater_attribute_commands.h"
#include "layers/layers_list.h"
#include "layers/selection_marquee.h"
#include "layers/selection_state.h"
#include "media/watercolor_diffusion.h"
#include "palettes/palette_window_callbacks.h"
#include "palettes/palette_windows.h"
#include "platform/okt_events.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_text.h"
#include "platform/okt_time.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "raster/picture_changed.h"
#include "raster/swap_file.h"
#include "raster/tile_store.h"
#include "script/player.h"
#include "script/player_controls.h"
#include "script/state_binding.h"
#include "shell/alerts.h"
#include "shell/cursor_feedback.h"
#include "shell/document_window.h"
#include "shell/front_document.h"
#include "shell/general_prefs.h"
#include "shell/loop_services.h"
#include "shell/main_event_loop.h"
#include "shell/toolbox.h"
#include "shell/window_object.h"
#include "shell/window_object_internal.h"

namespace {

// Sleep contributions of the cursor pass.
constexpr int16_t kCursorPassSleep = 100;
// While a selection exists, animate_marquee is called once per cursor pass, so this sleep sets the
// pace of the marquee.
constexpr int16_t kMarqueeSleep = 3;
constexpr int16_t kCropAnimationSleep = 1;
constexpr int16_t kFrontDocumentSleep = 17; // also while a tool tip shows
constexpr int16_t kCropTool = 7;
// States redrawn after a picture change.
constexpr int kStatesAfterChange[] = {182, 212};
constexpr int kStateInfoPreview = 359;
// The script-manager selector whose value is the number of fonts.
constexpr int16_t kFontCountSelector = 22;

// Can shorten the sleep but not lengthen it: the upper bound is the current value, so the services
// may ask in any order and the smallest request wins. With event_sleep_ticks at 17, a request of
// 100 leaves 17 and a request of 3 gives 3; a negative request counts as 0. The clamp works in 64
// bits because the unsigned bound may not fit in int32_t.
void lower_sleep(int32_t ticks)
{
    event_sleep_ticks = uint32_t(std::clamp<int64_t>(ticks, 0, event_sleep_ticks));
}

// The window under the mouse at the last cursor pass, for the tool tip.
OktWindowRecord* cursor_pass_window = nullptr;

} // namespace

bool playback_reads_live_stream()
{
    return plays_collaboration_reader(playback_state().current_player);
}

void stop_playback_as_failed()
{
    // The states are cleared only if closing leaves no current player. If another player is
    // current afterwards, they still belong to it and stay as they are.
    player_close(true);
    if (playback_state().current_player == nullptr)
        clear_record_play_state();
}

ShortIdleResult short_idle_pass(OktEventRecord* event)
{
    // Starts the pass from the default sleep, so that lower_sleep below is not held down by what
    // an earlier pass asked for.
    event_sleep_ticks = kIdleSleepTicks;
    poll_net_events();
    // Playback takes the whole pass: neither a window record's idle nor the full idle pass is
    // reached while it runs. The brush overlay is erased first, so that the step does not run with
    // it still on screen.
    if (playback_state().playing) {
        if (brush_cursor_overlay_shown())
            erase_brush_cursor_overlay();
        playback_idle_step();
        return ShortIdleResult::kPassDone;
    }
    for (WindowObject* object = window_object_first(); object != nullptr;
         object = window_object_next(object)) {
        // The first record that wants idle ends the pass, so records after it in the list get no
        // idle time from this call.
        if (object->wants_idle) {
            lower_sleep(object->idle(object, event));
            return ShortIdleResult::kPassDone;
        }
    }
    // The unsigned difference stays right when the tick counter wraps round. With a wait of 30
    // ticks of which 12 have passed, the loop is told to sleep 18 more; from 30 on, the full idle
    // pass is due.
    const uint32_t waited = OktTickCount() - wait_start_tick;
    if (waited < wait_sleep_ticks) {
        event_sleep_ticks = wait_sleep_ticks - waited;
        return ShortIdleResult::kWaitAgain;
    }
    return ShortIdleResult::kFullIdle;
}

// The returned sleep starts at 100 and is cut down by each feature that needs a quicker pass. When
// a window object is reached, event->where is left in that window's local coordinates, so a caller
// must not read it as a global point afterwards.
int16_t idle_adjust_cursor(OktEventRecord* event)
{
    int16_t sleep = kCursorPassSleep;
    DocumentRecord* document = front_document();
    OktWindowRecord* front_window = front_document_window();
    if (document != nullptr && front_window != nullptr) {
        if (doc_has_selection(document, nullptr)) {
            // The first call passes 0 and later calls pass 1, because marquee_phase_started is set
            // right after it.
            animate_marquee(marquee_phase_started ? 1 : 0);
            marquee_phase_started = 1;
            sleep = kMarqueeSleep;
        }
        OktSetPort(front_window);
    }
    OktWindowRecord* window = nullptr;
    const int16_t part = OktFindWindow(event->where, &window);
    // The overlay may stay only while the mouse is over the content of the front document's
    // window; over any other part or window it is erased.
    if (brush_cursor_overlay_shown() && !(part == kOktInContent && window == front_window))
        erase_brush_cursor_overlay();
    if (tool_tips_enabled()) {
        // Compares with the window of the previous pass, so this must run before
        // cursor_pass_window is updated below. Moving to another window, or off all windows, takes
        // the tip away.
        if (window == nullptr || window != cursor_pass_window)
            hide_tool_tip();
        if (get_tool_tip_window() != nullptr || tool_tip_pending())
            sleep = std::min(sleep, kFrontDocumentSleep);
    }
    if (current_tool == kCropTool) {
        crop_tool_idle(event);
        // A plain assignment is enough here, since 1 is the smallest sleep this function sets.
        if (document != nullptr && crop_record_active(document))
            sleep = kCropAnimationSleep;
    } else {
        draw_crop_rectangle();
    }
    // Saved while the point is still global; the conversion below overwrites event->where.
    last_mouse_point = event->where;
    cursor_pass_window = window;
    // Outside the content and the grow box no window object is asked for a cursor: the arrow is
    // set and the pass ends.
    if (part != kOktInContent && part != kOktInGrow) {
        set_arrow_cursor();
        return sleep;
    }
    if (window == front_window)
        sleep = std::min(sleep, kFrontDocumentSleep);
    WindowObject* object = window_object_from_window(window);
    if (object == nullptr)
        return sleep;
    event->where = OktGlobalToLocalIn(window, event->where);
    object->cursor(object, event);
    return sleep;
}

namespace {

// A wet layer keeps the loop awake with a step every other tick, so that
// its water flows on screen step by step (each step's redraw wakes the loop
// at once: without the pause the steps would run as fast as they draw).
constexpr uint32_t kLiveDiffusionTicks = 2;
uint32_t last_live_diffusion_tick = 0;

void live_diffusion_step()
{
    DocumentRecord* document = front_document();
    if (live_diffusion_layer(document) == nullptr)
        return;
    // Taken before the step, so that the time the step itself needs counts towards the two-tick
    // pause. If the last step was at tick 100 and it is now 101, one tick is still missing and the
    // sleep is lowered to 1.
    const uint32_t now = OktTickCount();
    const uint32_t since = now - last_live_diffusion_tick;
    if (since < kLiveDiffusionTicks) {
        lower_sleep(int32_t(kLiveDiffusionTicks - since));
        return;
    }
    if (watercolor_idle_step(document)) {
        last_live_diffusion_tick = now;
        lower_sleep(int32_t(kLiveDiffusionTicks));
    }
}

bool layer_bounds_kind(const FloaterRecord* layer)
{
    return layer->type == kFloaterImage || layer->type == kFloaterWaterColor ||
           layer->type == kFloaterLiquidInk;
}

// Does at most one piece of work per pass, either a bounds update or one tile written, so that
// events can be handled in between.
void background_tile_work()
{
    // Arms the work at once while the application is in the background, but in front only after
    // the user has been quiet for longer than kBackgroundWorkDelayTicks.
    if (!app_in_front || OktTickCount() - last_event_tick > kBackgroundWorkDelayTicks)
        background_work_armed = 1;
    if (!background_work_armed)
        return;
    tile_cache_idle();
    DocumentRecord* document = front_document();
    FloaterRecord* layer = document != nullptr ? document->current_floater : nullptr;
    if (layer != nullptr && layer_bounds_kind(layer) && layer->bounds_dirty) {
        layer_update_bounds(layer, 0);
        // A sleep of 0 brings the loop straight back for the next piece, and it makes
        // full_idle_pass skip its network or text work this time. In the background the sleep is
        // left alone.
        if (app_in_front)
            event_sleep_ticks = 0;
        return;
    }
    const bool wrote = !general_prefs().background_writing_off && flush_oldest_dirty_tile();
    if (wrote) {
        if (app_in_front)
            event_sleep_ticks = 0;
    } else if (tile_lost_flag()) {
        set_tile_lost_flag(false);
        alert_message(kAlertTileLost);
    }
}

} // namespace

void full_idle_pass(OktEventRecord* event)
{
    event_sleep_ticks = kIdleSleepTicks;
    palette_hover_idle(event);
    if (!shutdown_done && app_in_front)
        lower_sleep(idle_adjust_cursor(event));
    if (swap_error_flag()) {
        alert_message(kAlertSwapError);
        set_swap_error_flag(false);
    }
    live_diffusion_step();
    background_tile_work();
    palette_text_caret_idle();
    // A sleep of 0 means that something already wants the next pass at once, so the collaboration
    // and text work give way to it.
    if (!shutdown_done && event_sleep_ticks != 0) {
        if (net_collaboration_state)
            net_idle();
        else
            text_layer_idle();
    }
}

void end_of_pass_work()
{
    // Held back while the button is down, so that a drag causing many changes ends in one redraw.
    // A stroke refreshes the layer palettes, another change redraws states 182 and 212, and both
    // then redraw state 359.
    if (picture_change_pending && !OktButton()) {
        if (picture_change_by_stroke) {
            refresh_layer_palettes();
        } else {
            for (int state : kStatesAfterChange)
                redraw_state_objects(state, true);
        }
        redraw_state_objects(kStateInfoPreview, true);
        picture_change_pending = 0;
        picture_change_by_stroke = 0;
    }
    // The list's thumbnails follow the picture once the button is up.
    if (g_thumbnails_stale && !OktButton()) {
        idle_refresh_layers_palette();
        idle_refresh_channel_palette();
        g_thumbnails_stale = 0;
    }
    // Compared on each pass, but the menu is rebuilt only when the count differs from the one last
    // seen.
    const int32_t fonts = OktGetScriptManagerVariable(kFontCountSelector);
    if (fonts != font_count_seen) {
        font_count_seen = fonts;
        build_font_menu();
    }
}
