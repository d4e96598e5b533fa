// Path curves: flattening control points into a closed polygon, and fitting
// curves to polygons (corners of a square, few curves for a circle, long
// edges straight, tiny polygons ending).
#include "shapes/paths/path_curves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/okt_memory.h"
#include "shapes/paths/path_record.h"
#include "tests/shapes/paths/path_test_support.h"
#include "toolkit/int_rect.h"

namespace path_curves_test {
namespace {

using path_test::fx;

// A regular polygon of n vertices round (50, 50), with the first point repeated after the counted
// ones to close it.
PathRecord* circle(int n, double r)
{
    PathRecord* path = new_path_record();
    path->points = OktNewHandle((n + 1) * 8);
    auto* p = reinterpret_cast<FixedPoint*>(*path->points);
    for (int i = 0; i < n; ++i) {
        const double a = 2 * std::numbers::pi * i / n;
        p[i] = FixedPoint{fx(50 + r * std::cos(a)), fx(50 + r * std::sin(a))};
    }
    p[n] = p[0];
    path->point_count = int16_t(n);
    compute_path_bounds(path);
    return path;
}

// A cubic whose handles sit on its two end anchors has no bend. The second handle belongs to the
// far end, so it is compared with the next point's anchor.
bool straight(const PathControlPoint& c, const PathControlPoint& next)
{
    return c.first_handle == c.anchor && c.second_handle == next.anchor;
}

TEST(FlattenPathCurves, ThreeControlPointsCloseTheirPolygon)
{
    PathRecord* path = new_path_record();
    path->flags = kPathControlPoints | kPathBezierClosed | kPathTransient | kPathActive;
    path->control_points = OktNewHandleClear(3 * kPathControlPointBytes);
    path->control_count = 3;
    PathControlPoint* c = path_control_points(path);
    // Each record describes the segment that leaves its anchor: the anchor, the handle near it,
    // then the handle near the next anchor. This one bends from (0, 0) to (10, 10).
    c[0] = PathControlPoint{0x10000, {0, 0}, {fx(5), -fx(3)}, {fx(10), fx(2)}};
    c[1] = PathControlPoint{0x10000, {fx(10), fx(10)}, {fx(10), fx(10)}, {0, fx(10)}}; // straight
    c[2] = PathControlPoint{0x10000, {0, fx(10)}, {-fx(3), fx(5)}, {0, 0}};
    ASSERT_TRUE(flatten_path_curves(path));
    const FixedPoint* p = path_points(path);
    EXPECT_EQ(p[path->point_count], p[0]);
    EXPECT_EQ(p[0], (FixedPoint{0, 0}));
    // At least four points for each of the two curves and one for the straight segment.
    EXPECT_GE(path->point_count, 4 + 1 + 4);
    // Flattening drops the control-point and transient flags and leaves the closed and active
    // ones.
    EXPECT_EQ(path->flags, kPathBezierClosed | kPathActive);
    // Set again by hand: the inside test must answer from the flattened points with this flag on
    // as well.
    path->flags |= kPathControlPoints;
    EXPECT_TRUE(path_contains_point(FixedPoint{fx(5), fx(5)}, path));
    EXPECT_FALSE(path_contains_point(FixedPoint{fx(15), fx(5)}, path));
    IntRect bounds;
    control_point_bounds(path, &bounds);
    // The bounds take in the handles and not just the curve. On the left the third curve reaches
    // only to about -1.33, while its handle at -3 sets the edge.
    EXPECT_EQ(bounds.top, -fx(3));
    EXPECT_EQ(bounds.left, -fx(3));
    free_path(path);
}

TEST(FitPathCurves, ASquareBecomesFourStraightSegments)
{
    PathRecord* path = path_test::square(0, 0, 40, 40);
    fit_path_curves(path, nullptr);
    ASSERT_EQ(path->control_count, 4);
    EXPECT_EQ(path->flags & (kPathControlPoints | kPathSelected | kPathBezierClosed),
              kPathControlPoints | kPathSelected | kPathBezierClosed);
    const PathControlPoint* c = path_control_points(path);
    // The remainder pairs the last control point with the first, since the path is closed.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(straight(c[i], c[(i + 1) % 4])) << i;
    free_path(path);
}

TEST(FitPathCurves, ATracedCircleBecomesAFewCurves)
{
    PathRecord* path = circle(64, 30);
    fit_path_curves(path, nullptr);
    EXPECT_GE(path->control_count, 2);
    // An upper limit well below the 64 vertices shows that the fit joins edges into curves and
    // does not turn each edge into a segment.
    EXPECT_LE(path->control_count, 12);
    const PathControlPoint* c = path_control_points(path);
    for (int i = 0; i < path->control_count; ++i) {
        EXPECT_FALSE(straight(c[i], c[(i + 1) % path->control_count])) << i;
        // Distance of the anchor from the circle's centre, after converting from 16.16.
        const double r = std::hypot(c[i].anchor.x / 65536.0 - 50, c[i].anchor.y / 65536.0 - 50);
        EXPECT_NEAR(r, 30, 0.5);
    }
    ASSERT_TRUE(flatten_path_curves(path));
    free_path(path);
}

// Of the six vertices, (10, 0) lies on the line between its neighbours and (20, 20 + 1/32) almost
// coincides with the one before it. Dropping them leaves the four corners, and point_count shows
// that the cleaning alters the path's own points.
TEST(FitPathCurves, CleaningDropsNearAndCollinearVertices)
{
    PathRecord* path = path_test::polygon({{0, 0}, {10, 0}, {20, 0}, {20, 20}, {20, 20 + 1.0 / 32}, {0, 20}});
    fit_path_curves(path, nullptr);
    EXPECT_EQ(path->point_count, 4);
    EXPECT_EQ(path->control_count, 4);
    free_path(path);
}

// The main check is that each call returns at all. The shapes are a triangle 0.2 wide, a sliver
// 200 long and 0.02 high, and a polygon of 4000 vertices about 0.31 apart, so the count that comes
// out is left open.
TEST(FitPathCurves, TinyAndThinPolygonsEnd)
{
    for (PathRecord* path :
         {path_test::polygon({{0, 0}, {0.2, 0}, {0.2, 0.2}}),
          path_test::polygon({{0, 0}, {100, 0.01}, {200, 0}, {100, 0.02}}), circle(4000, 200)}) {
        fit_path_curves(path, nullptr);
        EXPECT_GE(path->control_count, 0);
        free_path(path);
    }
}

} // namespace
} // namespace path_curves_test
