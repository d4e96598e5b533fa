// Colour variation: the draws at the ends of the generator's range move a
// component by (almost) the whole amount either way; picks from a list or a
// ramp; the top byte kept.
#include <gtest/gtest.h>

#include <string>

#include "raster/color_ramp.h"

namespace {

// The state before a draw of almost 1 (the successor of 2^31 - 2 is
// 2^31 - 1 - 16807) and before a draw of almost 0 (the successor of 1).
constexpr int32_t kBeforeHigh = 0x7FFFFFFE;
constexpr int32_t kBeforeLow = 1;

struct VaryCase {
    const char* name;
    int32_t mode;
    float amounts[3];
    int32_t state;
    uint32_t color, want;
};

class ColorVariationTest : public ::testing::TestWithParam<VaryCase> {};

TEST_P(ColorVariationTest, VariesTheColour)
{
    int32_t state = GetParam().state;
    ColorVariation variation{};
    variation.Init(GetParam().mode, GetParam().amounts, &state);
    uint32_t out = 0;
    variation.Apply(&out, GetParam().color);
    EXPECT_EQ(out, GetParam().want);
}

// Red 0x20 (0.1255): + 0.25 -> 0.3755 x 255 = 95.7 -> 0x60; - 0.25 clamps to 0.
// Grey 0x80 has lightness 128: + 0.25 -> 191.75 -> 0xC0.
INSTANTIATE_TEST_SUITE_P(
    Modes, ColorVariationTest,
    ::testing::Values(
        VaryCase{"RedUp", kVaryRgb, {0.25f, 0, 0}, kBeforeHigh, 0xAA204080, 0xAA604080},
        VaryCase{"RedDownClamped", kVaryRgb, {0.25f, 0, 0}, kBeforeLow, 0xAA204080, 0xAA004080},
        VaryCase{"BlueDown", kVaryRgb, {0, 0, 0.25f}, kBeforeLow, 0x00204080, 0x00204040},
        VaryCase{"NoAmountUnchanged", kVaryRgb, {0, 0, 0}, kBeforeHigh, 0x12345678, 0x12345678},
        VaryCase{"LightnessUp", kVaryHsl, {0, 0, 0.25f}, kBeforeHigh, 0x80808080, 0x80C0C0C0},
        VaryCase{"HslNoAmountUnchanged", kVaryHsl, {0, 0, 0}, kBeforeLow, 0x12345678, 0x12345678},
        VaryCase{"UnknownModeUnchanged", 9, {1, 1, 1}, kBeforeLow, 0x12345678, 0x12345678},
        VaryCase{"ListWithoutListUnchanged", kVaryFromList, {0, 0, 0}, kBeforeLow, 0x123456, 0x123456},
        VaryCase{"RampWithoutRampUnchanged", kVaryFromRamp, {0, 0, 0}, kBeforeLow, 0x123456, 0x123456}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(ColorVariation, HueWrapsRoundTheCircle)
{
    // Blue has hue 0; pushed 0.1 below 0 the hue wraps to 0.9 (byte 230),
    // between green (171) and blue: blue with green 6 x (256 - 230) = 156
    // (and red 1, the packed conversion's rounding of the low channel).
    int32_t state = kBeforeLow;
    const float amounts[3] = {0.1f, 0, 0};
    ColorVariation variation{};
    variation.Init(kVaryHsl, amounts, &state);
    uint32_t out = 0;
    variation.Apply(&out, 0x000000FF);
    EXPECT_EQ(out, 0x00019CFFu);
}

TEST(ColorVariation, PicksFromTheListAndTheRamp)
{
    const uint32_t list[4] = {0x11, 0x22, 0x33, 0x44};
    const float none[3] = {0, 0, 0};
    int32_t state = kBeforeHigh;
    ColorVariation variation{};
    variation.Init(kVaryFromList, none, &state);
    variation.SetList(4, list);
    ASSERT_EQ(variation.listCount, 4);
    uint32_t out = 0;
    variation.Apply(&out, 0);
    EXPECT_EQ(out, 0x44u); // a draw of almost 1 takes the last entry
    state = kBeforeLow;
    variation.Apply(&out, 0);
    EXPECT_EQ(out, 0x11u);
    variation.FreeList();
    EXPECT_EQ(variation.list, nullptr);
    EXPECT_EQ(variation.listCount, 0);

    ColorRamp ramp{};
    ramp.Init();
    variation.mode = kVaryFromRamp;
    variation.ramp = &ramp;
    state = kBeforeHigh;
    variation.Apply(&out, 0);
    EXPECT_EQ(out, 0x00FFFFFFu);
    state = kBeforeLow;
    variation.Apply(&out, 0x00123456);
    EXPECT_EQ(out, 0u);
    ramp.Free();
}

} // namespace
