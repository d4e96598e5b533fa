// Contour trees: building and closing, the flattener's point counts, visits
// and their stop answers, bounds with strokes and miter tips, orientation,
// area and containment through holes and islands, growth limits and copies.
#include "shapes/raster/shape_outline.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>

#include "outline_test_support.h"
#include "shapes/raster/bezier_flattener.h"

namespace shape_outline_test {
namespace {

using namespace outline_test;

TEST(BezierFlattener, StraightSegmentGivesItsEndsAndCurvesAtLeastFivePoints)
{
    BezierFlattener f;
    ASSERT_TRUE(f.Reserve(kFlattenerDepth));
    const FixedPoint a = px(0, 0), b = px(10, 0), c = px(10, 10), d = px(0, 10);
    f.Flatten(a, a, d, d, 0x4000);
    EXPECT_EQ(f.count(), 2);
    f.Flatten(a, b, c, d, 0x4000);
    const FixedPoint* points = nullptr;
    const int16_t n = f.GetPoints(&points);
    EXPECT_GE(n, 5);
    EXPECT_LE(n, 513);
    EXPECT_EQ(points[0], a);
    EXPECT_EQ(points[n - 1], d);
    // A tolerance nothing meets fills the stack: 512 chords.
    f.Flatten(a, px(1000, 0), px(1000, 1000), d, 1);
    EXPECT_EQ(f.count(), 513);
    // The gentlest curve still splits once: 5 points.
    f.Flatten(a, px(1, 0.001), px(2, 0.001), px(3, 0), 0x10000);
    EXPECT_EQ(f.count(), 5);
}

TEST(BezierFlattener, ReserveOfTheSameDepthKeepsItsBlocks)
{
    BezierFlattener f;
    EXPECT_EQ(f.depth(), -1);
    ASSERT_TRUE(f.Reserve(4));
    const FixedPoint* before = f.points();
    ASSERT_TRUE(f.Reserve(4));
    EXPECT_EQ(f.points(), before);
    EXPECT_EQ(f.depth(), 4);
    f.Flatten(px(0, 0), px(100, 0), px(100, 100), px(0, 100), 1);
    EXPECT_EQ(f.count(), 17); // 8 leaves of two chords, plus the start
    EXPECT_EQ(path_flattener(), g_path_flattener);
    ASSERT_NE(g_path_flattener, nullptr);
    EXPECT_EQ(g_path_flattener->depth(), kFlattenerDepth);
}

TEST(CShape, ClosingDropsARepeatedStartAndOtherwiseAddsAStraightSegment)
{
    std::unique_ptr<CShape> repeated(polygon({px(0, 0), px(4, 0), px(4, 4), px(0, 0)}));
    EXPECT_EQ(repeated->count, 3);
    EXPECT_FALSE(repeated->IsOpen());
    EXPECT_EQ(repeated->points[3].anchor, px(0, 0));

    std::unique_ptr<CShape> plain(polygon({px(0, 0), px(4, 0), px(4, 4)}));
    ASSERT_EQ(plain->count, 3);
    const ShapePoint& last = plain->points[2];
    EXPECT_EQ(last.flags & kShapePointKindMask, kShapePointCubic);
    EXPECT_EQ(last.first_control, last.anchor);
    EXPECT_EQ(last.second_control, px(0, 0));
    EXPECT_EQ(plain->capacity, plain->count + 1);
    EXPECT_EQ(plain->bounds, (IntRect{0, 0, 4 * kOne, 4 * kOne}));
}

TEST(CShape, ClockwiseSquareHasOrientationZeroAndUnitArea)
{
    std::unique_ptr<CShape> sq(rectangle(0, 0, 1, 1));
    EXPECT_EQ(sq->Orientation(), 0);
    EXPECT_DOUBLE_EQ(sq->Area(), 1.0);
    const IntRect bounds = sq->bounds;
    sq->Reverse();
    EXPECT_EQ(sq->Orientation(), 1);
    EXPECT_DOUBLE_EQ(sq->Area(), 1.0);
    sq->UpdateBounds();
    EXPECT_EQ(sq->bounds, bounds);
    EXPECT_TRUE(sq->Contains(px(0.5, 0.5)));
    EXPECT_FALSE(sq->Contains(px(1.5, 0.5)));
}

TEST(CShape, ReversingKeepsEverySegmentsGeometry)
{
    std::unique_ptr<CShape> c(new CShape);
    c->Begin();
    c->LineTo(px(0, 0));
    c->CurveTo(px(3, -2), px(6, -2), px(8, 0));
    c->CurveTo(px(9, 3), px(9, 6), px(8, 8));
    c->CurveTo(px(4, 9), px(2, 9), px(0, 8));
    c->Close();
    const double area = c->Area();
    const int16_t orientation = c->Orientation();
    c->Reverse();
    EXPECT_NEAR(c->Area(), area, 1e-9);
    EXPECT_EQ(c->Orientation(), 1 - orientation);
    // The segment now leaving (0, 8) is the old one arriving there, handles swapped.
    EXPECT_EQ(c->points[0].anchor, px(0, 8));
    EXPECT_EQ(c->points[0].first_control, px(2, 9));
    EXPECT_EQ(c->points[0].second_control, px(4, 9));
    EXPECT_EQ(c->points[c->count].anchor, c->points[0].anchor);
}

// A square with a hole holding an island: the walk answers inside for the
// ring and the island, outside in the hole and beyond.
TEST(CShape, ContainmentThroughHolesAndIslands)
{
    std::unique_ptr<CShape> outer(rectangle(0, 0, 10, 10));
    CShape* hole = rectangle(2, 2, 8, 8);
    hole->Reverse();
    CShape* island = rectangle(4, 4, 6, 6);
    hole->AddChild(island);
    outer->AddChild(hole);
    struct Case {
        double x, y;
        bool inside;
    } const cases[] = {{1, 1, true}, {3, 3, false}, {5, 5, true}, {11, 5, false}, {9, 5, true}};
    for (bool even_odd : {false, true}) {
        outer->flags =
            even_odd ? (outer->flags | kShapeOutlineEvenOdd) : (outer->flags & ~kShapeOutlineEvenOdd);
        for (const Case& c : cases)
            EXPECT_EQ(outer->Contains(px(c.x, c.y)), c.inside)
                << c.x << "," << c.y << " even-odd " << even_odd;
    }
    // Containment counts a contour's children: the island's corners lie in
    // the island, not in the ring of the hole.
    EXPECT_FALSE(island->IsInside(*hole));
    std::unique_ptr<CShape> lone(rectangle(2, 2, 8, 8));
    EXPECT_TRUE(island->IsInside(*lone));
    EXPECT_FALSE(lone->IsInside(*island));
}

TEST(CShape, OpenContourIsClosedForContainmentAndHasNoIncomingHandleAtItsStart)
{
    std::unique_ptr<CShape> c(new CShape);
    c->Begin();
    c->LineTo(px(0, 0));
    c->CurveTo(px(0, 0), px(6, 0), px(6, 0));
    c->CurveTo(px(6, 0), px(6, 6), px(6, 6));
    ASSERT_TRUE(c->IsOpen());
    EXPECT_TRUE(c->Contains(px(4, 2)));
    EXPECT_FALSE(c->Contains(px(2, 4)));
    struct Seen {
        int calls = 0;
        bool first_had_incoming = true;
    } seen;
    PathVisitor v;
    v.Init(PathVisitor::kSegments);
    v.segment = [](void* context, ShapePoint*, const FixedPoint* incoming, FixedPoint,
                   FixedPoint) -> int16_t {
        auto* s = static_cast<Seen*>(context);
        if (s->calls++ == 0)
            s->first_had_incoming = incoming != nullptr;
        return 0;
    };
    c->Visit(v, &seen);
    EXPECT_EQ(seen.calls, 3);
    EXPECT_FALSE(seen.first_had_incoming);
}

TEST(CShape, StopAnswersReportThePointIndexOrMinusOneFromTheEnd)
{
    std::unique_ptr<CShape> c(polygon({px(0, 0), px(4, 0), px(4, 4), px(0, 4)}));
    PathVisitor v;
    v.Init(PathVisitor::kStop | PathVisitor::kFlatten);
    v.point = [](void*, FixedPoint p, ShapePoint*) -> int16_t {
        return p == FixedPoint{4 * 0x10000, 4 * 0x10000};
    };
    EXPECT_EQ(c->Visit(v, nullptr), 1);
    EXPECT_EQ(v.hit_index, 1);
    EXPECT_EQ(v.hit_contour, c.get());

    v.Init(PathVisitor::kStop);
    v.end = [](void*, CShape*) -> int16_t { return 1; };
    EXPECT_EQ(c->Visit(v, nullptr), 1);
    EXPECT_EQ(v.hit_index, -1);
    EXPECT_EQ(v.hit_contour, c.get());
}

TEST(CShape, StrokedBoundsGrowByHalfTheWidthAndSquareCapsOfOpenContoursByMore)
{
    struct Case {
        bool open;
        uint8_t styles;
        int32_t grow;
    } const cases[] = {
        {false, 0x10, 2 * kOne}, // round joins: half the width
        {true, 0x12, 3 * kOne},  // square caps: 1.5 times half the width
        {true, 0x11, 2 * kOne},  // round caps
    };
    for (const Case& c : cases) {
        std::unique_ptr<CShape> s(new CShape);
        s->Begin();
        s->LineTo(px(0, 0));
        s->CurveTo(px(0, 0), px(10, 0), px(10, 0));
        s->CurveTo(px(10, 0), px(10, 10), px(10, 10));
        if (!c.open)
            s->Close();
        s->flags |= kShapeOutlineStroked;
        s->line_styles = c.styles;
        s->stroke_width = 4 * kOne;
        s->UpdateBounds();
        EXPECT_EQ(s->bounds, (IntRect{-c.grow, -c.grow, 10 * kOne + c.grow, 10 * kOne + c.grow}))
            << int(c.styles) << " open " << c.open;
    }
}

TEST(CShape, MiterTipsCountOnlyWithinTheLimit)
{
    // A right-angled triangle: the 45-degree corners have miter ratios of
    // 2.61, the right angle 1.41.
    for (int32_t limit : {kOne, 2 * kOne, 3 * kOne}) {
        std::unique_ptr<CShape> s(rectangle(0, 0, 10, 10));
        s->flags |= kShapeOutlineStroked;
        s->line_styles = 0; // miter joins
        s->stroke_width = 2 * kOne;
        s->miter_limit = limit;
        s->UpdateBounds();
        // The square's corners have ratio 1.414: their tips lie exactly on
        // the grown box, so only a limit below it changes nothing.
        EXPECT_EQ(s->bounds, (IntRect{-kOne, -kOne, 11 * kOne, 11 * kOne}));
    }
    for (int32_t limit : {2 * kOne, 3 * kOne}) {
        std::unique_ptr<CShape> t(polygon({px(0, 0), px(10, 10), px(0, 10)}));
        t->flags |= kShapeOutlineStroked;
        t->stroke_width = 2 * kOne;
        t->miter_limit = limit;
        t->UpdateBounds();
        // The tip at (0, 0) reaches (-1, -2.414) only under the limit of 3.
        if (limit == 3 * kOne)
            EXPECT_NEAR(t->bounds.top, -2.41421356 * kOne, 2);
        else
            EXPECT_EQ(t->bounds.top, -kOne);
    }
}

TEST(CShape, GrowthPastTheLimitSetsOutOfMemoryAndKeepsThePoints)
{
    std::unique_ptr<CShape> c(new CShape);
    c->Begin();
    for (int32_t i = 0; i < 33000; ++i)
        c->LineTo(px(i & 1023, i >> 10));
    EXPECT_TRUE(c->flags & kShapeOutlineNoMemory);
    EXPECT_GE(c->count, 32700);
    const int16_t kept = c->count;
    EXPECT_EQ(c->points[kept - 1].anchor, px((kept - 1) & 1023, (kept - 1) >> 10));
    c->LineTo(px(0, 0));
    EXPECT_EQ(c->count, kept);
    c->Begin();
    EXPECT_FALSE(c->flags & kShapeOutlineNoMemory);
    EXPECT_EQ(c->count, 0);
}

TEST(CShape, CloneCopiesTheWholeTree)
{
    std::unique_ptr<CShape> outer(rectangle(0, 0, 10, 10));
    CShape* hole = rectangle(2, 2, 8, 8);
    hole->Reverse();
    outer->AddChild(hole);
    outer->fill_color = 0x123456;
    std::unique_ptr<CShape> copy(outer->Clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->fill_color, 0x123456u);
    ASSERT_NE(copy->FirstChild(), nullptr);
    EXPECT_NE(copy->FirstChild(), hole);
    EXPECT_NE(copy->points, outer->points);
    EXPECT_FALSE(copy->Contains(px(5, 5)));
    EXPECT_TRUE(copy->Contains(px(1, 5)));
}

TEST(CShape, PresetOutlines)
{
    std::unique_ptr<CShape> r(new CShape);
    r->SetRectangle(IntRect{0, 0, 4 * kOne, 2 * kOne});
    EXPECT_EQ(r->count, 4);
    EXPECT_EQ(r->bounds, (IntRect{0, 0, 4 * kOne, 2 * kOne}));
    EXPECT_DOUBLE_EQ(r->Area(), 8.0);

    std::unique_ptr<CShape> o(new CShape);
    o->SetOval(IntRect{0, 0, 2000 * kOne, 2000 * kOne});
    EXPECT_EQ(o->points[0].anchor, px(1000, 2000));
    EXPECT_EQ(o->points[0].first_control.x,
              int32_t(1000 * kOne * 29374LL / 65536 + 2000 * kOne * 36162LL / 65536));
    EXPECT_NEAR(o->Area(), 3.14159265e6, 3.14159265e6 * 0.002);
    o->Translate(px(5, 0));
    EXPECT_EQ(o->points[0].anchor, px(1005, 2000));
    EXPECT_EQ(o->bounds.left, 5 * kOne);

    std::unique_ptr<CShape> z(new CShape);
    z->SetZeroQuad();
    EXPECT_EQ(z->count, 4);
    EXPECT_FALSE(z->IsOpen());
    EXPECT_TRUE(z->flags & kShapeOutlineQuad);
}

TEST(CShape, SetOrientationAlternatesDownTheTree)
{
    std::unique_ptr<CShape> outer(rectangle(0, 0, 10, 10));
    outer->Reverse();
    CShape* inner = rectangle(2, 2, 8, 8);
    outer->AddChild(inner);
    outer->SetOrientation(0);
    EXPECT_EQ(outer->Orientation(), 0);
    EXPECT_EQ(inner->Orientation(), 1);
}

TEST(ShapeEdgeCrossing, SignsAndEnds)
{
    // The arguments are the point, the new vertex and the previous one.
    const FixedPoint p = px(1, 1);
    EXPECT_EQ(shape_edge_crossing(p, px(0, 0), px(4, 0)), 0);  // horizontal
    EXPECT_EQ(shape_edge_crossing(p, px(3, 4), px(3, 0)), -1); // right of p, running down
    EXPECT_EQ(shape_edge_crossing(p, px(3, 0), px(3, 4)), 1);  // running up
    EXPECT_EQ(shape_edge_crossing(p, px(0, 0), px(0, 4)), 0);  // left of p
    EXPECT_EQ(shape_edge_crossing(p, px(3, 1), px(3, 4)), 0);  // p level with the top end
    EXPECT_EQ(shape_edge_crossing(p, px(4, 2), px(0, 0)), -1); // slanted, right of p at its height
    EXPECT_EQ(shape_edge_crossing(p, px(2, 4), px(0, 0)), 0);  // slanted, left of p at its height
    // Far coordinates take the wide arithmetic.
    EXPECT_EQ(shape_edge_crossing(px(0, 0), px(300, 200), px(-300, -300)), -1);
}

} // namespace
} // namespace shape_outline_test
