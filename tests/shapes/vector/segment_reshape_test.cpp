// Segment reshaping and splitting: the handle solvers checked against the
// curve they produce (the grabbed point lands where the pointer is), the
// parallel threshold, the rigid move of a straight segment and its
// recorded curve_move, a press on an anchor doing nothing, and the split
// keeping the drawn curve (straight halves with quarter-point handles, the
// last segment of a closed outline, the point limit).
#include "shapes/vector/segment_reshape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "layers/shape_floater.h"
#include "platform/okt_fixmath.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_record.h"
#include "raster/view_mapping.h"
#include "shapes/vector/shape_edit_commands.h"
#include "tests/script/recorder_fixture.h"
#include "tests/support/front_picture.h"

namespace segment_reshape_test {

// One in 16.16 fixed point. px scales by it and real divides by 65536.0, so the two helpers undo
// each other.
constexpr int32_t kOne = kFixedOne;

// Rounds to the nearest fixed unit instead of truncating. Whole and quarter pixels come out exact,
// which lets expect_point compare for equality, while a computed point such as the grabbed one in
// the last test is off by at most half a unit.
FixedPoint px(double x, double y)
{
    return {int32_t(std::lround(x * kOne)), int32_t(std::lround(y * kOne))};
}

struct Real {
    double x, y;
};

Real real(FixedPoint p)
{
    return {p.x / 65536.0, p.y / 65536.0};
}

// The cubic at s, in pixels.
Real curve_at(FixedPoint p0, FixedPoint c1, FixedPoint c2, FixedPoint p3, double s)
{
    // The four Bernstein weights add up to 1. At s = 0.5 they are 1/8, 3/8, 3/8 and 1/8, so the
    // two handles together carry three quarters of the result.
    const double u = 1 - s;
    const double a = u * u * u, b = 3 * s * u * u, c = 3 * s * s * u, d = s * s * s;
    const Real r0 = real(p0), r1 = real(c1), r2 = real(c2), r3 = real(p3);
    return {a * r0.x + b * r1.x + c * r2.x + d * r3.x, a * r0.y + b * r1.y + c * r2.y + d * r3.y};
}

// The least distance from `target` to the curve, sampled finely.
double distance_to_curve(FixedPoint p0, FixedPoint c1, FixedPoint c2, FixedPoint p3, Real target)
{
    double best = 1e9;
    // Both ends are sampled, 20001 points in total. The curve moves at most three times its
    // longest control leg per unit of s, so with legs of 100 pixels neighbouring samples are no
    // more than 0.015 pixel apart, well inside the tolerances the tests use.
    for (int k = 0; k <= 20000; ++k) {
        const Real at = curve_at(p0, c1, c2, p3, k / 20000.0);
        best = std::min(best, std::hypot(at.x - target.x, at.y - target.y));
    }
    return best;
}

// The sign of the cosine does not matter: -0.92 counts as parallel just as 0.92 does, so handles
// pointing opposite ways pass too.
TEST(SegmentHandles, ThresholdIsNineTenthsEitherWay)
{
    EXPECT_EQ(kNearlyParallelDot, OktFixRatio(9, 10));
    struct Case {
        double cosine;
        bool parallel;
    } cases[] = {{1.0, true}, {0.92, true}, {0.88, false}, {0.0, false}, {-0.88, false}, {-0.92, true}};
    for (const Case& c : cases) {
        // The sine comes from the cosine, which keeps the second vector 100 long at the wanted
        // angle to the first. For 0.92 it is about (92, 39.2).
        const FixedPoint b = px(100 * c.cosine, 100 * std::sqrt(1 - c.cosine * c.cosine));
        EXPECT_EQ(handles_nearly_parallel(px(100, 0), b), c.parallel) << c.cosine;
    }
    // A handle of zero length has no direction, so the pair counts as not parallel and the
    // division by its length must not decide the answer.
    EXPECT_FALSE(handles_nearly_parallel(px(0, 0), px(10, 0)));
}

// The first two cases have both handles free; in the last two one handle lies on its anchor, which
// leaves a single handle to do the bending.
TEST(SegmentHandles, TheGrabbedPointFollowsThePointer)
{
    struct Case {
        const char* name;
        FixedPoint p0, c1, c2, p3;
        double t;
        FixedPoint delta;
    } cases[] = {
        {"arch", px(0, 0), px(20, -60), px(90, -50), px(100, 0), 0.5, px(7, -12)},
        {"lopsided", px(0, 0), px(60, 40), px(70, 80), px(100, 0), 0.3, px(-5, 9)},
        {"first_handle_on_anchor", px(0, 0), px(0, 0), px(80, 70), px(100, 0), 0.6, px(4, 6)},
        {"second_handle_on_anchor", px(0, 0), px(30, 70), px(100, 0), px(100, 0), 0.4, px(-3, 5)},
    };
    for (const Case& c : cases) {
        FixedPoint n1{}, n2{};
        ASSERT_TRUE(solve_segment_handles(c.p0, c.c1, c.c2, c.p3, int32_t(c.t * kOne), c.delta, &n1, &n2))
            << c.name;
        // The target is the old curve point at t plus the drag. For the arch that point is (53.75,
        // -41.25), so the new curve has to pass through (60.75, -53.25).
        const Real before = curve_at(c.p0, c.c1, c.c2, c.p3, c.t);
        const Real target{before.x + real(c.delta).x, before.y + real(c.delta).y};
        // The distance is measured to the whole curve, so the test does not insist that the
        // grabbed point keeps its parameter t.
        EXPECT_LT(distance_to_curve(c.p0, n1, n2, c.p3, target), 0.05) << c.name;
        // A handle lying on its anchor stays there.
        if (c.c1.x == c.p0.x && c.c1.y == c.p0.y) {
            EXPECT_TRUE(n1.x == c.c1.x && n1.y == c.c1.y) << c.name;
        }
        if (c.c2.x == c.p3.x && c.c2.y == c.p3.y) {
            EXPECT_TRUE(n2.x == c.c2.x && n2.y == c.c2.y) << c.name;
        }
        // Back where the drag began: the handles as they were, to the rounding.
        ASSERT_TRUE(solve_segment_handles(c.p0, c.c1, c.c2, c.p3, int32_t(c.t * kOne), {}, &n1, &n2));
        // A zero drag has to give the old handles back, otherwise a segment would creep when the
        // pointer returns to its start.
        EXPECT_NEAR(real(n1).x, real(c.c1).x, 0.01) << c.name;
        EXPECT_NEAR(real(n1).y, real(c.c1).y, 0.01) << c.name;
        EXPECT_NEAR(real(n2).x, real(c.c2).x, 0.01) << c.name;
        EXPECT_NEAR(real(n2).y, real(c.c2).y, 0.01) << c.name;
    }
}

// Here the handles grow by the drag itself. At t = 0.5 they carry 3/4 of the curve point, so a
// pull of 10 raises the middle from 75 to 82.5 and not to 85; a distance_to_curve check like the
// one above would not hold for this case.
TEST(SegmentHandles, ParallelHandlesOnlyGrowOrShrinkAlongThemselves)
{
    // A bow whose handles both point up; a pull up by 10 lengthens both by 10.
    FixedPoint n1{}, n2{};
    ASSERT_TRUE(
        solve_segment_handles(px(0, 0), px(0, 100), px(100, 100), px(100, 0), 0x8000, px(0, 10), &n1, &n2));
    // The x values are compared exactly, because growth along a vertical handle must not shift it
    // sideways even by one fixed unit.
    EXPECT_EQ(n1.x, 0);
    EXPECT_EQ(n2.x, 100 * kOne);
    EXPECT_NEAR(real(n1).y, 110, 0.001);
    EXPECT_NEAR(real(n2).y, 110, 0.001);
    // A pull down by 10 shortens both.
    ASSERT_TRUE(
        solve_segment_handles(px(0, 0), px(0, 100), px(100, 100), px(100, 0), 0x8000, px(0, -10), &n1, &n2));
    EXPECT_NEAR(real(n1).y, 90, 0.001);
    EXPECT_NEAR(real(n2).y, 90, 0.001);
}

TEST(SegmentHandles, DegenerateSingleHandleIsRefused)
{
    // The free handle on the chord's line: no direction across it to solve for.
    FixedPoint n1{}, n2{};
    // The first handle sits on its anchor, so just the second could move, and it points along the
    // chord while the drag is straight across it.
    EXPECT_FALSE(
        solve_segment_handles(px(0, 0), px(0, 0), px(50, 0), px(100, 0), 0x8000, px(0, 10), &n1, &n2));
    EXPECT_EQ(n1.x, 0);
    // Still the zero it was set to, and not the handle's own 50: a refusal leaves the output
    // unwritten.
    EXPECT_EQ(n2.x, 0);
}

// ---- the split

ShapeRecord* make_outline(const std::vector<ShapePoint>& points, bool open)
{
    // The caller owns the result and either frees it with free_shape_floater or links it into a
    // document. The list needs at least one point, since point 0 is copied below.
    ShapeRecord* shape = alloc_shape_record();
    EXPECT_EQ(alloc_shape_points(shape, int16_t(points.size())), 0);
    ShapePoint* p = shape_points(shape);
    for (size_t i = 0; i < points.size(); ++i)
        p[i] = points[i];
    // A copy of point 0 follows the last point and is not counted in point_count. With it the end
    // of segment i is entry i + 1 for the last segment too, so whoever changes point 0 must
    // refresh the copy.
    p[points.size()] = p[0];
    shape->point_count = int16_t(points.size());
    shape->flags = kFloaterFillOn | (open ? kShapeOpenPath : 0);
    return shape;
}

// Both handles lie on the segment's ends, so the cubic runs along the chord although its flags
// still say cubic.
ShapePoint straight(FixedPoint anchor, FixedPoint next)
{
    ShapePoint p;
    p.flags = kShapePointCubic | kShapePointCornerBit;
    p.anchor = p.first_control = anchor;
    p.second_control = next;
    return p;
}

std::vector<ShapePoint> square()
{
    const FixedPoint c[4] = {px(0, 0), px(100, 0), px(100, 100), px(0, 100)};
    std::vector<ShapePoint> points;
    for (int i = 0; i < 4; ++i)
        points.push_back(straight(c[i], c[(i + 1) % 4]));
    // Marks on point 0 for the split tests: the reserved byte should reach a new point made from
    // it, the selected bit should not.
    points[0].reserved[0] = 7;
    points[0].flags |= kShapePointSelected;
    return points;
}

void expect_point(FixedPoint p, double x, double y, const char* what)
{
    EXPECT_EQ(p.x, px(x, y).x) << what;
    EXPECT_EQ(p.y, px(x, y).y) << what;
}

// Along x the controls are 0, 0, 100, 100. Halving the polygon gives 0, 50, 100, then 25 and 75,
// then 50, which are the inner handles and the anchor expected here.
TEST(SplitSegment, StraightHalvesHaveQuarterPointHandles)
{
    ShapeRecord* shape = make_outline(square(), false);
    ASSERT_TRUE(split_shape_segment(shape, 0, 0x8000));
    ASSERT_EQ(shape->point_count, 5);
    const ShapePoint* p = shape_points(shape);
    expect_point(p[0].first_control, 0, 0, "first half starts on its anchor");
    expect_point(p[0].second_control, 25, 0, "first half's inner handle");
    expect_point(p[1].anchor, 50, 0, "the new anchor");
    expect_point(p[1].first_control, 75, 0, "second half's inner handle");
    expect_point(p[1].second_control, 100, 0, "second half ends on the old end");
    // Exactly the cubic bit: neither the corner bit nor the selection of point 0 is carried over
    // to the new point.
    EXPECT_EQ(p[1].flags, kShapePointCubic);
    EXPECT_EQ(p[1].reserved[0], 7u);
    expect_point(p[2].anchor, 100, 0, "the old end");
    // The split changed point 0's second handle, so the closing copy, now at entry 5, has to be
    // written again to match.
    EXPECT_EQ(0, std::memcmp(&p[5], &p[0], sizeof(ShapePoint)));
    free_shape_floater(shape);
}

TEST(SplitSegment, TheLastSegmentOfAClosedOutlineEndsAtPointZero)
{
    ShapeRecord* shape = make_outline(square(), false);
    // Segment 3 runs from (0, 100) to (0, 0) and 0x4000 is a quarter. The expected anchor at y =
    // 75 is a quarter of the chord's length; evaluating the cubic at 0.25 would give 84.375, so on
    // a straight segment t counts as a share of the length.
    ASSERT_TRUE(split_shape_segment(shape, 3, 0x4000));
    ASSERT_EQ(shape->point_count, 5);
    const ShapePoint* p = shape_points(shape);
    expect_point(p[4].anchor, 0, 75, "the new point, before the closing copy");
    expect_point(p[4].second_control, 0, 0, "the new last segment ends at point 0");
    EXPECT_EQ(0, std::memcmp(&p[5], &p[0], sizeof(ShapePoint)));
    free_shape_floater(shape);
}

TEST(SplitSegment, ACurveKeepsItsShape)
{
    ShapePoint start;
    start.flags = kShapePointCubic;
    start.anchor = px(0, 0);
    start.first_control = px(10, -80);
    start.second_control = px(120, -40);
    ShapePoint end = straight(px(100, 0), px(0, 0));
    ShapeRecord* shape = make_outline({start, end}, false);
    const double t = 0.3;
    // The cast truncates 19660.8 to 19660, a shift of about 0.00001 in the parameter, which the
    // 0.01 tolerance below absorbs.
    ASSERT_TRUE(split_shape_segment(shape, 0, int32_t(t * kOne)));
    const ShapePoint* p = shape_points(shape);
    for (double s : {0.0, 0.25, 0.5, 0.75, 1.0}) {
        // A position s on the left half is s * t on the whole curve, and on the right half t + s *
        // (1 - t). For s = 0.5 these are 0.15 and 0.65.
        const Real left = curve_at(p[0].anchor, p[0].first_control, p[0].second_control, p[1].anchor, s);
        const Real whole_left =
            curve_at(start.anchor, start.first_control, start.second_control, end.anchor, s * t);
        EXPECT_NEAR(left.x, whole_left.x, 0.01) << s;
        EXPECT_NEAR(left.y, whole_left.y, 0.01) << s;
        const Real right = curve_at(p[1].anchor, p[1].first_control, p[1].second_control, p[2].anchor, s);
        const Real whole_right =
            curve_at(start.anchor, start.first_control, start.second_control, end.anchor, t + s * (1 - t));
        EXPECT_NEAR(right.x, whole_right.x, 0.01) << s;
        EXPECT_NEAR(right.y, whole_right.y, 0.01) << s;
    }
    free_shape_floater(shape);
}

TEST(SplitSegment, RefusalsLeaveTheOutlineAndItsBusyBit)
{
    ShapeRecord* shape = make_outline(square(), true);
    shape->flags |= kShapeBusy;
    for (int32_t i : {-1, 4, 3}) {
        // 3: the last point of an open outline has no segment.
        EXPECT_FALSE(split_shape_segment(shape, i, 0x8000)) << i;
        EXPECT_EQ(shape->point_count, 4);
    }
    // Segment 1 exists, so this split succeeds on the same open, busy outline and shows that the
    // refusals came from the index.
    ASSERT_TRUE(split_shape_segment(shape, 1, 0x8000));
    // The bit was set before the call, so the split has to leave it set instead of clearing it
    // when done.
    EXPECT_NE(shape->flags & kShapeBusy, 0u);
    free_shape_floater(shape);

    // A split adds one point, so an outline already at the limit must be refused with its count
    // unchanged. The coinciding points do not matter, as just their number is tested.
    std::vector<ShapePoint> many(size_t(kShapePointLimit), straight(px(1, 1), px(1, 1)));
    ShapeRecord* full = make_outline(many, false);
    EXPECT_FALSE(split_shape_segment(full, 0, 0x8000));
    EXPECT_EQ(full->point_count, kShapePointLimit);
    free_shape_floater(full);
}

// ---- the drag, replayed

class CurveDrag : public recorder_test::RecordingTest {
  protected:
    void SetUp() override
    {
        RecordingTest::SetUp();
        ASSERT_TRUE(init_bezier_buffer());
        front_.open(300, 500, 0x00FFFFFF);
        document_ = front_.document;
        document_->zoom = kOne;
        static constexpr int32_t kIdentity[4] = {kOne, 0, 0, kOne};
        // With zoom 1, zero offsets and the identity matrix the view neither scales nor moves the
        // picture, so the drags can be written in picture pixels.
        view_transform_set(&document_->transforms, FixedPoint{}, FixedPoint{}, kOne, kIdentity);
    }
    void TearDown() override
    {
        front_.close();
        RecordingTest::TearDown();
    }
    ShapeRecord* add(const std::vector<ShapePoint>& points)
    {
        ShapeRecord* shape = make_outline(points, false);
        // The move puts the square's corners at 50 and 150. The bounds are computed after it, or
        // they would describe the unmoved outline.
        offset_shape_points(shape, px(50, 50));
        compute_shape_bounds(shape);
        // The entry before the list head is the topmost layer, so the shape lands on top. From
        // here on it belongs to the document and the tests do not free it.
        list_insert_after(document_->floaters.previous, shape);
        return shape;
    }
    int32_t undo_steps() const { return list_count(&document_->undo_list); }

    FrontPicture front_;
    DocumentRecord* document_ = nullptr;
};

TEST_F(CurveDrag, APressOnAnAnchorDoesNothing)
{
    ShapeRecord* shape = add(square());
    // Five entries: the four points and the closing copy, so a change to the copy alone would show
    // as well.
    const std::vector<ShapePoint> before(shape_points(shape), shape_points(shape) + 5);
    FixedPoint from = px(50, 50), to = px(80, 90);
    EXPECT_FALSE(curve_drag(nullptr, &from, &to));
    // The other end of the top side; the first press was on point 0.
    from = px(150, 50);
    EXPECT_FALSE(curve_drag(nullptr, &from, &to));
    EXPECT_EQ(0, std::memcmp(before.data(), shape_points(shape), 5 * sizeof(ShapePoint)));
    EXPECT_EQ(undo_steps(), 0);
    EXPECT_TRUE(recorded_.got.empty());
}

TEST_F(CurveDrag, AStraightSegmentMovesRigidlyWithItsNeighboursHandles)
{
    ShapeRecord* shape = add(square());
    // The top side, grabbed at its middle and pulled by (10, 20).
    FixedPoint from = px(100, 50), to = px(110, 70);
    ASSERT_TRUE(curve_drag(nullptr, &from, &to));
    const ShapePoint* p = shape_points(shape);
    expect_point(p[0].anchor, 60, 70, "P");
    expect_point(p[0].first_control, 60, 70, "P's first handle");
    expect_point(p[0].second_control, 160, 70, "P's second handle");
    expect_point(p[1].anchor, 160, 70, "Q");
    expect_point(p[1].first_control, 160, 70, "Q's first handle");
    // The last segment ends at P, so its second handle has to travel with P or the straight left
    // side would become a curve.
    expect_point(p[3].second_control, 60, 70, "R's second handle");
    expect_point(p[1].second_control, 150, 150, "Q's second handle stays");
    expect_point(p[3].anchor, 50, 150, "R stays");
    // P is point 0, so its closing copy must move with it.
    EXPECT_EQ(0, std::memcmp(&p[4], &p[0], sizeof(ShapePoint)));
    EXPECT_EQ(undo_steps(), 1);
    EXPECT_EQ(undo_record_of(document_->undo_list.next)->label, kCurveDragUndoLabel);
    // The token is 193 (0xC1) with a length of 24 that counts the 8 header bytes, followed by from
    // and to as 16.16 values, x before y: 100, 50, 110, 70.
    EXPECT_EQ(recorded_.got, recorder_test::hex("00C1 0000 00000018 00640000 00320000 006E0000 00460000"));
    EXPECT_EQ(shape->flags & kShapeBusy, 0u);
}

TEST_F(CurveDrag, ACurvedSegmentBendsThroughThePointer)
{
    ShapePoint start;
    start.flags = kShapePointCubic;
    start.anchor = px(0, 0);
    start.first_control = px(20, -60);
    start.second_control = px(90, -50);
    ShapeRecord* shape = add({start, straight(px(100, 0), px(0, 0))});
    const ShapePoint* p = shape_points(shape);
    // The curve's middle in document pixels, (103.75, 8.75), which makes the drag's target
    // (109.75, -0.25).
    const Real grabbed = curve_at(p[0].anchor, p[0].first_control, p[0].second_control, p[1].anchor, 0.5);
    FixedPoint from = px(grabbed.x, grabbed.y), to = px(grabbed.x + 6, grabbed.y - 9);
    ASSERT_TRUE(curve_drag(nullptr, &from, &to));
    // The drag gets a position and no parameter, so it has to find t on the curve itself; the
    // tolerance is twice that of the solver test.
    EXPECT_LT(distance_to_curve(p[0].anchor, p[0].first_control, p[0].second_control, p[1].anchor, real(to)),
              0.1);
    expect_point(p[0].anchor, 50, 50, "the anchors stay");
    expect_point(p[1].anchor, 150, 50, "the anchors stay");
}

} // namespace segment_reshape_test
