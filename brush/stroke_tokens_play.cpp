// brush/stroke_tokens_play.cpp: playing stroke tokens: token 1 checks what
// the stroke needs and chooses its target, the points start and extend the
// stroke, token 3 ends it. The points go to the driver as fast as the player
// runs tokens; their time stamps do not pace them.
#include "brush/stroke_tokens.h"

#include <limits>

#include "brush/brush_state.h"
#include "brush/brush_tool.h"
#include "brush/brushtool_services.h"
#include "brush/paint_procs.h"
#include "brush/stroke_driver.h"
#include "brush/stroke_tokens_internal.h"
#include "layers/channel_list.h"
#include "layers/selection_commands.h"
#include "platform/okt_debug.h"
#include "platform/okt_text.h"
#include "platform/okt_time.h"
#include "raster/picture.h"
#include "raster/undo/undo_record.h"
#include "script/enable_rule_services.h"
#include "script/playback_services.h"
#include "script/player.h"
#include "script/session.h"
#include "shell/alerts.h"
#include "shell/filecmds_services.h"
#include "shell/front_document.h"
#include "toolkit/fixed_point.h"

namespace {

constexpr int16_t kNoTargetMessage = 606;
constexpr int16_t kPluginBrushMaskMessage = 588;
constexpr int16_t kStrokeUndoCommand = 1;

StrokePlaybackCalls g_playback_calls{stroke_start, stroke_add_point, stroke_end};

int32_t add_saturated(int32_t value, int64_t delta)
{
    const int64_t sum = int64_t(value) + delta;
    if (sum > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (sum < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return int32_t(sum);
}

enum class PointOutcome : uint8_t { Dropped, Fed, Failed };

// One decoded point: mapped onto the selection, moved from the target's
// coordinates to the picture's, and fed to the stroke.
PointOutcome play_point(ScriptPlayer& player, StrokePoint point)
{
    // A stroke that cannot be painted, or a point outside any stroke (a
    // damaged script), is read and dropped: there is no stroke to extend.
    if (player.skip_stroke || !player.in_stroke)
        return PointOutcome::Dropped;
    if (player.map_to_selection) {
        FixedPoint mapped{point.x, point.y};
        player.mapping.MapPoint(mapped);
        point.x = mapped.x;
        point.y = mapped.y;
    }
    // Points are stored relative to the painted floater; the driver takes
    // picture coordinates.
    if (stroke_target_layer != nullptr && stroke_target_layer != stroke_document) {
        const FixedPoint origin = target_origin(stroke_target_layer);
        point.x = add_saturated(point.x, origin.x);
        point.y = add_saturated(point.y, origin.y);
    }
    if (!player.stroke_pending) {
        g_playback_calls.add(point);
        return PointOutcome::Fed;
    }
    if (!brush_work_buffers_ready()) {
        alert_message(kWorkBuffersMissingMessage);
        return PointOutcome::Failed;
    }
    player.stroke_pending = 0;
    // A stroke the driver could not start is not extended or ended.
    if (!g_playback_calls.start(point))
        player.skip_stroke = 1;
    return PointOutcome::Fed;
}

// Movie mode within a run: once the frame interval has passed, the stroke
// goes on in the next frame with an undo step of its own, so a long stroke
// is spread over several frames.
void step_movie_within_run(ScriptPlayer& player)
{
    const PlaybackState& state = playback_state();
    if (!state.movie_mode)
        return;
    const uint32_t now = OktTickCount();
    if (now - player.frame_tick < state.frame_interval)
        return;
    undo_close_step();
    (void)step_movie_frame(0);
    prepare_stroke_undo(kStrokeUndoCommand);
    if (player.map_to_selection)
        set_rectangular_selection_to_canvas(player.picture);
    player.frame_tick = now;
}

bool image_layer(const FloaterRecord* layer)
{
    return layer != nullptr && layer->type == kFloaterImage;
}

// Commits the target; a stroke whose target is still no image layer is read
// but not painted.
void commit_target(ScriptPlayer& player, FloaterRecord* target)
{
    (void)commit_layers_to_image(target);
    if (!image_layer(find_stroke_target_layer()))
        player.skip_stroke = 1;
}

// A plug-in floater either takes the stroke (it is locked until the stroke
// ends) or is painted as an image layer. False when it refused the stroke.
bool prepare_plugin_floater(ScriptPlayer& player, FloaterRecord* target)
{
    bool taken = false;
    if (!plugin_layer_brush_down(nullptr, target, &taken))
        return false;
    if (!taken)
        commit_target(player, target);
    return true;
}

// A plug-in brush paints pixel layers only through their composite channel.
bool prepare_plugin_brush(const FloaterRecord* target)
{
    if (!plugin_brush_active())
        return true;
    const bool pixel_layer =
        target != nullptr && (target->type == kFloaterImage || target->type == kFloaterWaterColor ||
                              target->type == kFloaterLiquidInk);
    if (pixel_layer && document_current_channel_kind(stroke_document) > 0) {
        alert_message(kPluginBrushMaskMessage);
        return false;
    }
    return plugin_brush_go(nullptr);
}

} // namespace

StrokePlaybackCalls& stroke_playback_calls()
{
    return g_playback_calls;
}

bool SessionStrokeSource::read(uint8_t* out, int32_t n)
{
    return session_get_bytes(session_, out, n, kItemBytes) == kSessionReadDone;
}

bool refuse_damaged_stroke_token(Session* session, int32_t unread)
{
    if (unread > 0)
        (void)session_get_bytes(session, nullptr, unread, kItemBytes);
    uint8_t counted[256];
    OktCToPascal(script_token_status_text(ScriptTokenStatus::BadLength), counted);
    OktDebugStr(counted);
    return false;
}

bool refuse_stroke_token(Session* session, const StrokePointReader& reader)
{
    return reader.status() == StrokeReadStatus::Damaged &&
           refuse_damaged_stroke_token(session, reader.unread());
}

bool play_stroke_points(Session* session, const ScriptToken& header, ScriptPlayer* player)
{
    SessionStrokeSource source(session);
    StrokePointReader reader(header, source);
    if (!reader.begin())
        return refuse_stroke_token(session, reader);
    const bool run = header.id == kLegacyStrokeRunToken || header.id == kStrokeRunToken;
    StrokePoint point;
    while (reader.next(&point)) {
        if (player == nullptr)
            continue;
        const PointOutcome outcome = play_point(*player, point);
        if (outcome == PointOutcome::Failed) {
            (void)session_get_bytes(session, nullptr, reader.unread(), kItemBytes);
            return false;
        }
        if (outcome == PointOutcome::Fed && run && reader.index() < reader.count())
            step_movie_within_run(*player);
    }
    return reader.status() == StrokeReadStatus::Ok;
}

bool play_stroke_start(ScriptPlayer* player)
{
    if (player == nullptr)
        return true;
    // A stroke_start inside an open stroke (a damaged script) ends that
    // stroke first: the driver paints one stroke at a time.
    if (player->in_stroke)
        finish_stroke_record(player);
    player->in_stroke = 1;
    player->stroke_pending = 1;
    player->skip_stroke = 0;
    DocumentRecord* document = front_document();
    if (document == nullptr) {
        alert_message(kNoTargetMessage);
        return false;
    }
    const StrokeCheckResult checks = check_stroke_start(document, StrokeCheckCaller::Playback);
    if (checks.refusal != 0)
        return false;
    if (checks.skip)
        player->skip_stroke = 1;
    if (!setup_stroke_target()) {
        alert_message(kNoTargetMessage);
        return false;
    }
    if (FloaterRecord* target = find_stroke_target_layer(); layer_needs_commit(target))
        commit_target(*player, target);
    select_paint_procs();
    FloaterRecord* target = find_stroke_target_layer();
    if (target != nullptr && target->type == kFloaterPlugin && !prepare_plugin_floater(*player, target))
        return false;
    return prepare_plugin_brush(target);
}

void finish_stroke_record(ScriptPlayer* player)
{
    if (player == nullptr)
        return;
    // Only a stroke a point started is ended: ending one that never began
    // would record an end token without its start.
    const bool started = player->in_stroke && !player->stroke_pending && !player->skip_stroke;
    player->in_stroke = 0;
    if (started)
        g_playback_calls.end();
    unlock_stroke_plugin_layer();
}
