// shapes/vector/segment_reshape.cpp: the segment solvers and the segment
// split (segment_reshape.h).
#include "shapes/vector/segment_reshape.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "layers/shape_floater.h"
#include "platform/okt_fixmath.h"
#include "platform/okt_memory.h"
#include "shapes/vector/saturating_point.h"
#include "toolkit/fixed_math.h"
#include "toolkit/polynomial_roots.h"

namespace {

// Finds new handles for a cubic segment when a point on it is dragged, and inserts a point into an
// outline at a curve parameter. solve_segment_handles picks the solver: a handle lying on its
// anchor leads to solve_single_handle, nearly parallel handles only change length, and the rest
// solve a 2 x 2 linear system. Coordinate differences saturate instead of wrapping, and each
// solver writes its outputs only once it has succeeded. split_shape_segment stands apart and edits
// the shape's point block in place.
constexpr int32_t kOne = kFixedOne;

FixedPoint scaled(FixedPoint v, int32_t factor)
{
    return {OktFixMul(v.x, factor), OktFixMul(v.y, factor)};
}

bool same(FixedPoint a, FixedPoint b)
{
    return a.x == b.x && a.y == b.y;
}

// Swapping the arguments flips the sign, and parallel or zero vectors give 0, which
// solve_single_handle uses as its no-solution test.
int32_t cross(FixedPoint a, FixedPoint b)
{
    return saturate_to_int32(int64_t(OktFixMul(a.x, b.y)) - OktFixMul(a.y, b.x));
}

// The unit vector of v as 2.30 fractions and its 16.16 length; false for
// the zero vector.
bool unit_of(FixedPoint v, FixedPoint* unit, int32_t* length)
{
    const int32_t l = fixed_hypot(v.x, v.y);
    if (l == 0)
        return false;
    *unit = {OktFracDiv(v.x, l), OktFracDiv(v.y, l)};
    *length = l;
    return true;
}

// δ along a 2.30 unit vector, in 16.16.
int32_t along(FixedPoint unit, FixedPoint delta)
{
    return saturate_to_int32(int64_t(OktFracMul(delta.x, unit.x)) + OktFracMul(delta.y, unit.y));
}

// Both handles keep their directions and change their lengths by |δ|.
void stretch_parallel_handles(FixedPoint p0, FixedPoint v1, FixedPoint v2, FixedPoint p3, FixedPoint delta,
                              FixedPoint* new_c1, FixedPoint* new_c2)
{
    const int32_t e = fixed_hypot(delta.x, delta.y);
    // Both unit_of calls succeed here, because the caller comes through handles_nearly_parallel,
    // which is false for a zero vector.
    FixedPoint u1, u2;
    int32_t l1 = 0, l2 = 0;
    (void)unit_of(v1, &u1, &l1);
    (void)unit_of(v2, &u2, &l2);
    // The first handle grows when δ has a positive component along it and otherwise shrinks. The
    // second test is reversed, because v2 runs from c2 toward P3.
    l1 = saturate_to_int32(along(u1, delta) >= 1 ? int64_t(l1) + e : int64_t(l1) - e);
    l2 = saturate_to_int32(along(u2, delta) < 1 ? int64_t(l2) + e : int64_t(l2) - e);
    *new_c1 = saturating_plus(p0, {OktFracMul(l1, u1.x), OktFracMul(l1, u1.y)});
    *new_c2 = saturating_minus(p3, {OktFracMul(l2, u2.x), OktFracMul(l2, u2.y)});
}

// The 2 x 2 system that scales both handles so that the point at t moves by δ.
bool scale_both_handles(FixedPoint p0, FixedPoint v1, FixedPoint v2, FixedPoint p3, int32_t t,
                        FixedPoint delta, FixedPoint* new_c1, FixedPoint* new_c2)
{
    const int32_t u = kOne - t;
    // With v1 = c1 - P0 and v2 = P3 - c2 the handles add b1 v1 + b2 v2 to the curve point, where
    // b1 = 3t(1 - t)² and b2 = -3t²(1 - t). At t = 0.5 these are 0.375 and -0.375.
    const int32_t b1 = OktFixMul(saturate_to_int32(3 * int64_t(t)), OktFixMul(u, u));
    const int32_t b2 = OktFixMul(saturate_to_int32(3 * int64_t(OktFixMul(t, t))), t - kOne);
    const int32_t g = OktFixMul(b1, v1.x), m = OktFixMul(b1, v1.y);
    const int32_t h = OktFixMul(b2, v2.x), o = OktFixMul(b2, v2.y);
    const int32_t d1 = saturate_to_int32(int64_t(OktFixMul(m, h)) - OktFixMul(g, o));
    const int32_t d2 = saturate_to_int32(int64_t(OktFixMul(o, g)) - OktFixMul(h, m));
    if (d1 == 0 || d2 == 0)
        return false;
    // Cramer's rule for f g + gg h = x_side and f m + gg o = y_side. With v1 = (8, 0), v2 = (0,
    // 8), t = 0.5 and δ = (3, 0), x_side is 6, y_side -3, d1 9 and d2 -9, so f = 2 and gg = 1:
    // only the first handle doubles.
    const int32_t y_side = saturate_to_int32(int64_t(o) + delta.y + m);
    const int32_t x_side = saturate_to_int32(int64_t(h) + delta.x + g);
    const int32_t f = OktFixDiv(saturate_to_int32(int64_t(OktFixMul(y_side, h)) - OktFixMul(x_side, o)), d1);
    const int32_t gg = OktFixDiv(saturate_to_int32(int64_t(OktFixMul(y_side, g)) - OktFixMul(x_side, m)), d2);
    *new_c1 = saturating_plus(p0, scaled(v1, f));
    *new_c2 = saturating_minus(p3, scaled(v2, gg));
    return true;
}

// The root of 2x³ - 3x² + k = 0 strictly inside (0, 1) closest to tau.
bool parameter_root(double k, double tau, double* root)
{
    double r[3] = {};
    double im2 = 0, im3 = 0;
    const int n = solve_cubic(2.0, -3.0, 0.0, k, &r[0], &r[1], &r[2], &im2, &im3);
    if (n < 1)
        return false;
    const int real = n == 1 ? 1 : (n == 2 ? 2 : 3);
    bool found = false;
    for (int i = 0; i < real; ++i) {
        // 3x² - 2x³ climbs from 0 to 1 over this interval, so a root lies inside only for k
        // between 0 and 1; k = 0.5 gives x = 0.5.
        if (!(r[i] > 0.0 && r[i] < 1.0))
            continue;
        if (!found || std::fabs(r[i] - tau) < std::fabs(*root - tau))
            *root = r[i];
        found = true;
    }
    return found;
}

} // namespace

bool handles_nearly_parallel(FixedPoint a, FixedPoint b)
{
    FixedPoint ua, ub;
    int32_t la = 0, lb = 0;
    if (!unit_of(a, &ua, &la) || !unit_of(b, &ub, &lb))
        return false;
    // Two 2.30 fractions multiply to 2.30, and the shift by 14 brings the sum to 16.16 to match
    // the threshold, about 26 degrees either way.
    const int32_t dot = int32_t((int64_t(OktFracMul(ua.x, ub.x)) + OktFracMul(ua.y, ub.y)) >> 14);
    return dot > kNearlyParallelDot || dot < -kNearlyParallelDot;
}

bool solve_single_handle(FixedPoint a, FixedPoint c, FixedPoint b, int32_t t, FixedPoint delta,
                         FixedPoint* new_c)
{
    const FixedPoint d = saturating_minus(b, a), v = saturating_minus(b, c);
    // Both are zero when the handle is zero or points along the chord; δ then cannot be split into
    // the two directions.
    const int32_t k1 = cross(v, d), k2 = cross(d, v);
    if (k1 == 0 || k2 == 0)
        return false;
    // δ is split as r d + along_v v. The part along the chord d is met by moving the curve
    // parameter from tau to x, the part along v by the handle's length.
    const int32_t r = OktFixDiv(cross(v, delta), k1);
    const int32_t along_v = OktFixDiv(cross(d, delta), k2);
    const double tau = double(t) / 65536.0;
    double x = 0;
    if (!parameter_root(tau * tau * (3.0 - 2.0 * tau) + double(r) / 65536.0, tau, &x))
        return false;
    const int32_t x_fixed = int32_t(x * 65536.0 + 0.5);
    const int32_t i = OktFixMul(OktFixMul(x_fixed, x_fixed), x_fixed - kOne);
    if (i == 0)
        return false;
    const int32_t tt = saturate_to_int32(3 * int64_t(OktFixMul(OktFixMul(t, t), t - kOne)));
    // j scales the old handle v. With δ = 0 and t = 0.5, x stays 0.5, tt and 3i are both -0.375
    // and j = 1, leaving the handle where it was.
    const int32_t j = OktFixDiv(saturate_to_int32(int64_t(along_v) + tt), saturate_to_int32(3 * int64_t(i)));
    *new_c = saturating_minus(b, scaled(v, j));
    return true;
}

bool solve_segment_handles(FixedPoint p0, FixedPoint c1, FixedPoint c2, FixedPoint p3, int32_t t,
                           FixedPoint delta, FixedPoint* new_c1, FixedPoint* new_c2)
{
    // A straight segment also lands here and fails, as its free handle is zero and both cross
    // products vanish.
    if (same(c1, p0)) {
        FixedPoint c{};
        if (!solve_single_handle(p0, c2, p3, t, delta, &c))
            return false;
        *new_c1 = c1;
        *new_c2 = c;
        return true;
    }
    if (same(c2, p3)) {
        FixedPoint c{};
        // The same problem seen from the other end, so the anchors swap and the parameter becomes
        // 1 - t.
        if (!solve_single_handle(p3, c1, p0, kOne - t, delta, &c))
            return false;
        *new_c1 = c;
        *new_c2 = c2;
        return true;
    }
    const FixedPoint v1 = saturating_minus(c1, p0), v2 = saturating_minus(p3, c2);
    if (handles_nearly_parallel(v1, v2)) {
        stretch_parallel_handles(p0, v1, v2, p3, delta, new_c1, new_c2);
        return true;
    }
    return scale_both_handles(p0, v1, v2, p3, t, delta, new_c1, new_c2);
}

bool split_shape_segment(ShapeRecord* shape, int32_t i, int32_t t)
{
    if (shape == nullptr || shape->points == nullptr)
        return false;
    const int32_t n = shape->point_count;
    const bool open = (shape->flags & kShapeOpenPath) != 0;
    if (n <= 0 || n >= kShapePointLimit || i < 0 || i >= n || (open && i == n - 1) ||
        size_t(OktGetHandleSize(shape->points)) < shape_points_bytes(n))
        return false;
    const uint32_t busy = shape->flags & kShapeBusy;
    shape->flags &= ~kShapeBusy;
    OktSetHandleSize(shape->points, int32_t(shape_points_bytes(n + 1)));
    const bool grown = OktMemError() == 0;
    shape->flags |= busy;
    if (!grown)
        return false;
    // Taken only now, because growing the block may have moved it.
    ShapePoint* points = shape_points(shape);
    // Point i stays in place and its copy at i + 1 becomes the new point; the old next point is
    // then at i + 2.
    std::memmove(&points[i + 1], &points[i], size_t(n - i) * sizeof(ShapePoint));
    ShapePoint& start = points[i];
    ShapePoint& inserted = points[i + 1];
    const FixedPoint q = (i == n - 1 ? points[0] : points[i + 2]).anchor;
    const FixedPoint p0 = start.anchor, c1 = start.first_control, c2 = start.second_control;
    if (same(c1, p0) && same(c2, q)) {
        const FixedPoint split = saturating_plus(p0, {OktFixMul(t, saturate_to_int32(int64_t(q.x) - p0.x)),
                                                      OktFixMul(t, saturate_to_int32(int64_t(q.y) - p0.y))});
        const auto half = [](FixedPoint a, FixedPoint b) {
            return FixedPoint{int32_t((int64_t(a.x) + b.x) / 2), int32_t((int64_t(a.y) + b.y) / 2)};
        };
        start.second_control = half(split, p0);
        inserted.anchor = split;
        inserted.first_control = half(q, split);
        inserted.second_control = q;
    } else {
        // The power form P0 + a t + b t² + c t³ and the de Casteljau points
        // from the same differences.
        const int32_t t2 = OktFixMul(t, t), t3 = OktFixMul(t2, t);
        // On one axis with points 0, 4, 8, 8 and t = 0.5, the first half becomes 0, 2, 4, 5.5 and
        // the second 5.5, 7, 8, 8.
        const FixedPoint d01 = saturating_minus(c1, p0), d12 = saturating_minus(c2, c1),
                         d23 = saturating_minus(q, c2);
        const FixedPoint a{saturate_to_int32(3 * int64_t(d01.x)), saturate_to_int32(3 * int64_t(d01.y))};
        const FixedPoint b{saturate_to_int32(3 * (int64_t(d12.x) - d01.x)),
                           saturate_to_int32(3 * (int64_t(d12.y) - d01.y))};
        const FixedPoint c{saturate_to_int32(int64_t(q.x) - p0.x - 3 * int64_t(d12.x)),
                           saturate_to_int32(int64_t(q.y) - p0.y - 3 * int64_t(d12.y))};
        const FixedPoint second_diff = saturating_minus(d12, d01), next_diff = saturating_minus(d23, d12);
        start.first_control = saturating_plus(p0, scaled(d01, t));
        start.second_control = saturating_plus(
            saturating_plus(p0, scaled(d01, saturate_to_int32(2 * int64_t(t)))), scaled(second_diff, t2));
        inserted.anchor =
            saturating_plus(saturating_plus(saturating_plus(p0, scaled(a, t)), scaled(b, t2)), scaled(c, t3));
        inserted.first_control = saturating_plus(
            saturating_plus(c1, scaled(d12, saturate_to_int32(2 * int64_t(t)))), scaled(next_diff, t2));
        inserted.second_control = saturating_plus(c2, scaled(d23, t));
    }
    inserted.flags = kShapePointCubic;
    shape->point_count = int16_t(n + 1);
    // Done last, because splitting segment 0 changes point 0 and the shift has overwritten the old
    // closing copy.
    points[n + 1] = points[0];
    return true;
}
