// The colour mixes and the hue conversions of pixel_colour.h: values worked by
// hand from the documented formulas, on both mix paths with the noise pinned.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>

#include "raster/pixel_colour.h"
#include "tests/raster/pinned_noise.h"

namespace {

std::string hex(uint32_t v)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08X", v);
    return text;
}

int channel(uint32_t pixel, int shift)
{
    return int((pixel >> shift) & 0xFF);
}

// ---- Dithered mixes: worked values

struct DitherCase {
    const char* name;
    uint8_t path;
    int32_t noise;
    uint32_t a, b, w, want;
};
// a = 0xFF00000A, b = 0x000A0A00 at a quarter (w15 = 8192): red and green go
// 0 -> 10, blue 10 -> 0. Scalar: 0 + floor((81920 + n) / 32768) and
// 10 + floor((-81920 + n) / 32768). Vector: floor(128 x 10 x 8192 / 65536) =
// 160, so 0 + floor((160 + m) / 64) and 10 + floor((-160 + m) / 64), m = n >> 9.
const DitherCase kDitherCases[] = {
    {"scalar_low_threshold", kScalarPath, 5461, 0xFF00000A, 0x000A0A00, 0x4000, 0x00020207},
    {"scalar_high_threshold", kScalarPath, 27306, 0xFF00000A, 0x000A0A00, 0x4000, 0x00030308},
    {"scalar_mid_threshold", kScalarPath, 16384, 0xFF00000A, 0x000A0A00, 0x4000, 0x00030308},
    {"vector_low_threshold", kVectorPath, 5461, 0xFF00000A, 0x000A0A00, 0x4000, 0x00020207},
    {"vector_high_threshold", kVectorPath, 27306, 0xFF00000A, 0x000A0A00, 0x4000, 0x00030308},
    {"vector_mid_threshold", kVectorPath, 16384, 0xFF00000A, 0x000A0A00, 0x4000, 0x00030308},
    // 0 -> 1 with w15 = 15873 and n = 16895 (m = 32): the scalar sum is
    // 15873 + 16895 = 32768, one level; the vector floors 15873 / 512 to 31
    // first, and 31 + 32 < 64 stays at 0.
    {"scalar_keeps_the_fraction", kScalarPath, 16895, 0x00000000, 0x00000001, 0x7C02, 0x00000001},
    {"vector_floors_the_fraction", kVectorPath, 16895, 0x00000000, 0x00000001, 0x7C02, 0x00000000},
    // The weight's bits above 16 do not count.
    {"scalar_weight_is_16_bits", kScalarPath, 5461, 0xFF00000A, 0x000A0A00, 0x54000, 0x00020207},
    {"vector_weight_is_16_bits", kVectorPath, 5461, 0xFF00000A, 0x000A0A00, 0x54000, 0x00020207},
};

class DitheredMix : public testing::TestWithParam<DitherCase> {};

TEST_P(DitheredMix, GivesTheWorkedValue)
{
    const DitherCase& c = GetParam();
    const PinnedNoise noise(c.path, {c.noise});
    EXPECT_EQ(hex(mix_colors_dithered(c.a, c.b, c.w)), hex(c.want));
}

INSTANTIATE_TEST_SUITE_P(Cases, DitheredMix, testing::ValuesIn(kDitherCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(DitheredMixes, PixelMixMovesTheTopByteToo)
{
    // Half way (w15 = 16384, n = 16384, m = 32): 0 -> 255 and 255 -> 0 both give 128.
    for (uint8_t path : {kScalarPath, kVectorPath}) {
        const PinnedNoise noise(path);
        EXPECT_EQ(hex(mix_pixels_dithered(0x00FF0000, 0xFF00FF00, 0x8000)), hex(0x80808000)) << int(path);
        EXPECT_EQ(hex(mix_colors_dithered(0x00FF0000, 0xFF00FF00, 0x8000)), hex(0x00808000)) << int(path);
    }
}

TEST(DitheredMixes, EachPathTakesItsOwnRingOneEntryPerMix)
{
    {
        const PinnedNoise noise(kScalarPath, {5461, 27306});
        EXPECT_EQ(mix_colors_dithered(0, 0x0A, 0x4000), 0x02u);
        EXPECT_EQ(mix_pixels_dithered(0, 0x0A, 0x4000), 0x03u);
        EXPECT_EQ(g_dither_table.position(), 2);
        EXPECT_EQ(g_dither_table_x4.position(), 0);
    }
    {
        const PinnedNoise noise(kVectorPath, {5461, 27306});
        EXPECT_EQ(mix_pixels_dithered(0, 0x0A, 0x4000), 0x02u);
        EXPECT_EQ(mix_colors_dithered(0, 0x0A, 0x4000), 0x03u);
        EXPECT_EQ(g_dither_table_x4.position(), 2);
        EXPECT_EQ(g_dither_table.position(), 0);
    }
}

// ---- Dithered mixes: properties on the real noise

TEST(DitheredMixes, EndWeightsGiveTheColoursExactly)
{
    std::mt19937 random(1);
    for (uint8_t path : {kScalarPath, kVectorPath}) {
        const MixPath chosen(path);
        const SeededNoise seeded(777);
        for (int i = 0; i < 2000; ++i) {
            const uint32_t a = random(), b = random();
            ASSERT_EQ(hex(mix_colors_dithered(a, b, 0)), hex(a & 0x00FFFFFF)) << int(path);
            ASSERT_EQ(hex(mix_colors_dithered(a, b, 0xFFFF)), hex(b & 0x00FFFFFF)) << int(path);
            ASSERT_EQ(hex(mix_pixels_dithered(a, b, 0)), hex(a)) << int(path);
            ASSERT_EQ(hex(mix_pixels_dithered(a, b, 0xFFFF)), hex(b)) << int(path);
        }
    }
}

TEST(DitheredMixes, HalfWeightBetweenNeighboursGivesTheUpperAboutHalfTheTime)
{
    for (uint8_t path : {kScalarPath, kVectorPath}) {
        const MixPath chosen(path);
        const SeededNoise seeded(4242);
        int ones = 0;
        const int calls = 4 * kDitherEntries;
        for (int i = 0; i < calls; ++i)
            ones += int(mix_colors_dithered(0, 1, 0x8000));
        EXPECT_GT(ones, calls * 4 / 10) << int(path);
        EXPECT_LT(ones, calls * 6 / 10) << int(path);
    }
}

TEST(DitheredMixes, ScalarAndVectorPathsDifferByAtMostOneLevel)
{
    const MixPath restored(kVectorPath);
    const SeededNoise seeded(99);
    std::mt19937 random(2);
    for (int i = 0; i < 20000; ++i) {
        const uint32_t a = random(), b = random(), w = random() & 0xFFFF;
        // Both rings stay at the same entry: each path moves its own by one.
        g_mmx_available = kScalarPath;
        const uint32_t scalar = mix_pixels_dithered(a, b, w);
        g_mmx_available = kVectorPath;
        const uint32_t vector = mix_pixels_dithered(a, b, w);
        for (int shift = 0; shift < 32; shift += 8) {
            const int lo = std::min(channel(a, shift), channel(b, shift));
            const int hi = std::max(channel(a, shift), channel(b, shift));
            ASSERT_LE(std::abs(channel(scalar, shift) - channel(vector, shift)), 1)
                << hex(a) << " " << hex(b) << " " << w;
            ASSERT_GE(channel(scalar, shift), lo);
            ASSERT_LE(channel(scalar, shift), hi);
            ASSERT_GE(channel(vector, shift), lo);
            ASSERT_LE(channel(vector, shift), hi);
        }
    }
}

// ---- The float-weighted mix

TEST(DitheredFloatMix, EndsAndOutOfRangeWeights)
{
    const PinnedNoise noise(kVectorPath);
    const uint32_t a = 0x7F102030, b = 0x01F0E0D0;
    EXPECT_EQ(hex(mix_colors_dithered_float(a, b, 1.0f)), hex(0x00F0E0D0));
    EXPECT_EQ(hex(mix_colors_dithered_float(a, b, 7.5f)), hex(0x00F0E0D0));
    EXPECT_EQ(hex(mix_colors_dithered_float(a, b, 0.0f)), hex(0x00102030));
    EXPECT_EQ(hex(mix_colors_dithered_float(a, b, -0.5f)), hex(0x00102030));
    EXPECT_EQ(hex(mix_colors_dithered_float(a, b, std::nanf(""))), hex(0x00102030));
    // w = trunc(0.5 x 65536 + 0.5) = 32768, w15 = 16384: 0 -> 255 at n = 16384 gives 128.
    EXPECT_EQ(hex(mix_colors_dithered_float(0, 0xFF, 0.5f)), hex(0x80));
}

TEST(DitheredFloatMix, UsesTheScalarFormulaWhateverTheSwitch)
{
    // 31746 / 65536 gives w15 = 15873: the case where the two formulas part.
    const PinnedNoise noise(kVectorPath, {16895});
    EXPECT_EQ(mix_colors_dithered_float(0, 1, 31746.0f / 65536.0f), 1u);
    EXPECT_EQ(g_dither_table.position(), 1);
    EXPECT_EQ(g_dither_table_x4.position(), 0);
}

// ---- The mix away from a colour

struct AwayCase {
    const char* name;
    uint32_t a, b, w, want;
};
const AwayCase kAwayCases[] = {
    {"equal_colours_stay", 0x80123456, 0x00123456, 0xFFFF, 0x00123456},
    {"half_away", 0x00646464, 0x00C8C8C8, 0x8000, 0x00323232}, // 100 - 100/2
    // red 10 - 189 stops at 0, green 250 + 250 at 255, blue 0 stays.
    {"stops_at_0_and_255", 0x000AFA00, 0x00C80000, 0xFFFF, 0x0000FF00},
    // 100 - floor(-1 x 16384 / 32768) = 100 + 1: the push is floored.
    {"push_is_floored", 0x00000064, 0x00000063, 0x8000, 0x00000065},
};

class MixAway : public testing::TestWithParam<AwayCase> {};

TEST_P(MixAway, GivesTheWorkedValue)
{
    const AwayCase& c = GetParam();
    EXPECT_EQ(hex(mix_colors_away(c.a, c.b, c.w)), hex(c.want));
}

INSTANTIATE_TEST_SUITE_P(Cases, MixAway, testing::ValuesIn(kAwayCases),
                         [](const auto& test) { return std::string(test.param.name); });

// ---- 8-bit HLS

struct ConversionCase {
    const char* name;
    uint32_t in, want;
};

const ConversionCase kToHls[] = {
    {"red", 0x00FF0000, 0x55FF8000},
    {"blue", 0x000000FF, 0x00FF8000},
    {"green", 0x0000FF00, 0xAAFF8000},
    {"grey", 0x00808080, 0x00008000},
    {"white", 0x00FFFFFF, 0x0000FF00},
    {"black", 0x00000000, 0x00000000},
    {"mask_byte_moves_to_the_bottom", 0x7FFF0000, 0x55FF807F},
    // L = 192 > 128: S = 127 x 256 / (511 - 383) = 254.
    {"light_divisor", 0x00FF8080, 0x55FEC000},
    // Blue largest, red below green: -128 x 256 / 1530 truncates to -21, 235.
    {"negative_hue_wraps", 0x000080FF, 0xEBFF8000},
    // Red and blue tie as largest: red is tested first; 255 x 256 / 1530 = 42.
    {"magenta_takes_the_red_branch", 0x00FF00FF, 0x2AFF8000},
};

class RgbToHls : public testing::TestWithParam<ConversionCase> {};

TEST_P(RgbToHls, GivesTheWorkedValue)
{
    EXPECT_EQ(hex(rgb_to_hls(GetParam().in)), hex(GetParam().want));
}

INSTANTIATE_TEST_SUITE_P(Cases, RgbToHls, testing::ValuesIn(kToHls),
                         [](const auto& test) { return std::string(test.param.name); });

// At saturation 128 and lightness 128: M2 = 192, M1 = 64, r = 128; t =
// floor(768 H / 255). One hue per sector of the table.
const ConversionCase kFromHls[] = {
    {"sector_0", 0x14808000, 0x007C40C0},   // H 20: red 64 + 60
    {"sector_43", 0x3C808000, 0x00C0408C},  // H 60: blue 64 + 256 - 180
    {"sector_85", 0x64808000, 0x00C06D40},  // H 100: green 64 + floor(15 x 768 / 256)
    {"sector_128", 0x96808000, 0x007DC040}, // H 150: red 64 + 512 - 451
    {"sector_171", 0xC0808000, 0x0040C082}, // H 192: blue 64 + 578 - 512
    {"sector_213", 0xFF808000, 0x004040C0}, // H 255: green 64 + 768 - 768
    {"lightness_0_is_black", 0x55FF0012, 0x12000000},
    {"saturation_0_is_grey", 0x37006400, 0x00646464},
    // M2 = 255 + 255 - 254 = 256 is limited to 255, M1 = 254.
    {"limits_at_255", 0x00FFFF00, 0x00FEFEFF},
    // M2 = 255, M1 = 1: pure red does not come back exactly.
    {"red", 0x55FF8000, 0x00FF0101},
};

class HlsToRgb : public testing::TestWithParam<ConversionCase> {};

TEST_P(HlsToRgb, GivesTheWorkedValue)
{
    EXPECT_EQ(hex(hls_to_rgb(GetParam().in)), hex(GetParam().want));
}

INSTANTIATE_TEST_SUITE_P(Cases, HlsToRgb, testing::ValuesIn(kFromHls),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(Hls, GreysAndMaskBytesComeBack)
{
    for (uint32_t grey = 0; grey < 256; ++grey) {
        const uint32_t pixel = (255 - grey) << 24 | grey * 0x010101;
        EXPECT_EQ(hex(hls_to_rgb(rgb_to_hls(pixel))), hex(pixel));
    }
}

TEST(Hls, LightnessZeroIsBlackWhateverTheHue)
{
    for (uint32_t hue = 0; hue < 256; ++hue)
        EXPECT_EQ(hls_to_rgb(hue << 24 | 0x00FF0000), 0u) << hue;
}

// ---- 12-bit HLS

struct Hls12Case {
    const char* name;
    uint32_t pixel;
    HLS12 want;
};
const Hls12Case kToHls12[] = {
    {"white", 0x00FFFFFF, {0, 0, 4095}},
    {"black", 0xFF000000, {0, 0, 0}},
    {"red", 0x00FF0000, {1365, 4095, 2048}},
    {"green", 0x0000FF00, {2731, 4095, 2048}}, // -1365 modulo 4096
    {"blue", 0x000000FF, {0, 4095, 2048}},
    // s = 256 > 255: divisor 254, 128 x 4096 / 254 = 2064; hue 64 x 4096 / 768 + 1365.
    {"light_divisor", 0x00C08040, {1706, 2064, 2056}},
    // -128 x 4096 / 1530 truncates to -342, 3754 modulo 4096.
    {"negative_hue_wraps", 0x000080FF, {3754, 4095, 2048}},
};

class RgbToHls12 : public testing::TestWithParam<Hls12Case> {};

TEST_P(RgbToHls12, GivesTheWorkedValue)
{
    HLS12 got;
    rgb_to_hls12(GetParam().pixel, &got);
    EXPECT_EQ(got.hue, GetParam().want.hue);
    EXPECT_EQ(got.saturation, GetParam().want.saturation);
    EXPECT_EQ(got.lightness, GetParam().want.lightness);
}

INSTANTIATE_TEST_SUITE_P(Cases, RgbToHls12, testing::ValuesIn(kToHls12),
                         [](const auto& test) { return std::string(test.param.name); });

const Hls12Case kFromHls12[] = {
    {"red", 0x00FF0000, {1365, 4095, 2048}},
    {"grey", 0x00808080, {0, 0, 2056}},
    {"black", 0x00000000, {700, 4095, 0}},
    // The sector from 2048 ramps red over 683 steps: at full saturation it
    // reaches 4096, one past the 12-bit range, and must stop at 255 instead
    // of carrying into the byte above.
    {"longest_ramp_stops_at_255", 0x00FFFF00, {2048, 4095, 2048}},
    // Fields outside 0..4095 are taken as the nearest end.
    {"fields_clamped", 0x00FFFFFF, {-5, 5000, 5000}},
};

class Hls12ToRgb : public testing::TestWithParam<Hls12Case> {};

TEST_P(Hls12ToRgb, GivesTheWorkedValue)
{
    EXPECT_EQ(hex(hls12_to_rgb(GetParam().want)), hex(GetParam().pixel));
}

INSTANTIATE_TEST_SUITE_P(Cases, Hls12ToRgb, testing::ValuesIn(kFromHls12),
                         [](const auto& test) { return std::string(test.param.name); });

// ---- Packed HSV

const ConversionCase kToHsv[] = {
    {"red", 0x00FF0000, 0x55FFFF00},
    {"green", 0x0000FF00, 0xABFFFF00},
    {"blue", 0x000000FF, 0x00FFFF00},
    {"grey", 0x00808080, 0x00008000},
    {"yellow", 0x00FFFF00, 0x7FFFFF00},
    {"magenta", 0x00FF00FF, 0x2BFFFF00},
    {"top_byte_moves_to_the_bottom", 0x80FF0000, 0x55FFFF80},
    // Blue largest, red below green: -128 x 256 / 1530 truncates to -21, 235.
    {"negative_hue_wraps", 0x000080FF, 0xEBFFFF00},
};

class RgbToHsv : public testing::TestWithParam<ConversionCase> {};

TEST_P(RgbToHsv, GivesTheWorkedValue)
{
    EXPECT_EQ(hex(rgb_to_hsv_packed(GetParam().in)), hex(GetParam().want));
}

INSTANTIATE_TEST_SUITE_P(Cases, RgbToHsv, testing::ValuesIn(kToHsv),
                         [](const auto& test) { return std::string(test.param.name); });

const ConversionCase kFromHsv[] = {
    {"red", 0x55FFFF00, 0x00FF0000},
    {"green", 0xABFFFF00, 0x0000FF00},
    {"blue", 0x00FFFF00, 0x000000FF},
    {"grey", 0x00008000, 0x00808080},
    {"yellow_hue", 0x7FFFFF00, 0x00FFFB00},
    {"magenta_hue", 0x2BFFFF00, 0x00FF00FB},
    {"hue_170_is_green_too", 0xAAFFFF00, 0x0000FF00},
    {"hue_255_is_blue_too", 0xFFFFFF00, 0x000000FF},
    {"saturated_value_0_is_black", 0x55FF0000, 0x00000000},
    {"low_byte_becomes_the_top_byte", 0x55FFFF80, 0x80FF0000},
};

class HsvToRgb : public testing::TestWithParam<ConversionCase> {};

TEST_P(HsvToRgb, GivesTheWorkedValue)
{
    EXPECT_EQ(hex(hsv_packed_to_rgb(GetParam().in)), hex(GetParam().want));
}

INSTANTIATE_TEST_SUITE_P(Cases, HsvToRgb, testing::ValuesIn(kFromHsv),
                         [](const auto& test) { return std::string(test.param.name); });

} // namespace
