// toolkit/curve_segments.h: cubic segments in power form, built from Bezier or
// Catmull-Rom control values.
//
// A segment is v(t) = a·t³ + b·t² + c·t + d per axis. For Bezier control
// values t runs from 0 at p0 to 1 at p3; for Catmull-Rom ones (the brush
// smooths stroke samples this way) from 0 at p1 to 1 at p2. Everything is
// 32-bit float, as the records that carry these values store them.
#pragma once

#include "toolkit/float_vector.h"

// A cubic in one variable: four control values, then their power form.
struct CubicCurve1D {
    float p0 = 0, p1 = 0, p2 = 0, p3 = 0;
    float a = 0, b = 0, c = 0, d = 0;
};

// Four Bezier points and the power form of each axis.
struct BezierCurve2D {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0, x2 = 0, y2 = 0, x3 = 0, y3 = 0;
    float ax = 0, bx = 0, cx = 0, dx = 0;
    float ay = 0, by = 0, cy = 0, dy = 0;
};

// Four Catmull-Rom points and the power form of each axis.
struct CubicSegment {
    FloatVector2 points[4];
    float ax = 0, bx = 0, cx = 0, dx = 0;
    float ay = 0, by = 0, cy = 0, dy = 0;

    // Copies the points, then computes the Catmull-Rom coefficients.
    void SetCatmullRom(const FloatVector2 (&control)[4]);
    void CatmullRomCoefficients();
    void Evaluate(float t, FloatVector2* out) const;
};

void bezier_coefficients_1d(CubicCurve1D& curve);
void bezier_coefficients_2d(BezierCurve2D& curve);
void catmull_rom_coefficients_1d(CubicCurve1D& curve);

// The Bezier control values q0..q3 of the Catmull-Rom segment p0..p3 (from p1 to p2).
void catmull_rom_to_bezier_1d(const float (&p)[4], float (&q)[4]);
void catmull_rom_to_bezier_2d(const FloatVector2 (&p)[4], FloatVector2 (&q)[4]);

float cubic_eval_1d(const CubicCurve1D& curve, float t);
