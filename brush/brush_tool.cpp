// brush/brush_tool.cpp: a click with the brush tool and the release that
// ends its drag.
#include "brush/brush_tool.h"
#include "brush/brush_tool_internal.h"

#include "brush/brush_state.h"
#include "brush/brushtool_services.h"
#include "brush/paint_procs.h"
#include "brush/stroke_driver.h"
#include "brush/tablet_adapter.h"
#include "layers/floater_transform.h"
#include "layers/layer_services.h"
#include "platform/okt_events.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "raster/view_mapping.h"
#include "shell/alerts.h"
#include "shell/front_document.h"
#include "shell/front_view_state.h"
#include "shell/main_event_loop.h"

uint8_t brush_tracking = 0;
uint8_t stroke_playback_mode = 0;
uint8_t record_next_stroke_pending = 0;

namespace brush_tool {

ToolState& tool_state()
{
    static ToolState state;
    return state;
}

DocumentRecord* use_front_port()
{
    DocumentRecord* document = front_document();
    if (OktWindowRecord* window = front_document_window())
        OktSetPort(window);
    return document;
}

FixedPoint port_global_offset()
{
    OktPoint origin{0, 0};
    OktLocalToGlobal(&origin);
    return FixedPoint{int32_t(origin.h) * kFixedOne, int32_t(origin.v) * kFixedOne};
}

StrokePoint to_picture(const DocumentRecord& document, StrokePoint point)
{
    const FixedPoint at = picture_window_to_picture_fixed(document, FixedPoint{point.x, point.y});
    point.x = at.x;
    point.y = at.y;
    return point;
}

void capture_mouse()
{
    ToolState& g = tool_state();
    if (g.mouse_captured)
        OktSetMouseCapture(false);
    OktSetMouseCapture(true);
    g.mouse_captured = true;
}

void release_mouse()
{
    ToolState& g = tool_state();
    if (!g.mouse_captured)
        return;
    OktSetMouseCapture(false);
    g.mouse_captured = false;
}

} // namespace brush_tool

namespace {

using namespace brush_tool;

// The layer the stroke's plug-in brush-down locked, or null.
FloaterRecord* g_stroke_locked_layer = nullptr;

// A click on a plug-in layer: false stops it, when the plug-in refused the
// stroke or did not take it (the layer is then offered to become an image layer).
bool plugin_layer_click(OktEventRecord* event, FloaterRecord* target)
{
    bool taken = false;
    const bool go_on = plugin_layer_brush_down(event, target, &taken);
    if (go_on && taken)
        return true;
    tablet_reset();
    if (go_on)
        (void)confirm_commit_layer(target);
    return false;
}

// A plug-in brush takes the stroke itself; false stops the click.
bool plugin_brush_takes_click(DocumentRecord* document, FloaterRecord* target, const OktEventRecord* event,
                              bool tablet_read)
{
    if (!plugin_brush_active())
        return true;
    const ChannelNode* channel = get_current_channel(document);
    if (target->type == kFloaterImage && target != document && channel != nullptr && channel->kind != 0) {
        alert_message(kPluginBrushChannelMessage);
        return false;
    }
    if (plugin_brush_go(event))
        return true;
    if (tablet_read)
        tablet_reset();
    return false;
}

// The first point of a drag: the click's pen sample, or the click itself.
StrokePoint first_point(const OktEventRecord& event, FixedPoint offset)
{
    StrokePoint p;
    if (!tablet_get_pen_state(&p.x, &p.y, &p.pressure, &p.time, &p.tilt, &p.bearing, &p.wheel)) {
        p = StrokePoint{};
        p.x = int32_t(event.where.h) * kFixedOne + offset.x;
        p.y = int32_t(event.where.v) * kFixedOne + offset.y;
        p.time = -1;
    }
    p.x -= offset.x;
    p.y -= offset.y;
    return p;
}

// A drag begins: the mouse is captured and the stroke starts at the click.
bool begin_stroke_drag(DocumentRecord* document, const OktEventRecord* event)
{
    ToolState& g = tool_state();
    capture_mouse();
    picture_change_pending = 1;
    tablet_idle();
    const StrokePoint first = first_point(*event, port_global_offset());
    g.ring = PenRing{};
    g.ring.last_raw_x = first.x;
    g.ring.last_raw_y = first.y;
    g.ring.push(first);
    stroke_click_modifiers = event->modifiers;
    const StrokePoint start = to_picture(*document, first);
    g.constrain = (event->modifiers & kConstrainMask) == kShiftOption;
    g.constrain_anchor = FixedPoint{start.x, start.y};
    if (!stroke_start(start)) {
        release_mouse();
        tablet_reset();
        unlock_stroke_plugin_layer();
        alert_message(kCannotPaintMessage);
        return false;
    }
    g.stroke_started = true;
    brush_tracking = 1;
    return true;
}

} // namespace

bool brush_tool_click(OktEventRecord* event)
{
    ToolState& g = tool_state();
    DocumentRecord* document = use_front_port();
    if (document == nullptr || document->type == kFloaterGroup)
        return false;
    g.constrain = false;
    g.constrain_angle_set = false;
    FloaterRecord* target = find_stroke_target_layer();
    if (target == nullptr)
        return false;
    if (layer_needs_commit(target)) {
        (void)confirm_commit_layer(target);
        return false;
    }
    const bool replaying = stroke_playback_mode != 0;
    const bool straight = brush_draw_style_is_1();
    const bool tablet_read = !replaying && !straight;
    if (tablet_read)
        tablet_read_packet(event);
    select_paint_procs();
    if (target->type == kFloaterPlugin && !plugin_layer_click(event, target))
        return false;
    if (!plugin_brush_takes_click(document, target, event, tablet_read)) {
        unlock_stroke_plugin_layer();
        return false;
    }
    if (!brush_work_buffers_ready()) {
        alert_message(kWorkBuffersMissingMessage);
        unlock_stroke_plugin_layer();
        return false;
    }
    if (replaying) {
        playback_click(document, event);
        unlock_stroke_plugin_layer();
        return false;
    }
    if (straight)
        return straight_line_click(document, event);
    return begin_stroke_drag(document, event);
}

void brush_tool_track_until_release()
{
    ToolState& g = tool_state();
    release_mouse();
    brush_tracking = 0;
    DocumentRecord* document = use_front_port();
    if (g.line_drag) {
        straight_line_release(document);
        return;
    }
    if (!g.stroke_started)
        return; // no drag of this tool (a replay that Escape stopped ends here)
    // An aborted stroke takes no further point: the recording must not hold
    // points that the painting never got. An Escape the driver finds while
    // the rest is fed aborts it there, and the stroke is ended below.
    if (!stroke_state.aborted && document != nullptr) {
        brush_tool_track_mouse();
        if (!g.constrain && !stroke_state.aborted)
            stroke_add_point(to_picture(*document, g.ring.back(0)));
    }
    g.stroke_started = false;
    stroke_end();
    tablet_reset();
    unlock_stroke_plugin_layer();
}

bool brush_tool_cancel_stroke()
{
    if (brush_tracking == 0 || !tool_state().stroke_started)
        return false;
    stroke_state.aborted = true;
    brush_tool_track_until_release();
    return true;
}

void brush_tool_release_marker(OktEventRecord*)
{
    erase_stroke_marker();
    brush_tool_track_until_release();
}

bool layer_needs_commit(const FloaterRecord* layer)
{
    return layer != nullptr && (layer->type == kFloaterShape || layer->type == kFloaterText ||
                                floater_has_pending_transform(layer));
}

bool plugin_layer_brush_down(OktEventRecord* event, FloaterRecord* layer, bool* taken)
{
    uint8_t lock = 0, source_layer = 0;
    *taken = false;
    if (!plugin_floater_brush_down(event, &lock, &source_layer, layer))
        return false;
    if (lock != 0) {
        lock_plugin_floater(layer);
        g_stroke_locked_layer = layer;
        *taken = true;
    }
    return true;
}

void unlock_stroke_plugin_layer()
{
    if (g_stroke_locked_layer == nullptr)
        return;
    unlock_plugin_floater(g_stroke_locked_layer);
    g_stroke_locked_layer = nullptr;
}
