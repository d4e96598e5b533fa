/*
 * Exercises a curve that glyph points are laid along: mapping, editing by handles, the byte block
 * and bounds. Tests write Seg records into a big-endian block, have a DTCurveTransformation read
 * it, then set the mode and move it into place. The curve keeps a model set of segments, neither
 * moved nor turned, and a placed set that is; edits must reach both, while Rotate and MoveTo leave
 * the model as it is. Handles go by index, joints first, then the selected joint's controls, with
 * positions given as OktPoint, y before x.
 */
#include "text/glyphs/baseline_curve.h"

#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "toolkit/be_io.h"

namespace baseline_curve_test {
namespace {

// A segment starts where the one before ends, the first at the curve's origin, so no start point
// is kept. The fields stand in the block's order: six floats and a type word, 28 bytes.
struct Seg {
    float c1x, c1y, c2x, c2y, ex, ey;
    int32_t type;
};

void put_float(std::vector<uint8_t>* b, float f, bool native)
{
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    uint8_t four[4];
    if (native)
        std::memcpy(four, &f, 4);
    else
        store_be32(four, bits);
    b->insert(b->end(), four, four + 4);
}

void put_u32(std::vector<uint8_t>* b, uint32_t v)
{
    uint8_t four[4];
    store_be32(four, v);
    b->insert(b->end(), four, four + 4);
}

// Writes a 12 byte header of count, angle and centering, then the segments. With native the floats
// are in the host's byte order, but the count and the types stay big-endian.
std::vector<uint8_t> block(const std::vector<Seg>& segs, float angle = 0, float centering = 0,
                           bool native = false)
{
    std::vector<uint8_t> b;
    put_u32(&b, uint32_t(segs.size()));
    put_float(&b, angle, native);
    put_float(&b, centering, native);
    for (const Seg& s : segs) {
        for (float f : {s.c1x, s.c1y, s.c2x, s.c2y, s.ex, s.ey})
            put_float(&b, f, native);
        put_u32(&b, uint32_t(s.type));
    }
    return b;
}

// A curve read from the segments, in the mode, its placed origin at `origin`.
void load(DTCurveTransformation* c, const std::vector<Seg>& segs, int32_t mode = 3, FloatVector2 origin = {})
{
    const std::vector<uint8_t> b = block(segs);
    const uint8_t* cursor = b.data();
    ASSERT_TRUE(c->Read(cursor, b.data() + b.size(), false));
    c->SetCurveMode(mode);
    // Comes after Read, which leaves the placed origin at (0, 0).
    c->MoveTo(origin);
}

// A straight baseline 300 long along x, from the origin.
const std::vector<Seg> kStraight = {{100, 0, 200, 0, 300, 0, 0}};

FloatVector2 map(const DTCurveTransformation& c, FloatVector2 p, FloatVector2 r = {})
{
    FloatVector2 out;
    c.MapPoint(p, &out, r);
    return out;
}

void expect_near(FloatVector2 a, FloatVector2 b, float tolerance = 1e-3f)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
}

TEST(BaselineCurve, DefaultArchAndHandles)
{
    DTCurveTransformation c;
    ASSERT_EQ(c.SegmentCount(), 1u);
    EXPECT_EQ(c.ModelSegment(0).end_point, (FloatVector2{200, 0}));
    EXPECT_EQ(c.fixed_direction(), (FloatVector2{0, 1}));
    ASSERT_NE(c.flattened(), nullptr);
    // The arch bulges up and every flattened point is within the tolerance of a true curve.
    const FlattenedCurve& f = *c.flattened();
    EXPECT_GT(f.points.Count(), 4u);
    EXPECT_EQ(f.points[f.points.Count() - 1], (FloatVector2{200, 0}));
    EXPECT_EQ(c.PlacedSegment(0).flat_index, int32_t(f.points.Count() - 1));
    EXPECT_NEAR(f.points[f.points.Count() / 2].y, -52.5, 0.5);
    ASSERT_EQ(c.HandleCount(), 2u);
    // OktPoint{5, 195} is x 195, y 5. A handle's square reaches 10 either way from its joint, so
    // the one at (200, 0) contains it, while y 11 is one past joint 0's.
    EXPECT_EQ(c.HitTest(OktPoint{5, 195}), 1);
    EXPECT_EQ(c.HitTest(OktPoint{11, 0}), -1);
    EXPECT_EQ(c.HitTest(OktPoint{-10, 10}), 0); // the square's edge counts
}

TEST(BaselineCurve, WithoutSegmentsEveryModeAddsTheOrigin)
{
    DTCurveTransformation c;
    load(&c, {}, 3, {5, 7});
    for (int32_t mode : {0, 1, 2, 3}) {
        c.SetCurveMode(mode);
        EXPECT_EQ(map(c, {10, -2}, {1, 1}), (FloatVector2{15, 5})) << mode;
    }
}

TEST(BaselineCurve, MapsByArcLengthAndContinuesAlongTheEndTangents)
{
    DTCurveTransformation c;
    load(&c, kStraight, 3, {10, 20});
    // Centering shifts the start by that share of the length 300: at 0.5, x 0 lies 150 along and
    // lands at 10 + 150 = 160. At 1, x 25 is 25 past the end, at 335.
    struct Case {
        float centering, x, y;
        FloatVector2 expected;
    };
    // Mode 3 offsets along the normal (-T.y, T.x) = (0, 1).
    for (const Case& k : {Case{0, 0, 0, {10, 20}}, Case{0.5f, 0, 0, {160, 20}}, Case{1, 0, 0, {310, 20}},
                          Case{0, 50, 4, {60, 24}}, Case{0, -40, 0, {-30, 20}}, Case{1, 25, -3, {335, 17}}}) {
        c.SetCentering(k.centering);
        expect_near(map(c, {k.x, k.y}), k.expected);
    }

    // Past the end of a bend the last chord's direction carries on.
    DTCurveTransformation bend;
    // Both controls sit on the start, where the cubic's derivative is zero, so the tangent there
    // has to come from elsewhere. The length is 100, so x 150 is 50 past the end.
    load(&bend, {{0, 0, 0, 0, 0, 100, 2}}, 3);
    const FlattenedCurve& f = *bend.flattened();
    const FloatVector2 last = f.tangents[f.tangents.Count() - 1];
    expect_near(map(bend, {150, 0}), FloatVector2{last.x * 50, 100 + last.y * 50});
    expect_near(map(bend, {-20, 0}), FloatVector2{f.tangents[0].x * -20, f.tangents[0].y * -20});
}

TEST(BaselineCurve, ModesOneAndTwo)
{
    DTCurveTransformation c;
    load(&c, kStraight, 1);
    // Mode 1 takes x along the curve and offsets y along the fixed direction, whatever the
    // tangent: at 90 degrees (30, 10) goes to about (40, 0).
    c.SetFixedAngle(90);
    // The factor must match the class's own, since the directions are compared exactly. It leaves
    // rad short of a right angle by about 0.00005, hence a cosine that is not zero.
    const float rad = 90 * 0.017452778f;
    EXPECT_EQ(c.fixed_direction(), (FloatVector2{std::sin(rad), std::cos(rad)}));
    EXPECT_NE(c.fixed_direction().y, 0.0f); // 3.1415 / 180, not pi / 180
    expect_near(map(c, {30, 10}), {30 + 10 * std::sin(rad), 10 * std::cos(rad)});

    // Mode 2: the reference sits at its own arc position, the glyph turns rigidly about it.
    c.SetCurveMode(2);
    expect_near(map(c, {55, 3}, {50, 0}), {55, 3});
}

TEST(BaselineCurve, SettingsAnswerWhetherTheyChanged)
{
    DTCurveTransformation c;
    EXPECT_FALSE(c.SetCurveMode(0));
    EXPECT_TRUE(c.SetCurveMode(2));
    EXPECT_TRUE(c.SetCentering(0.25f));
    EXPECT_FALSE(c.SetCentering(0.25f));
    for (auto [code, centering] :
         {std::pair{0, 0.0f}, std::pair{1, 0.5f}, std::pair{2, 1.0f}, std::pair{255, 1.0f}}) {
        c.SetAlignment(uint8_t(code));
        EXPECT_EQ(c.centering(), centering) << code;
    }
}

TEST(BaselineCurve, RotationReducesOnceAndRotatesThePlacedCurve)
{
    DTCurveTransformation c;
    load(&c, kStraight);
    EXPECT_FALSE(c.ResetRotation());
    EXPECT_TRUE(c.Rotate(M_PI / 2));
    // R(a) maps (dx, dy) to (dx cos a + dy sin a, dy cos a - dx sin a).
    expect_near(c.PlacedSegment(0).end_point, {0, -300});
    EXPECT_EQ(c.ModelSegment(0).end_point, (FloatVector2{300, 0}));
    EXPECT_FALSE(c.Rotate(0));
    EXPECT_TRUE(c.ResetRotation());
    EXPECT_EQ(c.angle(), 0.0f);

    // Read keeps 7.0 as it stands, more than a full turn. The next Rotate brings it into range, so
    // even Rotate(0) changes the angle, to about 0.717.
    const std::vector<uint8_t> b = block(kStraight, 7.0f);
    const uint8_t* cursor = b.data();
    ASSERT_TRUE(c.Read(cursor, b.data() + b.size(), false));
    EXPECT_TRUE(c.Rotate(0));
    EXPECT_EQ(c.angle(), 7.0f - 6.2831855f);
    EXPECT_TRUE(c.Rotate(-1.0));
    // 0.717 - 1 is negative, so one turn is added, giving about 6.0. The sum is done in double and
    // cut to float before that, and the exact comparison depends on the same order.
    EXPECT_EQ(c.angle(), float(double(7.0f - 6.2831855f) - 1.0) + 6.2831855f);
}

// Joint 0 is the origin and joint i ends segment i - 1, so joint 1 at (100, 0) has segment 0's
// second control coming in and segment 1's first going out.
TEST(BaselineCurve, DraggingJointsAndControls)
{
    DTCurveTransformation c;
    load(&c, {{30, 0, 70, 0, 100, 0, 1}, {130, 0, 170, 0, 200, 0, 1}});
    EXPECT_FALSE(c.MoveHandle(1, OktPoint{0, 100}, false, false)); // already there
    EXPECT_FALSE(c.MoveHandle(9, OktPoint{0, 0}, false, false));   // no such handle

    // A joint carries both its controls.
    EXPECT_TRUE(c.MoveHandle(1, OktPoint{10, 100}, false, false));
    EXPECT_EQ(c.PlacedSegment(0).control_point_2, (FloatVector2{70, 10}));
    EXPECT_EQ(c.PlacedSegment(1).control_point_1, (FloatVector2{130, 10}));
    EXPECT_EQ(c.ModelSegment(0).end_point, (FloatVector2{100, 10}));

    // A smooth joint's opposite control keeps its length and turns opposite.
    ASSERT_TRUE(c.SelectJoint(1));
    // Three joints plus the selected joint's controls: handle 3 is the incoming one, handle 4 the
    // outgoing one.
    EXPECT_EQ(c.HandleCount(), 5u);
    EXPECT_EQ(c.HitTest(OktPoint{10, 70}), 3); // the control handle wins over nothing else here
    EXPECT_TRUE(c.MoveHandle(3, OktPoint{50, 100}, false, false));
    EXPECT_EQ(c.PlacedSegment(0).control_point_2, (FloatVector2{100, 50}));
    // The joint is at (100, 10) and the moved control 40 from it in y. The outgoing one was 30
    // long, so it lands at y 10 - 30 = -20.
    expect_near(c.PlacedSegment(1).control_point_1, {100, -20});
    // Symmetric: the opposite mirrors the moved one.
    EXPECT_TRUE(c.MoveHandle(4, OktPoint{10, 140}, true, false));
    expect_near(c.PlacedSegment(0).control_point_2, {60, 10});
    // Toggling makes the joint a corner: the opposite stays.
    EXPECT_TRUE(c.MoveHandle(4, OktPoint{0, 140}, false, true));
    EXPECT_EQ(c.GetJointKind(), 2);
    expect_near(c.PlacedSegment(0).control_point_2, {60, 10});
}

TEST(BaselineCurve, HandlesOverlapTheLastAddedWins)
{
    DTCurveTransformation c;
    load(&c, {{0, 0, 5, 0, 8, 0, 1}, {12, 0, 20, 0, 300, 0, 1}});
    ASSERT_TRUE(c.SelectJoint(1));
    // Joint 1 at (8, 0), its outgoing control at (12, 0): both contain (10, 0).
    EXPECT_EQ(c.HitTest(OktPoint{0, 10}), 4);
    // Refused because joint 1 is selected already, and 3 because the joints end at 2. Clearing the
    // selection takes the control handles away, which leaves joint 1 as the highest index over
    // (10, 0).
    EXPECT_FALSE(c.SelectJoint(1));
    EXPECT_FALSE(c.SelectJoint(3));
    EXPECT_TRUE(c.SelectJoint(-1));
    EXPECT_EQ(c.HitTest(OktPoint{0, 10}), 1);
}

TEST(BaselineCurve, InsertingJoints)
{
    DTCurveTransformation c;
    load(&c, kStraight);
    EXPECT_EQ(c.InsertJoint(OktPoint{0, 2}), -1); // on joint 0's handle
    // On the line: the segment splits at its arc fraction.
    EXPECT_EQ(c.InsertJoint(OktPoint{2, 150}), 1);
    ASSERT_EQ(c.SegmentCount(), 2u);
    expect_near(c.PlacedSegment(0).end_point, {150, 0});
    EXPECT_EQ(c.PlacedSegment(0).bezier_type, 1);
    expect_near(c.PlacedSegment(1).end_point, {300, 0});
    expect_near(c.ModelSegment(0).end_point, {150, 0});
    // Farther than 4 from the polyline: a new segment at the end, the last control mirrored.
    EXPECT_EQ(c.InsertJoint(OktPoint{100, 400}), 3);
    ASSERT_EQ(c.SegmentCount(), 3u);
    const BezierSegment& added = c.PlacedSegment(2);
    const FloatVector2 c2 = c.PlacedSegment(1).control_point_2;
    // Mirrored about the old end (300, 0): 2 x 300 - c2.x and 2 x 0 - c2.y, which keeps the
    // tangent running straight through.
    expect_near(added.control_point_1, {600 - c2.x, -c2.y});
    EXPECT_EQ(added.end_point, (FloatVector2{400, 100}));
    EXPECT_EQ(added.bezier_type, 1);

    // With no segments: a straight segment in thirds.
    DTCurveTransformation e;
    load(&e, {}, 3, {0, 0});
    EXPECT_EQ(e.InsertJoint(OktPoint{0, 90}), 1);
    expect_near(e.PlacedSegment(0).control_point_1, {30, 0});
    expect_near(e.PlacedSegment(0).control_point_2, {60, 0});
}

TEST(BaselineCurve, DeletingJoints)
{
    DTCurveTransformation c;
    load(&c, kStraight, 3, {5, 5});
    EXPECT_FALSE(c.DeleteJoint(2));
    // Deleting the first joint drops the segment after it, and the origin moves on to the next
    // joint: 5 + 300 = 305.
    EXPECT_TRUE(c.DeleteJoint(0));
    EXPECT_EQ(c.SegmentCount(), 0u);
    EXPECT_EQ(c.GetOrigin(), (FloatVector2{305, 5}));
    EXPECT_EQ(c.flattened()->points.Count(), 1u);
    EXPECT_FALSE(c.DeleteJoint(0));

    DTCurveTransformation two;
    load(&two, {{30, 0, 70, 0, 100, 0, 2}, {130, 0, 170, 0, 200, 0, 2}});
    ASSERT_TRUE(two.SelectJoint(2));
    EXPECT_TRUE(two.DeleteJoint(2));
    EXPECT_EQ(two.selected_joint(), -1);
    ASSERT_EQ(two.SegmentCount(), 1u);
    // Joint 1 is now the end, with nothing going out, so its type 2 falls back to 1, in both sets.
    EXPECT_EQ(two.PlacedSegment(0).bezier_type, 1);
    EXPECT_EQ(two.ModelSegment(0).bezier_type, 1);

    DTCurveTransformation merge;
    load(&merge, {{30, 0, 70, 0, 100, 0, 2}, {130, 0, 170, 0, 200, 0, 2}});
    EXPECT_TRUE(merge.DeleteJoint(1));
    ASSERT_EQ(merge.SegmentCount(), 1u);
    EXPECT_EQ(merge.PlacedSegment(0).control_point_1, (FloatVector2{30, 0}));
    EXPECT_EQ(merge.PlacedSegment(0).control_point_2, (FloatVector2{170, 0}));
}

TEST(BaselineCurve, SmoothJointKindAlignsTheControls)
{
    DTCurveTransformation c;
    // The incoming control i is (0, -30) from the joint and the outgoing o (40, 0). So g = (40,
    // 30), of length 50, and g / |g| = (0.8, 0.6): o becomes 40 times that, (32, 24), and i -30
    // times, (-24, -18).
    load(&c, {{30, 0, 100, -30, 100, 0, 2}, {140, 0, 170, 0, 200, 0, 2}});
    EXPECT_FALSE(c.SetJointKind(1)); // nothing selected
    ASSERT_TRUE(c.SelectJoint(1));
    EXPECT_FALSE(c.SetJointKind(2));
    EXPECT_TRUE(c.SetJointKind(1));
    // g = o - i = (40, 0) - (0, -30); the controls keep their lengths along g / |g|.
    expect_near(c.PlacedSegment(1).control_point_1, {100 + 32, 24});
    expect_near(c.PlacedSegment(0).control_point_2, {100 - 24, -18});
    expect_near(c.ModelSegment(1).control_point_1, {132, 24});
}

TEST(BaselineCurve, BlockRoundTripsInEitherFloatOrder)
{
    DTCurveTransformation c;
    load(&c, {{30, -5, 70, 5, 100, 0, 1}, {130, 0, 170, 0, 200, 10, 2}}, 3, {40, 50});
    ASSERT_TRUE(c.Rotate(0.5));
    c.SetCentering(0.75f);
    ASSERT_EQ(c.SerializedSize(), 12 + 28 * 2);
    std::vector<uint8_t> b(size_t(c.SerializedSize()));
    uint8_t* w = b.data();
    c.Write(w);
    EXPECT_EQ(w, b.data() + b.size());
    // The block holds model coordinates: neither the place (40, 50) nor the turn shows in the
    // points, the angle being stored by itself.
    EXPECT_EQ(b, block({{30, -5, 70, 5, 100, 0, 1}, {130, 0, 170, 0, 200, 10, 2}}, 0.5f, 0.75f));

    DTCurveTransformation back;
    const uint8_t* r = b.data();
    ASSERT_TRUE(back.Read(r, b.data() + b.size(), false));
    EXPECT_EQ(r, b.data() + b.size());
    EXPECT_EQ(back.model_origin(), (FloatVector2{0, 0}));
    EXPECT_EQ(back.GetOrigin(), (FloatVector2{0, 0})); // the caller moves it back
    EXPECT_EQ(back.angle(), 0.5f);
    EXPECT_EQ(back.centering(), 0.75f);
    EXPECT_EQ(back.ModelSegment(1).end_point, (FloatVector2{200, 10}));

    // Native floats: count and types still big-endian.
    const std::vector<uint8_t> native = block({{1, 2, 3, 4, 5, 6, 2}}, 0.25f, 1, true);
    r = native.data();
    ASSERT_TRUE(back.Read(r, native.data() + native.size(), true));
    ASSERT_EQ(back.SegmentCount(), 1u);
    EXPECT_EQ(back.ModelSegment(0).control_point_2, (FloatVector2{3, 4}));
    EXPECT_EQ(back.ModelSegment(0).bezier_type, 2);
    EXPECT_EQ(back.angle(), 0.25f);
}

TEST(BaselineCurve, DamagedBlocksAreRefusedAndChangeNothing)
{
    std::vector<uint8_t> past_end = block({{1, 2, 3, 4, 5, 6, 1}});
    past_end.pop_back();
    std::vector<uint8_t> huge_count = block({});
    // This count times 28 does not fit in 32 bits, so the length check has to be made without
    // wrapping.
    store_be32(huge_count.data(), 0xFFFFFFFF);
    const float nan = std::nanf("");
    const std::vector<std::vector<uint8_t>> cases = {
        {}, {0, 0, 0}, past_end, huge_count, block({{1, nan, 3, 4, 5, 6, 1}}), block({}, INFINITY),
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        DTCurveTransformation c;
        const uint8_t* r = cases[i].data();
        EXPECT_FALSE(c.Read(r, cases[i].data() + cases[i].size(), false)) << i;
        EXPECT_EQ(r, cases[i].data()) << i;
        EXPECT_EQ(c.SegmentCount(), 1u) << i;
        EXPECT_EQ(c.ModelSegment(0).end_point, (FloatVector2{200, 0})) << i;
    }
}

TEST(BaselineCurve, ACurveOfAbsurdExtentIsLeftStraight)
{
    DTCurveTransformation c;
    load(&c, {{1e30f, -1e30f, -1e30f, 1e30f, 5, 0, 1}}, 3, {1, 2});
    // The pointer has to be checked for null before the points are used; mapping then adds the
    // origin alone, (10, 3) + (1, 2), even in mode 3.
    EXPECT_EQ(c.flattened(), nullptr);
    EXPECT_EQ(map(c, {10, 3}), (FloatVector2{11, 5})) << "mapped as without a curve";
    EXPECT_EQ(c.HandleCount(), 2u);
}

TEST(BaselineCurve, DegeneratePiecesGetADirection)
{
    DTCurveTransformation c;
    // The middle segment is a single point, and the first has both controls on its end. Neither
    // gives a derivative there to normalise, and dividing by a zero length would put NaN into the
    // tangents.
    load(&c, {{100, 0, 100, 0, 100, 0, 1}, {100, 0, 100, 0, 100, 0, 1}, {150, 0, 200, 0, 200, 0, 1}});
    const FlattenedCurve& f = *c.flattened();
    for (const FloatVector2& t : f.tangents)
        EXPECT_NEAR(std::hypot(t.x, t.y), 1.0, 1e-5);
    expect_near(map(c, {100, 1}), {100, 1});
    expect_near(map(c, {150, 0}), {150, 0});
}

TEST(BaselineCurve, BoundsFollowTheModeAndSelection)
{
    DTCurveTransformation c;
    load(&c, kStraight, 0);
    FloatRect r;
    c.GetDrawBounds(&r, 1);
    EXPECT_TRUE(r.IsEmptyEitherAxis());
    c.GetControlBounds(&r);
    EXPECT_TRUE(r.IsEmptyEitherAxis());
    c.SetCurveMode(3);
    c.GetControlBounds(&r);
    EXPECT_EQ(r, (FloatRect{-10, -10, 310, 10}));
    c.GetDrawBounds(&r, 2);
    // The second argument is a line width; half of it, 1, widens the flattened curve's bounds.
    EXPECT_EQ(r, (FloatRect{-1, -1, 301, 1}));
}

TEST(BaselineCurve, CopyTakesShapePlaceAndSettings)
{
    DTCurveTransformation a, b;
    load(&a, {{30, -5, 70, 5, 100, 0, 1}}, 2, {7, 8});
    a.SetCentering(0.5f);
    a.SetFixedAngle(30);
    ASSERT_TRUE(a.Rotate(1));
    // Rotating rebuilds the placed curve at the model origin; the owner moves it back.
    EXPECT_EQ(a.GetOrigin(), (FloatVector2{0, 0}));
    a.MoveTo({7, 8});
    EXPECT_TRUE(b.CopyFrom(a));
    EXPECT_EQ(b.GetOrigin(), (FloatVector2{7, 8}));
    EXPECT_EQ(b.curve_mode(), 2);
    EXPECT_EQ(b.centering(), 0.5f);
    EXPECT_EQ(b.fixed_direction(), a.fixed_direction());
    expect_near(b.PlacedSegment(0).end_point, a.PlacedSegment(0).end_point);
}

} // namespace
} // namespace baseline_curve_test
