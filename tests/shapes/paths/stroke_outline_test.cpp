// Stroke outlines of shapes: segment counts, caps, the mitre limit, closed
// outlines as a band with one hole, the hit tests of the stroke and the fill.
#include "shapes/paths/stroke_outline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "layers/shape_floater.h"
#include "shapes/paths/path_record.h"
#include "shapes/vector/shape_record.h"
#include "tests/shapes/paths/path_test_support.h"

namespace stroke_outline_test {
namespace {

using path_test::fx;

struct StrokeShape {
    ShapeRecord* shape = nullptr;
    StrokeShape(std::vector<std::pair<double, double>> anchors, bool open, double width, uint8_t ends,
                int32_t miter = 0x40000)
    {
        EXPECT_TRUE(init_bezier_buffer());
        shape = alloc_shape_record();
        const auto n = int16_t(anchors.size());
        EXPECT_EQ(alloc_shape_points(shape, n), 0);
        ShapePoint* p = shape_points(shape);
        for (int16_t i = 0; i < n; ++i) {
            const auto& [x, y] = anchors[size_t(i)];
            const auto& [nx, ny] = anchors[size_t((i + 1) % n)];
            // Sides are stored as cubics whose controls sit on their two ends, which draws a
            // straight line. The index wraps, so the last point's second control is the first
            // anchor and the outline closes.
            p[i].flags = kShapePointCubic | kShapePointCornerBit;
            p[i].anchor = FixedPoint{fx(x), fx(y)};
            p[i].first_control = p[i].anchor;
            p[i].second_control = FixedPoint{fx(nx), fx(ny)};
        }
        // Without the cubic flag, the last point of an open outline starts no curve back to the
        // first.
        if (open)
            p[n - 1].flags = kShapePointCornerBit;
        // One slot past the n anchors holds the closing copy, taken after the flags are final.
        p[n] = p[0];
        shape->flags = kFloaterStrokeOn | (open ? kShapeOpenPath : 0);
        shape->stroke_width = fx(width);
        shape->stroke_ends = ends;
        shape->miter_limit = miter;
        shape->name[0] = 1;
        shape->name[1] = 'S';
    }
    ~StrokeShape() { free_shape_floater(shape); }
    // The caller frees the result with free_path. A null from stroke_to_path is passed on for the
    // test to check; otherwise the bounds are brought up to date first.
    PathRecord* path()
    {
        PathRecord* path = stroke_to_path(shape);
        if (path)
            compute_path_bounds(path);
        return path;
    }
};

// The results stay between 8 and 100. Zero, negative and NaN sizes all give 8; NaN needs care
// because it compares false with everything, so a reordered range check could let it through to
// the integer conversion.
TEST(StrokeOutline, SegmentCounts)
{
    EXPECT_EQ(stroke_outline::segment_count(0.5, 1.0), 8);
    EXPECT_EQ(stroke_outline::segment_count(2.0, 0.25), 12);
    EXPECT_EQ(stroke_outline::segment_count(1000.0, 0.25), 100);
    EXPECT_EQ(stroke_outline::segment_count(0.0, 0.25), 8);
    EXPECT_EQ(stroke_outline::segment_count(-3.0, 0.25), 8);
    EXPECT_EQ(stroke_outline::segment_count(std::nan(""), 0.25), 8);
}

TEST(StrokeOutline, CapsOfATwoPointLine)
{
    // Half the width of 4 is 2. Cap 0 stops at the line's ends, 0 and 20; caps 2 and 1 both reach
    // 2 further, to -2 and 22. Cap 2 does so with four vertices, while cap 1 needs a run of them
    // for its curve, hence the wide range.
    struct Case {
        uint8_t cap;
        int vertices_min, vertices_max;
        double left, right;
    } cases[] = {{0, 4, 4, 0, 20}, {2, 4, 4, -2, 22}, {1, 10, 200, -2, 22}};
    for (const Case& c : cases) {
        StrokeShape s({{0, 10}, {20, 10}}, true, 4, c.cap);
        PathRecord* path = s.path();
        ASSERT_NE(path, nullptr) << int(c.cap);
        EXPECT_GE(path->point_count, c.vertices_min) << int(c.cap);
        EXPECT_LE(path->point_count, c.vertices_max) << int(c.cap);
        EXPECT_NEAR(path->bounds.left, fx(c.left), 2) << int(c.cap);
        EXPECT_NEAR(path->bounds.right, fx(c.right), 2) << int(c.cap);
        EXPECT_NEAR(path->bounds.top, fx(8), 2);
        EXPECT_NEAR(path->bounds.bottom, fx(12), 2);
        EXPECT_EQ(path->flags, 0x2802);
        EXPECT_EQ(path->name[1], 'S');
        EXPECT_EQ(path_points(path)[path->point_count], path_points(path)[0]);
        free_path(path);
    }
}

TEST(StrokeOutline, TheMitreLimitAtARightAngle)
{
    // sqrt(2) in 16.16 is 92682: a limit below it bevels the corner.
    for (int32_t limit : {92681, 92683}) {
        StrokeShape s({{0, 0}, {20, 0}, {20, 20}}, true, 4, 0x00, limit);
        const bool sharp = limit > 92682;
        // The outer corner of the mitre is at (22, -2), and a bevel cuts from (20, -2) to (22, 0),
        // along x - y = 22. The probe has x - y = 23.4, so it lies beyond the bevel but inside the
        // mitre, and it is hit only when the limit allows the sharp corner.
        EXPECT_EQ(point_in_shape_stroke(FixedPoint{fx(21.7), -fx(1.7)}, s.shape), sharp) << limit;
        EXPECT_TRUE(point_in_shape_stroke(FixedPoint{fx(20), fx(10)}, s.shape));
        EXPECT_FALSE(point_in_shape_stroke(FixedPoint{fx(10), fx(10)}, s.shape));
    }
}

TEST(StrokeOutline, AClosedRectangleIsABandWithOneHole)
{
    StrokeShape s({{0, 0}, {20, 0}, {20, 10}, {0, 10}}, false, 2, 0x00, 0x40000);
    PathRecord* path = s.path();
    ASSERT_NE(path, nullptr);
    ASSERT_EQ(list_count(&path->children), 1);
    PathRecord* hole = as_path(path->children.next);
    EXPECT_EQ(hole->flags, 0x2800);
    EXPECT_EQ(path->flags, 0x2802);
    // Outer edge and hole must run in opposite directions, here 0 and 1.
    EXPECT_EQ(path_orientation(path), 0);
    EXPECT_EQ(path_orientation(hole), 1);
    EXPECT_NEAR(path->bounds.left, -fx(1), 2);
    EXPECT_NEAR(path->bounds.right, fx(21), 2);
    EXPECT_TRUE(path_contains_point(FixedPoint{fx(10), fx(0.5)}, path));
    EXPECT_FALSE(path_contains_point(FixedPoint{fx(10), fx(5)}, path)) << "the hole";
    // Width 2 covers one pixel on both sides of the outline. At x = 10 the top band reaches down
    // to y = 1, so 0.5 is hit while 3 and 5 fall in the hole. The shape's own hit test must agree
    // with the path built from it.
    EXPECT_TRUE(point_in_shape_stroke(FixedPoint{fx(10), fx(0.5)}, s.shape));
    EXPECT_FALSE(point_in_shape_stroke(FixedPoint{fx(10), fx(5)}, s.shape));
    EXPECT_FALSE(point_in_shape_stroke(FixedPoint{fx(10), fx(3)}, s.shape));
    free_path(path);
}

// A repeated anchor makes a side of zero length, which has no direction to offset along or join
// to. It has to be skipped entirely: the outlines are compared point by point, so even an extra
// vertex in the same place would fail.
TEST(StrokeOutline, RepeatedPointsAddNothing)
{
    StrokeShape once({{0, 10}, {20, 10}}, true, 4, 0);
    StrokeShape twice({{0, 10}, {0, 10}, {20, 10}}, true, 4, 0);
    PathRecord* a = once.path();
    PathRecord* b = twice.path();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(path_test::points_of(a), path_test::points_of(b));
    free_path(a);
    free_path(b);
}

TEST(PointInShapeFill, InsideOutsideAndOpenOutlinesClosed)
{
    StrokeShape closed({{0, 0}, {20, 0}, {20, 10}, {0, 10}}, false, 1, 0);
    EXPECT_TRUE(point_in_shape_fill(FixedPoint{fx(5), fx(5)}, closed.shape));
    EXPECT_FALSE(point_in_shape_fill(FixedPoint{fx(25), fx(5)}, closed.shape));
    StrokeShape open({{0, 0}, {20, 0}, {20, 10}}, true, 1, 0);
    // An open outline is filled as though a line joined its ends, here from (20, 10) back to (0,
    // 0), along y = x / 2. At x = 15 that line is at 7.5, so y = 3 is inside; at x = 3 it is at
    // 1.5, so y = 8 is outside.
    EXPECT_TRUE(point_in_shape_fill(FixedPoint{fx(15), fx(3)}, open.shape));
    EXPECT_FALSE(point_in_shape_fill(FixedPoint{fx(3), fx(8)}, open.shape));
    EXPECT_TRUE(point_in_compound_fill(FixedPoint{fx(5), fx(5)}, closed.shape));
}

} // namespace
} // namespace stroke_outline_test
