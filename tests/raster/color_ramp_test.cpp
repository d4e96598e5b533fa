// Colour ramps: the RGB and HSL mixes, shapes, knot segments and the table,
// worked by hand from the ramp rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>

#include "raster/color_ramp.h"
#include "raster/engine_block.h"

namespace {

struct RampFixture : ::testing::Test {
    ColorRamp ramp{};
    void SetUp() override { ramp.Init(); }
    void TearDown() override { ramp.Free(); }

    // Replaces the ramp's content by hand, without ReadData. Free runs first to release what Init
    // or an earlier call set up, and kind, count and the array must then be set together. The
    // array comes from engine_alloc because the ramp owns it from here and TearDown calls Free on
    // it.
    void use_knots(std::initializer_list<RampKnot> knots)
    {
        ramp.Free();
        ramp.kind = kRampKnots;
        ramp.count = int32_t(knots.size());
        ramp.knots = static_cast<RampKnot*>(engine_alloc(knots.size() * sizeof(RampKnot)));
        std::copy(knots.begin(), knots.end(), ramp.knots);
    }
    // Works like use_knots but does not set kind: it counts on the even-colour kind that Init
    // leaves.
    void use_colors(std::initializer_list<uint32_t> colors)
    {
        ramp.Free();
        ramp.count = int32_t(colors.size());
        ramp.colors = static_cast<uint32_t*>(engine_alloc(colors.size() * sizeof(uint32_t)));
        std::copy(colors.begin(), colors.end(), ramp.colors);
    }
};

TEST(ColorRampMix, RgbMixRoundsEachChannelAndKeepsTheEnds)
{
    // At fractions 0 and 1 the colour comes back whole, top byte included (0xFF, then 0x11). In
    // between the top byte is not mixed: half way from 0xFF to 0x00 it is 0.
    EXPECT_EQ(ColorRamp::MixRgb(0xFF102030, 0x00FFFFFF, 0.0f), 0xFF102030u);
    EXPECT_EQ(ColorRamp::MixRgb(0xFF102030, 0x11FFFFFF, 1.0f), 0x11FFFFFFu);
    // 127.5 rounds up; 255 - 0.25 x 255 = 191.25 -> 255 + round(-63.75) = 191.
    EXPECT_EQ(ColorRamp::MixRgb(0xFF000000, 0x00FFFFFF, 0.5f), 0x00808080u);
    EXPECT_EQ(ColorRamp::MixRgb(0x00FFFFFF, 0x00000000, 0.25f), 0x00BFBFBFu);
}

struct HslCase {
    const char* name;
    uint32_t color;
    float hue, saturation, lightness;
};

class RgbToHslTest : public ::testing::TestWithParam<HslCase> {};

// Hue is a fraction of a full turn with blue, not red, at the origin. The expected hues in the mix
// tests below rest on this layout.
TEST_P(RgbToHslTest, PlacesBlueAtZeroRedAtAThirdGreenAtTwoThirds)
{
    float h, s, l;
    ColorRamp::RgbToHsl(GetParam().color, &h, &s, &l);
    EXPECT_NEAR(h, GetParam().hue, 1e-5f);
    EXPECT_NEAR(s, GetParam().saturation, 1e-5f);
    EXPECT_NEAR(l, GetParam().lightness, 1e-5f);
}

// Grey has no spread between its channels, so there is nothing to divide by: hue and saturation
// are expected as 0 and the lightness alone carries the colour.
INSTANTIATE_TEST_SUITE_P(Colors, RgbToHslTest,
                         ::testing::Values(HslCase{"Blue", 0x000000FF, 0.0f, 1.0f, 0.5f},
                                           HslCase{"Red", 0x00FF0000, 1.0f / 3.0f, 1.0f, 0.5f},
                                           HslCase{"Green", 0x0000FF00, 2.0f / 3.0f, 1.0f, 0.5f},
                                           HslCase{"Grey", 0x00808080, 0.0f, 0.0f, 128.0f / 255.0f},
                                           // Light: delta / (2 - sum) = (1 - 0.6) / (2 - 1.6).
                                           HslCase{"PaleRed", 0x00FF9999, 1.0f / 3.0f, 1.0f, 0.8f},
                                           // Blue largest with green over red: the hue stays negative.
                                           HslCase{"AzureNegative", 0x000066FF, -0.4f / 6.0f, 1.0f, 0.5f}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(ColorRampMix, HslRoundTripsThePrimariesAndGoesEitherWayRound)
{
    // The comparison is exact, so rounding on the way back must restore each byte. Yellow adds a
    // hue between two primaries (1/2), and grey the case without saturation.
    for (uint32_t c : {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0x00FFFF00u, 0x00808080u}) {
        float h, s, l;
        ColorRamp::RgbToHsl(c, &h, &s, &l);
        EXPECT_EQ(ColorRamp::HslToRgb(h, s, l), c);
    }
    // Red (1/3) to blue (0): rising goes through green (2/3), falling
    // through magenta (1/6).
    EXPECT_EQ(ColorRamp::MixHsl(0x00FF0000, 0x000000FF, 0.5f, false), 0x0000FF00u);
    // The last argument chooses falling. Rising takes blue as 1, so the middle is (1/3 + 1) / 2 =
    // 2/3; falling takes it as 0, so the middle is 1/6.
    EXPECT_EQ(ColorRamp::MixHsl(0x00FF0000, 0x000000FF, 0.5f, true), 0x00FF00FFu);
    // Blue to red: rising passes magenta, falling wraps below 0 to green.
    EXPECT_EQ(ColorRamp::MixHsl(0x000000FF, 0x00FF0000, 0.5f, false), 0x00FF00FFu);
    // Falling from 0 takes red as 1/3 - 1 = -2/3. Half way is -1/3, which is the same hue as 2/3.
    EXPECT_EQ(ColorRamp::MixHsl(0x000000FF, 0x00FF0000, 0.5f, true), 0x0000FF00u);
}

TEST_F(RampFixture, NewRampRunsFromBlackToWhite)
{
    EXPECT_EQ(ramp.kind, kRampEvenColors);
    ASSERT_EQ(ramp.count, 2);
    EXPECT_EQ(ramp.colors[0], 0u);
    EXPECT_EQ(ramp.colors[1], 0x00FFFFFFu);
    // Init builds no table; the first Lookup does.
    EXPECT_EQ(ramp.table, nullptr);
}

// grey is the value expected in each of the three colour channels; the test multiplies it by
// 0x010101 to spread it.
struct ShapeCase {
    const char* name;
    int32_t shape;
    float position;
    uint32_t grey;
};

class RampShapeTest : public RampFixture, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(RampShapeTest, MapsThePositionBeforeTheColours)
{
    ramp.shape = GetParam().shape;
    // Position 0.375 shows the shapes apart: straight gives 95.6, so 0x60; up and down or twice
    // doubles it to 0.75, so 0xBF; reversed gives 0.625, so 0x9F; down and up gives 1 - 0.75 =
    // 0.25, so 0x40. At 0.875, twice wraps 1.75 to 0.75, while up and down turns back to 2 x (1 -
    // 0.875) = 0.25.
    EXPECT_EQ(ramp.Evaluate(GetParam().position), GetParam().grey * 0x010101u);
}

// Black to white: the grey is round(p' x 255) of the shaped position p'.
INSTANTIATE_TEST_SUITE_P(
    Shapes, RampShapeTest,
    ::testing::Values(ShapeCase{"Straight", 0, 0.375f, 0x60}, ShapeCase{"UpDownRising", 1, 0.375f, 0xBF},
                      ShapeCase{"UpDownFalling", 1, 0.875f, 0x40}, ShapeCase{"TwiceFirst", 2, 0.375f, 0xBF},
                      ShapeCase{"TwiceSecond", 2, 0.875f, 0xBF}, ShapeCase{"Reversed", 3, 0.375f, 0x9F},
                      ShapeCase{"DownUpFalling", 4, 0.375f, 0x40}, ShapeCase{"DownUpRising", 4, 0.875f, 0xBF},
                      ShapeCase{"ReversedTwice", 5, 0.875f, 0x40},
                      ShapeCase{"EndIsLastColour", 0, 1.0f, 0xFF}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(RampFixture, EvenColoursMixBetweenNeighbours)
{
    // Three colours lie 0.5 apart, so 0.25 is half way through the first pair (127.5 rounds to
    // 0x80) and 0.5 falls exactly on the second colour.
    use_colors({0, 0x00FF0000, 0x00FFFFFF});
    EXPECT_EQ(ramp.Evaluate(0.25f), 0x00800000u);
    EXPECT_EQ(ramp.Evaluate(0.5f), 0x00FF0000u);
    EXPECT_EQ(ramp.Evaluate(0.75f), 0x00FF8080u);
}

TEST_F(RampFixture, KnotSegmentsBlendAndEase)
{
    // A knot's smooth and blend govern the segment that starts at it: the first segment is
    // straight, the second eased. Positions are relative to the segment, so 0.375 is (0.375 -
    // 0.25) / 0.25 = 0.5 of the first and 0.625 is 0.25 of the second.
    use_knots({{0.25f, 0x00000000, 0.0f, 0, kRampBlendRgb},
               {0.5f, 0x00FF0000, 0.0f, 1, kRampBlendRgb},
               {1.0f, 0x00FFFFFF, 0.0f, 0, kRampBlendRgb}});
    EXPECT_EQ(ramp.Evaluate(0.125f), 0u);          // before the first knot
    EXPECT_EQ(ramp.Evaluate(0.375f), 0x00800000u); // straight half way
    EXPECT_EQ(ramp.Evaluate(0.5f), 0x00FF0000u);   // on a knot
    // Eased with slopes 0: h = -2 h^3 + 3 h^2; h = 0.5 stays 0.5, 0.25 gives
    // 0.15625 (39.8 -> 40).
    EXPECT_EQ(ramp.Evaluate(0.75f), 0x00FF8080u);
    EXPECT_EQ(ramp.Evaluate(0.625f), 0x00FF2828u);
    EXPECT_EQ(ramp.Evaluate(1.0f), 0x00FFFFFFu); // the last knot
}

TEST_F(RampFixture, KnotBlendsChooseTheHueDirection)
{
    // Red to blue as in the MixHsl test, so the middle is green when rising and magenta when
    // falling. The last knot starts no segment, and its blend of 0 has no effect here.
    use_knots({{0.0f, 0x00FF0000, 0.0f, 0, kRampBlendHslRising}, {1.0f, 0x000000FF, 0.0f, 0, 0}});
    EXPECT_EQ(ramp.Evaluate(0.5f), 0x0000FF00u);
    ramp.knots[0].blend = kRampBlendHslFalling;
    EXPECT_EQ(ramp.Evaluate(0.5f), 0x00FF00FFu);
    // A steep start overshoots: with m = 4, l = 0, h = 0.6 eases to
    // 2 h^3 - 5 h^2 + 4 h = 1.032, which gives the next knot's colour.
    ramp.knots[0].smooth = 1;
    ramp.knots[0].slope = 4.0f;
    // The eased value has to be limited to 1. Unlimited, the falling hue would reach 1/3 - 1.032 /
    // 3 = -0.011, past blue and towards green.
    EXPECT_EQ(ramp.Evaluate(0.6f), 0x000000FFu);
}

TEST_F(RampFixture, LookupInterpolatesTheTable)
{
    // Positions outside 0 to 1 are held to the ends, here and for 2.0 below. This first call also
    // builds the table that the next lines look into.
    EXPECT_EQ(ramp.Lookup(-1.0f), 0u);
    ASSERT_NE(ramp.table, nullptr);
    EXPECT_EQ(ramp.table[4096], 0x00808080u);
    EXPECT_EQ(ramp.Lookup(2.0f), 0x00FFFFFFu);
    EXPECT_EQ(ramp.Lookup(0.5f), 0x00808080u);
    // A third of 255 is 85, or 0x55. The position falls between two entries, and interpolating
    // must not shift the rounded result.
    EXPECT_EQ(ramp.Lookup(1.0f / 3.0f), 0x00555555u);
    // Between two entries: 1/16384 lies half way from entry 0 (0) to 1 (0).
    ramp.table[1] = 0x00204060;
    // The altered entry shows that Lookup reads the existing table and does not rebuild it from
    // the colours. Half of 0x20, 0x40 and 0x60 gives 0x10, 0x20 and 0x30, so each channel is
    // interpolated by itself.
    EXPECT_EQ(ramp.Lookup(0.5f / 8192.0f), 0x00102030u);
}

} // namespace
