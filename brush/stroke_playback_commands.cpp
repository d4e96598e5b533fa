// brush/stroke_playback_commands.cpp: recording the next stroke, stroke
// playback on and off, the replay at a click and the automatic playback.
#include "brush/brush_tool.h"
#include "brush/brush_tool_internal.h"

#include "brush/brushtool_services.h"
#include "brush/paint_procs.h"
#include "brush/recorded_stroke.h"
#include "brush/stroke_driver.h"
#include "brush/stroke_tokens.h"
#include "layers/layer_services.h"
#include "layers/operation_scope.h"
#include "mosaic/clone_points.h"
#include "platform/okt_cursors.h"
#include "platform/okt_events.h"
#include "platform/okt_sound.h"
#include "raster/picture.h"
#include "raster/picture_changed.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_record.h"
#include "raster/view_mapping.h"
#include "script/command_binding.h"
#include "script/command_dispatch.h"
#include "script/recording.h"
#include "shell/frame_window.h"
#include "shell/front_document.h"
#include "shell/input_services.h"
#include "shell/menu_state.h"
#include "toolkit/random.h"
#include "toolkit/user_abort.h"

#include <algorithm>
#include <limits>

namespace {

using namespace brush_tool;

// Replays the recorded stroke, once at a click or repeatedly at random points of the selection
// rectangle, and switches recording and playback on and off. These paths share
// stroke_playback_mode, which arming a recording clears and an automatic run forces on and then
// restores. For an automatic run, auto_playback_run chooses and prepares the target, and
// auto_playback_worker opens one undo step, suspends the replays' own steps, loops and closes it.
// The run is then recorded with its count and the changed area is repainted.
constexpr int16_t kAutoPlaybackUndoCode = 72;

// The mask-channel flag of an undo record: a mask (kinds 2 to 4) is painted.
uint8_t painting_a_mask(DocumentRecord* document)
{
    const ChannelNode* node = get_current_channel(document);
    return node != nullptr && node->kind >= 2 && node->kind <= 4 ? 1 : 0;
}

// The undo step of an automatic playback over `changed` (picture coordinates).
bool open_playback_undo(DocumentRecord* document, FloaterRecord* target, const OktRect& changed)
{
    const uint8_t mask = painting_a_mask(document);
    if (target == nullptr || target == document)
        return undo_begin_canvas(document, mask, kAutoPlaybackUndoCode, nullptr) &&
               undo_save_canvas_area(document, &changed, 0);
    // Layer areas are saved in the layer's own coordinates: a changed top of 120 on a layer whose
    // v is 100 becomes 20. The save runs only if the step opened.
    const OktRect local{int16_t(changed.top - target->v), int16_t(changed.left - target->h),
                        int16_t(changed.bottom - target->v), int16_t(changed.right - target->h)};
    return undo_begin_layer(document, target, mask, kAutoPlaybackUndoCode, nullptr) &&
           undo_save_area(document, target, local, 0);
}

// A 16.16 coordinate at a random place between `low` and `high` (pixels).
int32_t random_between(int16_t low, int16_t high)
{
    // The random word acts as the 16.16 fraction of the span: low 10, high 20 and a word of 32768
    // give 655360 + 327680 = 983040, which is 15.0. Equal ends give that end. The sum is 64-bit so
    // that a wide span cannot overflow before the clamp.
    const int64_t at = (int64_t(low) << 16) + int64_t(random_word()) * (high - low);
    return int32_t(
        std::clamp<int64_t>(at, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

void show_busy_cursor()
{
    if (const OktCursor* watch = OktGetCursor(kOktWatchCursor))
        OktSetCursor(watch);
}

// The layer the automatic playback paints, made paintable; false stops it.
bool prepare_playback_layer(FloaterRecord* layer, bool from_script)
{
    // A group is refused outright; an image layer is ready as it is.
    if (layer->type == kFloaterGroup)
        return false;
    if (layer->type == kFloaterPlugin) {
        bool taken = false;
        // There is no click behind an automatic playback, so no event is passed.
        return plugin_layer_brush_down(nullptr, layer, &taken);
    }
    if (layer->type == kFloaterImage)
        return true;
    // Other layer types must become image layers before they can be painted. A script run commits
    // directly, while an interactive one goes through the confirming call, whose refusal stops the
    // playback.
    return from_script ? commit_layers_to_image(layer) : confirm_commit_layer(layer);
}

// ---- Command routines

bool record_next_stroke_routine(const CommandCall&)
{
    record_next_stroke();
    return true;
}

bool toggle_auto_playback_routine(const CommandCall&)
{
    toggle_auto_playback();
    return true;
}

// Like the two routines above, it answers true even when nothing could be replayed.
bool replay_last_stroke_routine(const CommandCall&)
{
    replay_last_stroke_cmd();
    return true;
}

} // namespace

namespace brush_tool {

// Records no token, so the script handlers can use it as well as the menu commands, which record
// their own.
void set_stroke_playback(bool on)
{
    stroke_playback_mode = on ? 1 : 0;
    update_menus();
}

void arm_stroke_recording()
{
    record_next_stroke_pending = 1;
    set_stroke_playback(false);
}

void playback_click(DocumentRecord* document, const OktEventRecord* event)
{
    // The window point is converted to 16.16 picture coordinates, the form that both the token and
    // the replay take.
    const FixedPoint at = picture_window_point_to_fixed(*document, event->where);
    // Shift and option alone replay the stroke from its first point.
    const bool centred = (event->modifiers & kModifierMask) != kShiftOption;
    // The token is recorded before the replay and whatever its outcome.
    record_stroke_playback_at(at, centred);
    (void)replay_stroke(at.x, at.y, centred, true, 1, 0);
}

} // namespace brush_tool

void record_next_stroke()
{
    arm_stroke_recording();
    record_token(kStrokeRecordToken);
}

void toggle_auto_playback()
{
    // The new state is worked out before the mode changes, because the token and the menu item
    // below both depend on it.
    const bool on = stroke_playback_mode == 0;
    set_stroke_playback(on);
    record_token(on ? kStrokePlaybackToken : kStrokeStopPlaybackToken);
    set_command_item_state(kStrokePlaybackCommandIndex, on ? 1 : 0);
}

void replay_last_stroke_cmd()
{
    // The count is ignored here: an interactive run goes on until a key stops it.
    auto_playback_run(false, 0);
}

// Returns the number of completed replays, 0 when the run is refused. The early refusals leave
// *changed as the caller set it, so the caller must initialise it.
int32_t auto_playback_worker(DocumentRecord* document, FloaterRecord* target, const OktRect& area,
                             OktRect* changed, bool from_script, int32_t count)
{
    if (auto_clone_possible()) {
        ClonePoints& points = clone_points();
        // With no points at all the record is reset and the run goes on. Unequal counts, such as
        // two sources and one destination, beep and stop it before anything is painted.
        if (points.source_count == 0 && points.destination_count == 0) {
            points = ClonePoints{};
        } else if (points.source_count != points.destination_count) {
            OktSysBeep(1);
            return 0;
        }
    }
    if (!image_hose_nozzle_ready())
        return 0;
    show_busy_cursor();
    // The bounds are relative to the replay point, so the area widened by them, plus one pixel on
    // each side, covers a replay at any random point. An area from 100 to 200 with bounds from -8
    // to 8 gives 91 to 209.
    const OktRect bounds = recorded_stroke_bounds();
    *changed = OktRect{int16_t(area.top + bounds.top - 1), int16_t(area.left + bounds.left - 1),
                       int16_t(area.bottom + bounds.bottom + 1), int16_t(area.right + bounds.right + 1)};
    // Cleared first so that an earlier cancellation is not taken for one of this run.
    user_cancelled = 0;
    if (!open_playback_undo(document, target, *changed)) {
        OktInitCursor();
        return 0;
    }
    const uint8_t playback_was = stroke_playback_mode;
    stroke_playback_mode = 1;
    // The step is this command's: the replays open none of their own.
    stroke_undo_suspended = true;
    int32_t done = 0;
    // A script run makes at most count replays, and none for a count of 0 or less.
    while (from_script ? done < count : !key_down_to_stop()) {
        const int32_t x = random_between(area.left, area.right);
        const int32_t y = random_between(area.top, area.bottom);
        // A replay that cannot paint, or that Escape stopped, ends the run:
        // repeating it would only repeat the failure.
        if (!replay_stroke(x, y, true, true, 1, 0) || stroke_state.aborted)
            break;
        // Only a replay that finished is counted; one that was aborted leaves the loop before
        // this.
        ++done;
    }
    // Every way out of the loop passes here, so the suspension, cursor, undo step and playback
    // mode are put back after a failed replay too.
    stroke_undo_suspended = false;
    OktInitCursor();
    undo_close_step();
    stroke_playback_mode = playback_was;
    return done;
}

void auto_playback_run(bool from_script, int32_t count)
{
    DocumentRecord* document = front_document();
    if (document == nullptr)
        return;
    select_paint_procs();
    uint8_t rect_only = 0, on_floater = 0;
    (void)compute_operation_area(document, &rect_only, &on_floater, nullptr, nullptr, 0);
    FloaterRecord* target = document;
    if (on_floater && document->current_floater != nullptr) {
        target = document->current_floater;
        if (!prepare_playback_layer(target, from_script))
            return;
        // Preparing the layer may have replaced the current floater, so it is read again; the
        // canvas is used if none is left.
        target = document->current_floater != nullptr ? document->current_floater : document;
    }
    // Starts empty because the worker may return without setting it, and it is used for the
    // repaint below either way.
    OktRect changed{};
    const int32_t done =
        auto_playback_worker(document, target, document->selection_rect, &changed, from_script, count);
    // The count recorded is that of the replays done, not the one asked for.
    record_auto_playback(done);
    unlock_stroke_plugin_layer();
    picture_invalidate_rect(document, changed);
    const uint8_t yes = 1;
    set_picture_changed(&document->changed, &yes);
    update_menus();
}

void bind_brush_tool_commands()
{
    bind_command_routine("record_next_stroke", record_next_stroke_routine);
    bind_command_routine("toggle_auto_playback", toggle_auto_playback_routine);
    bind_command_routine("replay_last_stroke_cmd", replay_last_stroke_routine);
}
