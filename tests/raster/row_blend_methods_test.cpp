// The compositing methods' per-pixel rules through their row functions:
// golden pixel pairs worked by hand from the documented rules, the variant
// weights at the documented opacities, and the edge cases of the methods that
// skip, copy or draw.
#include "raster/row_blenders.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "raster/blend_tables.h"
#include "raster/picture.h"
#include "raster/row_blend_internal.h"
#include "tests/raster/row_blend_fixture.h"

// Named apart so that unity builds keep each test file's names to itself.
namespace row_blend_methods_test {
namespace {

using row_blend_test::blend_one;
using row_blend_test::RowBlendTest;

// ---- Golden pairs at full weight
//
// The `unmasked` row functions at opacity 0xFFFF weigh every pixel 0xFFFF, at
// which both formulas of the dithered mix reach the target exactly, so each
// case holds on both paths. The destination's top byte is kept.

struct MethodCase {
    const char* name;
    RowBlender blender;
    uint32_t source, dest, want;
};

const MethodCase kMethodCases[] = {
    // multiply divides by 256: white over white is 254.
    {"multiply_white_over_white", &blend_row_m4_11_unmasked, 0x00FFFFFF, 0x40FFFFFF, 0x40FEFEFE},
    {"multiply_over_black", &blend_row_m4_11_unmasked, 0xC0123456, 0x40000000, 0x40000000},
    // 128 x 128 >> 8 = 64; 64 x 128 >> 8 = 32; 32 x 128 >> 8 = 16.
    {"multiply_channels", &blend_row_m4_11_unmasked, 0x00804020, 0x00808080, 0x00402010},
    {"screen_white_over_anything", &blend_row_m12_unmasked, 0x00FFFFFF, 0x33123456, 0x33FFFFFF},
    {"screen_black_over_black", &blend_row_m12_unmasked, 0x00000000, 0x33000000, 0x33000000},
    // 255 - trunc(127 x 127 / 255) = 255 - 63.
    {"screen_mid_grey", &blend_row_m12_unmasked, 0x00808080, 0x00808080, 0x00C0C0C0},
    {"overlay_d128_gives_s", &blend_row_m13_unmasked, 0x00123456, 0x00808080, 0x00123456},
    // d < 128: trunc(2 x 200 x 100 / 255) = 156; d = 255: 255 - trunc(1 x 155 / 255) = 255.
    {"overlay_both_halves", &blend_row_m13_unmasked, 0x00C86400, 0x0064FF00, 0x009CFF00},
    {"hard_light_s128_gives_d", &blend_row_m15_unmasked, 0x00808080, 0x00123456, 0x00123456},
    // s < 128: trunc(2 x 100 x 200 / 255) = 156; s = 255, d = 0: 255 - trunc(1 x 255 / 255) = 254.
    {"hard_light_both_halves", &blend_row_m15_unmasked, 0x0064FF00, 0x00C80000, 0x009CFE00},
    {"soft_light_s128_leaves_d", &blend_row_m14_unmasked, 0x00808080, 0x00123456, 0x00123456},
    // s = 0: 200 - trunc(128 x 200 / 510) = 150; s = 255: 100 + trunc(127 x 155 / 510) = 138.
    {"soft_light_both_halves", &blend_row_m14_unmasked, 0x0000FF00, 0x00C86400, 0x00968A00},
    {"darken_equal", &blend_row_m17_unmasked, 0x00336699, 0x11336699, 0x11336699},
    {"darken_minimum", &blend_row_m17_unmasked, 0x00FF0080, 0x1100FF80, 0x11000080},
    {"lighten_equal", &blend_row_m18_unmasked, 0x00336699, 0x11336699, 0x11336699},
    {"lighten_maximum", &blend_row_m18_unmasked, 0x00FF0080, 0x1100FF80, 0x11FFFF80},
    {"invert_ignores_source", &blend_row_m3_unmasked, 0xFF000000, 0x22123456, 0x22EDCBA9},
    // No mix: d - ((d x 0xFFFF) >> 16) is 1 for 255 and 128, 0 for 0.
    {"difference_of_equal_pixels", &blend_row_m19_unmasked, 0x00FF0080, 0x55FF0080, 0x55010001},
    // |((200 x 0xFFFF) >> 16) - 50| = 149; |199 - 250| = 51; |0 - 7| = 7.
    {"difference_absolute", &blend_row_m19_unmasked, 0x00C8C800, 0x0032FA07, 0x00953307},
    // Luma 30 R + 59 G + 11 B: 300 against 300 stays; 7650 against 7600 mixes,
    // against 7700 stays.
    {"luma_lighten_equal_stays", &blend_row_m5_unmasked, 0x000A0000, 0x66030303, 0x66030303},
    {"luma_lighten_brighter_mixes", &blend_row_m5_unmasked, 0x00FF0000, 0x664C4C4C, 0x66FF0000},
    {"luma_lighten_darker_stays", &blend_row_m5_unmasked, 0x00FF0000, 0x664D4D4D, 0x664D4D4D},
    // Red is hue 85, saturation 255, lightness 128 in packed HLS; grey 128 is
    // lightness 128. M2 = 255, M1 = 1, r = 254: red M2, green and blue M1.
    {"hls_color_red_over_grey", &blend_row_m2_unmasked, 0x00FF0000, 0x00808080, 0x00FF0101},
    // The source's lightness 128 becomes the hue: t = floor(6 x 254 x 128 / 255)
    // = 764; red M1 + 4r - t = 253, green M2, blue M1.
    {"lightness_hue_red_over_red", &blend_row_m6_unmasked, 0x00FF0000, 0x00FF0000, 0x00FDFF01},
    // 0x402080 is packed HSV 0x0EBF80: hue 14, saturation 191, value 128.
    // Hue 85 with the rest: c = 95, m = 33: red V, green and blue m.
    {"hue_red_over_violet", &blend_row_m21_unmasked, 0x00FF0000, 0x00402080, 0x00802121},
    // Saturation 255 over grey 128 (hue 0, blue): blue V, the others m = 0.
    {"saturation_green_over_grey", &blend_row_m22_unmasked, 0x0000FF00, 0x00808080, 0x00000080},
    {"saturation_grey_source_leaves", &blend_row_m22_unmasked, 0x00808080, 0x44FF0000, 0x44FF0000},
    // Hue 85 and saturation 255 at value 128: c = 128, m = 0.
    {"color_red_over_violet", &blend_row_m23_unmasked, 0x00FF0000, 0x00402080, 0x00800000},
    // Value 255 with hue 14 and saturation 191: c = 191, m = 64, red
    // m + (1146 x 14) >> 8 = 126, green m, blue V.
    {"luminosity_white_over_violet", &blend_row_m24_unmasked, 0x00FFFFFF, 0x00402080, 0x007E40FF},
};

struct MethodParam {
    MethodCase method;
    uint8_t vector;
};
std::vector<MethodParam> method_params()
{
    std::vector<MethodParam> params;
    for (const MethodCase& c : kMethodCases)
        for (const uint8_t vector : {uint8_t(0), uint8_t(1)})
            params.push_back({c, vector});
    return params;
}

class MethodGolden : public RowBlendTest, public testing::WithParamInterface<MethodParam> {};

TEST_P(MethodGolden, GivesTheWorkedValue)
{
    const MethodCase& c = GetParam().method;
    g_mmx_available = GetParam().vector;
    EXPECT_EQ(blend_one(c.blender, 0xFFFF, c.source, c.dest), c.want);
}

INSTANTIATE_TEST_SUITE_P(Cases, MethodGolden, testing::ValuesIn(method_params()), [](const auto& test) {
    return std::string(test.param.method.name) + (test.param.vector ? "_vector" : "_scalar");
});

// ---- Weights

TEST(RowBlendWeights, AtTheDocumentedOpacities)
{
    using row_blend::variant_weight;
    using enum row_blend::BlendVariant;
    const auto pixel = [](uint32_t top) { return top << 24 | 0x123456; };
    // Full opacity: one less than X for X > 0.
    EXPECT_EQ(variant_weight<unmasked>(pixel(77), pixel(13), 0xFFFF), 0xFFFFu);
    EXPECT_EQ(variant_weight<masked>(pixel(0), pixel(13), 0xFFFF), 0xFFFEu);
    EXPECT_EQ(variant_weight<masked>(pixel(255), pixel(13), 0xFFFF), 0u);
    EXPECT_EQ(variant_weight<inv_masked>(pixel(255), pixel(13), 0xFFFF), 0xFFFEu);
    EXPECT_EQ(variant_weight<inv_masked>(pixel(0), pixel(13), 0xFFFF), 0u);
    EXPECT_EQ(variant_weight<inv_masked_by_dst>(pixel(255), pixel(255), 0xFFFF), 65024u);
    EXPECT_EQ(variant_weight<masked_by_dst>(pixel(0), pixel(255), 0xFFFF), 65024u);
    EXPECT_EQ(variant_weight<masked_by_dst_inv>(pixel(0), pixel(0), 0xFFFF), 65024u);
    EXPECT_EQ(variant_weight<inv_masked_by_dst_inv>(pixel(255), pixel(0), 0xFFFF), 65024u);
    EXPECT_EQ(variant_weight<unmasked_by_dst>(pixel(0), pixel(255), 0xFFFF), 0xFFFEu);
    EXPECT_EQ(variant_weight<unmasked_by_dst_inv>(pixel(0), pixel(0), 0xFFFF), 0xFFFEu);
    EXPECT_EQ(variant_weight<unmasked_by_dst_inv>(pixel(0), pixel(255), 0xFFFF), 0u);
    // unmasked_by_dst with D = 255: X = 65535, w = (65535 x O) >> 16.
    EXPECT_EQ(variant_weight<unmasked_by_dst>(pixel(0), pixel(255), 0x8000), 0x7FFFu);
    EXPECT_EQ(variant_weight<unmasked_by_dst>(pixel(0), pixel(255), 1), 0u);
    // Two factors: (255 - 55) x 100 = 20000, at 0x8000 half of it.
    EXPECT_EQ(variant_weight<masked_by_dst>(pixel(55), pixel(100), 0x8000), 10000u);
    EXPECT_EQ(variant_weight<unmasked>(pixel(55), pixel(100), 0x1234), 0x1234u);
}

// ---- Zero weight

// A fully transparent source pixel under `masked` and a fully uncovered one
// under `inv_masked` weigh 0: the methods that mix with the dithered mix, and
// difference, then leave the colour as it was.
struct ZeroWeightFamily {
    const char* method;
    RowBlender masked, inv_masked;
};
const ZeroWeightFamily kZeroWeight[] = {
    {"normal", &blend_row_normal, &blend_row_normal_inv_masked},
    {"normal_opaque", &blend_row_normal_opaque, &blend_row_normal_opaque_inv_masked},
    {"hls_color", &blend_row_m2_masked, &blend_row_m2_inv_masked},
    {"invert", &blend_row_m3_masked, &blend_row_m3_inv_masked},
    {"multiply", &blend_row_m4_11_masked, &blend_row_m4_11_inv_masked},
    {"luma_lighten", &blend_row_m5_masked, &blend_row_m5_inv_masked},
    {"lightness_hue", &blend_row_m6_masked, &blend_row_m6_inv_masked},
    {"screen", &blend_row_m12_masked, &blend_row_m12_inv_masked},
    {"overlay", &blend_row_m13_masked, &blend_row_m13_inv_masked},
    {"soft_light", &blend_row_m14_masked, &blend_row_m14_inv_masked},
    {"hard_light", &blend_row_m15_masked, &blend_row_m15_inv_masked},
    {"darken", &blend_row_m17_masked, &blend_row_m17_inv_masked},
    {"lighten", &blend_row_m18_masked, &blend_row_m18_inv_masked},
    {"difference", &blend_row_m19_masked, &blend_row_m19_inv_masked},
    {"hue", &blend_row_m21_masked, &blend_row_m21_inv_masked},
    {"saturation", &blend_row_m22_masked, &blend_row_m22_inv_masked},
    {"color", &blend_row_m23_masked, &blend_row_m23_inv_masked},
    {"luminosity", &blend_row_m24_masked, &blend_row_m24_inv_masked},
    {"linear_curve_mix", &blend_row_m25_masked, &blend_row_m25_inv_masked},
};

TEST_F(RowBlendTest, ZeroWeightLeavesTheColour)
{
    const std::vector<uint32_t> dest = {0x12345678, 0xFF000000, 0x00FFFFFF, 0x80808080, 0x01FE01FE};
    const std::vector<uint32_t> transparent(dest.size(), 0xFF9ABCDE), uncovered(dest.size(), 0x009ABCDE);
    for (const uint8_t vector : {uint8_t(0), uint8_t(1)}) {
        g_mmx_available = vector;
        for (const ZeroWeightFamily& f : kZeroWeight) {
            for (const uint16_t opacity : {uint16_t(0x8000), uint16_t(0xFFFF)}) {
                EXPECT_EQ(row_blend_test::blend(f.masked, opacity, transparent, dest), dest)
                    << f.method << " vector " << int(vector);
                EXPECT_EQ(row_blend_test::blend(f.inv_masked, opacity, uncovered, dest), dest)
                    << f.method << " vector " << int(vector);
            }
        }
        // Linear add's `masked` leaves transparent pixels without the tables.
        EXPECT_EQ(row_blend_test::blend(&blend_row_m1_masked, 0xFFFF, transparent, dest), dest);
    }
}

// ---- Methods that skip, copy or draw

TEST_F(RowBlendTest, SkippedPixelsTakeNoNoise)
{
    // Luma lighten and saturation leave these pixels without mixing, and
    // linear add's `masked` leaves transparent ones: the rings do not move.
    const std::vector<uint32_t> dest(40, 0x55FFFFFF), grey(40, 0x00808080), transparent(40, 0xFF123456);
    for (const uint8_t vector : {uint8_t(0), uint8_t(1)}) {
        g_mmx_available = vector;
        row_blend_test::blend(&blend_row_m5_unmasked, 0x8000, grey, dest);
        row_blend_test::blend(&blend_row_m22_unmasked, 0x8000, grey, dest);
        row_blend_test::blend(&blend_row_m1_masked, 0x8000, transparent, dest);
        row_blend_test::blend(&blend_row_normal, 0x8000, transparent, dest);
        EXPECT_EQ(g_dither_table.position(), 0);
        EXPECT_EQ(g_dither_table_x4.position(), 0);
    }
    // A mixed pixel takes one entry of the ring its formula uses.
    g_mmx_available = 0;
    row_blend_test::blend(&blend_row_m12_unmasked, 0x8000, grey, dest);
    EXPECT_EQ(g_dither_table.position(), 40);
    EXPECT_EQ(g_dither_table_x4.position(), 0);
}

// The generator state whose next step is `next` (1407677000 is the inverse of
// 16807 modulo 2^31 - 1).
int32_t state_before(int32_t next)
{
    return int32_t(int64_t(next) * 1407677000 % 2147483647);
}

TEST_F(RowBlendTest, DissolveCopiesWhereTheDrawIsZeroEvenAtWeightZero)
{
    // A state of 0x40000ABC draws (state >> 12) & 0xFFFF = 0.
    g_randomState = state_before(0x40000ABC);
    g_randomSeeded = 1;
    const std::vector<uint32_t> source = {0xFF123456, 0xFF123456};
    const std::vector<uint32_t> got =
        row_blend_test::blend(&blend_row_m9_masked, 0xFFFF, source, {0x77ABCDEF, 0x77ABCDEF});
    EXPECT_EQ(got[0], 0x77123456u);
    // The next state, 0x40000ABC x 16807 mod (2^31 - 1) = 0x42C0DD77, draws 0x2C0D.
    EXPECT_EQ(got[1], 0x77ABCDEFu);
}

TEST_F(RowBlendTest, DissolveAtFullWeightCopiesEveryPixelWithOneDrawEach)
{
    g_randomState = 12345;
    g_randomSeeded = 1;
    std::vector<uint32_t> source(100), dest(100);
    for (uint32_t i = 0; i < 100; ++i) {
        source[i] = i * 0x01030507u;
        dest[i] = i * 0x0A0B0C0Du;
    }
    const std::vector<uint32_t> got = row_blend_test::blend(&blend_row_m9_unmasked, 0xFFFF, source, dest);
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_EQ(got[i], (dest[i] & 0xFF000000) | (source[i] & 0x00FFFFFF)) << i;
    int32_t expected_state = 12345;
    for (int i = 0; i < 100; ++i)
        expected_state = int32_t(int64_t(expected_state) * 16807 % 2147483647);
    EXPECT_EQ(g_randomState, expected_state);
}

TEST_F(RowBlendTest, DifferenceAtWeightZeroLeavesTheDestination)
{
    // w = 0 scales the source to 0, and |0 - d| = d.
    EXPECT_EQ(blend_one(&blend_row_m19_masked, 0xFFFF, 0xFFFFFFFF, 0x12345678), 0x12345678u);
}

// ---- Methods through the blend tables

// Tables small enough to work by hand: F[c] = 4c and back[v] = v / 4, up to 255.
std::vector<int16_t> four_times()
{
    std::vector<int16_t> forward(kBlendForwardEntries);
    for (int32_t c = 0; c < kBlendForwardEntries; ++c)
        forward[size_t(c)] = int16_t(4 * c);
    return forward;
}
std::vector<uint8_t> quarter()
{
    std::vector<uint8_t> back(kBlendBackCapacity);
    for (int32_t v = 0; v < kBlendBackCapacity; ++v)
        back[size_t(v)] = uint8_t(std::min(v / 4, 255));
    return back;
}

class TableMethods : public RowBlendTest {
  private:
    row_blend_test::ScopedBlendTables tables_{four_times(), quarter()};
};

TEST_F(TableMethods, LinearAddAddsTheWeightedSourceInTheTablesSpace)
{
    // back[4d + ((4s x 0xFFFF) >> 16)]: 100 over 100 is back[400 + 399] = 199;
    // 200 over 200 is back[1599], stopped at 255; black over 50 leaves 50.
    EXPECT_EQ(blend_one(&blend_row_m1_unmasked, 0xFFFF, 0xFF64C800, 0x7764C832), 0x77C7FF32u);
    // The other variants treat transparent pixels too: inv_masked at t = 255.
    EXPECT_EQ(blend_one(&blend_row_m1_inv_masked, 0xFFFF, 0xFF640000, 0x77640000), 0x77C70000u);
    // Its `masked` function leaves them.
    EXPECT_EQ(blend_one(&blend_row_m1_masked, 0xFFFF, 0xFF640000, 0x77640000), 0x77640000u);
}

TEST_F(TableMethods, LinearCurveMixesAlongTheSquareOfTheWeight)
{
    // w = 0x8000: W2 = 16384, W1 = 16383. 200 over 0: mid = 50, and
    // back[F[50] + ((800 x 16383) >> 16)] = back[200 + 199] = 99.
    EXPECT_EQ(blend_one(&blend_row_m25_unmasked, 0x8000, 0x00C80000, 0x33000000), 0x33630000u);
    // Full weight gives the source exactly.
    EXPECT_EQ(blend_one(&blend_row_m25_unmasked, 0xFFFF, 0x00123456, 0x33ABCDEF), 0x33123456u);
}

// ---- The mask view

TEST_F(RowBlendTest, MaskViewWritesTheGreyOfTheSourceTopByte)
{
    for (const uint8_t vector : {uint8_t(0), uint8_t(1)}) {
        g_mmx_available = vector;
        FloaterRecord picture{};
        picture.show_mask = 1;
        picture.opacity = 0xFFFF;
        picture.composite_method = 19;
        select_row_blender(&picture);
        uint32_t dest = 0x3C123456;
        const uint32_t source = 0x40FFFFFF;
        g_row_blender(&dest, &source, 1);
        EXPECT_EQ(dest, 0x3C404040u);
        // At 0x8000 it mixes halfway toward the grey: 255 / 2 and 64 / 2,
        // half-unit noise rounding 127.5 up and 32.0 to itself.
        picture.opacity = 0x8000;
        select_row_blender(&picture);
        std::vector<uint32_t> row = {0x11000000, 0x22000000};
        const std::vector<uint32_t> sources = {0xFF000000, 0x40FFFFFF};
        g_row_blender(row.data(), sources.data(), 2);
        EXPECT_EQ(row[0], 0x11808080u);
        EXPECT_EQ(row[1], 0x22202020u);
    }
}

} // namespace
} // namespace row_blend_methods_test
