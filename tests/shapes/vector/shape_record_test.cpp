// Shape records and their walks: the flattener's point counts and ends, the
// incoming handles a segment walk passes, bounds with the stroke's caps and
// miter tips, reversing and orienting outlines, deep copies, offsets and the
// busy mark.
#include "shapes/vector/shape_record.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "layers/shape_floater.h"
#include "toolkit/circular_list.h"

namespace {

constexpr int32_t kOne = kFixedOne;

struct BezierBuffer : ::testing::Test {
    void SetUp() override { ASSERT_TRUE(init_bezier_buffer()); }
};

FixedPoint px(int32_t x, int32_t y)
{
    return {x * kOne, y * kOne};
}

// A shape of the given anchors joined by straight segments.
ShapeRecord* polygon(const std::vector<FixedPoint>& anchors, uint32_t flags = kFloaterFillOn)
{
    ShapeRecord* shape = alloc_shape_record();
    const auto n = int16_t(anchors.size());
    EXPECT_EQ(alloc_shape_points(shape, n), 0);
    ShapePoint* points = shape_points(shape);
    for (int16_t i = 0; i < n; ++i) {
        const FixedPoint& next = anchors[size_t((i + 1) % n)];
        points[i].flags = kShapePointCubic | kShapePointCornerBit;
        points[i].anchor = anchors[size_t(i)];
        points[i].first_control = anchors[size_t(i)];
        points[i].second_control = next;
    }
    if (flags & kShapeOpenPath)
        points[n - 1].flags = kShapePointCornerBit; // no segment leaves the last point
    points[n] = points[0];
    shape->point_count = n;
    shape->flags = flags;
    return shape;
}

TEST_F(BezierBuffer, FlatteningCountsAndEnds)
{
    // A straight segment keeps its two ends; curves are halved at least once and at most 8 times.
    struct Case {
        FixedPoint a, b, c, d;
        int32_t tolerance;
        int32_t min_count, max_count;
    } cases[] = {
        {px(0, 0), px(0, 0), px(10, 10), px(10, 10), kOne, 2, 2},
        {px(0, 0), px(1, 0), px(2, 0), px(3, 0), kOne, 5, 5}, // flat: halved once, then each half kept
        {px(0, 0), px(0, 100), px(100, 100), px(100, 0), kOne / 4, 5, kBezierMaxPoints},
        {px(0, 0), px(0, 30000), px(30000, 30000), px(30000, 0), 1, kBezierMaxPoints, kBezierMaxPoints},
        // A loop whose chord has no length still ends.
        {px(5, 5), px(-200, 300), px(200, 300), px(5, 5), 1, 5, kBezierMaxPoints},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(flatten_bezier_with_t(c.a, c.b, c.c, c.d, c.tolerance));
        const int32_t n = bezier_buffer_count();
        EXPECT_GE(n, c.min_count);
        EXPECT_LE(n, c.max_count);
        const FlattenedPoint* p = bezier_buffer_points();
        EXPECT_EQ(p[0].x, c.a.x);
        EXPECT_EQ(p[0].t, 0);
        EXPECT_EQ(p[n - 1].x, c.d.x);
        EXPECT_EQ(p[n - 1].y, c.d.y);
        EXPECT_EQ(p[n - 1].t, kOne);
        for (int32_t i = 1; i < n; ++i)
            EXPECT_LT(p[i - 1].t, p[i].t) << i;
    }
}

TEST_F(BezierBuffer, FlatteningStaysWithinTheTolerance)
{
    // A quarter-circle-like arc at a quarter pixel: every chord's midpoint lies close to the curve.
    ASSERT_TRUE(flatten_bezier_with_t(px(0, 0), px(0, 55), px(45, 100), px(100, 100), kOne / 4));
    const int32_t n = bezier_buffer_count();
    EXPECT_GT(n, 9);
    const FlattenedPoint* p = bezier_buffer_points();
    for (int32_t i = 1; i < n; ++i) {
        // Cubic at the middle parameter of the chord against the chord's middle.
        const double t = (p[i - 1].t + p[i].t) / 2.0 / kOne;
        const double u = 1 - t;
        const double x = 3 * u * t * t * 45 + t * t * t * 100;
        const double y = 3 * u * u * t * 55 + 3 * u * t * t * 100 + t * t * t * 100;
        const double mx = (p[i - 1].x + p[i].x) / 2.0 / kOne, my = (p[i - 1].y + p[i].y) / 2.0 / kOne;
        EXPECT_LT(std::hypot(x - mx, y - my), 0.5) << i;
    }
}

TEST_F(BezierBuffer, SegmentWalkPassesTheIncomingHandle)
{
    for (uint32_t open : {0u, uint32_t(kShapeOpenPath)}) {
        ShapeRecord* shape = polygon({px(0, 0), px(10, 0), px(10, 10)}, kFloaterFillOn | open);
        std::vector<const FixedPoint*> incoming;
        ShapeVisitor visitor;
        visitor.Init(kVisitSegments | kVisitRaw);
        visitor.context = &incoming;
        visitor.on_segment = [](ShapePoint*, FixedPoint* in, FixedPoint*, FixedPoint*,
                                ShapeVisitor& v) -> int32_t {
            static_cast<std::vector<const FixedPoint*>*>(v.context)->push_back(in);
            return 0;
        };
        EXPECT_EQ(visitor.Visit(shape), 0);
        ASSERT_EQ(incoming.size(), 3u);
        const ShapePoint* points = shape_points(shape);
        EXPECT_EQ(incoming[0], open ? nullptr : &points[2].second_control);
        EXPECT_EQ(incoming[1], &points[0].second_control);
        EXPECT_EQ(shape->flags & kShapeBusy, 0u);
        free_shape_floater(shape);
    }
}

TEST_F(BezierBuffer, StoppingVisitRecordsTheHit)
{
    ShapeRecord* shape = polygon({px(0, 0), px(10, 0), px(10, 10), px(0, 10)});
    ShapeVisitor visitor;
    visitor.Init(kVisitFlatten | kVisitRaw | kVisitStopAtHit);
    visitor.on_line_to = [](const FlattenedPoint& p, ShapePoint*, ShapeVisitor&) -> int32_t {
        return p.x == 10 * kOne && p.y == 10 * kOne;
    };
    EXPECT_EQ(visitor.Visit(shape), 1);
    EXPECT_EQ(shape_hit_result.shape, shape);
    EXPECT_EQ(shape_hit_result.segment, 1);
    EXPECT_EQ(shape_hit_result.t, kOne);
    visitor.flags |= kVisitInvert;
    EXPECT_EQ(visitor.Visit(shape), 0);
    free_shape_floater(shape);
}

TEST_F(BezierBuffer, BoundsGrowForTheStroke)
{
    // A 10 x 10 square stroked 4 pixels wide: half the width on every side
    // closed or with butt ends, three quarters with square ends on an open
    // outline; bevel joins add no tips.
    struct Case {
        uint32_t flags;
        uint8_t line_style;
        int32_t grow; // 16.16
    } cases[] = {
        {kFloaterFillOn, 0x20, 0},
        {kFloaterStrokeOn, 0x20, 2 * kOne},
        {kFloaterStrokeOn, 0x22, 2 * kOne},
        {kFloaterStrokeOn | kShapeOpenPath, 0x22, 3 * kOne},
        {kFloaterStrokeOn | kShapeOpenPath, 0x20, 2 * kOne},
        // A right-angled miter's tip lies on the widened box.
        {kFloaterStrokeOn, 0x00, 2 * kOne},
    };
    for (const Case& c : cases) {
        ShapeRecord* shape = polygon({px(10, 10), px(20, 10), px(20, 20), px(10, 20)}, c.flags);
        shape->stroke_width = 4 * kOne;
        shape->stroke_ends = c.line_style;
        shape->miter_limit = 7 * kOne;
        compute_shape_bounds(shape);
        EXPECT_EQ(shape->extent.left, 10 * kOne - c.grow) << c.flags << " " << int(c.line_style);
        EXPECT_EQ(shape->extent.bottom, 20 * kOne + c.grow);
        EXPECT_EQ(shape->h, (10 * kOne - c.grow) >> 16);
        EXPECT_EQ(shape->bounds.right, (20 * kOne + c.grow + 0xFFFF) >> 16);
        free_shape_floater(shape);
    }
}

TEST_F(BezierBuffer, SharpMiterTipsRespectTheLimit)
{
    // A narrow spike pointing up: its miter tip rises far above the apex
    // unless the limit cuts it off.
    const int32_t apex_y = 0;
    int32_t tops[2];
    for (int i = 0; i < 2; ++i) {
        ShapeRecord* shape = polygon({px(0, 100), px(5, apex_y), px(10, 100)}, kFloaterStrokeOn);
        shape->stroke_width = 2 * kOne;
        shape->stroke_ends = 0x00;
        shape->miter_limit = i == 0 ? 50 * kOne : 2 * kOne;
        compute_shape_bounds(shape);
        tops[i] = shape->extent.top;
        free_shape_floater(shape);
    }
    EXPECT_LT(tops[0], -5 * kOne);     // the tip, about w/2 / sin(half angle) above
    EXPECT_EQ(tops[1], apex_y - kOne); // only half the width
}

TEST_F(BezierBuffer, CurvedBoundsComeFromTheFlattenedOutline)
{
    // An oval's handles lie outside it; its bounds are those of the curve.
    ShapeRecord* shape = alloc_shape_record();
    ASSERT_EQ(alloc_shape_points(shape, 4), 0);
    shape->point_count = 4;
    oval_points(shape_points(shape), 0, 0, 100 * kOne, 60 * kOne);
    shape->flags = kFloaterFillOn;
    compute_shape_bounds(shape);
    EXPECT_NEAR(shape->extent.left, 0, kOne);
    EXPECT_NEAR(shape->extent.right, 100 * kOne, kOne);
    EXPECT_NEAR(shape->extent.bottom, 60 * kOne, kOne);
    free_shape_floater(shape);
}

TEST_F(BezierBuffer, ReversingAndOrienting)
{
    ShapeRecord* shape = alloc_shape_record();
    ASSERT_EQ(alloc_shape_points(shape, 3), 0);
    shape->point_count = 3;
    ShapePoint* p = shape_points(shape);
    for (int i = 0; i < 3; ++i) {
        p[i].flags = kShapePointCubic | uint32_t(i);
        p[i].anchor = px(i * 10, i * i);
        p[i].first_control = px(i * 10 + 1, 50 + i);
        p[i].second_control = px(i * 10 + 2, 70 + i);
    }
    p[3] = p[0];
    std::vector<ShapePoint> before(p, p + 4);
    reverse_shape_points(shape);
    // The closing segment (old 2 to old 0) now leaves the last point, old 0, backwards.
    EXPECT_EQ(p[0].anchor, before[2].anchor);
    EXPECT_EQ(p[2].first_control, before[2].second_control);
    EXPECT_EQ(p[2].second_control, before[2].first_control);
    EXPECT_EQ(p[0].first_control, before[1].second_control);
    EXPECT_EQ(p[0].flags, before[2].flags);
    reverse_shape_points(shape);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(p[i].anchor, before[size_t(i)].anchor);
        EXPECT_EQ(p[i].first_control, before[size_t(i)].first_control);
        EXPECT_EQ(p[i].second_control, before[size_t(i)].second_control);
    }
    free_shape_floater(shape);

    // rectangle_points runs down the left side first: orientation 0; a hole gets the other one.
    ShapeRecord* outer = alloc_shape_record();
    ASSERT_EQ(alloc_shape_points(outer, 4), 0);
    outer->point_count = 4;
    rectangle_points(shape_points(outer), 0, 0, 100 * kOne, 100 * kOne);
    ShapeRecord* hole = duplicate_shape_record(outer);
    ASSERT_NE(hole, nullptr);
    list_insert_after(&outer->floaters, hole);
    EXPECT_EQ(shape_orientation(outer), 0);
    EXPECT_EQ(set_shape_tree_orientation(outer, 1), 1);
    EXPECT_EQ(shape_orientation(outer), 1);
    EXPECT_EQ(shape_orientation(hole), 0);
    EXPECT_EQ(set_shape_tree_orientation(outer, 0), 1);
    EXPECT_EQ(shape_orientation(hole), 1);
    outer->flags |= kShapeOpenPath;
    EXPECT_EQ(set_shape_tree_orientation(outer, 1), 0);
    EXPECT_EQ(shape_orientation(outer), 0);
    free_shape_floater(outer);
}

TEST_F(BezierBuffer, DuplicateCopiesChildrenInOrder)
{
    ShapeRecord* parent = polygon({px(0, 0), px(50, 0), px(50, 50)});
    for (int i = 1; i <= 2; ++i)
        list_insert_after(parent->floaters.previous, polygon({px(i, i), px(i + 5, i), px(i, i + 5)}));
    parent->cached_fill_layer = reinterpret_cast<FloaterRecord*>(parent); // must not travel
    ShapeRecord* copy = duplicate_shape_record(parent);
    parent->cached_fill_layer = nullptr;
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->cached_fill_layer, nullptr);
    EXPECT_EQ(copy->rendered_copy_stale, 1);
    EXPECT_NE(copy->points, parent->points);
    EXPECT_EQ(shape_points(copy)[1].anchor, px(50, 0));
    int i = 1;
    for (CircularList* node = copy->floaters.next; node != &copy->floaters; node = node->next, ++i)
        EXPECT_EQ(shape_points(static_cast<ShapeRecord*>(node))[0].anchor, px(i, i));
    EXPECT_EQ(i, 3);
    free_shape_floater(copy);
    free_shape_floater(parent);
}

TEST_F(BezierBuffer, OffsetMovesEveryHandleOnce)
{
    ShapeRecord* shape = polygon({px(0, 0), px(10, 0), px(10, 10)});
    list_insert_after(&shape->floaters, polygon({px(2, 2), px(4, 2), px(4, 4)}));
    compute_shape_bounds(shape);
    const IntRect before = shape->extent;
    offset_shape_points(shape, px(3, -2));
    const ShapePoint* p = shape_points(shape);
    EXPECT_EQ(p[0].anchor, px(3, -2));
    EXPECT_EQ(p[0].second_control, px(13, -2));
    EXPECT_EQ(p[2].second_control, px(3, -2));
    EXPECT_EQ(p[3].anchor, p[0].anchor);
    EXPECT_EQ(shape_points(static_cast<ShapeRecord*>(shape->floaters.next))[0].anchor, px(5, 0));
    EXPECT_EQ(shape->extent.left, before.left + 3 * kOne);
    EXPECT_EQ(shape->extent.top, before.top - 2 * kOne);
    free_shape_floater(shape);
}

TEST(ShapeLock, OnlyTheOutermostHolderClears)
{
    ShapeRecord shape;
    const bool outer = lock_shape(&shape);
    const bool inner = lock_shape(&shape);
    EXPECT_TRUE(outer);
    EXPECT_FALSE(inner);
    unlock_shape(&shape, inner);
    EXPECT_NE(shape.flags & kShapeBusy, 0u);
    unlock_shape(&shape, outer);
    EXPECT_EQ(shape.flags & kShapeBusy, 0u);
}

} // namespace
