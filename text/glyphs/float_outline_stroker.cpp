/*
 * Walks one glyph contour and sends the edges of the band around it to a sink. Run maps the
 * points, flattens the curves and passes each point to AddPoint, which works out the new segment's
 * direction and normal and then starts the cap or joins the vertex just passed. Caps, joins and
 * arcs only append points to the two chains, and Left and Right turn successive points into edges.
 * A refused edge or a point that is not finite sets failed_, after which no further edge is sent
 * and Run returns false.
 */
#include "text/glyphs/float_outline_stroker.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "text/glyph_contour.h"
#include "text/glyphs/float_curve_flattener.h"

namespace {

constexpr float kFullTurn = 2 * std::numbers::pi_v<float>;
// In target pixels, since the curves are mapped before they are flattened.
constexpr float kStrokeTolerance = 0.25f;
constexpr uint32_t kKindMask = 0xF0000, kKindCubic = 0x10000;
// Square and bevel may share a value because one is compared only with the cap and the other only
// with the join.
constexpr uint8_t kRound = 1, kSquare = 2, kBevel = 2;

FloatVector2 plus(const FloatVector2& a, const FloatVector2& b)
{
    return {a.x + b.x, a.y + b.y};
}

FloatVector2 minus(const FloatVector2& a, const FloatVector2& b)
{
    return {a.x - b.x, a.y - b.y};
}

FloatVector2 scaled(const FloatVector2& v, float f)
{
    return {v.x * f, v.y * f};
}

float angle_of(const FloatVector2& v)
{
    return std::atan2(v.y, v.x);
}

} // namespace

int32_t float_stroke_arc_steps(float half_width)
{
    // For a half width of 8 the root is 0.25, and 6.283 / 0.25 gives 25 steps; for 0.5 the result
    // 6 is raised to 8. A width of 0 skips the division and also gets 8.
    const float steps = half_width > 0 ? std::trunc(kFullTurn / std::sqrt(0.5f / half_width)) : 0.0f;
    return int32_t(std::clamp(steps, 8.0f, 100.0f));
}

FloatOutlineStroker::FloatOutlineStroker(FloatEdgeSink* sink, FloatCurveFlattener* flattener,
                                         const GlyphContour& contour, const FloatAffine& transform,
                                         const IntRect& clip)
    : sink_(sink), flattener_(flattener), contour_(contour), transform_(transform)
{
    // The shift is applied after the transform, so it is in target pixels. It is done unsigned so
    // that a negative coordinate keeps its bit pattern in 16.16.
    transform_.TranslateFixed({int32_t(uint32_t(-clip.left) << 16), int32_t(uint32_t(-clip.top) << 16)});
    half_ = contour.stroke_width / 2;
    arc_step_ = kFullTurn / float(float_stroke_arc_steps(half_));
    // A style byte of 0x21 means cap 1 and join 2.
    cap_ = contour.stroke_style & 0xF;
    join_ = contour.stroke_style >> 4;
    open_ = contour.IsOpen();
}

bool FloatOutlineStroker::Run()
{
    const uint32_t stored = contour_.segments.Count();
    if (sink_ == nullptr || contour_.count <= 0 || stored == 0)
        return true;
    // The element after the last one is the first again, which gives a closed contour its final
    // segment back to the start.
    auto element = [&](int32_t i) -> const ContourSegment& {
        return uint32_t(i) < stored ? contour_.segments[uint32_t(i)] : contour_.segments[0];
    };
    auto mapped = [&](FloatVector2 p) {
        transform_.TransformPoint(&p);
        return p;
    };
    // Four anchors make three segments when open and four when closed.
    const int32_t n = open_ ? contour_.count - 1 : contour_.count;
    (void)AddPoint(mapped(element(0).anchor));
    for (int32_t i = 0; i < n && !failed_; ++i) {
        const ContourSegment& a = element(i);
        const FloatVector2 end = mapped(element(i + 1).anchor);
        if ((a.flags & kKindMask) != kKindCubic) {
            (void)AddPoint(end); // a straight element
            continue;
        }
        if (flattener_ == nullptr)
            continue;
        flattener_->Flatten(mapped(a.anchor), mapped(a.control_1), mapped(a.control_2), end,
                            kStrokeTolerance);
        const FloatVector2* flat = flattener_->points();
        // Point 0 is the segment's start, which has already been added.
        for (int32_t k = 1; k < flattener_->count() && !failed_; ++k)
            (void)AddPoint(flat[k]);
    }
    if (points_ >= 2 && !failed_) {
        if (open_) {
            EndCap(point_);
        } else {
            // The walk ended on the first point: the join there turns into the first segment,
            // and each chain closes back to where it began.
            (void)AddPoint(second_point_);
            if (left_.count > 1)
                Left(left_.first);
            if (right_.count > 1)
                Right(right_.first);
        }
    }
    return !failed_;
}

bool FloatOutlineStroker::AddPoint(const FloatVector2& p)
{
    // A repeated point would make a segment of length 0, and the normal below divides by that
    // length.
    if (points_ > 0 && p == point_)
        return false;
    if (!(std::isfinite(p.x) && std::isfinite(p.y))) {
        failed_ = true; // a point no edge can reach
        return false;
    }
    ++points_;
    const FloatVector2 from = point_;
    point_ = p;
    if (points_ == 1)
        return true;
    // Kept before they are overwritten, because Join needs the segments on both sides of the
    // vertex.
    previous_direction_ = direction_;
    previous_normal_ = normal_;
    direction_ = minus(p, from);
    const float length = std::hypot(direction_.x, direction_.y);
    // A segment (10, 0) with half width 2 gets the normal (0, -2), which is to the left of the
    // travel with y down.
    normal_ = {direction_.y * half_ / length, -direction_.x * half_ / length};
    if (points_ == 2) {
        second_point_ = p;
        if (open_)
            StartCap(from);
        return true;
    }
    // The join belongs to the point just left, as its turn is known only now that the next segment
    // is.
    Join(from);
    return true;
}

void FloatOutlineStroker::StartCap(FloatVector2 p)
{
    const float length = std::hypot(direction_.x, direction_.y);
    // A square cap moves the end back by half the stroke width; `p` is a copy, so the contour's
    // own point stays.
    if (cap_ == kSquare)
        p = minus(p, scaled(direction_, half_ / length));
    Left(plus(p, normal_));
    // Both chains start at the same point, and the right one then crosses to its own side, which
    // closes the band at this end. The negative half turn takes the round cap behind the start.
    Right(plus(p, normal_));
    if (cap_ == kRound)
        Arc(p, angle_of(normal_), -std::numbers::pi_v<float>, false);
    Right(minus(p, normal_));
}

void FloatOutlineStroker::EndCap(FloatVector2 p)
{
    const float length = std::hypot(direction_.x, direction_.y);
    if (cap_ == kSquare)
        p = plus(p, scaled(direction_, half_ / length));
    Left(plus(p, normal_));
    // The positive half turn runs ahead of the end. The left chain crosses over this time, and
    // both chains finish at the same point.
    if (cap_ == kRound)
        Arc(p, angle_of(normal_), std::numbers::pi_v<float>, true);
    Left(minus(p, normal_));
    Right(minus(p, normal_));
}

void FloatOutlineStroker::Join(const FloatVector2& p)
{
    const FloatVector2 a = previous_direction_, b = direction_;
    const float cross = a.x * b.y - a.y * b.x, dot = a.x * b.x + a.y * b.y;
    // Without a turn the two offset lines are parallel, and the miter factor would divide by zero.
    if (cross == 0) {
        // Straight on (or straight back): both offset points.
        Right(minus(p, normal_));
        Left(plus(p, normal_));
        return;
    }
    // The outer miter point is p + n' - f u', n' the old normal and u' the old direction, both
    // h long, f the miter factor; the inner one mirrors it through p.
    const float f = (dot - std::hypot(a.x, a.y) * std::hypot(b.x, b.y)) / cross;
    const FloatVector2 m{f * previous_normal_.y + previous_normal_.x,
                         -f * previous_normal_.x + previous_normal_.y};
    const FloatVector2 miter_left = plus(p, m), miter_right = minus(p, m);
    // A clockwise turn on the screen (y down) has its outer side on the left chain.
    const bool outer_left = cross > 0;
    const FloatVector2 inner = outer_left ? miter_right : miter_left;
    // The root is the miter's length over the half width, about 1.414 for a right angle, so a
    // limit below that cuts such a corner off as a bevel.
    if (join_ != kRound && join_ != kBevel && std::sqrt(1 + f * f) <= contour_.miter_limit) {
        if (outer_left) {
            Left(miter_left);
            Right(inner);
        } else {
            Right(miter_right);
            Left(inner);
        }
    } else if (outer_left) {
        Right(inner);
        Left(plus(p, previous_normal_));
        // atan2(cross, dot) is the signed turn, which carries the old normal exactly onto the new
        // one. The arc fills in between the two offset points.
        if (join_ == kRound)
            Arc(p, angle_of(previous_normal_), std::atan2(cross, dot), true);
        Left(plus(p, normal_));
    } else {
        Left(inner);
        Right(minus(p, previous_normal_));
        // The right chain lies opposite the normal, so its arc starts from the negated one; the
        // turn is negative here.
        if (join_ == kRound)
            Arc(p, angle_of(scaled(previous_normal_, -1)), std::atan2(cross, dot), false);
        Right(minus(p, normal_));
    }
}

void FloatOutlineStroker::Arc(const FloatVector2& centre, float from, float sweep, bool left)
{
    // Adds only the points between the ends, which the caller adds itself. With 25 steps to a full
    // turn, a quarter turn gives 6 steps and 5 points.
    const int32_t steps = std::max(1, int32_t(std::lround(std::fabs(sweep) / arc_step_)));
    for (int32_t k = 1; k < steps; ++k) {
        const float t = from + sweep * float(k) / float(steps);
        const FloatVector2 q{centre.x + half_ * std::cos(t), centre.y + half_ * std::sin(t)};
        if (left)
            Left(q);
        else
            Right(q);
    }
}

void FloatOutlineStroker::Left(const FloatVector2& p)
{
    // The first point has nothing to connect to; it is kept so that Run can close the chain.
    if (left_.count++ > 0)
        Emit(left_.last, p);
    else
        left_.first = p;
    left_.last = p;
}

void FloatOutlineStroker::Right(const FloatVector2& p)
{
    if (right_.count++ > 0)
        Emit(p, right_.last);
    else
        right_.first = p;
    right_.last = p;
}

void FloatOutlineStroker::Emit(const FloatVector2& from, const FloatVector2& to)
{
    if (!failed_ && !sink_->AddEdge(from, to))
        failed_ = true;
}
