// shapes/vector/curve_drag.cpp: pulling a segment of a shape by a point on
// it (curve_drag in segment_reshape.h).
#include "shapes/vector/segment_reshape.h"

#include <algorithm>
#include <climits>

#include "platform/okt_cursors.h"
#include "platform/okt_events.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "raster/picture_changed.h"
#include "raster/undo/undo_engine.h"
#include "raster/view_mapping.h"
#include "shapes/vector/shape_edit_commands.h"
#include "shapes/vector/shape_outline_display.h"
#include "shapes/vector/shape_point_selection.h"
#include "shapes/vector/shape_tree_walk.h"
#include "shell/app_cursors.h"
#include "shell/dialog_controls.h"
#include "shell/front_document.h"
#include "shell/menu_state.h"

namespace {

int32_t saturated(int64_t v)
{
    return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// The segment under the pointer and what the drag keeps of it when it
// begins: every step is computed from these and the total displacement, so
// rounding does not build up over a drag.
struct SegmentDrag {
    DocumentRecord* document = nullptr;
    ShapeRecord* outline = nullptr; // the outline holding the segment
    ShapeRecord* shape = nullptr;   // the shape layer it belongs to
    int32_t t = 0;
    int32_t p = 0, q = 0;   // the segment's points
    int32_t r = -1, s = -1; // the points before p and after q, when they exist
    bool straight = false;
    FixedPoint p_anchor, q_anchor, q_first, r_second; // straight: kept for the rigid move
    FixedPoint c1, c2;                                // curved: the handles as they were
};

ShapePoint* points_of(const SegmentDrag& drag)
{
    return shape_points(drag.outline);
}

// The segment under `from`, strictly between its anchors.
bool find_drag_segment(DocumentRecord* document, FixedPoint from, SegmentDrag* drag)
{
    ShapeRecord* outline = nullptr;
    int32_t segment = 0, t = 0;
    const int32_t tolerance = saturated(2 * int64_t(picture_inverse_zoom(*document)));
    // At either end of a cubic the handles have no weight, so changing them could not move a point
    // grabbed there.
    if (!find_segment_at_point(document, from, tolerance, &outline, &segment, &t) || t <= 0 || t >= kFixedOne)
        return false;
    int32_t n = 0;
    if (outline_points(outline, &n) == nullptr || segment < 0 || segment >= n)
        return false;
    const bool closed = !(outline->flags & kShapeOpenPath);
    // The last point's segment leads back to the first point, which only a closed outline has.
    if (segment == n - 1 && !closed)
        return false;
    drag->document = document;
    drag->outline = outline;
    ShapeRecord* owner = shape_holding_outline(&document->floaters, outline);
    drag->shape = owner != nullptr ? owner : outline;
    drag->t = t;
    drag->p = segment;
    // Indices wrap in a closed outline. With four points, segment 3 gives p 3, q 0, r 2, s 1; in
    // an open one, segment 0 gives p 0, q 1, r -1, s 2.
    drag->q = segment == n - 1 ? 0 : segment + 1;
    drag->r = segment > 0 ? segment - 1 : (closed ? n - 1 : -1);
    drag->s = drag->q + 1 < n ? drag->q + 1 : (closed ? 0 : -1);
    return true;
}

void keep_start(SegmentDrag& drag)
{
    ShapePoint* points = points_of(drag);
    const ShapePoint& p = points[drag.p];
    const ShapePoint& q = points[drag.q];
    // Straight means that both handles sit exactly on their own anchors. Handles that merely lie
    // along the chord make the segment curved, and the drag then reshapes it instead of moving it.
    drag.straight = p.first_control.x == p.anchor.x && p.first_control.y == p.anchor.y &&
                    p.second_control.x == q.anchor.x && p.second_control.y == q.anchor.y;
    if (drag.straight) {
        drag.p_anchor = p.anchor;
        drag.q_anchor = q.anchor;
        drag.q_first = q.first_control;
        if (drag.r >= 0)
            drag.r_second = points[drag.r].second_control;
    } else {
        // This alters a stored point, so the undo note must already have been taken.
        points[drag.p].flags |= kShapePointHandlesShown;
        drag.c1 = p.first_control;
        drag.c2 = p.second_control;
    }
}

FixedPoint offset(FixedPoint a, FixedPoint delta)
{
    return {saturated(int64_t(a.x) + delta.x), saturated(int64_t(a.y) + delta.y)};
}

FixedPoint displacement(FixedPoint from, FixedPoint to)
{
    return {saturated(int64_t(to.x) - from.x), saturated(int64_t(to.y) - from.y)};
}

// The segment as it is for the total displacement δ.
void apply_step(SegmentDrag& drag, FixedPoint delta)
{
    // A straight segment moves rigidly: anchors (0,0) and (10,0) with delta (2,3) become (2,3) and
    // (12,3). The handles that neighbouring segments have at p and q shift equally, while the far
    // anchors stay, so those segments stretch. A curved segment keeps its anchors, which is why
    // only its handles were saved.
    ShapePoint* points = points_of(drag);
    ShapePoint& p = points[drag.p];
    ShapePoint& q = points[drag.q];
    if (drag.straight) {
        p.anchor = offset(drag.p_anchor, delta);
        p.first_control = p.anchor;
        p.second_control = offset(drag.q_anchor, delta);
        q.anchor = offset(drag.q_anchor, delta);
        q.first_control = offset(drag.q_first, delta);
        if (drag.r >= 0)
            points[drag.r].second_control = offset(drag.r_second, delta);
    } else {
        FixedPoint c1{}, c2{};
        // When the solver fails, the handles from the last successful step remain.
        if (solve_segment_handles(p.anchor, drag.c1, drag.c2, q.anchor, drag.t, delta, &c1, &c2)) {
            p.first_control = c1;
            p.second_control = c2;
        }
    }
    // The array ends in a copy of point 0, which may be p, q or r, so it is refreshed after each
    // change.
    points[drag.outline->point_count] = points[0];
}

const ShapePoint* point_or_null(const SegmentDrag& drag, int32_t index)
{
    return index >= 0 ? &points_of(drag)[index] : nullptr;
}

// A point's arriving handle is stored in its predecessor's second_control, so drawing a point's
// handles needs both records. The first point of an open outline, or a lone point, has no
// predecessor.
const ShapePoint* before(const SegmentDrag& drag, int32_t index)
{
    const int32_t n = drag.outline->point_count;
    const bool closed = !(drag.outline->flags & kShapeOpenPath);
    return point_or_null(drag, index > 0 ? index - 1 : (closed && n > 1 ? n - 1 : -1));
}

// What the drag shows in exclusive-or; drawn twice it is gone.
void draw_transient(const SegmentDrag& drag)
{
    DocumentRecord* document = drag.document;
    const ShapePoint* points = points_of(drag);
    const ShapePoint& p = points[drag.p];
    const ShapePoint& q = points[drag.q];
    if (drag.straight) {
        if (drag.r >= 0) {
            draw_point_handles(document, points[drag.r], before(drag, drag.r), true);
            draw_shape_segment(document, points[drag.r], p, true);
        }
        draw_point_handles(document, p, before(drag, drag.p), true);
        draw_shape_segment(document, p, q, true);
        if (drag.s >= 0)
            draw_shape_segment(document, q, points[drag.s], true);
    } else {
        draw_shape_segment(document, p, q, true);
        draw_point_handles(document, p, before(drag, drag.p), true);
    }
    draw_point_handles(document, q, &p, true);
}

void follow_mouse(SegmentDrag& drag, FixedPoint from, FixedPoint* to)
{
    DocumentRecord* document = drag.document;
    if (const OktCursor* cursor = app_cursor(kCurveDragCursor))
        OktSetCursor(cursor);
    // An unlikely position, so that the first reported move is not taken for a repeat.
    OktPoint last{INT16_MIN, INT16_MIN};
    draw_transient(drag);
    for (;;) {
        OktPoint at{};
        int16_t kind = 0;
        wait_mouse_move_or_up(document->window, &at, &kind);
        if (kind != kTrackMouseMoved)
            break;
        if (at.h == last.h && at.v == last.v)
            continue;
        last = at;
        *to = picture_window_point_to_fixed(*document, at);
        // The old shape must be drawn again before the points change; afterwards its pixels could
        // no longer be matched and traces would stay on screen.
        draw_transient(drag);
        apply_step(drag, displacement(from, *to));
        draw_transient(drag);
    }
    draw_transient(drag);
}

} // namespace

// With an event, the start comes from its position and the mouse is followed until tracking ends,
// `*to` receiving the last position. With a null event, the caller's two points are applied as a
// single step. False means that no segment was found or an argument was missing, and nothing has
// been changed by then.
bool curve_drag(OktEventRecord* event, FixedPoint* from, FixedPoint* to)
{
    DocumentRecord* document = front_document();
    if (document == nullptr || from == nullptr || to == nullptr)
        return false;
    if (event != nullptr) {
        if (document->window == nullptr)
            return false;
        *from = picture_window_point_to_fixed(*document, event->where);
        *to = *from;
    }
    SegmentDrag drag;
    if (!find_drag_segment(document, *from, &drag))
        return false;
    // The points are kept before the lock, so that undoing the step never
    // puts back a busy bit.
    if (undo_begin_objects(kCurveDragUndoLabel) != nullptr)
        (void)undo_note_shape_points(drag.outline);
    const bool locked = lock_shape(drag.outline);
    // Invalidated here with the old bounds and again after they are recomputed, so both the area
    // left and the area entered are redrawn.
    invalidate_shape(drag.shape);
    deselect_all_shape_points(document);
    keep_start(drag);
    if (event != nullptr)
        follow_mouse(drag, *from, to);
    else
        apply_step(drag, displacement(*from, *to));
    compute_shape_bounds(drag.shape);
    invalidate_shape(drag.shape);
    ShapePoint* points = points_of(drag);
    // Setting the handles flag may have altered point 0, and a click without movement runs no step
    // that would refresh the closing copy.
    points[drag.outline->point_count] = points[0];
    unlock_shape(drag.outline, locked);
    compute_shape_bounds(drag.shape);
    record_curve_move(*from, *to);
    (void)set_picture_changed(&document->changed, &kPictureChanged);
    update_menus();
    return true;
}

bool curve_drag_event(OktEventRecord* event)
{
    FixedPoint from{}, to{};
    return curve_drag(event, &from, &to);
}
