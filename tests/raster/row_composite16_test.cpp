// The 5-5-5 compositing rows and mixes: worked values of the documented
// formulas, the fast paths of the normal method at full opacity, the weights
// below it, and the methods that leave 16-bit rows alone.
#include <gtest/gtest.h>

#include <string>

#include "raster/row_composite16.h"

namespace {

constexpr int32_t kOpaque16 = 0x10000;
constexpr int32_t kHalf16 = 0x8000;

// ---- Mixes

struct Mix16Case {
    const char* name;
    uint16_t a, b;
    int32_t w;
    uint16_t want;
};
const Mix16Case kMix16Cases[] = {
    {"HalfWay", 0x0000, 0x7FFF, 0x8000, 0x4210},     // (31 x 16384 + 16384) >> 15 = 16
    {"HalfWayDown", 0x7FFF, 0x0000, 0x8000, 0x4210}, // 31 + ((-31 x 16384 + 16384) >> 15) = 16
    {"KeepsAsFlag", 0x8000, 0x7FFF, 0x8000, 0xC210}, // the flag is a's
    {"FullIsB", 0x1234, 0xFFFF, 0x10000, 0xFFFF},    // b whole, flag included
    {"AboveFullIsB", 0x1234, 0xFFFF, 0x30000, 0xFFFF},
    {"ZeroIsA", 0x9234, 0x0000, 0, 0x9234},
    {"NegativeIsA", 0x9234, 0x0000, -5, 0x9234},
    {"AlmostFull", 0x0000, 0xFFFF, 0xFFFF, 0x7FFF}, // h = 0x7FFF: 31 in each channel, a's flag
};

class MixPixel16 : public testing::TestWithParam<Mix16Case> {};

TEST_P(MixPixel16, WorkedValue)
{
    const Mix16Case& c = GetParam();
    EXPECT_EQ(mix_pixel16(c.a, c.b, c.w), c.want);
}

INSTANTIATE_TEST_SUITE_P(Cases, MixPixel16, testing::ValuesIn(kMix16Cases),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

TEST(MixColors555, DropsTheFlag)
{
    EXPECT_EQ(mix_colors555_weight(0x8000, 0x7FFF, 0x8000), 0x4210);
    EXPECT_EQ(mix_colors555_weight(0x9234, 0x9234, 0xFFFF), 0x1234);
    EXPECT_EQ(mix_colors555_weight(0x0000, 0x7FFF, 0xFFFF), 0x7FFF); // (31 x 32767 + 16384) >> 15 = 31
    EXPECT_EQ(mix_colors555_weight(0x7FFF, 0x0000, 0), 0x7FFF);
}

// ---- The eight rows, each over one pixel with one source and one coverage

uint16_t g_source = 0; // the source pixel of the row functions
int32_t g_cov32 = 0;   // 16.16 coverage
uint8_t g_cov8 = 0;    // byte coverage, or transparency for the trans8 row
uint16_t g_mask = 0;   // the mask pixel of the flag-row colour function
uint16_t g_color = 0;  // the colour of the colour functions

// The rows of kRows, in order.
enum class Row16 { Cov32, Cov8, Flag, ColorFlagRow, ColorCov32, ColorCov8, ColorTrans8, Color };

using RowRun = void (*)(int16_t method, int32_t opacity, uint16_t* row, int16_t count);
struct RowFunction {
    const char* name;
    RowRun run;
    bool transparency = false; // reads g_cov8 as transparency (0 covers fully)
};
const RowFunction kRows[] = {
    {"Cov32", [](int16_t m, int32_t o, uint16_t* d,
                 int16_t n) { composite_row16_cov32(m, o, d, &g_source, &g_cov32, n); }},
    {"Cov8", [](int16_t m, int32_t o, uint16_t* d,
                int16_t n) { composite_row16_cov8(m, o, d, &g_source, &g_cov8, n); }},
    {"Flag",
     [](int16_t m, int32_t o, uint16_t* d, int16_t n) { composite_row16_flag(m, o, d, &g_source, n); }},
    {"ColorFlagRow", [](int16_t m, int32_t o, uint16_t* d,
                        int16_t n) { composite_color_row16_flagrow(m, o, d, &g_mask, n, g_color); }},
    {"ColorCov32",
     [](int16_t m, int32_t o, uint16_t* d, int16_t n) { composite_row16(m, o, d, g_color, &g_cov32, n); }},
    {"ColorCov8", [](int16_t m, int32_t o, uint16_t* d,
                     int16_t n) { composite_color_row16_cov8(m, o, d, g_color, &g_cov8, n); }},
    {"ColorTrans8",
     [](int16_t m, int32_t o, uint16_t* d, int16_t n) {
         composite_color_row16_trans8(m, o, d, g_color, &g_cov8, n);
     },
     true},
    {"Color",
     [](int16_t m, int32_t o, uint16_t* d, int16_t n) { composite_color_row16(m, o, d, g_color, n); }},
};

const RowFunction& row16(Row16 row)
{
    return kRows[int(row)];
}

// Full coverage of every kind.
void set_full_coverage(const RowFunction& f)
{
    g_cov32 = 0x10000;
    g_cov8 = f.transparency ? 0 : 255;
    g_mask = 0x8000;
}

uint16_t run_one(const RowFunction& f, int16_t method, int32_t opacity, uint16_t destination)
{
    f.run(method, opacity, &destination, 1);
    return destination;
}

// Methods 0 and 6 change a pixel the paint fully covers; 1 to 5 and 7 to 17
// do nothing in 16 bits.
class Methods16 : public testing::TestWithParam<int16_t> {};

TEST_P(Methods16, OnlyNormalAndMultiplyAct)
{
    const int16_t method = GetParam();
    const bool acts = method == 0 || method == 6;
    g_source = 0x9FFF; // flagged, channels 7, 31, 31
    g_color = 0x1CFF;  // channels 7, 7, 31
    for (const RowFunction& f : kRows) {
        set_full_coverage(f);
        for (const int32_t opacity : {kOpaque16, kHalf16}) {
            const uint16_t before = 0x1234; // channels 4, 17, 20
            EXPECT_EQ(run_one(f, method, opacity, before) != before, acts) << f.name << " at " << opacity;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AllMethods, Methods16, testing::Range<int16_t>(0, 18),
                         [](const auto& case_info) { return "Method" + std::to_string(case_info.param); });

TEST(Composite16, NoOpacityOrNoPixelsDoNothing)
{
    g_source = 0x9FFF;
    g_color = 0x7FFF;
    for (const RowFunction& f : kRows) {
        set_full_coverage(f);
        for (const int16_t method : {0, 6}) {
            EXPECT_EQ(run_one(f, method, 0, 0x1234), 0x1234) << f.name;
            uint16_t row = 0x1234;
            f.run(method, kOpaque16, &row, 0);
            f.run(method, kOpaque16, &row, -3);
            EXPECT_EQ(row, 0x1234) << f.name;
        }
    }
}

// Multiply: 31 x 31 >> 5 = 30 in every channel; the flag is the source's.
TEST(Composite16, MultiplyWhiteByWhite)
{
    g_color = 0x7FFF;
    EXPECT_EQ(run_one(row16(Row16::Color), 6, kOpaque16, 0x7FFF), 0x7BDE);
    EXPECT_EQ(run_one(row16(Row16::Color), 6, kOpaque16, 0xFFFF), 0x7BDE); // the colour has no flag
    g_source = 0xFFFF;
    g_cov32 = 0x10000;
    EXPECT_EQ(run_one(row16(Row16::Cov32), 6, kOpaque16, 0x7FFF), 0xFBDE);
    // Half opacity: x = 16 x 31 >> 5 = 15, then 31 + ((-16 x 16384 + 16384) >> 15) = 23.
    g_color = 0x4210;
    EXPECT_EQ(run_one(row16(Row16::Color), 6, kHalf16, 0x7FFF), 0x5EF7);
}

// ---- Method 0 at full opacity

struct FastCase {
    const char* name;
    Row16 row;
    uint16_t source_or_color;
    int32_t coverage; // the 16.16 value, or the byte, or the mask pixel's flag
    uint16_t destination, want;
};
const FastCase kFastCases[] = {
    {"Cov32FullCopiesTheFlag", Row16::Cov32, 0x9234, 0x10000, 0x0000, 0x9234},
    {"Cov32AboveFull", Row16::Cov32, 0x9234, 0x30000, 0x0000, 0x9234},
    {"Cov32PartlyMixesKeepingTheFlag", Row16::Cov32, 0xFFFF, 0xFFFF, 0x0000, 0x7FFF},
    {"Cov32None", Row16::Cov32, 0xFFFF, 0, 0x1234, 0x1234},
    {"Cov32Negative", Row16::Cov32, 0xFFFF, -1, 0x1234, 0x1234},
    {"Cov8FullCopies", Row16::Cov8, 0x9234, 255, 0x0000, 0x9234},
    {"Cov8Half", Row16::Cov8, 0x7FFF, 128, 0x8000, 0xC210}, // 128 x 257: (31 x 16448 + 16384) >> 15 = 16
    {"Cov8None", Row16::Cov8, 0x7FFF, 0, 0x1234, 0x1234},
    {"FlagSetStores", Row16::Flag, 0x9234, 0, 0x0000, 0x9234},
    {"FlagClearSkips", Row16::Flag, 0x1234, 0, 0x0000, 0x0000},
    {"MaskFlagStoresTheColor", Row16::ColorFlagRow, 0x1234, 0x8000, 0x8000, 0x1234},
    {"MaskNoFlagSkips", Row16::ColorFlagRow, 0x1234, 0x7FFF, 0x8000, 0x8000},
    {"ColorCov32Full", Row16::ColorCov32, 0x1234, 0x10000, 0xFFFF, 0x1234},
    // floor(31 x 16384 / 32768) = 15, no rounding term; the destination's flag stays.
    {"ColorCov32PartlyFloors", Row16::ColorCov32, 0x7FFF, 0x8000, 0x8000, 0xBDEF},
    // Toward black the share is taken off: 31 - floor(31 x 16384 / 32768) = 16.
    {"ColorCov32TowardBlack", Row16::ColorCov32, 0x0000, 0x8000, 0x7FFF, 0x4210},
    {"ColorCov32FullBlack", Row16::ColorCov32, 0x0000, 0x10000, 0xFFFF, 0x0000},
    {"ColorCov32None", Row16::ColorCov32, 0x7FFF, 0, 0x1234, 0x1234},
    {"ColorCov8FullKeepsTheFlag", Row16::ColorCov8, 0x1234, 255, 0x8000, 0x9234},
    {"ColorCov8FullTakesNoFlag", Row16::ColorCov8, 0x9234, 255, 0x0000, 0x1234},
    {"ColorCov8Half", Row16::ColorCov8, 0x7FFF, 128, 0x8000, 0xC210},
    {"Trans0StoresTheColor", Row16::ColorTrans8, 0x1234, 0, 0x8000, 0x1234},
    {"Trans255Skips", Row16::ColorTrans8, 0x1234, 255, 0x8000, 0x8000},
    {"Trans127", Row16::ColorTrans8, 0x7FFF, 127, 0x8000, 0xC210}, // (255 - 127) x 257
    {"NoCoverageFills", Row16::Color, 0x1234, 0, 0xFFFF, 0x1234},
};

class FastPath16 : public testing::TestWithParam<FastCase> {};

TEST_P(FastPath16, WorkedValue)
{
    const FastCase& c = GetParam();
    g_source = g_color = c.source_or_color;
    g_cov32 = c.coverage;
    g_cov8 = uint8_t(c.coverage);
    g_mask = uint16_t(c.coverage);
    EXPECT_EQ(run_one(row16(c.row), 0, kOpaque16, c.destination), c.want);
}

INSTANTIATE_TEST_SUITE_P(Cases, FastPath16, testing::ValuesIn(kFastCases),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

// ---- Below full opacity every row mixes by its weight

struct WeightCase {
    const char* name;
    Row16 row;
    int32_t coverage;
    uint16_t destination, want;
};
// Opacity 0x8000 over a destination of black, the paint white:
// 16.16 coverage 1.0 gives w = (4096 x 32768) >> 12 = 32768 (16 per channel),
// a byte of 255 gives (4096 x 32767) >> 12 = 32767 (15 per channel), the flag
// rows and the plain colour weigh the opacity itself.
const WeightCase kWeightCases[] = {
    {"Cov32", Row16::Cov32, 0x10000, 0x0000, 0x4210},
    {"Cov32None", Row16::Cov32, 0, 0x0000, 0x0000},
    {"Cov8", Row16::Cov8, 255, 0x8000, 0xBDEF},
    {"Cov8None", Row16::Cov8, 0, 0x8000, 0x8000},
    {"Flag", Row16::Flag, 0, 0x0000, 0x4210},
    {"ColorFlagRow", Row16::ColorFlagRow, 0x8000, 0x0000, 0x4210},
    {"ColorFlagRowNoFlag", Row16::ColorFlagRow, 0x7FFF, 0x0000, 0x0000},
    {"ColorCov32Rounds", Row16::ColorCov32, 0x10000, 0x0000, 0x4210},
    {"ColorCov8", Row16::ColorCov8, 255, 0x0000, 0x3DEF},
    {"ColorTrans8", Row16::ColorTrans8, 0, 0x0000, 0x3DEF},
    {"ColorTrans8None", Row16::ColorTrans8, 255, 0x0000, 0x0000},
    {"Color", Row16::Color, 0, 0x8000, 0xC210},
};

class Weights16 : public testing::TestWithParam<WeightCase> {};

TEST_P(Weights16, HalfOpacity)
{
    const WeightCase& c = GetParam();
    g_source = 0xFFFF; // flagged white
    g_color = 0x7FFF;
    g_cov32 = c.coverage;
    g_cov8 = uint8_t(c.coverage);
    g_mask = uint16_t(c.coverage);
    EXPECT_EQ(run_one(row16(c.row), 0, kHalf16, c.destination), c.want);
}

INSTANTIATE_TEST_SUITE_P(Cases, Weights16, testing::ValuesIn(kWeightCases),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

// A row of several pixels, each by its own coverage: the half-covered one
// keeps red and blue at 31 and takes green to 31 + ((-31 x 16448 + 16384) >> 15) = 15.
TEST(Composite16, WholeRows)
{
    uint16_t row[5] = {0x0000, 0x8000, 0x1234, 0x7FFF, 0x4210};
    const uint8_t coverage[5] = {255, 0, 255, 128, 0};
    composite_color_row16_cov8(0, kOpaque16, row, 0x7C1F, coverage, 5);
    const uint16_t want[5] = {0x7C1F, 0x8000, 0x7C1F, 0x7DFF, 0x4210};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(row[i], want[i]) << i;
}

} // namespace
