/*
 * Builds small polygon contours by hand and holds the contour code to results worked out on paper:
 * walking, orientation, crossings, containment, moving, bounds and conversion to shape records.
 * Most tests take corner points from square(), turn them into cubic segments with polygon(), and
 * nest holes or islands with adopt(). The root then sits in a unique_ptr while the tests call it.
 * Y grows downwards throughout, so square() runs clockwise and reversed() counter-clockwise. A
 * closed contour stores its first segment again at the end, so a test that edits segment 0 must
 * copy it there again before using the contour.
 */
#include "text/glyph_contour.h"

#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "layers/shape_floater.h"
#include "shapes/vector/shape_record.h"
#include "text/glyphs/glyph_render.h"
#include "toolkit/circular_list.h"

namespace glyph_contour_test {
namespace {

using Points = std::vector<FloatVector2>;

// A polygon as the outline capture builds one: cubic segments with their controls at thirds
// of each edge, closed (with the copy of the first segment) unless `open`.
GlyphContour* polygon(const Points& points, bool open = false, uint32_t segment_flags = 0)
{
    // The caller takes over the new contour: the tests either put it in a unique_ptr or hang it
    // under a parent with adopt().
    auto* c = new GlyphContour;
    c->flags = kGlyphContourFilled | (open ? kGlyphContourOpen : 0);
    const size_t n = points.size();
    for (size_t i = 0; i < n; ++i) {
        // The index wraps, so the last point's edge runs back to point 0. An edge from x = 0 to x
        // = 30 gets its controls at 10 and 20, which keeps it straight.
        const FloatVector2 a = points[i], b = points[(i + 1) % n];
        // The last point of an open contour starts no edge, so its segment loses the cubic flag
        // and keeps both controls on its anchor.
        const bool last_open = open && i + 1 == n;
        ContourSegment s{kContourSegmentCubic | segment_flags, a, a, a};
        if (last_open)
            s.flags = segment_flags;
        else
            s.control_1 = {a.x + (b.x - a.x) / 3, a.y + (b.y - a.y) / 3},
            s.control_2 = {a.x + 2 * (b.x - a.x) / 3, a.y + 2 * (b.y - a.y) / 3};
        (void)c->segments.Append(s);
    }
    if (!open)
        (void)c->segments.Append(c->segments[0]);
    // The count leaves out the closing copy: a closed square holds 5 segments but counts 4, while
    // an open one holds 4 and counts 4.
    c->count = int16_t(n);
    return c;
}

// Returns the child so that a test can keep a plain pointer to it or nest further. The tests hold
// only the root in a unique_ptr and never delete a child themselves.
GlyphContour* adopt(GlyphContour* parent, GlyphContour* child)
{
    (void)parent->children.Append(child);
    return child;
}

// Clockwise on a y-down screen: right along the top, then down.
Points square(float left, float top, float side)
{
    return {{left, top}, {left + side, top}, {left + side, top + side}, {left, top + side}};
}

// The start moves too: square(0, 0, 3) reversed begins at (0, 3), not at (0, 0).
Points reversed(Points p)
{
    return {p.rbegin(), p.rend()};
}

// Every point a walk visits, in order.
class PointLog final : public DTShapeProcs {
  public:
    explicit PointLog(int16_t extra_flags) : DTShapeProcs(int16_t(kShapeProcsPoints | extra_flags)) {}
    int16_t FirstPoint(const FloatVector2& p, ContourSegment*) override
    {
        // Both callbacks answer 0, so no point ends the walk early and the log holds the full
        // path.
        points.push_back(p);
        return 0;
    }
    int16_t NextPoint(const FloatVector2& p, ContourSegment*) override
    {
        points.push_back(p);
        return 0;
    }
    Points points;
};

// Each segment's controls moved onto its own anchor and the next.
GlyphContour* controls_on_anchors(GlyphContour* c)
{
    ContourSegment* s = c->segments.Data();
    // Stops one short because each step reads the next anchor. On a closed contour the closing
    // copy therefore keeps its old controls; on an open one the last segment has them on its
    // anchor already.
    for (uint32_t i = 0; i + 1 < c->segments.Count(); ++i)
        s[i].control_1 = s[i].anchor, s[i].control_2 = s[i + 1].anchor;
    return c;
}

// With the controls on the anchors each piece is a straight line that needs no points in between,
// so the log can be compared exactly. The closed square gives 5 points, the start repeated at the
// end; the open one gives 4 unless kShapeProcsCloseOpen asks for the return.
TEST(GlyphContourWalk, ControlsOnTheAnchorsFlattenToTheEndsAndAnOpenContourClosesOnlyWhenAsked)
{
    std::unique_ptr<GlyphContour> closed(controls_on_anchors(polygon(square(0, 0, 1))));
    PointLog log(0);
    EXPECT_EQ(closed->Walk(log), 0);
    EXPECT_EQ(log.points, (Points{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}));

    std::unique_ptr<GlyphContour> open(controls_on_anchors(polygon(square(0, 0, 1), true)));
    for (int16_t extra : {int16_t(0), kShapeProcsCloseOpen}) {
        PointLog walk(extra);
        EXPECT_EQ(open->Walk(walk), 0);
        Points want{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        if (extra != 0)
            want.push_back({0, 0});
        EXPECT_EQ(walk.points, want) << extra;
    }
}

TEST(GlyphContourWalk, ResultFlagAndStopModeAnswerAsDocumentedAndNameTheHit)
{
    // Stops at one point.
    class StopAt final : public DTShapeProcs {
      public:
        StopAt(int16_t f, FloatVector2 at) : DTShapeProcs(int16_t(kShapeProcsPoints | f)), at_(at) {}
        // FirstPoint is not overridden here, so only a point reached by a segment can be a hit,
        // not the contour's start.
        int16_t NextPoint(const FloatVector2& p, ContourSegment*) override { return p == at_; }

      private:
        FloatVector2 at_;
    };
    std::unique_ptr<GlyphContour> outer(polygon(square(0, 0, 10)));
    GlyphContour* inner = adopt(outer.get(), polygon(square(4, 4, 2)));
    // With both flags a hit in the outer contour answers 0, yet the same hit in the child answers
    // 1. The result must be read together with the flags; hit_contour and hit_index say where the
    // walk stopped.
    const int16_t stop_with_result = kShapeProcsStop | kShapeProcsResult;
    const struct {
        int16_t flags;
        bool in_child;
        int16_t result;
    } cases[] = {
        {0, true, 0},
        {kShapeProcsResult, true, 1},
        {kShapeProcsStop, true, 1},
        {stop_with_result, false, 0},
        // A child's stopped walk answers 0, which does not stop its parent.
        {stop_with_result, true, 1},
    };
    for (const auto& c : cases) {
        // The end of the second segment of either square.
        StopAt v(c.flags, c.in_child ? FloatVector2{6, 6} : FloatVector2{10, 10});
        EXPECT_EQ(outer->Walk(v), c.result) << c.flags;
        if (c.flags & kShapeProcsStop) {
            EXPECT_EQ(v.hit_contour, c.in_child ? inner : outer.get()) << c.flags;
            // Indices count from 0, so the segment arriving at the third corner, (10, 10) or (6,
            // 6), is number 1.
            EXPECT_EQ(v.hit_index, 1) << c.flags;
        }
    }
}

// The sum is twice the enclosed area with a sign for the direction: a unit square gives 2 in size,
// negative when clockwise. Orientation 0 goes with the negative sum and 1 with the positive.
TEST(GlyphContourOrientation, TheSquareSumsMinusTwoClockwiseAndPlusTwoReversed)
{
    const struct {
        Points points;
        float area;
        int16_t orientation;
    } cases[] = {
        {square(0, 0, 1), -2, 0},
        {reversed(square(0, 0, 1)), 2, 1},
    };
    for (const auto& c : cases) {
        std::unique_ptr<GlyphContour> contour(polygon(c.points));
        CBoundaryOrientationProcs area;
        EXPECT_EQ(contour->Walk(area), 0);
        EXPECT_FLOAT_EQ(area.area, c.area);
        EXPECT_EQ(contour->Orientation(), c.orientation);
        EXPECT_EQ(contour->IsPositive(), uint8_t(c.orientation));
    }
}

TEST(GlyphContourOrientation, ReverseRunsTheSamePiecesBackwards)
{
    // A contour with one real curve: reversed, the curve leaves through its old arriving
    // control and keeps its shape.
    std::unique_ptr<GlyphContour> c(polygon(square(0, 0, 3)));
    c->segments[0].control_1 = {1, -1};
    c->segments[0].control_2 = {2, -1};
    c->segments[0].flags |= kContourSegmentCorner;
    // Segment 0 was edited after polygon() copied it, so the closing copy is renewed; otherwise
    // the contour would end on a segment that differs from its first.
    c->segments[4] = c->segments[0];
    c->Reverse();
    EXPECT_EQ(c->Orientation(), 1);
    const ContourSegment* s = c->segments.Data();
    // The anchors ran (0, 0), (3, 0), (3, 3), (0, 3) and now run from the last to the first. The
    // edited piece, once segment 0, thus lies in segment 2 with its two controls exchanged.
    EXPECT_EQ(s[0].anchor, (FloatVector2{0, 3}));
    EXPECT_EQ(s[3].anchor, (FloatVector2{0, 0}));
    // The piece now from (3, 0) back to (0, 0).
    EXPECT_EQ(s[2].anchor, (FloatVector2{3, 0}));
    EXPECT_EQ(s[2].control_1, (FloatVector2{2, -1}));
    EXPECT_EQ(s[2].control_2, (FloatVector2{1, -1}));
    EXPECT_TRUE(s[3].flags & kContourSegmentCorner); // the corner stays with its anchor
    EXPECT_EQ(s[4].anchor, s[0].anchor);
    EXPECT_EQ(s[4].control_1, s[0].control_1);
}

// The outer contour and the hole start clockwise and the island counter-clockwise. Asking for 0
// therefore needs the hole and the island turned, asking for 1 only the outer contour, so both
// runs mix contours to turn with contours to leave.
TEST(GlyphContourOrientation, SetOrientationAlternatesDownThreeLevels)
{
    for (int16_t wanted : {int16_t(0), int16_t(1)}) {
        std::unique_ptr<GlyphContour> outer(polygon(square(0, 0, 30)));
        GlyphContour* hole = adopt(outer.get(), polygon(square(5, 5, 20)));
        GlyphContour* island = adopt(hole, polygon(reversed(square(10, 10, 10))));
        ASSERT_TRUE(outer->SetOrientation(wanted));
        EXPECT_EQ(outer->Orientation(), wanted);
        EXPECT_EQ(hole->Orientation(), 1 - wanted);
        EXPECT_EQ(island->Orientation(), wanted);
    }
    // An open contour is no failure: the call still answers true but keeps the order of the
    // points, even where 1 is asked of a clockwise path.
    std::unique_ptr<GlyphContour> open(polygon(square(0, 0, 1), true));
    EXPECT_TRUE(open->SetOrientation(1));
    EXPECT_EQ(open->segments[0].anchor, (FloatVector2{0, 0})); // left alone
    EXPECT_EQ(open->segments[1].anchor, (FloatVector2{1, 0}));
}

TEST(GlyphContourCrossing, EdgeEndsAndSidesCountAsDocumented)
{
    // The ray runs from t towards larger x. An edge counts when its smaller y is below 5 and its
    // larger y is at least 5, so a corner lying on the ray between two downward edges counts once,
    // not twice. The slanted edges cross y = 5 at x = 6 and x = 4, one on each side of t.
    const FloatVector2 t{5, 5};
    const struct {
        const char* name;
        FloatVector2 a, b;
        int32_t want;
    } cases[] = {
        {"horizontal", {6, 5}, {9, 5}, 0},
        {"downward_right_of_t", {8, 0}, {8, 10}, -1},
        {"upward_right_of_t", {8, 10}, {8, 0}, 1},
        {"left_of_t", {2, 0}, {2, 10}, 0},
        {"above_t", {8, 0}, {8, 4}, 0},
        {"lower_y_end_on_the_ray", {8, 5}, {8, 9}, 0},
        {"larger_y_end_on_the_ray", {8, 1}, {8, 5}, -1},
        {"slanted_passing_right", {4, 0}, {8, 10}, -1},
        {"slanted_passing_left", {2, 0}, {6, 10}, 0},
    };
    // The end point is passed before the start point; exchanging them would flip the sign of each
    // crossing.
    for (const auto& c : cases)
        EXPECT_EQ(crossing_contribution(t, c.b, c.a), c.want) << c.name;
}

TEST(GlyphContourContainment, RingHoleAndIsland)
{
    std::unique_ptr<GlyphContour> outer(polygon(square(0, 0, 30)));
    GlyphContour* hole = adopt(outer.get(), polygon(reversed(square(5, 5, 20))));
    const struct {
        FloatVector2 p;
        bool inside_ring, inside_with_island;
    } cases[] = {
        {{2, 15}, true, true},    // between the outer contour and the hole
        {{15, 15}, false, true},  // in the hole, then in the island
        {{7, 7}, false, false},   // in the hole beside the island
        {{40, 15}, false, false}, // outside everything
    };
    for (const auto& c : cases)
        EXPECT_EQ(outer->ContainsPoint(c.p), c.inside_ring) << c.p.x << "," << c.p.y;
    // The island joins only after the first round, so the same four points are checked against
    // both trees and only (15, 15) changes its answer.
    adopt(hole, polygon(square(10, 10, 10)));
    for (const auto& c : cases)
        EXPECT_EQ(outer->ContainsPoint(c.p), c.inside_with_island) << c.p.x << "," << c.p.y;
}

TEST(GlyphContourContainment, FillRuleDecidesATwiceWoundContour)
{
    // Once round the square and once more: winding 2, crossings even.
    Points twice = square(0, 0, 10);
    // A separate copy is needed because a vector's insert may not take a range from the vector
    // itself.
    const Points again = twice;
    twice.insert(twice.end(), again.begin(), again.end());
    for (bool even_odd : {false, true}) {
        std::unique_ptr<GlyphContour> c(polygon(twice));
        if (even_odd)
            c->flags |= kGlyphContourEvenOdd;
        EXPECT_EQ(c->ContainsPoint({5, 5}), !even_odd);
    }
}

// The offset applies to the contour and not to the tested point: the square then covers x from 100
// to 110, which leaves (5, 5) outside and takes in (105, 5).
TEST(GlyphContourContainment, TransformedTestMapsEveryPointFirst)
{
    std::unique_ptr<GlyphContour> c(polygon(square(0, 0, 10)));
    PlacementMapper moved;
    moved.offset = {100, 0};
    EXPECT_TRUE(c->ContainsPoint({5, 5}));
    EXPECT_FALSE(c->ContainsPointTransformed({5, 5}, moved));
    EXPECT_TRUE(c->ContainsPointTransformed({105, 5}, moved));
}

TEST(GlyphContourTranslate, MovesEveryPointKeepsTheClosingCopyAndMovesOnlyTheRootBounds)
{
    std::unique_ptr<GlyphContour> outer(polygon(square(0, 0, 30)));
    GlyphContour* hole = adopt(outer.get(), polygon(reversed(square(5, 5, 20))));
    ASSERT_TRUE(outer->ComputeBounds());
    const FloatRect child_bounds = hole->bounds;
    ASSERT_TRUE(outer->Translate({2, -3}));
    EXPECT_EQ(outer->bounds, (FloatRect{2, -3, 32, 27}));
    // The child's points move but its stored bounds do not, so they are out of date after a move
    // until ComputeBounds runs again.
    EXPECT_EQ(hole->bounds, child_bounds);
    const ContourSegment* s = outer->segments.Data();
    EXPECT_EQ(s[0].anchor, (FloatVector2{2, -3}));
    EXPECT_EQ(s[0].control_1, (FloatVector2{12, -3}));
    EXPECT_EQ(s[3].control_2, (FloatVector2{2, 7})); // moved as the incoming control of segment 0
    EXPECT_EQ(s[4].anchor, s[0].anchor);
    EXPECT_EQ(s[4].control_1, s[0].control_1);
    // The reversed hole starts at its lower left corner, (5, 25), which (2, -3) takes to (7, 22).
    EXPECT_EQ(hole->segments[0].anchor, (FloatVector2{7, 22}));

    std::unique_ptr<GlyphContour> open(polygon({{0, 0}, {3, 0}}, true));
    ASSERT_TRUE(open->Translate({1, 1}));
    for (const ContourSegment& seg : open->segments) // the last's controls too
        for (const FloatVector2& p : {seg.anchor, seg.control_1, seg.control_2})
            EXPECT_TRUE(p.y == 1) << p.x;
}

TEST(GlyphContourBounds, FlattenedCurvesAndChildrenMakeTheBounds)
{
    std::unique_ptr<GlyphContour> c(polygon({{0, 0}, {10, 0}, {10, 10}}));
    // The first side bulges up to y = -7.5 (three quarters of its controls' -10).
    c->segments[0].control_1 = {0, -10};
    // At the middle of a cubic the two controls weigh 3/8 each, so the curve reaches 2 x 3/8 x -10
    // = -7.5 and the controls themselves do not count towards the bounds.
    c->segments[0].control_2 = {10, -10};
    c->segments[3] = c->segments[0];
    GlyphContour* outside = adopt(c.get(), polygon(square(20, 0, 1)));
    ASSERT_TRUE(c->ComputeBounds());
    EXPECT_EQ(outside->bounds, (FloatRect{20, 0, 21, 1}));
    EXPECT_FLOAT_EQ(c->bounds.left, 0);
    // The right edge comes from the child, which lies wholly outside its parent.
    EXPECT_FLOAT_EQ(c->bounds.right, 21);
    EXPECT_FLOAT_EQ(c->bounds.bottom, 10);
    EXPECT_FLOAT_EQ(c->bounds.top, -7.5f); // the first halving's midpoint
}

TEST(GlyphContourBounds, StrokesGrowByHalfTheirWidthAndCornersByTheirMiters)
{
    // The sharp corner has the angle atan(2 / 10) = 11.3 degrees. Its tip lies 1 / sin(5.65
    // degrees) = 10.15 from the corner, 10.10 of it along x, hence 20.099. With a half width of 1
    // the miter ratio is also 10.15: under the limit of 20, over the limit of 5. Without the tip
    // only the half width is added, giving 11.
    const Points triangle{{0, 0}, {10, 0}, {0, 2}};
    const struct {
        const char* name;
        uint32_t segment_flags;
        uint8_t style;
        float miter_limit;
        float right;
    } cases[] = {
        {"no_corners", 0, 0, 20, 11},
        // The tip at (10, 0): half the width over the sine of half its 11.3-degree angle.
        {"corner_within_the_limit", kContourSegmentCorner, 0, 20, 20.099f},
        {"corner_past_the_limit", kContourSegmentCorner, 0, 5, 11},
        {"round_join", kContourSegmentCorner, 0x10, 20, 11},
    };
    for (const auto& c : cases) {
        std::unique_ptr<GlyphContour> t(polygon(triangle, false, c.segment_flags));
        t->flags |= kGlyphContourStroked;
        t->stroke_width = 2;
        t->stroke_style = c.style;
        t->miter_limit = c.miter_limit;
        ASSERT_TRUE(t->ComputeBounds()) << c.name;
        EXPECT_NEAR(t->bounds.right, c.right, 0.002f) << c.name;
        // The sharp tip rises by 10.15 x sin(5.65 degrees) = 1, no more than the half width does,
        // so the top is the same in all four cases.
        EXPECT_FLOAT_EQ(t->bounds.top, -1) << c.name;
    }
}

TEST(GlyphContourBounds, SquareCapsReachFurtherOnOpenStrokesAndADirectionlessCornerAddsNothing)
{
    for (bool open : {false, true}) {
        std::unique_ptr<GlyphContour> c(polygon(square(0, 0, 10), open));
        c->flags |= kGlyphContourStroked;
        c->stroke_width = 2;
        c->stroke_style = 0x12; // square caps, round joins
        ASSERT_TRUE(c->ComputeBounds());
        // A square cap's corner lies 1.41 half widths from the end of the line, further than the
        // plain half width of 1; the growth of 1.5 covers it. A closed contour has no ends, so the
        // same style adds only 1.
        const float grow = open ? 1.5f : 1.0f;
        EXPECT_EQ(c->bounds, (FloatRect{-grow, -grow, 10 + grow, 10 + grow})) << open;
    }
    // The corner at (10, 0) is reached with both arriving controls on it.
    std::unique_ptr<GlyphContour> c(polygon(square(0, 0, 10), false, kContourSegmentCorner));
    // With both controls on the anchor they arrive at, the direction into the corner has length
    // zero, and dividing by that length would give bounds that are not finite.
    c->segments[0].control_1 = c->segments[0].control_2 = {10, 0};
    c->segments[4] = c->segments[0];
    c->flags |= kGlyphContourStroked;
    c->stroke_width = 2;
    c->miter_limit = 100;
    ASSERT_TRUE(c->ComputeBounds());
    for (float v : {c->bounds.left, c->bounds.top, c->bounds.right, c->bounds.bottom})
        EXPECT_TRUE(std::isfinite(v));
    EXPECT_EQ(c->bounds, (FloatRect{-1, -1, 11, 11}));
}

TEST(GlyphContourShape, TreeBecomesShapesInSixteenDotSixteenWithAlternatingOrientation)
{
    std::unique_ptr<GlyphContour> outer(polygon(reversed(square(0, 0, 30))));
    // Extra bits are set above the named flag so that the comparison below shows the whole flag
    // word carried over.
    outer->flags |= kGlyphContourEvenOdd | (5u << 20);
    outer->fill_colour = 0x00112233;
    outer->stroke_colour = 0x00445566;
    outer->stroke_style = 0x21;
    outer->stroke_width = 1.5f;
    outer->miter_limit = 4;
    outer->fill_opacity = 0.5f;
    GlyphContour* hole = adopt(outer.get(), polygon(square(5, 5, 20)));
    hole->stroke_opacity = 2.0f; // beyond full: limited

    PlacementMapper moved;
    moved.offset = {1.5f, 0};
    ShapeRecord* shape = outer->ToShape(moved);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->type, kFloaterShape);
    EXPECT_EQ(shape->depth, 2);
    EXPECT_EQ(shape->flags, outer->flags);
    EXPECT_EQ(shape->fill_color, 0x00112233u);
    EXPECT_EQ(shape->stroke_color, 0x00445566u);
    EXPECT_EQ(shape->stroke_ends, 0x21);
    // In 16.16 the value 1.5 is 1.5 x 65536 = 0x18000, and the miter limit of 4 is 0x40000.
    EXPECT_EQ(shape->stroke_width, 0x18000);
    EXPECT_EQ(shape->miter_limit, 0x40000);
    EXPECT_EQ(shape->fill_opacity, 0x8000);
    EXPECT_EQ(shape->stroke_opacity, 0xFFFF);
    ASSERT_EQ(shape->point_count, 4);
    EXPECT_EQ(shape_orientation(shape), 1);
    const ShapePoint* p = shape_points(shape);
    // Made clockwise (it was counter-clockwise), so the points run the other way.
    bool found_corner = false;
    // Turning the contour may change which point comes first, so the moved corner (30 + 1.5, 0) is
    // looked for among all four points.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(p[i].flags & kShapePointCubic, kShapePointCubic);
        found_corner |= p[i].anchor == FixedPoint{int32_t(31.5 * 65536), 0};
    }
    EXPECT_TRUE(found_corner);
    EXPECT_EQ(p[4].anchor, p[0].anchor);

    // The list is circular and an empty one points back at its own head. This must be ruled out
    // before the casts, which would otherwise treat the head as a child record.
    ASSERT_NE(shape->floaters.next, &shape->floaters);
    auto* child = static_cast<ShapeRecord*>(static_cast<FloaterRecord*>(shape->floaters.next));
    EXPECT_EQ(child->point_count, 4);
    EXPECT_EQ(child->stroke_opacity, 0xFFFF);
    EXPECT_EQ(shape_orientation(child), 0);
    EXPECT_EQ(shape->extent.left, int32_t(1.5 * 65536));
    free_shape_floater(shape);
}

TEST(GlyphContourShape, PointsTheShapeEngineCannotHoldAreRefused)
{
    // The bad point sits in the child while the root is fine, so a single one makes the whole tree
    // answer null. NaN has its own case because it compares false with every limit.
    for (const FloatVector2 far : {FloatVector2{16384, 0}, FloatVector2{0, -20000}, FloatVector2{NAN, 0}}) {
        std::unique_ptr<GlyphContour> c(polygon(square(0, 0, 10)));
        adopt(c.get(), polygon({{2, 2}, far, {8, 8}}));
        EXPECT_EQ(c->ToShape(PlacementMapper{}), nullptr) << far.x << ", " << far.y;
    }
    // Corners at -16383 and 16383 are still accepted, so the limit lies above 16383 and no higher
    // than 16384.
    std::unique_ptr<GlyphContour> edge(polygon(square(-16383, -16383, 32766)));
    ShapeRecord* shape = edge->ToShape(PlacementMapper{});
    ASSERT_NE(shape, nullptr);
    free_shape_floater(shape);
}

TEST(GlyphContourShape, AnOpenContourGetsItsClosingPointMade)
{
    std::unique_ptr<GlyphContour> open(polygon({{0, 0}, {4, 0}, {4, 4}}, true));
    ShapeRecord* shape = open->ToShape(PlacementMapper{});
    ASSERT_NE(shape, nullptr);
    ASSERT_EQ(shape->point_count, 3);
    const ShapePoint* p = shape_points(shape);
    EXPECT_EQ(p[2].anchor, (FixedPoint{4 * 65536, 4 * 65536}));
    // The open contour has no closing copy, yet the shape holds one point beyond its count of 3,
    // equal to the first.
    EXPECT_EQ(p[3].anchor, p[0].anchor);
    free_shape_floater(shape);
}

} // namespace
} // namespace glyph_contour_test
