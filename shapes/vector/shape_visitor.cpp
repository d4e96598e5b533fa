// shapes/vector/shape_visitor.cpp: the busy mark and the walks over a
// shape's points, segments and child outlines.
#include "layers/shape_floater.h"
#include "platform/okt_memory.h"
#include "raster/view_mapping.h"
#include "shapes/vector/shape_record.h"
#include "shell/front_document.h"
#include "toolkit/circular_list.h"

// The place of the last hit. visit_shape_points empties it on entry, so after a walk over several
// outlines it describes the outline walked last. Read it before starting another walk.
ShapeHitResult shape_hit_result;

// The answer says whether this call set the mark. Hand it to unlock_shape: a nested walk gets
// false and so leaves the outer walk's mark in place.
bool lock_shape(ShapeRecord* shape)
{
    if (shape->flags & kShapeBusy)
        return false;
    shape->flags |= kShapeBusy;
    return true;
}

void unlock_shape(ShapeRecord* shape, bool set_by_me)
{
    if (set_by_me)
        shape->flags &= ~kShapeBusy;
}

// The whole visitor is overwritten first, so callbacks assigned before Init are lost; set them
// afterwards. The document is the one in front at this moment, and without one the points stay
// raw.
void ShapeVisitor::Init(int16_t new_flags)
{
    *this = ShapeVisitor{};
    flags = new_flags;
    tolerance = kFixedOne;
    document = front_document();
}

namespace {

bool stops(const ShapeVisitor& visitor)
{
    return (visitor.flags & kVisitStopAtHit) != 0;
}

// Also the answer of a walk that ran to its end: Visit gives this value then, and 1 minus it when
// a stopping visit ended early.
int32_t inverted(const ShapeVisitor& visitor)
{
    return (visitor.flags & kVisitInvert) ? 1 : 0;
}

// A point as the callbacks see it: raw, or in 16.16 window coordinates.
FixedPoint seen(const ShapeVisitor& visitor, const FixedPoint& p)
{
    if ((visitor.flags & kVisitRaw) || visitor.document == nullptr)
        return p;
    return picture_to_window_fixed(*visitor.document, p);
}

// Goes round the ring until it is back at the head inside the shape, so an empty list calls
// nothing. Floaters of other types are passed over; false from `each` ends the walk.
template <class Each> void for_each_child(ShapeRecord* shape, Each each)
{
    CircularList* head = &shape->floaters;
    for (CircularList* node = head->next; node != head;) {
        CircularList* next = node->next; // a callback may move the child
        auto* child = static_cast<FloaterRecord*>(node);
        if (child->type == kFloaterShape && !each(static_cast<ShapeRecord*>(child)))
            return;
        node = next;
    }
}

// Records the hit and answers true when a stopping visit got a nonzero answer.
bool hit(ShapeVisitor& visitor, int32_t answer, ShapeRecord* shape, int32_t segment, int32_t t)
{
    // Answers count only in a stopping visit; in others a nonzero answer is dropped and the walk
    // goes on.
    if (answer == 0 || !stops(visitor))
        return false;
    shape_hit_result = {shape, segment, t};
    return true;
}

// The flattened segments of the outline through on_line_to; true when one answered a stopping visit.
bool flatten_segments(ShapeRecord* shape, ShapeVisitor& visitor, ShapePoint* points, int32_t n)
{
    for (int32_t i = 0; i < n; ++i) {
        ShapePoint& point = points[i];
        // on_segment takes precedence: a visitor that also sets kVisitFlatten gets no flattened
        // curves from this loop.
        if (visitor.flags & kVisitSegments && visitor.on_segment) {
            const bool open = shape->flags & kShapeOpenPath;
            // The handle arriving at an anchor is stored with the point before it. In a closed
            // outline of 4 points, point 0 takes it from point 3; in an open one the callback gets
            // null for point 0.
            FixedPoint* incoming =
                i > 0 ? &points[i - 1].second_control : (open ? nullptr : &points[n - 1].second_control);
            int32_t answer;
            if ((visitor.flags & kVisitRaw) || visitor.document == nullptr) {
                // Raw visits get pointers to the stored points. The mapped branch below passes
                // local copies, which end with the call and must not be kept.
                answer = visitor.on_segment(&point, incoming, &point.anchor, &point.first_control, visitor);
            } else {
                FixedPoint in = incoming ? seen(visitor, *incoming) : FixedPoint{};
                FixedPoint anchor = seen(visitor, point.anchor);
                FixedPoint out = seen(visitor, point.first_control);
                answer = visitor.on_segment(&point, incoming ? &in : nullptr, &anchor, &out, visitor);
            }
            if (hit(visitor, answer, shape, -1, 0))
                return true;
        } else if (visitor.flags & kVisitFlatten && visitor.on_line_to &&
                   (point.flags & kShapePointKindMask) == kShapePointCubic) {
            prepare_bezier_buffer();
            // For i = n - 1 this reads points[n], the entry past the count. apply_wing_change
            // renews it from points[0] after an edit, so the last curve ends at the current start.
            if (!flatten_bezier_with_t(seen(visitor, point.anchor), seen(visitor, point.first_control),
                                       seen(visitor, point.second_control),
                                       seen(visitor, points[i + 1].anchor), visitor.tolerance))
                continue;
            const FlattenedPoint* flat = bezier_buffer_points();
            const int32_t count = bezier_buffer_count();
            // Starts at 1 because entry 0 is the curve's own start, where the line already stands.
            for (int32_t k = 1; k < count; ++k) {
                if (hit(visitor, visitor.on_line_to(flat[k], &point, visitor), shape, i, flat[k].t))
                    return true;
            }
            release_bezier_buffer();
        }
    }
    return false;
}

} // namespace

int32_t visit_shape_points(ShapeRecord* shape, ShapeVisitor& visitor)
{
    shape_hit_result = {};
    const bool locked = lock_shape(shape);
    ShapePoint* points = shape_points(shape);
    // A record whose block is shorter than its count says is walked as empty.
    const int32_t n =
        points && shape->point_count > 0 &&
                size_t(OktGetHandleSize(shape->points)) >= shape_points_bytes(shape->point_count)
            ? shape->point_count
            : 0;
    bool ended = false;
    if (n > 0) {
        // on_first_point is the substitute start call: it runs when the visitor does not flatten
        // or has no on_move_to, and it cannot end the walk.
        if (visitor.flags & kVisitFlatten && visitor.on_move_to) {
            const FixedPoint start = seen(visitor, points[0].anchor);
            ended = hit(visitor, visitor.on_move_to({start.x, start.y, 0}, &points[0], visitor), shape, 0, 0);
        } else if (visitor.on_first_point) {
            visitor.on_first_point(shape, points, visitor);
        }
        if (!ended)
            ended = flatten_segments(shape, visitor, points, n);
        // An open path is closed by one more line to points[n], reported as the end of segment n -
        // 1 at t = 1.
        if (!ended && shape->flags & kShapeOpenPath && visitor.flags & kVisitCloseOpen &&
            visitor.flags & kVisitFlatten && visitor.on_line_to) {
            const FixedPoint last = seen(visitor, points[n].anchor);
            ended = hit(visitor, visitor.on_line_to({last.x, last.y, kFixedOne}, &points[n], visitor), shape,
                        n - 1, kFixedOne);
        }
    }
    // The mark goes before on_shape_end runs, so that callback finds the shape free unless an
    // outer walk holds it. A walk ended by a hit skips the callback.
    unlock_shape(shape, locked);
    if (ended)
        return 1;
    if (visitor.on_shape_end == nullptr)
        return 0;
    const int32_t answer = visitor.on_shape_end(shape, visitor);
    if (!stops(visitor))
        return 0;
    if (answer != 0)
        shape_hit_result = {shape, -1, 0};
    // The callback's own value goes back, not just 1, so callers compare it with zero.
    return answer;
}

// Depth first: the shape's points, then its children. With kVisitInvert clear a full walk answers
// 0 and an early end 1; with it set, 1 and 0. on_children_done also runs for a shape without
// children.
int32_t ShapeVisitor::Visit(ShapeRecord* shape)
{
    if (on_shape_begin)
        on_shape_begin(shape, *this);
    if (visit_shape_points(shape, *this) != 0 && stops(*this))
        return 1 - inverted(*this);
    if (!(flags & kVisitNoChildren)) {
        bool ended = false;
        for_each_child(shape, [&](ShapeRecord* child) {
            // Anything but the full-walk value means the child ended early. That ends this level
            // too, without on_child_done for that child.
            if (Visit(child) != inverted(*this) && stops(*this)) {
                ended = true;
                return false;
            }
            if (on_child_done)
                on_child_done(child, shape, *this);
            return true;
        });
        if (ended)
            return 1 - inverted(*this);
        if (on_children_done)
            on_children_done(shape, *this);
    }
    return inverted(*this);
}

// Unlike in Visit, a hit on an outline does not keep its children from being walked, since they
// can turn the answer round.
int32_t visit_compound_inside(ShapeRecord* shape, ShapeVisitor& visitor)
{
    if (visitor.on_shape_begin)
        visitor.on_shape_begin(shape, visitor);
    const int32_t a = visit_shape_points(shape, visitor) != 0 ? 1 : 0;
    const int32_t inv = inverted(visitor);
    // Without children nothing can change the answer. It equals inv ^ a for a = 1, but
    // on_children_done is not called on this way out.
    if (a && list_is_empty(&shape->floaters) && stops(visitor))
        return 1 - inv;
    int32_t result = inv ^ a;
    if (visitor.flags & kVisitNoChildren)
        return result;
    const bool shape_hit = a != inv;
    const bool even_odd = shape->flags & kShapeEvenOddFill;
    int32_t hit_children = 0;
    bool child_hit_outside = false;
    for_each_child(shape, [&](ShapeRecord* child) {
        const bool child_hit = visit_compound_inside(child, visitor) != 0;
        if (visitor.on_child_done)
            visitor.on_child_done(child, shape, visitor);
        // Even-odd flips the answer per hit child. Without inversion, shape and one child hit give
        // 1 ^ 1 = 0, a hole; a second hit child brings back 1.
        if (even_odd) {
            if (child_hit)
                result ^= 1;
        } else if (child_hit) {
            // Under the other rule, hit children of a hit shape are counted for parity, while
            // outside the shape one is enough. Two hit children outside give 1 here, where
            // even-odd gives 0.
            if (shape_hit)
                ++hit_children;
            else
                child_hit_outside = true;
        }
        return true;
    });
    if (visitor.on_children_done)
        visitor.on_children_done(shape, visitor);
    if (even_odd)
        return result;
    if (shape_hit && (hit_children & 1))
        return 0;
    if (child_hit_outside)
        return 1;
    return result;
}
