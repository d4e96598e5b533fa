// brush/brush_tool_track.cpp: the pen samples of a drag: damping, the
// Catmull-Rom smoothing, the constrained line, and the feed into the stroke.
#include "brush/brush_tool.h"
#include "brush/brush_tool_internal.h"

#include "brush/engine_table.h"
#include "brush/stroke_driver.h"
#include "brush/tablet_adapter.h"
#include "brush/variant_record.h"
#include "platform/okt_fixmath.h"
#include "toolkit/curve_segments.h"
#include "toolkit/fixed_math.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace brush_tool {

// Copies the point into the oldest slot once the ring is full, and returns that slot so the caller
// can damp the stored sample in place. The reference holds this sample only until the ring comes
// round to the slot again.
StrokePoint& PenRing::push(const StrokePoint& point)
{
    StrokePoint& slot = points[next];
    slot = point;
    next = (next + 1) % kRingSize;
    // Saturating: a long stroke keeps smoothing instead of wrapping to "too few".
    if (count < std::numeric_limits<uint16_t>::max())
        ++count;
    return slot;
}

// Projects the point onto a line through the constrain anchor. The first call picks the line's
// angle and later calls reuse it, so the point must be in the anchor's coordinates.
FixedPoint constrain_point(FixedPoint point)
{
    ToolState& g = tool_state();
    const double dx = double(point.x) - g.constrain_anchor.x;
    const double dy = double(point.y) - g.constrain_anchor.y;
    if (!g.constrain_angle_set) {
        constexpr double kEighth = std::numbers::pi / 4;
        // Adding half a step before the floor rounds to the nearest 45 degrees: dx 100, dy -50 is
        // 26.6 degrees, (26.6 + 22.5) / 45 floors to 1, so 45.
        g.constrain_angle = std::floor((std::atan2(-dy, dx) + kEighth / 2) / kEighth) * kEighth;
        g.constrain_angle_set = true;
    }
    // The line runs at the angle with y pointing up, as the angle was taken.
    const double ux = std::cos(g.constrain_angle), uy = -std::sin(g.constrain_angle);
    // The direction has unit length, so this is the signed distance along the line. For dx 100, dy
    // -50 at 45 degrees it is about 106, which lands at anchor + (75, -75).
    const double along = dx * ux + dy * uy;
    return FixedPoint{int32_t(std::lround(g.constrain_anchor.x + along * ux)),
                      int32_t(std::lround(g.constrain_anchor.y + along * uy))};
}

// A factor of 1.0 would put every point on its predecessor and the stroke would never move, so
// such settings get the ceiling instead.
int32_t damping_factor()
{
    const int32_t d = brush_fixed_parameters.damping;
    return d >= kFixedOne ? kDampingCeiling : d;
}

// Pulls the position back by the damping fraction: with 0.25, previous x 100 and new x 108 give
// 106. Pressure, time and the other channels stay as sampled.
void apply_damping(StrokePoint& point, const StrokePoint& previous, int32_t damping)
{
    point.x += OktFixMul(damping, previous.x - point.x);
    point.y += OktFixMul(damping, previous.y - point.y);
}

} // namespace brush_tool

namespace {

using namespace brush_tool;

// A window point of the drag as a stroke point in picture coordinates,
// constrained when the stroke is; false once the stroke was aborted (an
// Escape the driver found in the event queue ends it from inside the feed).
bool feed(const DocumentRecord& document, const StrokePoint& point)
{
    StrokePoint at = to_picture(document, point);
    if (tool_state().constrain) {
        const FixedPoint on_line = constrain_point(FixedPoint{at.x, at.y});
        at.x = on_line.x;
        at.y = on_line.y;
    }
    stroke_add_point(at);
    return !stroke_state.aborted;
}

// The next sample, moved to window-local coordinates; false when none.
bool next_sample(FixedPoint offset, StrokePoint* sample)
{
    StrokePoint s;
    if (!tablet_get_pen_state(&s.x, &s.y, &s.pressure, &s.time, &s.tilt, &s.bearing, &s.wheel))
        return false;
    s.x -= offset.x;
    s.y -= offset.y;
    *sample = s;
    return true;
}

} // namespace

// The curve runs from p[1] to p[2]; p[0] and p[3] only shape its ends. p[2] itself is not emitted,
// since it starts the next segment. Returns the number of points emitted, including one at which
// the sink asked to stop.
int brush_tool::emit_smoothed_segment(const StrokePoint (&p)[4], int intermediates, SmoothedPointSink emit,
                                      void* user)
{
    FloatVector2 control[4];
    for (int i = 0; i < 4; ++i)
        control[i] = FloatVector2{float(p[i].x / 65536.0), float(p[i].y / 65536.0)};
    const auto channel = [&](int32_t StrokePoint::*field) {
        CubicCurve1D curve;
        curve.p0 = float(p[0].*field / 65536.0);
        curve.p1 = float(p[1].*field / 65536.0);
        curve.p2 = float(p[2].*field / 65536.0);
        curve.p3 = float(p[3].*field / 65536.0);
        catmull_rom_coefficients_1d(curve);
        return curve;
    };
    const CubicCurve1D pressure = channel(&StrokePoint::pressure);
    const CubicCurve1D tilt = channel(&StrokePoint::tilt);
    const CubicCurve1D wheel = channel(&StrokePoint::wheel);
    CubicSegment path;
    path.SetCatmullRom(control);
    // The bearing takes the short way round the circle.
    const int32_t b1 = p[1].bearing;
    int32_t b2 = p[2].bearing;
    // With b1 at 0.9 and b2 at 0.1 of a turn, b2 becomes 1.1, so the halfway bearing is 1.0,
    // wrapped to 0 below, and not 0.5.
    if (b2 - b1 > kFixedOne / 2)
        b2 -= kFixedOne;
    else if (b2 - b1 < -kFixedOne / 2)
        b2 += kFixedOne;
    // A Catmull-Rom curve can overshoot its samples, so these channels are held to 0 .. 1.0.
    const auto unit = [](float v) { return std::clamp(fixed_from_double(double(v)), 0, kFixedOne); };
    const int steps = intermediates + 1;
    for (int k = 0; k < steps; ++k) {
        // Three intermediates make four steps: t is 0, 0.25, 0.5 and 0.75.
        const float t = float(k) / float(steps);
        FloatVector2 at;
        path.Evaluate(t, &at);
        StrokePoint q;
        q.x = fixed_from_double(double(at.x));
        q.y = fixed_from_double(double(at.y));
        // Time is interpolated linearly, so it cannot overshoot the two samples as a spline could.
        q.time = int32_t(std::lround(p[1].time + (double(p[2].time) - p[1].time) * t));
        q.pressure = unit(cubic_eval_1d(pressure, t));
        q.tilt = unit(cubic_eval_1d(tilt, t));
        q.wheel = unit(cubic_eval_1d(wheel, t));
        const int32_t bearing = int32_t(std::lround(b1 + (double(b2) - b1) * t));
        // The remainder keeps the sign of a negative bearing; adding a turn and reducing again
        // brings it into 0 up to, but not including, 1.0.
        q.bearing = ((bearing % kFixedOne) + kFixedOne) % kFixedOne;
        if (!emit(q, user))
            return k + 1;
    }
    return steps;
}

// Drains the pending pen samples into the running stroke. With smoothing on, the newest sample
// only shapes the curve, so the paint trails the pen by one sample.
void brush_tool_track_mouse()
{
    ToolState& g = tool_state();
    DocumentRecord* document = use_front_port();
    if (g.line_drag) {
        straight_line_track(document);
        return;
    }
    if (document == nullptr || !g.stroke_started)
        return;
    const FixedPoint offset = port_global_offset();
    const int intermediates = brush_fixed_parameters.ncubicintermediates_count;
    StrokePoint sample;
    while (next_sample(offset, &sample)) {
        // Compared with the last raw position, because the ring holds damped ones. A resting pen
        // adds nothing unless the variant deposits paint over time.
        if (sample.x == g.ring.last_raw_x && sample.y == g.ring.last_raw_y &&
            !current_variant.continuous_time_deposition)
            continue;
        g.ring.last_raw_x = sample.x;
        g.ring.last_raw_y = sample.y;
        // Taken before the push, after which back(0) is the new sample. It is already damped, so
        // the damping accumulates along the stroke.
        const StrokePoint previous = g.ring.back(0);
        StrokePoint& stored = g.ring.push(sample);
        apply_damping(stored, previous, damping_factor());
        if (intermediates < 1) {
            if (!feed(*document, stored))
                return;
            continue;
        }
        // The first constrained sample fixes the line's direction, before
        // the smoothing feeds any point.
        if (g.constrain && !g.constrain_angle_set) {
            // Called only to set the angle. Otherwise the first smoothed point, which comes from
            // an older sample, would choose it.
            const StrokePoint at = to_picture(*document, stored);
            (void)constrain_point(FixedPoint{at.x, at.y});
        }
        if (g.ring.count < kRingSize)
            continue;
        const StrokePoint four[4] = {g.ring.back(3), g.ring.back(2), g.ring.back(1), g.ring.back(0)};
        // Carries the document into the sink and the abort result back out through the user
        // pointer, as the lambda captures nothing.
        struct Feeder {
            const DocumentRecord* document;
            bool going = true;
        } feeder{document};
        const SmoothedPointSink sink = [](const StrokePoint& q, void* user) {
            auto* f = static_cast<Feeder*>(user);
            f->going = feed(*f->document, q);
            return f->going;
        };
        emit_smoothed_segment(four, intermediates, sink, &feeder);
        if (!feeder.going)
            return;
    }
}
