/*
 * Turns four control values into the coefficients of a cubic and evaluates that cubic. Each basis
 * has one scalar function, which the one-axis and two-axis entry points call once per axis. The
 * coefficients are a snapshot of the control values, so a coefficient function has to run after
 * the controls change and before evaluation. The Catmull-Rom to Bezier conversion stands apart and
 * works on control values alone.
 */
#include "toolkit/curve_segments.h"

namespace {

// The power form of one axis; each basis lists its rule once and serves the
// one- and two-axis records alike.
struct PowerForm {
    float a, b, c, d;
};

// Expands the Bezier weights by powers of t. Controls 0, 1, 2, 3 give a = 0, b = 0, c = 3, d = 0,
// so v(t) = 3t runs from 0 to 3.
PowerForm bezier_power_form(float p0, float p1, float p2, float p3)
{
    return {-p0 + 3 * p1 - 3 * p2 + p3, 3 * p0 - 6 * p1 + 3 * p2, 3 * p1 - 3 * p0, p0};
}

// The slope at p1 is (p2 - p0) / 2, and a + b + c + d comes to p2. Controls 0, 1, 2, 3 give v(t) =
// 1 + t, which runs from p1 = 1 to p2 = 2.
PowerForm catmull_rom_power_form(float p0, float p1, float p2, float p3)
{
    return {-0.5f * p0 + 1.5f * p1 - 1.5f * p2 + 0.5f * p3, p0 - 2.5f * p1 + 2 * p2 - 0.5f * p3,
            0.5f * p2 - 0.5f * p0, p1};
}

// Does not clamp t; values outside 0..1 extend the cubic. Regrouping the products could change the
// last bits of the result.
float eval_power_form(float a, float b, float c, float d, float t)
{
    return a * t * t * t + b * t * t + c * t + d;
}

// One axis of the Catmull-Rom to Bezier conversion; the 1/6 is a double, as
// the stored control values were made with it.
void catmull_rom_axis_to_bezier(float p0, float p1, float p2, float p3, float& q0, float& q1, float& q2,
                                float& q3)
{
    constexpr double kSixth = 1.0 / 6.0;
    q0 = p1;
    // The sum is formed in double and narrowed once. Controls 0, 1, 2, 3 give 1, 1.333, 1.667, 2.
    q1 = float(p1 + (p2 - p0) * kSixth);
    q2 = float(p2 + (p1 - p3) * kSixth);
    q3 = p2;
}

} // namespace

void bezier_coefficients_1d(CubicCurve1D& curve)
{
    const PowerForm f = bezier_power_form(curve.p0, curve.p1, curve.p2, curve.p3);
    curve.a = f.a, curve.b = f.b, curve.c = f.c, curve.d = f.d;
}

void catmull_rom_coefficients_1d(CubicCurve1D& curve)
{
    const PowerForm f = catmull_rom_power_form(curve.p0, curve.p1, curve.p2, curve.p3);
    curve.a = f.a, curve.b = f.b, curve.c = f.c, curve.d = f.d;
}

void bezier_coefficients_2d(BezierCurve2D& curve)
{
    const PowerForm fx = bezier_power_form(curve.x0, curve.x1, curve.x2, curve.x3);
    const PowerForm fy = bezier_power_form(curve.y0, curve.y1, curve.y2, curve.y3);
    curve.ax = fx.a, curve.bx = fx.b, curve.cx = fx.c, curve.dx = fx.d;
    curve.ay = fy.a, curve.by = fy.b, curve.cy = fy.c, curve.dy = fy.d;
}

void CubicSegment::SetCatmullRom(const FloatVector2 (&control)[4])
{
    for (int i = 0; i < 4; ++i)
        points[i] = control[i];
    CatmullRomCoefficients();
}

// Must be called again after points is changed directly, because Evaluate reads only the
// coefficients.
void CubicSegment::CatmullRomCoefficients()
{
    const FloatVector2* p = points;
    const PowerForm fx = catmull_rom_power_form(p[0].x, p[1].x, p[2].x, p[3].x);
    const PowerForm fy = catmull_rom_power_form(p[0].y, p[1].y, p[2].y, p[3].y);
    ax = fx.a, bx = fx.b, cx = fx.c, dx = fx.d;
    ay = fy.a, by = fy.b, cy = fy.c, dy = fy.d;
}

void CubicSegment::Evaluate(float t, FloatVector2* out) const
{
    out->x = eval_power_form(ax, bx, cx, dx, t);
    out->y = eval_power_form(ay, by, cy, dy, t);
}

float cubic_eval_1d(const CubicCurve1D& curve, float t)
{
    return eval_power_form(curve.a, curve.b, curve.c, curve.d, t);
}

// The axis function takes its inputs by value, so p and q may be the same array.
void catmull_rom_to_bezier_1d(const float (&p)[4], float (&q)[4])
{
    catmull_rom_axis_to_bezier(p[0], p[1], p[2], p[3], q[0], q[1], q[2], q[3]);
}

void catmull_rom_to_bezier_2d(const FloatVector2 (&p)[4], FloatVector2 (&q)[4])
{
    catmull_rom_axis_to_bezier(p[0].x, p[1].x, p[2].x, p[3].x, q[0].x, q[1].x, q[2].x, q[3].x);
    catmull_rom_axis_to_bezier(p[0].y, p[1].y, p[2].y, p[3].y, q[0].y, q[1].y, q[2].y, q[3].y);
}
