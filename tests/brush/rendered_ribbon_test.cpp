// The rendered ribbon: the quads and fans a sequence of pieces becomes,
// recorded through a fake quad renderer, with corners worked by hand.
#include "brush/rendered_ribbon.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "brush/variant_record.h"
#include "mosaic/clone_source.h"
#include "raster/picture.h"
#include "shell/input_services.h"

namespace {

// Feeds pieces of a stroke to a RenderedStrokeSource and compares the shapes it emits with corners
// worked out by hand. A piece stays pending until the next one, or a finish, settles its end, so
// the tests look at the recorded shapes after a later add() or after finish(). The half-width and
// texture rules also depend on the global current_variant and g_clone_source, which the fixtures
// set before a test and put back or clear after it. The fan step count is tested on its own,
// without a ribbon.
struct RibbonDrawnShape {
    bool quad = false; // else a fan triangle
    std::vector<float> destination;
    std::vector<float> texture;
};

class RibbonRecordingOutput final : public RibbonOutput {
  public:
    // Copies the eight floats out of both arrays, so the recorded shape stays valid after the
    // caller reuses or drops its buffers.
    void RenderQuadPair(const float destination[8], const float source[8], IntRect* touched) override
    {
        shapes.push_back({true, {destination, destination + 8}, {source, source + 8}});
        // The rectangle is the same for any shape, so it can show that something was drawn but not
        // where.
        touched->SetMacOrder(0, 0, 1, 1);
    }
    void RenderTriangle(const float destination[6], const float source[6], IntRect* touched) override
    {
        shapes.push_back({false, {destination, destination + 6}, {source, source + 6}});
        touched->SetMacOrder(0, 0, 1, 1);
    }
    int quads() const
    {
        return int(std::count_if(shapes.begin(), shapes.end(), [](auto& s) { return s.quad; }));
    }
    int triangles() const { return int(shapes.size()) - quads(); }
    std::vector<RibbonDrawnShape> shapes;
};

constexpr float kRibbonTolerance = 1e-4f;

// The size check stops this helper before it indexes past the shorter vector. Being an ASSERT
// inside a function, it ends the helper and not the calling test, so later checks in the test
// still run.
void expect_ribbon_floats(const std::vector<float>& actual, const std::vector<float>& expected,
                          const char* what)
{
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], kRibbonTolerance) << what << " value " << i;
}

class RibbonTest : public testing::Test {
  protected:
    void SetUp() override
    {
        // The whole variant is copied first, so that TearDown can undo the two changes below and
        // whatever a test changes afterwards.
        saved_ = current_variant;
        current_variant.profile = kProfileLinear;
        current_variant.brush_source = kBrushSourceColor;
    }
    void TearDown() override { current_variant = saved_; }

    void add(RibbonPoint p0, RibbonPoint p1, float h0, float h1)
    {
        // A fresh rectangle per call is dropped on return. A test that needs the touched area has
        // to call AddPiece itself.
        IntRect area;
        ribbon_.AddPiece(p0, p1, h0, h1, 1.0f, 1.0f, 0, 0, &area);
    }
    void finish()
    {
        IntRect area;
        ribbon_.Finish(&area);
    }

    BrushVariant saved_;
    RibbonRecordingOutput out_;
    // Takes the address of out_, so out_ must stay declared above it: members are built in
    // declaration order and destroyed in reverse.
    RenderedStrokeSource ribbon_{&out_};
};

TEST_F(RibbonTest, StraightStrokeDrawsTwoHalfQuadsPerPieceAndNoFans)
{
    add({0, 10}, {10, 10}, 2, 2);
    EXPECT_TRUE(out_.shapes.empty()) << "a piece waits for the next one to fix its end";
    // Adding the second piece emits the first one's two halves, the third add emits the second's,
    // and finish() the last two, which makes the six quads.
    add({10, 10}, {20, 10}, 2, 2);
    add({20, 10}, {25, 10}, 2, 2);
    finish();
    ASSERT_EQ(out_.quads(), 6);
    EXPECT_EQ(out_.triangles(), 0);
    // The first piece: its +n edge is above the centre line (rows grow downward).
    expect_ribbon_floats(out_.shapes[0].destination, {0, 8, 10, 8, 10, 10, 0, 10}, "first half");
    // The first coordinate runs from 0 to 1 over the piece whatever its length. The second is 0 at
    // the +n edge, 0.5 on the centre line and 1 at the -n edge, so the two halves share the 0.5
    // line.
    expect_ribbon_floats(out_.shapes[0].texture, {0, 0, 1, 0, 1, 0.5f, 0, 0.5f}, "first half texture");
    expect_ribbon_floats(out_.shapes[1].destination, {0, 10, 10, 10, 10, 12, 0, 12}, "second half");
    expect_ribbon_floats(out_.shapes[1].texture, {0, 0.5f, 1, 0.5f, 1, 1, 0, 1}, "second half texture");
    // The last piece ends square at its end point.
    expect_ribbon_floats(out_.shapes[4].destination, {20, 8, 25, 8, 25, 10, 20, 10}, "last half");
}

TEST_F(RibbonTest, TextureCoordinateGrowsByLengthOverHalfWidthSum)
{
    add({0, 0}, {10, 0}, 2, 3);
    EXPECT_FLOAT_EQ(ribbon_.state.pending.t0, 0.0f);
    EXPECT_FLOAT_EQ(ribbon_.state.pending.t1, 2.0f); // 10 / (2 + 3)
    add({10, 0}, {15, 0}, 3, 3);
    EXPECT_FLOAT_EQ(ribbon_.state.pending.t0, 2.0f);
    // Each piece starts where the one before stopped: 2 from the first piece plus 5 / (3 + 3)
    // gives about 2.83.
    EXPECT_FLOAT_EQ(ribbon_.state.pending.t1, 2.0f + 5.0f / 6.0f);
}

// A 40 x 20 clone source: a pattern's texture advances by L x H / ((h0 + h1) x W).
class RibbonPatternTest : public RibbonTest {
  protected:
    void SetUp() override
    {
        // The base must run first: it saves the variant and selects the colour source, which would
        // overwrite the pattern source if it ran after.
        RibbonTest::SetUp();
        current_variant.brush_source = kBrushSourcePattern;
        source_.width = 40;
        source_.height = 20;
        g_clone_source = &source_;
    }
    void TearDown() override
    {
        // Cleared here because the global points into this fixture, which is destroyed after the
        // test.
        g_clone_source = nullptr;
        RibbonTest::TearDown();
    }
    DocumentRecord source_{};
};

TEST_F(RibbonPatternTest, TextureStepKeepsTheSourceAspect)
{
    add({0, 0}, {10, 0}, 2, 3);
    EXPECT_FLOAT_EQ(ribbon_.state.pending.t1, 1.0f); // 10 x 20 / (5 x 40)
    g_clone_source = nullptr;
    add({10, 0}, {15, 0}, 3, 3);
    // With the source still set the step would be 5 x 20 / (6 x 40), about 0.42, so 5 / 6 shows
    // that the aspect factor is gone.
    EXPECT_FLOAT_EQ(ribbon_.state.pending.t1 - ribbon_.state.pending.t0, 5.0f / 6.0f)
        << "without a clone source a pattern advances like a colour";
}

// A piece 10 long and 2 wide per half: along a, 1 x 40 source pixels over 10
// gives level log2 4 = 2; across, 0.5 x 20 over 2 gives log2 5. A ribbon
// wider than the source reaches a negative logarithm, which is level 0.
TEST_F(RibbonPatternTest, QuadLevelsCompareSourceAndDestinationLengths)
{
    add({0, 0}, {10, 0}, 2, 2);
    finish();
    // Entries 0 and 3 hold the level along the piece, entries 1 and 2 the level across it.
    EXPECT_FLOAT_EQ(ribbon_.state.levels[0], 2.0f);
    EXPECT_FLOAT_EQ(ribbon_.state.levels[1], std::log2(5.0f));
    EXPECT_FLOAT_EQ(ribbon_.state.levels[2], std::log2(5.0f));
    EXPECT_FLOAT_EQ(ribbon_.state.levels[3], 2.0f);
    // The finish above ended the first stroke, so this piece starts a new one. Across, 0.5 x 20 /
    // 50 is 0.2, whose logarithm is below zero; along, the length is still 10 and the level stays
    // 2.
    add({0, 0}, {10, 0}, 50, 50);
    finish();
    EXPECT_FLOAT_EQ(ribbon_.state.levels[1], 0.0f);
    EXPECT_FLOAT_EQ(ribbon_.state.levels[0], 2.0f);
}

TEST_F(RibbonTest, ZeroLengthPieceLeavesTheRibbonUnchanged)
{
    add({0, 0}, {10, 0}, 2, 2);
    // A copy, because the pending piece would be changed in place if the next call did touch it.
    const RibbonPiece before = ribbon_.state.pending;
    IntRect area;
    // Calls AddPiece directly to keep the area that add() would throw away. A left edge beyond the
    // right one is how an empty rectangle is recognised here.
    ribbon_.AddPiece({10, 0}, {10, 0}, 2, 2, 1, 1, 0, 0, &area);
    EXPECT_TRUE(out_.shapes.empty());
    EXPECT_GT(area.left, area.right) << "nothing drawn: the area stays empty";
    EXPECT_EQ(ribbon_.state.pending.end, before.end);
    EXPECT_FLOAT_EQ(ribbon_.state.pending.t1, before.t1);
}

TEST_F(RibbonTest, OnePieceStrokeIsDrawnAtFinishAndFinishTwiceDrawsNothingMore)
{
    finish();
    EXPECT_TRUE(out_.shapes.empty()) << "no piece, nothing to finish";
    add({0, 0}, {10, 0}, 1, 1);
    finish();
    EXPECT_EQ(out_.quads(), 2);
    // The first finish used up the pending piece, so a second one finds nothing to draw.
    finish();
    EXPECT_EQ(out_.quads(), 2);
}

struct RibbonHalfWidthCase {
    const char* name;
    int32_t profile;
    float given;
    float drawn;
};

// WithParamInterface adds the parameter to RibbonTest, which already derives from testing::Test;
// TestWithParam would bring in that base a second time.
class RibbonHalfWidth : public RibbonTest, public testing::WithParamInterface<RibbonHalfWidthCase> {};

TEST_P(RibbonHalfWidth, EdgeSitsAtTheDrawnHalfWidth)
{
    const RibbonHalfWidthCase& c = GetParam();
    current_variant.profile = c.profile;
    add({0, 0}, {10, 0}, c.given, c.given);
    finish();
    ASSERT_EQ(out_.quads(), 2);
    // Corner P0 of the first half is the start edge at +n, straight above the start.
    EXPECT_NEAR(out_.shapes[0].destination[1], -c.drawn, kRibbonTolerance);
}

// The trapezoid profile adds half a pixel to the given half-width, so 0.2 is drawn as 0.7. The
// linear profile keeps the width but not below half a pixel: 3 stays 3, while 0.2 and NaN become
// 0.5.
const RibbonHalfWidthCase kRibbonHalfWidthCases[] = {
    {"TrapezoidZeroIsHalfPixel", kProfileTrapezoid, 0.0f, 0.5f},
    {"TrapezoidGrowsByHalf", kProfileTrapezoid, 0.2f, 0.7f},
    {"TrapezoidWide", kProfileTrapezoid, 3.0f, 3.5f},
    {"LinearNarrowIsHalfPixel", kProfileLinear, 0.2f, 0.5f},
    {"LinearKeepsWidth", kProfileLinear, 3.0f, 3.0f},
    {"NaNIsHalfPixel", kProfileLinear, std::nanf(""), 0.5f},
};
// The case name becomes part of the test name, so it must be unique in the table and hold nothing
// but letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, RibbonHalfWidth, testing::ValuesIn(kRibbonHalfWidthCases),
                         [](const auto& c) { return std::string(c.param.name); });

// Right, then down: a right turn of 90 degrees at (10, 0), half-width 2. The
// inner (-n) corner is the mitre (8, 2); the outer side fans from (10, -2)
// through the bisector point (10 + sqrt 2, -sqrt 2) to (12, 0).
TEST_F(RibbonTest, RightAngleTurnMitresTheInsideAndFansTheOutside)
{
    add({0, 0}, {10, 0}, 2, 2);
    add({10, 0}, {10, 10}, 2, 2);
    finish();
    const float r2 = std::numbers::sqrt2_v<float>;
    const float arc = std::numbers::pi_v<float> / 2.0f; // 2 x (pi / 2) / 2
    // The outer edge continues into its half-fan, an arc of 1.57 beyond the 10 of the piece. The
    // texture is spread over both, so the quad's outer corner gets 10 / 11.57, about 0.864, and
    // the fan runs from there to 1.
    const float edge_a = 10.0f / (10.0f + arc);
    // A quarter-turn half-fan at radius 2 takes one step: (pi / 4) / (2 acos 0.95) = 1.24.
    ASSERT_EQ(out_.shapes.size(), 6u);
    const RibbonDrawnShape& first_half = out_.shapes[0];
    EXPECT_TRUE(first_half.quad);
    expect_ribbon_floats(first_half.destination, {0, -2, 10, -2, 10, 0, 0, 0}, "first piece, outer half");
    expect_ribbon_floats(first_half.texture, {0, 0, edge_a, 0, 1, 0.5f, 0, 0.5f}, "its texture");
    const RibbonDrawnShape& end_fan = out_.shapes[1];
    EXPECT_FALSE(end_fan.quad);
    expect_ribbon_floats(end_fan.destination, {10, 0, 10, -2, 10 + r2, -r2}, "end half-fan");
    expect_ribbon_floats(end_fan.texture, {1, 0.5f, edge_a, 0, 1, 0}, "its texture");
    expect_ribbon_floats(out_.shapes[2].destination, {0, 0, 10, 0, 8, 2, 0, 2}, "first piece, inner half");
    const RibbonDrawnShape& start_fan = out_.shapes[3];
    EXPECT_FALSE(start_fan.quad);
    expect_ribbon_floats(start_fan.destination, {10, 0, 10 + r2, -r2, 12, 0}, "start half-fan");
    expect_ribbon_floats(start_fan.texture, {0, 0.5f, 0, 0, arc / (10.0f + arc), 0}, "its texture");
    // Going down, +n points to the right, so the outer edge lies at x = 12. Quad corners are
    // listed as edge start, edge end, centre end, centre start for the +n half.
    expect_ribbon_floats(out_.shapes[4].destination, {12, 0, 12, 10, 10, 10, 10, 0},
                         "second piece, outer half");
    expect_ribbon_floats(out_.shapes[4].texture, {arc / (10.0f + arc), 0, 1, 0, 1, 0.5f, 0, 0.5f},
                         "its texture");
    expect_ribbon_floats(out_.shapes[5].destination, {10, 0, 10, 10, 8, 10, 8, 2},
                         "second piece, inner half");
}

TEST_F(RibbonTest, LeftTurnPutsTheFanOnTheOtherSide)
{
    add({0, 0}, {10, 0}, 2, 2);
    add({10, 0}, {10, -10}, 2, 2);
    // The inner corner is now on the +n side: (8, -2).
    ASSERT_EQ(out_.shapes.size(), 3u);
    expect_ribbon_floats(out_.shapes[0].destination, {0, -2, 8, -2, 10, 0, 0, 0}, "inner half");
    EXPECT_TRUE(out_.shapes[1].quad);
    expect_ribbon_floats(out_.shapes[1].destination, {0, 0, 10, 0, 10, 2, 0, 2}, "outer half");
    EXPECT_FALSE(out_.shapes[2].quad) << "the outer half ends in its fan";
}

TEST_F(RibbonTest, NearReversalLimitsTheMitreToTheShorterPiece)
{
    add({0, 0}, {10, 0}, 2, 2);
    const float angle = 0.01f;
    const RibbonPoint back{10.0f - 3.0f * std::cos(angle), 3.0f * std::sin(angle)};
    add({10, 0}, back, 2, 2);
    // The turn is to the right (x < 0), so the mitre is the -n corner: corner P2 of the second half.
    const RibbonDrawnShape& inner = out_.shapes.back();
    ASSERT_TRUE(inner.quad);
    const float dx = inner.destination[4] - 10.0f, dy = inner.destination[5];
    // Unlimited, the mitre would lie 2 / sin(0.005), about 400, from the junction. It is held to
    // 3, the length of the second piece.
    EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), 3.0f, kRibbonTolerance);
}

TEST_F(RibbonTest, ExactReversalDrawsFiniteSquareEnds)
{
    add({0, 0}, {10, 0}, 2, 2);
    add({10, 0}, {4, 0}, 2, 2);
    finish();
    EXPECT_EQ(out_.triangles(), 0);
    ASSERT_EQ(out_.quads(), 4);
    // At an exact half turn the mitre formula divides by zero, which would show up here as
    // infinite or NaN corners.
    for (const RibbonDrawnShape& shape : out_.shapes)
        for (float f : shape.destination)
            EXPECT_TRUE(std::isfinite(f));
    expect_ribbon_floats(out_.shapes[0].destination, {0, -2, 10, -2, 10, 0, 0, 0}, "first piece ends square");
    expect_ribbon_floats(out_.shapes[2].destination, {10, 2, 4, 2, 4, 0, 10, 0},
                         "second piece starts square");
}

TEST_F(RibbonTest, SteepWidthChangeOnAGentleTurnTakesOneCornerInsteadOfAFan)
{
    add({0, 0}, {10, 0}, 2, 2);
    const float turn = 0.5f; // right turn below 1 radian; 4 / 4 < |4 - 2|
    add({10, 0}, {10.0f + 4.0f * std::cos(turn), 4.0f * std::sin(turn)}, 2, 4);
    ASSERT_EQ(out_.shapes.size(), 2u);
    EXPECT_EQ(out_.triangles(), 0);
    // The outer corner lies h0 = 2 from the junction along the bisector's normal.
    const float bx = std::cos(turn / 2.0f), by = std::sin(turn / 2.0f);
    // Corner P1, the outer end of the first half. The bisector leans 0.25 radians, which puts it
    // near (10.495, -1.938).
    expect_ribbon_floats({out_.shapes[0].destination[2], out_.shapes[0].destination[3]},
                         {10 + 2 * by, -2 * bx}, "outer corner");
}

TEST_F(RibbonTest, SavedStateRedrawsTheSamePiece)
{
    add({0, 0}, {10, 0}, 2, 2);
    RibbonState saved;
    // The saved state includes the pending first piece; that is why the second add after the
    // restore can draw it again.
    ribbon_.SaveState(&saved);
    add({10, 0}, {10, 10}, 2, 2);
    const std::vector<RibbonDrawnShape> first = out_.shapes;
    out_.shapes.clear();
    ribbon_.RestoreState(saved);
    add({10, 0}, {10, 10}, 2, 2);
    ASSERT_EQ(out_.shapes.size(), first.size());
    for (size_t i = 0; i < first.size(); ++i) {
        expect_ribbon_floats(out_.shapes[i].destination, first[i].destination, "destination");
        expect_ribbon_floats(out_.shapes[i].texture, first[i].texture, "texture");
    }
}

TEST_F(RibbonTest, WideRibbonFanStopsAtTheStepLimit)
{
    // Each half-fan turns about pi / 2 at radius 5000: (pi / 2) / (2 acos(1 - 0.1 / 5000)) = 124 steps.
    add({0, 0}, {1000, 0}, 5000, 5000);
    add({1000, 0}, {0, 1}, 5000, 5000); // nearly straight back
    finish();
    // One half-fan ends the first piece and one starts the second; both want 124 steps and are
    // held to 100.
    EXPECT_EQ(out_.triangles(), 2 * 100);
}

struct RibbonFanStepCase {
    const char* name;
    float angle;
    float radius;
    int32_t steps;
};

class RibbonFanSteps : public testing::TestWithParam<RibbonFanStepCase> {};

// The quotient is rounded to the nearest step, 2.44 to 2 and 4.95 to 5, then kept within 1 to 100.
// At radius 0.01 the cosine would be 1 - 10 = -9, outside what acos accepts, and the expected
// count is 1, as it is for a NaN angle.
TEST_P(RibbonFanSteps, StayWithinOneToHundred)
{
    const RibbonFanStepCase& c = GetParam();
    EXPECT_EQ(ribbon_fan_steps(c.angle, c.radius), c.steps);
}

// pi / (2 acos(1 - 0.1 / r)): r 0.5 gives 2.44, r 2 gives 4.95.
const RibbonFanStepCase kRibbonFanStepCases[] = {
    {"HalfPixelHalfTurn", std::numbers::pi_v<float>, 0.5f, 2},
    {"RadiusTwoHalfTurn", std::numbers::pi_v<float>, 2.0f, 5},
    {"QuarterTurnRadiusTwo", std::numbers::pi_v<float> / 4.0f, 2.0f, 1},
    {"HugeRadiusCapped", std::numbers::pi_v<float>, 1e6f, 100},
    {"InfiniteRadiusCapped", std::numbers::pi_v<float>, INFINITY, 100},
    {"ZeroRadiusOneStep", std::numbers::pi_v<float>, 0.0f, 1},
    {"TinyRadiusOneStep", std::numbers::pi_v<float>, 0.01f, 1},
    {"NaNAngleOneStep", std::nanf(""), 2.0f, 1},
};
INSTANTIATE_TEST_SUITE_P(Cases, RibbonFanSteps, testing::ValuesIn(kRibbonFanStepCases),
                         [](const auto& c) { return std::string(c.param.name); });

} // namespace
