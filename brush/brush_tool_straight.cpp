// brush/brush_tool_straight.cpp: the straight-line drawing style: a click
// sets the anchor and its marker, a drag shows a rubber band from it, and
// each release paints a straight stroke to the release point, which becomes
// the next anchor.
#include "brush/brush_tool.h"
#include "brush/brush_tool_internal.h"

#include "brush/brushtool_services.h"
#include "brush/stroke_driver.h"
#include "platform/okt_events.h"
#include "platform/okt_fixmath.h"
#include "platform/okt_input.h"
#include "platform/okt_pen.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "raster/view_mapping.h"
#include "script/enable_rule_services.h"
#include "shell/alerts.h"
#include "shell/front_document.h"
#include "shell/grid.h"
#include "shell/guides.h"
#include "toolkit/circular_list.h"
#include "toolkit/fixed_math.h"

#include <cstdlib>

namespace {

using namespace brush_tool;

// The direction bounds, 16.16 radians: 22.5, 67.5, 112.5 and 157.5 degrees.
constexpr int32_t kEighthBounds[4] = {25558, 77331, 128450, 180222};
// Straight strokes carry synthetic times from this base.
constexpr int32_t kStraightStrokeTime = 1000;

bool document_has_guides(const DocumentRecord& document)
{
    return document.guides != nullptr &&
           (!list_is_empty(&document.guides->horizontal) || !list_is_empty(&document.guides->vertical));
}

OktPoint snapped(const DocumentRecord& document, OktPoint point)
{
    if (grid_shown != 0 && grid_snap != 0) {
        FixedPoint at = view_window_point_to_picture_fixed(document.transforms, point);
        snap_to_grid(&at);
        return view_picture_fixed_to_window_point(document.transforms, at);
    }
    if (document_has_guides(document))
        return snap_point_to_guides(point);
    return point;
}

void draw_band()
{
    const StraightLine& line = tool_state().line;
    OktPenNormal();
    OktPenMode(kOktPatXor);
    OktMoveTo(line.anchor_window.h, line.anchor_window.v);
    OktLineTo(line.band_end.h, line.band_end.v);
    OktPenNormal();
}

void draw_marker(OktPoint at)
{
    OktPenNormal();
    const OktRect oval{int16_t(at.v - 3), int16_t(at.h - 3), int16_t(at.v + 4), int16_t(at.h + 4)};
    OktEraseOval(&oval);
    OktFrameOval(&oval);
    OktMoveTo(int16_t(at.h - 6), at.v);
    OktLineTo(int16_t(at.h + 6), at.v);
    OktMoveTo(at.h, int16_t(at.v - 6));
    OktLineTo(at.h, int16_t(at.v + 6));
}

// The mouse in the window, snapped, and constrained to eight directions
// while shift and option are held.
OktPoint band_point(const DocumentRecord& document)
{
    OktPoint mouse;
    OktGetMouse(&mouse);
    mouse = snapped(document, mouse);
    if ((OktInputModifiers() & kModifierMask) == kShiftOption)
        mouse = constrain_to_eight_directions(tool_state().line.anchor_window, mouse);
    return mouse;
}

// Takes the marker (and a shown rubber band) off the window; the anchor stays.
void erase_marker()
{
    StraightLine& line = tool_state().line;
    if (line.band_shown) {
        use_front_port();
        erase_rubber_band();
    }
    if (line.marker_shown && front_document_window() != nullptr) {
        use_front_port();
        const OktPoint at = line.anchor_window;
        // The cross reaches 6 pixels each way; the pen hangs one more below and right.
        const OktRect area{int16_t(at.v - 6), int16_t(at.h - 6), int16_t(at.v + 8), int16_t(at.h + 8)};
        OktInvalRect(&area);
    }
    line.marker_shown = false;
}

StrokePoint straight_point(FixedPoint at, int32_t time)
{
    StrokePoint p;
    p.x = at.x;
    p.y = at.y;
    p.time = time;
    p.pressure = kFixedOne;
    return p;
}

} // namespace

void erase_stroke_marker()
{
    erase_marker();
    tool_state().line.anchor_set = false;
}

bool stroke_marker_shown()
{
    return tool_state().line.marker_shown;
}

OktPoint constrain_to_eight_directions(OktPoint anchor, OktPoint point)
{
    const int32_t dx = point.h - anchor.h, dy = point.v - anchor.v;
    if (dx == 0 && dy == 0)
        return point;
    const int32_t angle = std::abs(OktFixATan2(dx, dy)); // the angle needs no unit
    if (angle < kEighthBounds[0] || angle >= kEighthBounds[3])
        return OktPoint{anchor.v, point.h};
    if (angle >= kEighthBounds[1] && angle < kEighthBounds[2])
        return OktPoint{point.v, anchor.h};
    // A diagonal: the projection of the vector onto it.
    const int32_t sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
    const int32_t along = (dx * sx + dy * sy) / 2;
    return OktPoint{int16_t(anchor.v + sy * along), int16_t(anchor.h + sx * along)};
}

namespace brush_tool {

void erase_rubber_band()
{
    StraightLine& line = tool_state().line;
    if (!line.band_shown)
        return;
    draw_band();
    line.band_shown = false;
}

bool straight_line_click(DocumentRecord* document, const OktEventRecord* event)
{
    ToolState& g = tool_state();
    StraightLine& line = g.line;
    if (line.anchor_set) {
        erase_marker();
        // The view may have moved since the anchor was set.
        line.anchor_window = picture_fixed_to_window_point(*document, line.anchor);
        capture_mouse();
        g.line_drag = true;
        brush_tracking = 1;
        line.band_end = event->where;
        draw_band();
        line.band_shown = true;
        return true;
    }
    const OktPoint at = snapped(*document, event->where);
    line.anchor = picture_window_point_to_fixed(*document, at);
    line.anchor_window = at;
    draw_marker(at);
    line.marker_shown = true;
    line.anchor_set = true;
    unlock_stroke_plugin_layer();
    return false;
}

void straight_line_track(DocumentRecord* document)
{
    if (document == nullptr)
        return;
    StraightLine& line = tool_state().line;
    erase_rubber_band();
    line.band_end = band_point(*document);
    draw_band();
    line.band_shown = true;
}

void straight_line_release(DocumentRecord* document)
{
    ToolState& g = tool_state();
    StraightLine& line = g.line;
    erase_rubber_band();
    g.line_drag = false;
    if (document == nullptr) {
        unlock_stroke_plugin_layer();
        return;
    }
    const OktPoint end_window = line.anchor_set ? band_point(*document) : line.anchor_window;
    const FixedPoint end =
        line.anchor_set ? picture_window_point_to_fixed(*document, end_window) : line.anchor;
    const int32_t d = fixed_hypot(end.x - line.anchor.x, end.y - line.anchor.y);
    if (d > 0) {
        if (stroke_start(straight_point(line.anchor, kStraightStrokeTime))) {
            stroke_add_point(straight_point(end, kStraightStrokeTime + (d >> 16) + 1));
            stroke_end();
        } else {
            alert_message(kCannotPaintMessage);
        }
    }
    line.anchor = end;
    line.anchor_window = end_window;
    line.anchor_set = true;
    unlock_stroke_plugin_layer();
}

} // namespace brush_tool
