// shapes/raster/stroke_outliner.cpp: the two chains of a stroke band, with
// caps at the ends of open contours and joins at every vertex.
#include "shapes/raster/stroke_outliner.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "shapes/raster/bezier_flattener.h"
#include "shapes/raster/outline_internal.h"
#include "shapes/raster/scan_converter.h"
#include "shapes/raster/shape_outline.h"

namespace outline_stroke {

using outline_internal::mapped;
using outline_internal::to_fixed;

namespace {

// 16.16, so curves are flattened to a quarter of a unit.
constexpr int32_t kStrokeTolerance = 0x4000;
constexpr double kTwoPi = 2 * std::numbers::pi;

FixedPoint plus(FixedPoint a, FixedPoint b)
{
    return {a.x + b.x, a.y + b.y};
}

FixedPoint minus(FixedPoint a, FixedPoint b)
{
    return {a.x - b.x, a.y - b.y};
}

double angle_of(FixedPoint v)
{
    return std::atan2(double(v.y), double(v.x));
}

} // namespace

// Arc steps for a full circle, growing with the square root of the radius: a half width of 4 gives
// floor(6.283 * 2) = 12 steps of 30 degrees. The inner max keeps a negative width from reaching
// sqrt as NaN.
int32_t stroke_arc_steps(double half_width)
{
    const double steps = std::floor(kTwoPi * std::sqrt(std::max(half_width, 0.0)));
    return int32_t(std::clamp(steps, 8.0, 100.0));
}

// Only the pointers are kept, so the converter, flattener and contour must stay alive until Run
// has finished.
void StrokeOutliner::Init(CScanConverter* converter, BezierFlattener* flattener, CShape* contour,
                          const FixedAffine& transform, const IntRect& pixel_rect)
{
    *this = StrokeOutliner{};
    converter_ = converter;
    flattener_ = flattener;
    contour_ = contour;
    transform_ = transform;
    clip_left_ = pixel_rect.left;
    clip_top_ = pixel_rect.top;
}

void StrokeOutliner::Run()
{
    if (converter_ == nullptr || contour_ == nullptr)
        return;
    // The integer halving comes first and drops an odd last bit; the result is in whole units,
    // which is why later code multiplies by 65536.
    half_width_ = contour_->stroke_width / 2 / 65536.0;
    arc_step_ = kTwoPi / stroke_arc_steps(half_width_);
    // Width, cap, join and miter limit come from the root contour and apply to its whole tree;
    // StrokeContour doesn't read them from the children.
    cap_ = contour_->CapStyle();
    join_ = contour_->JoinStyle();
    miter_limit_ = contour_->miter_limit;
    StrokeContour(contour_);
}

void StrokeOutliner::StrokeContour(CShape* c)
{
    // Derived afresh from transform_ on each call, so the shift doesn't add up through the
    // recursion.
    const FixedAffine t = outline_internal::moved_to_origin(transform_, clip_left_, clip_top_);
    // Anchor 0 counts as the first vertex, so the counter reaches 2 with the first segment of
    // nonzero length.
    vertex_counter_ = 1;
    forward_count_ = backward_count_ = 0;
    open_ = c->IsOpen();
    const ShapePoint* points = c->points;
    if (points != nullptr && c->count > 0) {
        vertex_ = mapped(t, points[0].anchor);
        // A closed contour has one more segment, which ends at the copy of point 0 in entry
        // `count`; an open one must stop earlier for points[i + 1] to stay within its points.
        const int32_t segments = open_ ? c->count - 1 : c->count;
        for (int32_t i = 0; i < segments && flattener_ != nullptr; ++i) {
            const ShapePoint& a = points[i];
            if ((a.flags & kShapePointKindMask) != kShapePointCubic)
                continue;
            flattener_->Flatten(mapped(t, a.anchor), mapped(t, a.first_control), mapped(t, a.second_control),
                                mapped(t, points[i + 1].anchor), kStrokeTolerance);
            const FixedPoint* flat = nullptr;
            const int16_t n = flattener_->GetPoints(&flat);
            for (int16_t k = 1; k < n; ++k)
                AddVertex(flat[k]);
        }
        // A contour whose vertices all coincide has no direction to offset, so it gets neither
        // band nor caps.
        if (vertex_counter_ >= 2) {
            if (open_) {
                EndCap(vertex_);
            } else {
                // Walks the first segment again to make the join at the starting vertex. For a
                // square A B C D, first_vertex_ is B: the joins come at B, C, D and, through this
                // call, at A.
                AddVertex(first_vertex_);
                CloseChains();
            }
        }
    }
    for (CShape* child = c->FirstChild(); child != nullptr; child = child->NextSibling(c->children))
        StrokeContour(child);
}

// Takes the next vertex of the polyline. The join is made one vertex late, at the previous vertex,
// because it needs the directions of both segments meeting there.
void StrokeOutliner::AddVertex(FixedPoint v)
{
    // A repeated vertex would give length 0 and a division by zero below.
    if (v == vertex_)
        return;
    previous_vertex_ = vertex_;
    vertex_ = v;
    ++vertex_counter_;
    const FixedPoint p = previous_vertex_;
    previous_segment_ = segment_;
    previous_n_ = n_;
    previous_perpendicular_ = perpendicular_;
    segment_ = minus(v, p);
    const double length = std::hypot(double(segment_.x), double(segment_.y));
    const double scale = half_width_ * 65536.0 / length;
    // n_ runs along the segment and is half the stroke width long; perpendicular_ is n_ turned a
    // quarter. With half width 2 and a segment of (3, 4), n_ is (1.2, 1.6) and perpendicular_
    // (1.6, -1.2).
    n_ = {to_fixed(segment_.x * scale / 65536.0), to_fixed(segment_.y * scale / 65536.0)};
    perpendicular_ = {n_.y, -n_.x};
    // On the first segment the previous_ fields still hold values from before this contour, so no
    // join may be made yet.
    if (vertex_counter_ == 2) {
        if (open_)
            StartCap(p);
        else
            first_vertex_ = v;
        return;
    }
    Join(p);
}

// Both chains start at the same point; the backward one then crosses to the other side, which
// closes the band at this end. The negative sweep takes the round cap behind the start.
void StrokeOutliner::StartCap(FixedPoint p)
{
    if (cap_ == kCapSquare)
        p = minus(p, n_);
    Forward(plus(p, perpendicular_));
    Backward(plus(p, perpendicular_));
    if (cap_ == kCapRound)
        Arc(p, angle_of(perpendicular_), -std::numbers::pi, false);
    Backward(minus(p, perpendicular_));
}

// Mirrors StartCap: the forward chain crosses over and meets the backward chain at p -
// perpendicular_, which completes a single closed loop for an open contour.
void StrokeOutliner::EndCap(FixedPoint p)
{
    if (cap_ == kCapSquare)
        p = plus(p, n_);
    Forward(plus(p, perpendicular_));
    if (cap_ == kCapRound)
        Arc(p, angle_of(perpendicular_), std::numbers::pi, true);
    Forward(minus(p, perpendicular_));
    Backward(minus(p, perpendicular_));
}

void StrokeOutliner::Join(FixedPoint p)
{
    const double ax = previous_segment_.x, ay = previous_segment_.y, bx = segment_.x, by = segment_.y;
    const double h = ax * by - ay * bx;
    // Parallel segments, going on or doubling back, have no single offset intersection, and h is
    // the divisor below.
    if (h == 0) {
        Backward(minus(p, perpendicular_));
        Forward(plus(p, perpendicular_));
        return;
    }
    // f is minus the tangent of half the turn, and p - j and p + j are where the offset lines meet
    // on the forward and backward sides. For a right angle from (1, 0) to (0, 1), h is 1, f is -1
    // and, with half width w, j is (-w, w), so the forward corner is p + (w, -w).
    const double f = (ax * bx + ay * by - std::hypot(ax, ay) * std::hypot(bx, by)) / h;
    const FixedPoint j{to_fixed(f * previous_n_.x / 65536.0) - previous_n_.y,
                       to_fixed(f * previous_n_.y / 65536.0) + previous_n_.x};
    const bool outer_forward = f <= 0;
    // sqrt(1 + f * f) is the ratio of miter length to stroke width: about 1.414 for a right angle,
    // so a limit of 1.0 bevels that corner.
    const bool sharp = join_ == kJoinMiter && to_fixed(std::sqrt(1 + f * f)) <= miter_limit_;
    // The turn between the two directions, signed as the arcs run.
    const double turn = std::atan2(h, ax * bx + ay * by);
    if (sharp) {
        if (outer_forward) {
            Forward(minus(p, j));
            Backward(plus(p, j));
        } else {
            Backward(plus(p, j));
            Forward(minus(p, j));
        }
    } else if (join_ == kJoinRound) {
        if (outer_forward) {
            Backward(plus(p, j));
            Forward(plus(p, previous_perpendicular_));
            Arc(p, angle_of(previous_perpendicular_), turn, true);
            Forward(plus(p, perpendicular_));
        } else {
            Forward(minus(p, j));
            Backward(minus(p, previous_perpendicular_));
            Arc(p, angle_of(minus({}, previous_perpendicular_)), turn, false);
            Backward(minus(p, perpendicular_));
        }
    } else if (outer_forward) {
        // Bevel, and a miter beyond its limit.
        Forward(plus(p, previous_perpendicular_));
        Forward(plus(p, perpendicular_));
        Backward(plus(p, j));
    } else {
        Backward(minus(p, previous_perpendicular_));
        Backward(minus(p, perpendicular_));
        Forward(minus(p, j));
    }
}

// Adds only the points strictly between the ends of the arc; callers add both ends themselves.
// With 12 steps to the circle, a quarter turn has 3 steps and yields points at 30 and 60 degrees,
// while a sweep below half a step yields none.
void StrokeOutliner::Arc(FixedPoint p, double from, double sweep, bool forward)
{
    const int32_t steps = std::max(1, int32_t(std::lround(std::fabs(sweep) / arc_step_)));
    const double radius = half_width_ * 65536.0;
    for (int32_t k = 1; k < steps; ++k) {
        const double t = from + sweep * k / steps;
        const FixedPoint q{p.x + int32_t(std::lround(radius * std::cos(t))),
                           p.y + int32_t(std::lround(radius * std::sin(t)))};
        if (forward)
            Forward(q);
        else
            Backward(q);
    }
}

// The first point of a chain only gets remembered, since an edge needs two; CloseChains returns to
// it.
void StrokeOutliner::Forward(FixedPoint p)
{
    if (forward_count_ > 0)
        converter_->AddEdge(forward_last_.x, forward_last_.y, p.x, p.y);
    else
        forward_first_ = p;
    forward_last_ = p;
    ++forward_count_;
}

void StrokeOutliner::Backward(FixedPoint p)
{
    // The ends are swapped, so this side's edges run against the forward chain's and the two sides
    // bound the band in opposite directions.
    if (backward_count_ > 0)
        converter_->AddEdge(p.x, p.y, backward_last_.x, backward_last_.y);
    else
        backward_first_ = p;
    backward_last_ = p;
    ++backward_count_;
}

// Closed contours only: each chain becomes its own loop by going back to its first point. Open
// contours are already joined up by their caps.
void StrokeOutliner::CloseChains()
{
    if (forward_count_ > 1)
        Forward(forward_first_);
    if (backward_count_ > 1)
        Backward(backward_first_);
}

} // namespace outline_stroke
