// The engine's row compositors: the method table at pinned weights, the
// coverage kinds, the rules of method 0 at full opacity, the dashed row, and
// the calls that must change nothing.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <vector>

#include "raster/engine_random.h"
#include "raster/row_composite.h"
#include "raster/vector_switch.h"

namespace {

using namespace engine_composite;

// Both builds of the kernels run every test that uses this fixture: the
// AVX2 one (where the processor has it) and the portable one.
class BothKernels : public testing::TestWithParam<bool> {
  protected:
    void SetUp() override { old_ = set_kernels_allow_avx2(GetParam()); }
    void TearDown() override { set_kernels_allow_avx2(old_); }
    bool old_ = true;
};
std::string kernel_name(const testing::TestParamInfo<bool>& info)
{
    return info.param ? "avx2" : "portable";
}
// A table row's name and the kernels it runs on.
template <class Case> std::string case_name(const testing::TestParamInfo<std::tuple<Case, bool>>& info)
{
    return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "_avx2" : "_portable");
}

// 9 pixels: one AVX2 step and one pixel of portable tail.
constexpr int16_t kRow = 9;
using Row = std::vector<uint32_t>;

void seed_engine_random(int32_t state)
{
    g_engineRandomState = state;
    g_engineRandomSeeded = 1;
}

// ---- The method table at pinned weights

// Source, destination, and the result at weights 0x10000, 0x8000 and 0x2008
// (h = w >> 1 = 0x8000, 0x4000, 0x1004). Worked from the formulas, e.g.
// normal, pair 1 at 0x8000: red 50 + ((150 x 16384 + 16384) >> 15) = 125,
// green 125 + ((-5 x 16384 + 16384) >> 15) = 123, blue 230 + ((-210 x 16384 +
// 16384) >> 15) = 125: 0x907D7B7D; difference at full weight is |d - s| with
// the destination's top byte: 0x909605D2; pair 2 is darker by luma (12834
// against 15344), so luma lighten leaves it; pair 3's source is grey, so
// the saturation method leaves it.
constexpr std::array<std::array<uint32_t, 2>, 3> kPairs = {{
    {0x20C87814, 0x90327DE6},
    {0x00FF4080, 0xFF80C010},
    {0x40808080, 0x00336699},
}};
constexpr std::array<int32_t, 3> kWeights = {0x10000, 0x8000, 0x2008};

struct MethodCase {
    const char* name;
    int16_t method;
    uint32_t want[3][3]; // [pair][weight]
};
const MethodCase kMethodCases[] = {
    {"normal",
     0,
     {{0x20C87814, 0x907D7B7D, 0x90457CCC},
      {0x00FF4080, 0xFFC08048, 0xFF90B01E},
      {0x40808080, 0x005A738D, 0x003D6996}}},
    {"hls_color",
     1,
     {{0x90EA962E, 0x908E8A8A, 0x904980CF},
      {0xFFD00046, 0xFFA8602B, 0xFF8AA817},
      {0x00666666, 0x004D6680, 0x00396693}}},
    {"invert",
     2,
     {{0x6FCD8219, 0x90808080, 0x90457ECC},
      {0x007F3FEF, 0xFF808080, 0xFF80B02C},
      {0xFFCC9966, 0x00808080, 0x00466C93}}},
    {"luma_lighten",
     3,
     {{0x20C87814, 0x907D7B7D, 0x90457CCC},
      {0xFF80C010, 0xFF80C010, 0xFF80C010},
      {0x40808080, 0x005A738D, 0x003D6996}}},
    {"hls_variant",
     4,
     {{0x90E69A32, 0x908C8C8C, 0x904981CF},
      {0xFF3CC010, 0xFF5EC010, 0xFF77C010},
      {0x00999933, 0x00668066, 0x00406C8C}}},
    {"multiply",
     6,
     {{0x20273A11, 0x902D5C7C, 0x903175CB},
      {0x007F3008, 0xFF80780C, 0xFF80AE0F},
      {0x4019334C, 0x00264D73, 0x0030608F}}},
    {"screen",
     7,
     {{0x20D3BBE8, 0x90839CE7, 0x904685E6},
      {0x00FFD088, 0xFFC0C84C, 0xFF90C21F},
      {0x409AB3CD, 0x00678DB3, 0x004070A0}}},
    {"overlay",
     8,
     {{0x204E75D0, 0x904079DB, 0x90367CE3},
      {0x00FFA010, 0xFFC0B010, 0xFF90BC10},
      {0x40336699, 0x00336699, 0x00336699}}},
    {"soft_light",
     9,
     {{0x204E7CB6, 0x90407DCE, 0x90367DE0},
      {0x009FA810, 0xFF90B410, 0xFF84BD10},
      {0x40336699, 0x00336699, 0x00336699}}},
    {"hard_light",
     10,
     {{0x20A67524, 0x906C7985, 0x90417CCE},
      {0x00FF6010, 0xFFC09010, 0xFF90B410},
      {0x40336699, 0x00336699, 0x00336699}}},
    {"darken",
     11,
     {{0x20327814, 0x90327B7D, 0x90327CCC},
      {0x00804010, 0xFF808010, 0xFF80B010},
      {0x40336680, 0x0033668D, 0x00336696}}},
    {"lighten",
     12,
     {{0x20C87DE6, 0x907D7DE6, 0x90457DE6},
      {0x00FFC080, 0xFFC0C048, 0xFF90C01E},
      {0x40808099, 0x005A7399, 0x003D6999}}},
    {"difference",
     13,
     {{0x909605D2, 0x903241DC, 0x90196EE3},
      {0xFF7F8070, 0xFF00A030, 0xFF60B800},
      {0x004D1A19, 0x000D2659, 0x00235689}}},
    {"hsv_hue",
     14,
     {{0x90E69333, 0x908C888D, 0x904980D0},
      {0xFFC0114A, 0xFFA0692D, 0xFF88AA17},
      {0x00333399, 0x00334D99, 0x00336099}}},
    {"hsv_saturation",
     15,
     {{0x901865E6, 0x902571E6, 0x902F7AE6},
      {0xFF88C031, 0xFF84C021, 0xFF81C014},
      {0x00336699, 0x00336699, 0x00336699}}},
    {"hsv_color",
     16,
     {{0x90E68718, 0x908C827F, 0x90497ECC},
      {0xFFC0315F, 0xFFA07938, 0xFF88AE1A},
      {0x00999999, 0x00668099, 0x00406C99}}},
    {"hsv_value",
     17,
     {{0x902C66C8, 0x902F72D7, 0x90317AE2},
      {0xFFA3FF16, 0xFF92E013, 0xFF84C811},
      {0x002B5280, 0x002F5C8D, 0x00326396}}},
};

class MethodTable : public testing::TestWithParam<std::tuple<MethodCase, bool>> {
  protected:
    void SetUp() override { old_ = set_kernels_allow_avx2(std::get<1>(GetParam())); }
    void TearDown() override { set_kernels_allow_avx2(old_); }
    bool old_ = true;
};

// The colour at opacity w, and a source row through 16.16 coverage 1.0 at
// opacity w (weight ((w >> 3) x 0x8000) >> 12 = w for these weights).
TEST_P(MethodTable, ColourAndRowGiveTheWorkedValues)
{
    const MethodCase& c = std::get<0>(GetParam());
    const std::vector<int32_t> full(kRow, 0x10000);
    for (size_t p = 0; p < kPairs.size(); ++p) {
        const auto [s, d] = kPairs[p];
        for (size_t k = 0; k < kWeights.size(); ++k) {
            Row by_colour(kRow, d);
            composite_color_row(c.method, kWeights[k], by_colour.data(), s, kRow);
            EXPECT_EQ(by_colour, Row(kRow, c.want[p][k])) << "colour, pair " << p << ", weight " << k;

            Row by_row(kRow, d);
            const Row src(kRow, s);
            composite_row_cov32(c.method, kWeights[k], by_row.data(), src.data(), full.data(), kRow);
            EXPECT_EQ(by_row, Row(kRow, c.want[p][k])) << "row, pair " << p << ", weight " << k;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Methods, MethodTable,
                         testing::Combine(testing::ValuesIn(kMethodCases), testing::Bool()),
                         case_name<MethodCase>);

// ---- Per-channel edges, at full weight (composite_color_row, opacity 1.0)

struct ChannelEdge {
    const char* name;
    int16_t method;
    uint32_t s, d, want;
};
const ChannelEdge kChannelEdges[] = {
    // (255 x 255) >> 8 = 254
    {"multiply_white_over_white", kMultiply, 0x00FFFFFF, 0x00FFFFFF, 0x00FEFEFE},
    {"screen_black_over_black", kScreen, 0x00000000, 0x00000000, 0x00000000},
    {"screen_white_over_anything", kScreen, 0x00FFFFFF, 0x00123456, 0x00FFFFFF},
    // red d = 127: 2 x 200 x 127 / 255 = 199; green d = 128: 255 - 255 x 55 / 255 = 200
    {"overlay_decides_by_destination", kOverlay, 0x00C8C800, 0x007F8000, 0x00C7C800},
    // red s = 127: 2 x 127 x 200 / 255 = 199; green s = 128: 255 - 255 x 55 / 255 = 200
    {"hard_light_decides_by_source", kHardLight, 0x007F8000, 0x00C8C800, 0x00C7C800},
    {"darken_of_equal_channels", kDarken, 0x00404040, 0x00404040, 0x00404040},
};

class ChannelEdges : public testing::TestWithParam<std::tuple<ChannelEdge, bool>> {
  protected:
    void SetUp() override { old_ = set_kernels_allow_avx2(std::get<1>(GetParam())); }
    void TearDown() override { set_kernels_allow_avx2(old_); }
    bool old_ = true;
};

TEST_P(ChannelEdges, GiveTheDocumentedChannels)
{
    const ChannelEdge& c = std::get<0>(GetParam());
    Row row(kRow, c.d);
    composite_color_row(c.method, kFullOpacity, row.data(), c.s, kRow);
    EXPECT_EQ(row, Row(kRow, c.want));
}

INSTANTIATE_TEST_SUITE_P(Edges, ChannelEdges,
                         testing::Combine(testing::ValuesIn(kChannelEdges), testing::Bool()),
                         case_name<ChannelEdge>);

// ---- Difference and dissolve at the ends of the weight

TEST_P(BothKernels, DifferenceAtWeightZeroLeavesAndAtFullGivesTheAbsoluteDifference)
{
    const Row src(kRow, 0x11C87814);
    const std::vector<uint8_t> none(kRow, 0);
    Row row(kRow, 0x90327DE6);
    composite_row_cov8(kDifference, 0x8000, row.data(), src.data(), none.data(), kRow);
    EXPECT_EQ(row, Row(kRow, 0x90327DE6));
    const std::vector<int32_t> full(kRow, 0x10000);
    composite_row_cov32(kDifference, kFullOpacity, row.data(), src.data(), full.data(), kRow);
    EXPECT_EQ(row, Row(kRow, 0x909605D2));
}

// Coverage beyond 1.0 gives weights above 1.0: the difference takes them as
// 1.0 instead of letting a channel run into its neighbour.
TEST_P(BothKernels, DifferenceAboveFullWeightStaysInItsBytes)
{
    const Row src(kRow, 0x00FFFFFF);
    const std::vector<int32_t> over(kRow, 0x30000); // weight ((0x8000 >> 3) x 0x18000) >> 12 = 0x18000
    Row row(kRow, 0x80000000);
    composite_row_cov32(kDifference, 0x8000, row.data(), src.data(), over.data(), kRow);
    EXPECT_EQ(row, Row(kRow, 0x80FFFFFF));
}

TEST(Dissolve, CopiesWhereTheDrawIsWithinTheWeight)
{
    // From state 1 the generator gives 16807, 282475249, 1622650073 and
    // 984943658, whose draws (state >> 12) & 0xFFFF are 4, 3427, 2938, 43856.
    seed_engine_random(1);
    Row row(4, 0x90327DE6);
    composite_color_row(kDissolve, 3000, row.data(), 0x20C87814, 4);
    EXPECT_EQ(row, (Row{0x20C87814, 0x90327DE6, 0x20C87814, 0x90327DE6}));
    EXPECT_EQ(g_engineRandomState, 984943658);
}

TEST(Dissolve, FullWeightCopiesEveryPixel)
{
    seed_engine_random(1);
    Row row(kRow, 0x90327DE6);
    composite_color_row(kDissolve, kFullOpacity, row.data(), 0x20C87814, kRow);
    EXPECT_EQ(row, Row(kRow, 0x20C87814));
}

TEST(Dissolve, WeightZeroStillCopiesWhereTheDrawIsZero)
{
    // From state 175959625 the generator gives 0x10000000, 1879050292 and
    // 303744862, whose draws are 0, 0 and 8620.
    seed_engine_random(175959625);
    const Row src(3, 0x20C87814);
    const std::vector<uint8_t> none(3, 0);
    Row row(3, 0x90327DE6);
    composite_row_cov8(kDissolve, 0x8000, row.data(), src.data(), none.data(), 3);
    EXPECT_EQ(row, (Row{0x20C87814, 0x20C87814, 0x90327DE6}));
}

// ---- Coverage kinds: coverage 128 at opacity 0x8000 is weight
// ((0x8000 >> 3) x ((128 x 257) >> 1)) >> 12 = 16448, h = 8224, and moves a
// channel from 0 toward 255 by (255 x 8224 + 16384) >> 15 = 64. The 16.16
// coverage 0x8000 gives 16384 and the same 64.

TEST_P(BothKernels, EveryCoverageKindWeighsTheSame)
{
    const uint32_t white = 0x00FFFFFF;
    const uint32_t want = 0x00404040;
    const Row src(kRow, white);
    const Row src_127(kRow, 0x7FFFFFFF);  // top byte 127: coverage 128
    const Row mask_127(kRow, 0x7F000000); // the same as a mask row
    const std::vector<uint8_t> cov8(kRow, 128);
    const std::vector<uint8_t> trans(kRow, 127);
    const std::vector<int32_t> cov32(kRow, 0x8000);

    Row row(kRow, 0);
    composite_row_cov8(kNormal, 0x8000, row.data(), src.data(), cov8.data(), kRow);
    EXPECT_EQ(row, Row(kRow, want)) << "row cov8";
    row.assign(kRow, 0);
    composite_row_cov32(kNormal, 0x8000, row.data(), src.data(), cov32.data(), kRow);
    EXPECT_EQ(row, Row(kRow, want)) << "row cov32";
    row.assign(kRow, 0);
    composite_row_trans(kNormal, 0x8000, row.data(), src_127.data(), kRow);
    EXPECT_EQ(row, Row(kRow, want)) << "row trans";
    row.assign(kRow, 0);
    composite_color_row_maskrow(kNormal, 0x8000, row.data(), mask_127.data(), kRow, white);
    EXPECT_EQ(row, Row(kRow, want)) << "colour mask row";
    row.assign(kRow, 0);
    composite_color_row_cov32(kNormal, 0x8000, row.data(), white, cov32.data(), kRow);
    EXPECT_EQ(row, Row(kRow, want)) << "colour cov32";
    row.assign(kRow, 0);
    composite_color_row_cov8(kNormal, 0x8000, row.data(), white, cov8.data(), kRow);
    EXPECT_EQ(row, Row(kRow, want)) << "colour cov8";
    row.assign(kRow, 0);
    composite_color_row_trans8(kNormal, 0x8000, row.data(), white, trans.data(), kRow);
    EXPECT_EQ(row, Row(kRow, want)) << "colour trans8";
}

// ---- Method 0 at opacity 1.0

// s 0x11FFFFFF over d 0x80000000.
TEST_P(BothKernels, FullOpacityRowCov32)
{
    const int32_t coverage[] = {0x10000, 0xFFFF, 0x8001, 0, -5, 0x20000};
    // 0xFFFF: h = 0x7FFF, (255 x 32767 + 16384) >> 15 = 255, d's top byte.
    // 0x8001: h = 0x4000, (255 x 16384 + 16384) >> 15 = 128.
    const Row want = {0x11FFFFFF, 0x80FFFFFF, 0x80808080, 0x80000000, 0x80000000, 0x11FFFFFF};
    const Row src(want.size(), 0x11FFFFFF);
    Row row(want.size(), 0x80000000);
    composite_row_cov32(kNormal, kFullOpacity, row.data(), src.data(), coverage, int16_t(row.size()));
    EXPECT_EQ(row, want);
}

TEST_P(BothKernels, FullOpacityByteCoverageFamilies)
{
    // Coverage 255, 128 (weight 128 x 257: h = 16448, (255 x 16448 + 16384)
    // >> 15 = 128) and 0, as coverage bytes, source top bytes, mask-row top
    // bytes and transparency bytes.
    const Row want = {0x11FFFFFF, 0x80808080, 0x80000000};
    const std::vector<uint8_t> cov = {255, 128, 0};
    const std::vector<uint8_t> trans = {0, 127, 255};
    const Row src(3, 0x11FFFFFF);
    const Row src_trans = {0x00FFFFFF, 0x7FFFFFFF, 0xFFFFFFFF};
    const Row mask = {0x00000000, 0x7F000000, 0xFF000000};

    Row row(3, 0x80000000);
    composite_row_cov8(kNormal, kFullOpacity, row.data(), src.data(), cov.data(), 3);
    EXPECT_EQ(row, want) << "row cov8";
    row.assign(3, 0x80000000);
    composite_row_trans(kNormal, kFullOpacity, row.data(), src_trans.data(), 3);
    EXPECT_EQ(row, (Row{0x00FFFFFF, 0x80808080, 0x80000000})) << "row trans";
    row.assign(3, 0x80000000);
    composite_color_row_maskrow(kNormal, kFullOpacity, row.data(), mask.data(), 3, 0x11FFFFFF);
    EXPECT_EQ(row, want) << "colour mask row";
    row.assign(3, 0x80000000);
    composite_color_row_trans8(kNormal, kFullOpacity, row.data(), 0x11FFFFFF, trans.data(), 3);
    EXPECT_EQ(row, want) << "colour trans8";
    // The colour through byte coverage keeps the destination's top byte.
    row.assign(3, 0x80000000);
    composite_color_row_cov8(kNormal, kFullOpacity, row.data(), 0x11FFFFFF, cov.data(), 3);
    EXPECT_EQ(row, (Row{0x80FFFFFF, 0x80808080, 0x80000000})) << "colour cov8";
}

// The colour through 16.16 coverage steps by a truncated amount; the black
// colour word by a step of its own that rounds the other way.
TEST_P(BothKernels, FullOpacityColourCov32)
{
    // k 0x8001: h = 0x4000. From 0 toward 255: floor(255 x 16384 / 32768) =
    // 127 (the rounded mix gives 128). From 255 toward 0: 255 + floor(-127.5)
    // = 127; the black word instead: 255 - floor(127.5) = 128.
    const int32_t coverage[] = {0x8001, 0x10000, 0, 0x8001};
    Row row = {0x40000000, 0x40000000, 0x40000000, 0x40000000};
    composite_color_row_cov32(kNormal, kFullOpacity, row.data(), 0x22FFFFFF, coverage, 4);
    EXPECT_EQ(row, (Row{0x407F7F7F, 0x22FFFFFF, 0x40000000, 0x407F7F7F}));

    row = {0x40FFFFFF, 0x40FFFFFF, 0x40FFFFFF, 0x40FFFFFF};
    composite_color_row_cov32(kNormal, kFullOpacity, row.data(), 0x01000000, coverage, 4);
    EXPECT_EQ(row, (Row{0x407F7F7F, 0x01000000, 0x40FFFFFF, 0x407F7F7F}));

    row = {0x40FFFFFF, 0x40FFFFFF, 0x40FFFFFF, 0x40FFFFFF};
    composite_color_row_cov32(kNormal, kFullOpacity, row.data(), 0x00000000, coverage, 4);
    EXPECT_EQ(row, (Row{0x40808080, 0x00000000, 0x40FFFFFF, 0x40808080}));
}

TEST_P(BothKernels, FullOpacityColourRowFills)
{
    Row row(kRow, 0x80123456);
    composite_color_row(kNormal, kFullOpacity, row.data(), 0x11ABCDEF, kRow);
    EXPECT_EQ(row, Row(kRow, 0x11ABCDEF));
}

// ---- Calls that change nothing

// Every function once, on a row of kRow pixels of 0x80336699.
void call_every_function(int16_t method, int32_t opacity, int16_t count, uint32_t* dst)
{
    static const Row src(kRow, 0x20C87814);
    static const std::vector<uint8_t> cov8(kRow, 200);
    static const std::vector<int32_t> cov32(kRow, 0xC000);
    static const uint8_t pattern[] = {1, 0, 1};
    composite_row_cov32(method, opacity, dst, src.data(), cov32.data(), count);
    composite_row_cov8(method, opacity, dst, src.data(), cov8.data(), count);
    composite_row_trans(method, opacity, dst, src.data(), count);
    composite_color_row_maskrow(method, opacity, dst, src.data(), count, 0x20C87814);
    composite_color_row_cov32(method, opacity, dst, 0x20C87814, cov32.data(), count);
    composite_color_row_cov8(method, opacity, dst, 0x20C87814, cov8.data(), count);
    composite_color_row_trans8(method, opacity, dst, 0x20C87814, cov8.data(), count);
    composite_color_row(method, opacity, dst, 0x20C87814, count);
    if (method == kNormal) {
        composite_color_row_dashed(opacity, dst, 0x20C87814, cov32.data(), count, pattern, 3, 0);
        mask_row_composite_cov8(opacity, dst, src.data(), cov8.data(), count);
        mask_row_composite(opacity, dst, src.data(), count);
        mask_row_composite_color_cov8(opacity, dst, 0x20C87814, cov8.data(), count);
        mask_row_composite_color(opacity, dst, 0x20C87814, count);
    }
}

TEST_P(BothKernels, OpacityZeroOrNoPixelsChangeNothingForAnyMethod)
{
    seed_engine_random(1);
    for (int16_t method = 0; method < kMethodCount; ++method) {
        using Call = std::pair<int32_t, int16_t>;
        for (const auto& [opacity, count] :
             {Call{0, kRow}, Call{0x8000, 0}, Call{0x10000, -3}, Call{0x10000, 0}}) {
            Row row(kRow, 0x80336699);
            call_every_function(method, opacity, count, row.data());
            EXPECT_EQ(row, Row(kRow, 0x80336699)) << "method " << method << ", opacity " << opacity;
        }
    }
    EXPECT_EQ(g_engineRandomState, 1) << "the dissolve drew";
}

TEST_P(BothKernels, MethodsOutsideTheTableDoNothing)
{
    seed_engine_random(1);
    for (const int16_t method : {int16_t(-1), kMethodCount, int16_t(100), int16_t(-32768)}) {
        for (const int32_t opacity : {0x8000, 0x10000}) {
            Row row(kRow, 0x80336699);
            call_every_function(method, opacity, kRow, row.data());
            EXPECT_EQ(row, Row(kRow, 0x80336699)) << "method " << method;
        }
    }
    EXPECT_EQ(g_engineRandomState, 1);
}

// ---- Top bytes: below full weight every method but the dissolve keeps the
// destination's top byte; the HLS and HSV methods and the difference keep it
// at full weight too.

TEST_P(BothKernels, MethodsKeepTheDestinationsTopByte)
{
    std::mt19937 rng(7);
    Row src(64), dst(64);
    std::vector<uint8_t> cov(64);
    for (auto& p : src)
        p = rng();
    for (auto& p : dst)
        p = rng();
    for (auto& c : cov)
        c = uint8_t(rng());
    for (int16_t method = 0; method < kMethodCount; ++method) {
        if (method == kDissolve)
            continue;
        for (const int32_t opacity : {0xFFFF, 0x4000}) {
            Row row = dst;
            composite_row_cov8(method, opacity, row.data(), src.data(), cov.data(), 64);
            for (size_t i = 0; i < row.size(); ++i)
                EXPECT_EQ(row[i] >> 24, dst[i] >> 24) << "method " << method << ", pixel " << i;
        }
        if (method == kHlsColor || method == kHlsVariant || method >= kDifference) {
            Row row = dst;
            composite_color_row(method, kFullOpacity, row.data(), src[0], 64);
            for (size_t i = 0; i < row.size(); ++i)
                EXPECT_EQ(row[i] >> 24, dst[i] >> 24) << "method " << method << " at full weight";
        }
    }
}

// ---- The dashed row

TEST_P(BothKernels, DashedRowSkipsWherePatternIsZero)
{
    const uint8_t pattern[] = {1, 1, 0};
    const std::vector<int32_t> full(6, 0x10000);
    // Start 1: pattern bytes 1, 0, 1, 1, 0, 1.
    Row row(6, 0x80000000);
    composite_color_row_dashed(kFullOpacity, row.data(), 0x11FFFFFF, full.data(), 6, pattern, 3, 1);
    EXPECT_EQ(row, (Row{0x11FFFFFF, 0x80000000, 0x11FFFFFF, 0x11FFFFFF, 0x80000000, 0x11FFFFFF}));
    // Below 1.0: coverage 1.0 at opacity 0x8000 is weight 0x8000, (255 x
    // 16384 + 16384) >> 15 = 128; a start of -2 is the same as 1.
    row.assign(6, 0x80000000);
    composite_color_row_dashed(0x8000, row.data(), 0x11FFFFFF, full.data(), 6, pattern, 3, -2);
    EXPECT_EQ(row, (Row{0x80808080, 0x80000000, 0x80808080, 0x80808080, 0x80000000, 0x80808080}));
}

// A black dash keeps its gaps where the coverage is full.
TEST_P(BothKernels, DashedRowInBlackKeepsItsGaps)
{
    const uint8_t pattern[] = {1, 0};
    const std::vector<int32_t> full(4, 0x10000);
    Row row(4, 0x80FFFFFF);
    composite_color_row_dashed(kFullOpacity, row.data(), 0x00000000, full.data(), 4, pattern, 2, 0);
    EXPECT_EQ(row, (Row{0x00000000, 0x80FFFFFF, 0x00000000, 0x80FFFFFF}));
}

TEST_P(BothKernels, DashedRowWithoutPatternDrawsNothing)
{
    const uint8_t pattern[] = {1};
    const std::vector<int32_t> full(4, 0x10000);
    Row row(4, 0x80FFFFFF);
    composite_color_row_dashed(kFullOpacity, row.data(), 0x11000000, full.data(), 4, pattern, 0, 0);
    EXPECT_EQ(row, Row(4, 0x80FFFFFF));
}

INSTANTIATE_TEST_SUITE_P(Kernels, BothKernels, testing::Bool(), kernel_name);

} // namespace
