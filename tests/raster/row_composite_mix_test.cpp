// The engine's pixel mixes and its floating HLS conversions.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "raster/row_composite.h"

namespace {

struct MixCase {
    const char* name;
    uint32_t a, b;
    int32_t w;
    uint32_t want;
};
const MixCase kMixCases[] = {
    // (255 x 16384 + 16384) >> 15 = 128
    {"half_of_white", 0x00000000, 0x00FFFFFF, 0x8000, 0x00808080},
    // 255 + ((-255 x 16384 + 16384) >> 15) = 255 - 127
    {"half_toward_black", 0x00FFFFFF, 0x00000000, 0x8000, 0x00808080},
    {"full_weight_takes_the_whole_word", 0x12000000, 0x34ABCDEF, 0x10000, 0x34ABCDEF},
    {"beyond_full_weight", 0x12000000, 0x34ABCDEF, 0x20000, 0x34ABCDEF},
    {"weight_zero", 0x12000000, 0x34ABCDEF, 0, 0x12000000},
    {"negative_weight", 0x12000000, 0x34ABCDEF, -7, 0x12000000},
    // h = 0: no step at all
    {"weight_one", 0x12000000, 0x34ABCDEF, 1, 0x12000000},
    // h = 0x7FFF: (255 x 32767 + 16384) >> 15 = 255, a's top byte
    {"just_below_full", 0x12000000, 0x34FFFFFF, 0xFFFF, 0x12FFFFFF},
    // h = 0x2000: red 16 + ((224 x 8192 + 16384) >> 15) = 72, green 128 +
    // ((-128 x 8192 + 16384) >> 15) = 96, blue 200 + ((0 + 16384) >> 15) = 200
    {"quarter_by_channel", 0x7F1080C8, 0x00F000C8, 0x4000, 0x7F4860C8},
};

class MixPixelWeight : public testing::TestWithParam<MixCase> {};

TEST_P(MixPixelWeight, GivesTheWorkedValue)
{
    const MixCase& c = GetParam();
    EXPECT_EQ(mix_pixel_weight(c.a, c.b, c.w), c.want);
}

INSTANTIATE_TEST_SUITE_P(Cases, MixPixelWeight, testing::ValuesIn(kMixCases),
                         [](const testing::TestParamInfo<MixCase>& param) {
                             return std::string(param.param.name);
                         });

TEST(MixPixelFloat, EndsAndRoundedWeights)
{
    EXPECT_EQ(mix_pixel_float(0x12000000, 0x34ABCDEF, 1.0f), 0x34ABCDEFu);
    EXPECT_EQ(mix_pixel_float(0x12000000, 0x34ABCDEF, 1.5f), 0x34ABCDEFu);
    EXPECT_EQ(mix_pixel_float(0x12000000, 0x34ABCDEF, 0.0f), 0x12000000u);
    EXPECT_EQ(mix_pixel_float(0x12000000, 0x34ABCDEF, -0.5f), 0x12000000u);
    EXPECT_EQ(mix_pixel_float(0x12000000, 0x34ABCDEF, std::nanf("")), 0x12000000u);
    // 0.5 is weight 0x8000; 0.25 is 0x4000, (255 x 8192 + 16384) >> 15 = 64.
    EXPECT_EQ(mix_pixel_float(0x12000000, 0x34FFFFFF, 0.5f), 0x12808080u);
    EXPECT_EQ(mix_pixel_float(0x12000000, 0x34FFFFFF, 0.25f), 0x12404040u);
}

TEST(MixColorsWeight, ClearsTheTopByte)
{
    EXPECT_EQ(mix_colors_weight(0x80000000, 0x7FFFFFFF, 0x8000), 0x00808080u);
    EXPECT_EQ(mix_colors_weight(0x80123456, 0x7FFFFFFF, 0), 0x00123456u);
    // h = 0x7FFF still reaches the far end of a whole channel.
    EXPECT_EQ(mix_colors_weight(0x80000000, 0x7FFFFFFF, 0xFFFF), 0x00FFFFFFu);
}

// Packed HLS: hue, saturation, lightness, top byte.
struct HlsCase {
    const char* name;
    uint32_t pixel, hls, back;
};
const HlsCase kHlsCases[] = {
    // Hue 1/3 x 256 = 85.3, lightness 127.5 rounds up; back: blue m1 + 6 x
    // 0.996 x (1/3 - 85/256) = 0.0117, x 255 = 2.98.
    {"red", 0x00FF0000, 0x55FF8000, 0x00FF0103},
    {"grey", 0x00808080, 0x00008000, 0x00808080},
    {"grey_with_top_byte", 0x7F808080, 0x0000807F, 0x7F808080},
    // Green: 4/6 x 256 = 170.7; blue: hue 0.
    {"green", 0x0000FF00, 0xABFF8000, 0x0001FF03},
    {"blue", 0x000000FF, 0x00FF8000, 0x000101FF},
    {"white", 0x00FFFFFF, 0x0000FF00, 0x00FFFFFF},
    // Blue largest, red below green: hue (0 - 64/255) / 6 x 256 = -10.7,
    // rounded to -11 and wrapped to 245.
    {"negative_hue_wraps", 0x000040FF, 0xF5FF8000, 0x000142FF},
    // Lightness 86/255, saturation 68/172 x 255 = 100.8, hue -34/408 x 256 =
    // -21.3, rounded to -21: 235.
    {"mixed", 0x12345678, 0xEB655612, 0x12345578},
};

class FloatHls : public testing::TestWithParam<HlsCase> {};

TEST_P(FloatHls, ConvertsAndComesBackNearly)
{
    const HlsCase& c = GetParam();
    EXPECT_EQ(rgb_pixel_to_hls(c.pixel), c.hls);
    EXPECT_EQ(hls_pixel_to_rgb(c.hls), c.back);
}

INSTANTIATE_TEST_SUITE_P(Cases, FloatHls, testing::ValuesIn(kHlsCases),
                         [](const testing::TestParamInfo<HlsCase>& param) {
                             return std::string(param.param.name);
                         });

TEST(FloatHls, LightnessZeroIsBlackAndSaturationZeroIsGrey)
{
    EXPECT_EQ(hls_pixel_to_rgb(0x40FF0000), 0x00000000u);
    EXPECT_EQ(hls_pixel_to_rgb(0xC0004000), 0x00404040u);
}

} // namespace
