/*
 * Turns Bezier outlines into polygons and answers inside and bounds questions straight from the
 * control points. Flattening, the segment walk and, through that walk, the inside test share one
 * flattener, so a segment's points must be used up before the next segment is flattened. While
 * control points are being read, a scope object holds the path's busy flag. Groups have no outline
 * of their own here: flattening and the inside test pass on to their children.
 */
#include "shapes/paths/path_curves.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "platform/okt_fixmath.h"
#include "platform/okt_memory.h"
#include "raster/picture.h"
#include "raster/tile_store.h"
#include "raster/view_mapping.h"
#include "shapes/paths/path_record.h"
#include "shapes/paths/path_walk_internal.h"
#include "shapes/raster/bezier_flattener.h"
#include "toolkit/int_rect.h"

bool curve_fit_failed = false;

namespace {

constexpr int32_t kFlattenTolerance = 0x4000; // a quarter pixel
// One below the largest 16-bit value, because point_count is 16 bits wide and one closing point is
// stored beyond the count.
constexpr int32_t kMaxPointCount = 32766;

// The control point busy mark: set here when clear, cleared by its setter.
class ControlPointsVisit {
  public:
    // Whether the flag was clear has to be noted before it is set. In nested visits only the
    // outermost one then clears it, and an inner one leaves the mark standing.
    explicit ControlPointsVisit(PathRecord* path) : path_(path), mine_((path->flags & kPathControlBusy) == 0)
    {
        path_->flags |= kPathControlBusy;
    }
    ~ControlPointsVisit()
    {
        if (mine_)
            path_->flags &= uint16_t(~kPathControlBusy);
    }
    ControlPointsVisit(const ControlPointsVisit&) = delete;
    ControlPointsVisit& operator=(const ControlPointsVisit&) = delete;

  private:
    PathRecord* path_;
    bool mine_;
};

// Four control points make four segments when closed and three when open. An open path with one
// point has none, and callers must cope with 0.
int32_t segment_count_of(const PathRecord* path)
{
    const int32_t m = path->control_count;
    return (path->flags & kPathBezierClosed) ? m : m - 1;
}

// Flattens segment i (control point i to i + 1, the last to 0) with the
// program's flattener; the points, or a count of 0 without the flattener.
int32_t flatten_segment(BezierFlattener& flattener, const PathControlPoint* c, int32_t m, int32_t i,
                        const FixedPoint** points)
{
    const PathControlPoint& a = c[i];
    const PathControlPoint& b = c[(i + 1) % m];
    flattener.Flatten(a.anchor, a.first_handle, a.second_handle, b.anchor, kFlattenTolerance);
    return flattener.GetPoints(points);
}

bool has_curve_form(const PathRecord* path)
{
    return path->control_count > 0 && path_control_points(path) != nullptr;
}

} // namespace

// Flattens twice: the first pass only counts, so a bad segment or too many points is refused
// before the polygon is touched, and the second writes into a block of the right size.
bool flatten_path_curves(PathRecord* path)
{
    if (path->group) {
        for_each_path_node(&(path)->children, [](PathRecord* child) { flatten_path_curves(child); });
        return true;
    }
    BezierFlattener* flattener = path_flattener();
    if (!has_curve_form(path) || !flattener)
        return false;
    {
        ControlPointsVisit visit(path);
        const PathControlPoint* c = path_control_points(path);
        const int32_t m = path->control_count;
        const int32_t segments = segment_count_of(path);
        int64_t total = segments > 0 ? 0 : 1;
        const FixedPoint* f = nullptr;
        for (int32_t i = 0; i < segments; ++i) {
            const int32_t count = flatten_segment(*flattener, c, m, i, &f);
            if (count < 2)
                return false;
            // A segment's last point is the next one's first and is left out. In a closed path,
            // segments of 5 and 4 points store 4 + 3 = 7, and the closing point makes 8.
            total += count - 1;
        }
        if (total > kMaxPointCount)
            return false;
        const int32_t bytes = int32_t(total + 1) * 8;
        if (path->points)
            OktSetHandleSize(path->points, bytes);
        else
            path->points = OktNewHandle(bytes);
        if (!path->points || OktMemError() != 0 || OktGetHandleSize(path->points) < bytes)
            return false;
        auto* out = reinterpret_cast<FixedPoint*>(*path->points);
        // Looked up again because resizing the point block may have moved other blocks.
        c = path_control_points(path);
        int32_t written = 0;
        if (segments <= 0)
            out[written++] = c[0].anchor;
        for (int32_t i = 0; i < segments; ++i) {
            const int32_t count = flatten_segment(*flattener, c, m, i, &f);
            for (int32_t k = 0; k + 1 < count; ++k)
                out[written++] = f[k];
        }
        out[written] = out[0];
        path->point_count = int16_t(written);
    }
    path->flags &= uint16_t(~(kPathControlPoints | kPathTransient));
    for_each_path_node(&(path)->children, [](PathRecord* child) { flatten_path_curves(child); });
    return true;
}

// The control points and the flattened points stay in use across the calls, so a callback must
// neither resize the path's control points nor use the flattener.
void walk_path_curve_segments(PathRecord* path, PathSegmentCallback callback, void* context)
{
    BezierFlattener* flattener = path_flattener();
    if (!has_curve_form(path) || !flattener)
        return;
    ControlPointsVisit visit(path);
    const PathControlPoint* c = path_control_points(path);
    for (int32_t i = 0; i < segment_count_of(path); ++i) {
        const FixedPoint* f = nullptr;
        const int32_t count = flatten_segment(*flattener, c, path->control_count, i, &f);
        for (int32_t k = 0; k + 1 < count; ++k)
            callback(context, f[k], f[k + 1], k);
    }
}

bool point_in_curved_path(PathRecord* path, FixedPoint point)
{
    if (path->group) {
        bool hit = false;
        for_each_path_node(&(path)->children,
                           [&](PathRecord* child) { hit = hit || point_in_curved_path(child, point); });
        return hit;
    }
    if (!has_curve_form(path) || !(path->flags & kPathBezierClosed))
        return false;
    // Only the parity of the count matters, so wrapping from 255 to 0 does no harm, and the sign
    // of a crossing can be dropped.
    struct Sum {
        FixedPoint point;
        uint8_t count = 0;
    } sum{point};
    walk_path_curve_segments(
        path,
        [](void* context, FixedPoint a, FixedPoint b, int32_t) {
            auto* s = static_cast<Sum*>(context);
            const int c = edge_crossing(s->point, b, a);
            s->count = uint8_t(s->count + (c < 0 ? -c : c));
        },
        &sum);
    if ((sum.count & 1) == 0)
        return false;
    bool in_hole = false;
    for_each_path_node(&(path)->children,
                       [&](PathRecord* child) { in_hole = in_hole || path_contains_point(point, child); });
    return !in_hole;
}

void control_point_bounds(PathRecord* path, IntRect* rect)
{
    // The empty rectangle is inverted, so the first point sets all four sides. A Bezier segment
    // stays within the hull of its anchors and handles, so the result encloses the curve though it
    // may be larger.
    rect->SetEmpty();
    if (!has_curve_form(path))
        return;
    ControlPointsVisit visit(path);
    const PathControlPoint* c = path_control_points(path);
    const int32_t m = path->control_count;
    const bool closed = (path->flags & kPathBezierClosed) != 0;
    auto extend = [rect](FixedPoint p) {
        rect->left = std::min(rect->left, p.x);
        rect->top = std::min(rect->top, p.y);
        rect->right = std::max(rect->right, p.x);
        rect->bottom = std::max(rect->bottom, p.y);
    };
    for (int32_t i = 0; i < m; ++i) {
        extend(c[i].anchor);
        // The handles of an open path's last point belong to no segment.
        if (i == m - 1 && !closed)
            break;
        extend(c[i].first_handle);
        extend(c[i].second_handle);
        extend(c[(i + 1) % m].anchor);
    }
}

bool path_curve_window_rect(PathRecord* path, IntRect* rect, DocumentRecord* document)
{
    IntRect bounds;
    control_point_bounds(path, &bounds);
    if (!document || bounds.right < bounds.left || bounds.bottom < bounds.top)
        return true;
    const FixedPoint corners[4] = {{bounds.left, bounds.top},
                                   {bounds.right, bounds.top},
                                   {bounds.left, bounds.bottom},
                                   {bounds.right, bounds.bottom}};
    rect->SetEmpty();
    // All four corners are mapped and sorted anew, so the rectangle stays right even if the view
    // swaps sides.
    for (const FixedPoint& corner : corners) {
        const OktPoint w = picture_fixed_to_window_point(*document, corner);
        rect->left = std::min<int32_t>(rect->left, w.h);
        rect->top = std::min<int32_t>(rect->top, w.v);
        rect->right = std::max<int32_t>(rect->right, w.h);
        rect->bottom = std::max<int32_t>(rect->bottom, w.v);
    }
    rect->InsetBy(-4, -4);
    return false;
}
