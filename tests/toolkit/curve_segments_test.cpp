/*
 * Checks the conversions from four control values to the power form a·t³ + b·t² + c·t + d, for
 * Bezier and Catmull-Rom curves in one and two dimensions. Expected coefficients are worked out
 * from the control values, and evaluation at t = 0 and t = 1 ties them back to the points where
 * the curve must start and end. The last test joins the two families: it turns Catmull-Rom points
 * into Bezier points and compares the resulting curves.
 */
#include "toolkit/curve_segments.h"

#include <gtest/gtest.h>

namespace {

// Control values with distinct steps, so a swapped term shows.
constexpr float kControl[4] = {1, 4, 2, 7};

TEST(CurveSegments, BezierPowerForm)
{
    // The conversion works in place: the struct goes in holding control values and comes out
    // holding coefficients, so it must run once before any evaluation.
    CubicCurve1D curve{kControl[0], kControl[1], kControl[2], kControl[3]};
    bezier_coefficients_1d(curve);
    // a = −1 + 12 − 6 + 7, b = 3 − 24 + 6, c = 12 − 3, d = 1
    EXPECT_EQ(curve.a, 12);
    EXPECT_EQ(curve.b, -15);
    EXPECT_EQ(curve.c, 9);
    EXPECT_EQ(curve.d, 1);
    EXPECT_EQ(cubic_eval_1d(curve, 0), kControl[0]);
    EXPECT_EQ(cubic_eval_1d(curve, 1), kControl[3]);
    EXPECT_EQ(cubic_eval_1d(curve, 0.5f), 3.25f); // (1 + 3·4 + 3·2 + 7) / 8

    BezierCurve2D plane{kControl[0], 10, kControl[1], 20, kControl[2], 30, kControl[3], 40};
    bezier_coefficients_2d(plane);
    EXPECT_EQ(plane.ax, 12);
    EXPECT_EQ(plane.bx, -15);
    EXPECT_EQ(plane.cx, 9);
    EXPECT_EQ(plane.dx, 1);
    // A straight, evenly spaced axis is linear: 30·t + 10.
    EXPECT_EQ(plane.ay, 0);
    EXPECT_EQ(plane.by, 0);
    EXPECT_EQ(plane.cy, 30);
    EXPECT_EQ(plane.dy, 10);
}

TEST(CurveSegments, CatmullRomRunsFromSecondToThirdPoint)
{
    CubicCurve1D curve{kControl[0], kControl[1], kControl[2], kControl[3]};
    catmull_rom_coefficients_1d(curve);
    // a = −0.5 + 6 − 3 + 3.5, b = 1 − 10 + 4 − 3.5, c = 1 − 0.5, d = 4
    EXPECT_EQ(curve.a, 6);
    EXPECT_EQ(curve.b, -8.5f);
    EXPECT_EQ(curve.c, 0.5f);
    EXPECT_EQ(curve.d, 4);
    EXPECT_EQ(cubic_eval_1d(curve, 0), kControl[1]);
    EXPECT_EQ(cubic_eval_1d(curve, 1), kControl[2]);

    CubicSegment segment;
    // The y values are evenly spaced, so y runs as 1 + t and is 1.5 halfway.
    segment.SetCatmullRom({{kControl[0], 0}, {kControl[1], 1}, {kControl[2], 2}, {kControl[3], 3}});
    EXPECT_EQ(segment.points[3], (FloatVector2{7, 3}));
    EXPECT_EQ(segment.ax, 6);
    EXPECT_EQ(segment.bx, -8.5f);
    FloatVector2 at;
    segment.Evaluate(0, &at);
    EXPECT_EQ(at, (FloatVector2{4, 1}));
    segment.Evaluate(1, &at);
    EXPECT_EQ(at, (FloatVector2{2, 2}));
    segment.Evaluate(0.5f, &at);
    EXPECT_EQ(at.y, 1.5f);
}

// The Bezier form of a Catmull-Rom segment traces the same curve.
TEST(CurveSegments, CatmullRomToBezierKeepsTheCurve)
{
    float q[4];
    catmull_rom_to_bezier_1d(kControl, q);
    EXPECT_EQ(q[0], 4);
    EXPECT_EQ(q[1], float(4 + (2 - 1) / 6.0));
    EXPECT_EQ(q[2], float(2 + (4 - 7) / 6.0));
    EXPECT_EQ(q[3], 2);

    CubicCurve1D rom{kControl[0], kControl[1], kControl[2], kControl[3]}, bezier{q[0], q[1], q[2], q[3]};
    catmull_rom_coefficients_1d(rom);
    bezier_coefficients_1d(bezier);
    // q[1] is 4 + 1/6, which a float cannot hold exactly, so the curves are compared within 1e-5
    // and not for equality.
    for (float t : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f})
        EXPECT_NEAR(cubic_eval_1d(rom, t), cubic_eval_1d(bezier, t), 1e-5) << t;

    // Equal y values have zero differences, so each Bezier y stays 9, while x must match the 1-D
    // result exactly.
    FloatVector2 q2[4];
    catmull_rom_to_bezier_2d({{kControl[0], 9}, {kControl[1], 9}, {kControl[2], 9}, {kControl[3], 9}}, q2);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(q2[i].x, q[i]) << i;
        EXPECT_EQ(q2[i].y, 9) << i;
    }
}

} // namespace
