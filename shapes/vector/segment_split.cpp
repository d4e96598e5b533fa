// shapes/vector/segment_split.cpp: splitting a segment at a curve parameter.
#include "shapes/vector/segment_split.h"

#include <cstring>

#include "layers/shape_floater.h"
#include "platform/okt_fixmath.h"
#include "platform/okt_memory.h"
#include "shapes/vector/shape_record.h"
#include "shapes/vector/shape_tree_walk.h"

namespace {

// Splits one outline segment at a curve parameter by growing the shape's point block and computing
// the new anchor and the handles of both halves. A curved segment blends its 16.16 coordinates
// linearly, quadratically and cubically, while a straight one needs only a point along it and two
// midpoints. The points stay as they were until the block has grown.
FixedPoint point_along(const FixedPoint& a, const FixedPoint& b, int32_t t)
{
    return FixedPoint{a.x + OktFixMul(b.x - a.x, t), a.y + OktFixMul(b.y - a.y, t)};
}

FixedPoint midpoint_of(const FixedPoint& a, const FixedPoint& b)
{
    // Added in 64 bits, so the sum of two large coordinates cannot overflow.
    return FixedPoint{int32_t((int64_t(a.x) + b.x) / 2), int32_t((int64_t(a.y) + b.y) / 2)};
}

// (1 - t)² a + 2t(1 - t) b + t² c, one coordinate.
int32_t bernstein2(int32_t a, int32_t b, int32_t c, int32_t t)
{
    const int32_t u = kFixedOne - t;
    return OktFixMul(OktFixMul(u, u), a) + OktFixMul(OktFixMul(2 * t, u), b) + OktFixMul(OktFixMul(t, t), c);
}

FixedPoint bernstein2_point(const FixedPoint& a, const FixedPoint& b, const FixedPoint& c, int32_t t)
{
    return FixedPoint{bernstein2(a.x, b.x, c.x, t), bernstein2(a.y, b.y, c.y, t)};
}

// The curve point at t from the power form p0 + a t + b t² + c t³.
int32_t cubic_at(int32_t p0, int32_t c1, int32_t c2, int32_t p3, int32_t t)
{
    const int32_t a = 3 * (c1 - p0), b = 3 * (c2 - 2 * c1 + p0), c = p3 - p0 + 3 * (c1 - c2);
    // Evaluated in nested form: coordinates 0, 4, 8, 8 give a = 12, b = 0 and c = -4, and t = 0.5
    // yields 5.5.
    return p0 + OktFixMul(OktFixMul(OktFixMul(c, t) + b, t) + a, t);
}

} // namespace

bool split_shape_segment(ShapeRecord* shape, int32_t segment, int32_t t)
{
    int32_t count = 0;
    if (shape == nullptr || outline_points(shape, &count) == nullptr || segment < 0 || segment >= count ||
        count >= kShapeMostPoints)
        return false;
    const uint32_t busy = shape->flags & kShapeBusy;
    shape->flags &= ~kShapeBusy;
    OktSetHandleSize(shape->points, int32_t(shape_points_bytes(count + 1)));
    shape->flags |= busy;
    if (OktMemError() != 0)
        return false;
    ShapePoint* points = shape_points(shape);
    std::memmove(&points[segment + 1], &points[segment], size_t(count - segment) * sizeof(ShapePoint));
    ShapePoint& p = points[segment];
    ShapePoint& made = points[segment + 1];
    // After the shift the segment's old end point sits two places on; the last segment ends at
    // point 0.
    const FixedPoint q = segment + 1 == count ? points[0].anchor : points[segment + 2].anchor;
    // Copied by value, because the handles of p are overwritten before the later formulas use
    // them.
    const FixedPoint p0 = p.anchor, c1 = p.first_control, c2 = p.second_control;
    if (c1 == p0 && c2 == q) {
        const FixedPoint n = point_along(p0, q, t);
        p.second_control = midpoint_of(n, p0);
        made.anchor = n;
        made.first_control = midpoint_of(q, n);
        made.second_control = q;
    } else {
        p.first_control = point_along(p0, c1, t);
        p.second_control = bernstein2_point(p0, c1, c2, t);
        made.anchor = FixedPoint{cubic_at(p0.x, c1.x, c2.x, q.x, t), cubic_at(p0.y, c1.y, c2.y, q.y, t)};
        made.first_control = bernstein2_point(c1, c2, q, t);
        made.second_control = point_along(c2, q, t);
    }
    made.flags = kShapePointCubic;
    shape->point_count = int16_t(count + 1);
    // Comes after the edits, since splitting segment 0 changes point 0.
    points[count + 1] = points[0];
    return true;
}
