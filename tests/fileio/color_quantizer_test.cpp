// The median cut on small hand-built pictures: the table's colours and their
// order, the corner and dominant-cell rules, saturation of the histogram,
// the inverse table's nearest colours and duplicate links, and the dithered
// mapping of grey rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "fileio/color_quantizer.h"
#include "fileio/color_quantizer_internal.h"
#include "platform/okt_memory.h"
#include "shell/alerts.h"

namespace {

// Sentinel channel value the quantizer never writes (it writes byte x 256).
constexpr uint16_t kUntouched = 0x1234;

struct PixelRun {
    uint32_t pixel;
    int32_t count;
};

class QuantizerTest : public ::testing::Test {
  protected:
    void TearDown() override
    {
        histogram_free();
        dither_map_end();
        OktDisposeHandle(reinterpret_cast<OktHandle>(table_));
        OktDisposeHandle(inverse_);
        clear_alert_log();
    }

    // A histogram of `bits` holding the runs of pixels.
    void count_runs(int16_t bits, const std::vector<PixelRun>& runs)
    {
        ASSERT_TRUE(histogram_alloc(bits));
        for (const PixelRun& run : runs) {
            const std::vector<uint32_t> row(size_t(run.count), run.pixel);
            histogram_add_pixels(row.data(), run.count, bits);
        }
    }
    // A table of `entries` whose channels all hold the sentinel.
    OktColorTable* new_table(int16_t entries)
    {
        table_ = OktNewColorTable(entries);
        EXPECT_NE(table_, nullptr);
        for (int16_t i = 0; i < entries; ++i)
            (*table_)->ctTable[i].rgb = {kUntouched, kUntouched, kUntouched};
        return *table_;
    }
    // Entry i as 0x00RRGGBB from the channels' high bytes, or ~0 when untouched.
    uint32_t entry(int32_t i) const
    {
        const OktRGBColor& c = (*table_)->ctTable[i].rgb;
        if (c.red == kUntouched)
            return ~0u;
        EXPECT_EQ(c.red & 0xFF, 0);
        return uint32_t(c.red >> 8) << 16 | uint32_t(c.green >> 8) << 8 | uint32_t(c.blue >> 8);
    }

    OktColorTableHandle table_ = nullptr;
    OktHandle inverse_ = nullptr;
};

// Reds along one axis (green and blue 0x40, cell 8 at 5 bits, centre 0x44):
// the first cut falls at red cell 16, the second inside the lower half, so
// three boxes: cells 0..4 (cell 0 holds 5 of 8: its centre), cell 16 alone,
// and cells 20..31 (no cell above 4/10: the weighted mean,
// 255 x (2 x 20 + 2 x 24 + 2 x 31) / (6 x 31) = 205 and 255 x 8 / 31 = 65).
const std::vector<PixelRun> kRedLine = {
    {0x00004040, 5}, {0x00204040, 3}, {0x00804040, 4}, {0x00A04040, 2}, {0x00C04040, 2}, {0x00F84040, 2},
};

TEST_F(QuantizerTest, GoldenPaletteOfARedLine)
{
    count_runs(5, kRedLine);
    new_table(3);
    ASSERT_TRUE(build_color_table(table_, 0, 3, 5));
    EXPECT_EQ(entry(0), 0x044444u);
    EXPECT_EQ(entry(1), 0x844444u);
    EXPECT_EQ(entry(2), 0xCD4141u);
    EXPECT_EQ((*table_)->ctTable[2].rgb, (OktRGBColor{0xCD00, 0x4100, 0x4100}));
}

TEST_F(QuantizerTest, BoxesAreShrunkScoredAndSplitAtTheMedian)
{
    count_runs(5, kRedLine);
    const QuantizerHistogram& h = quantizer_histogram();
    EXPECT_EQ(h.total, 18u);
    ColorBox root;
    root.high[0] = root.high[1] = root.high[2] = 31;
    root.population = h.total;
    root.splittable = 1;
    for (int axis = 0; axis < 3; ++axis)
        quantizer_shrink_box(h, root, axis);
    EXPECT_EQ(root.low[0], 0);
    EXPECT_EQ(root.high[0], 31);
    EXPECT_EQ(root.low[1], 8);
    EXPECT_EQ(root.high[2], 8);
    quantizer_box_score(h, root);
    // P(red) = 18 - max(5, 2) = 13; one-cell axes give 0: score 13 + 13.
    EXPECT_EQ(root.axis, kAxisRed);
    EXPECT_EQ(root.score, 26u);

    ColorBox nodes[2];
    ColorBoxPool pool{nodes, 2, 0};
    ASSERT_TRUE(quantizer_split_box(h, root, pool));
    EXPECT_FALSE(root.splittable);
    const ColorBox& low = *root.children[0];
    const ColorBox& high = *root.children[1];
    EXPECT_EQ(low.high[0], 16); // 5 + 3 + 4 = 12 is the first sum above 9
    EXPECT_EQ(low.population, 12u);
    EXPECT_EQ(high.low[0], 20); // shrunk from 17
    EXPECT_EQ(high.population, 6u);
    EXPECT_EQ(low.score, 14u); // P = 12 - max(5, 4) = 7
    EXPECT_EQ(high.score, 8u); // P = 6 - max(2, 2) = 4
    EXPECT_EQ(quantizer_pick_box(&root), &low);

    // No nodes left: the out-of-memory alert, and the box stays a leaf.
    ColorBox& leaf = *root.children[0];
    EXPECT_FALSE(quantizer_split_box(h, leaf, pool));
    EXPECT_EQ(leaf.children[0], nullptr);
    ASSERT_EQ(alert_log().size(), 1u);
    EXPECT_EQ(alert_log()[0].index, 11);
}

TEST_F(QuantizerTest, TheSplitAxisIsWeightedByPerceptualLength)
{
    // Green fixed at cell 15; red spread over cells 0 and 31 (10 pixels
    // each), blue over cells 0 and 31 (1 each). P(red) = 22 - 10 = 12 and
    // P(blue) = 22 - 1 = 21, but across the box red is more than twice as
    // long as blue perceptually (about 215.7 against 92.7), so red is cut.
    count_runs(5, {{0x00007C80, 10}, {0x00F87C80, 10}, {0x00807C00, 1}, {0x00807CF8, 1}});
    const QuantizerHistogram& h = quantizer_histogram();
    ColorBox box;
    box.high[0] = box.high[1] = box.high[2] = 31;
    box.population = h.total;
    box.splittable = 1;
    for (int axis = 0; axis < 3; ++axis)
        quantizer_shrink_box(h, box, axis);
    EXPECT_NEAR(double(quantizer_axis_length(h, box, kAxisRed)), 215.7, 2.0);
    EXPECT_NEAR(double(quantizer_axis_length(h, box, kAxisBlue)), 92.7, 1.0);
    quantizer_box_score(h, box);
    EXPECT_EQ(box.axis, kAxisRed);
    EXPECT_EQ(box.score, 12u + 21u + 12u); // the volume term is 0: green is one cell wide
}

TEST(QuantizerPick, HighestScoringSplittableLeafTheLaterOnTies)
{
    ColorBox leaves[4];
    ColorBox inner, root;
    const uint64_t scores[4] = {5, 9, 9, 12};
    for (int i = 0; i < 4; ++i) {
        leaves[i].score = scores[i];
        leaves[i].splittable = 1;
    }
    leaves[3].splittable = 0; // the best score, but nothing left to split
    inner.children[0] = &leaves[1];
    inner.children[1] = &leaves[2];
    root.children[0] = &leaves[0];
    root.children[1] = &inner;
    EXPECT_EQ(quantizer_pick_box(&root), &leaves[2]);
    inner.children[1] = &leaves[3];
    EXPECT_EQ(quantizer_pick_box(&root), &leaves[1]);
    leaves[0].splittable = leaves[1].splittable = 0;
    EXPECT_EQ(quantizer_pick_box(&root), nullptr);
}

TEST_F(QuantizerTest, OneColourGivesOneEntry)
{
    count_runs(5, {{0xFF123456, 50}});
    new_table(256);
    ASSERT_TRUE(build_color_table(table_, 0, 256, 5));
    // The cell's centre: (2, 6, 10) x 8 | 4.
    EXPECT_EQ(entry(0), 0x143454u);
    for (int32_t i = 1; i < 256; ++i)
        ASSERT_EQ(entry(i), ~0u) << i;
}

TEST_F(QuantizerTest, BlackAndWhiteStayExact)
{
    count_runs(5, {{0x00000000, 3}, {0x00050302, 3}, {0x00FFFFFF, 4}, {0x00FAFBFC, 4}, {0x00808080, 2}});
    new_table(3);
    ASSERT_TRUE(build_color_table(table_, 0, 3, 5));
    std::vector<uint32_t> colours = {entry(0), entry(1), entry(2)};
    EXPECT_NE(std::find(colours.begin(), colours.end(), 0x000000u), colours.end());
    EXPECT_NE(std::find(colours.begin(), colours.end(), 0xFFFFFFu), colours.end());
    EXPECT_NE(std::find(colours.begin(), colours.end(), 0x848484u), colours.end());
}

TEST_F(QuantizerTest, ACellWithHalfThePixelsGivesItsCentreNotTheMean)
{
    // One box of three grey cells; cell 8 holds 2 of 4 pixels (above 4/10).
    // The mean would be 255 x (16 + 16 + 24) / (4 x 31) = 115.
    count_runs(5, {{0x00404040, 2}, {0x00808080, 1}, {0x00C0C0C0, 1}});
    new_table(1);
    ASSERT_TRUE(build_color_table(table_, 0, 1, 5));
    EXPECT_EQ(entry(0), 0x444444u);
}

TEST_F(QuantizerTest, LeavesGoUpToIndex127ThenDownFromTheLast)
{
    // 32 reds, one cell each: a one-axis tree lists its leaves by red.
    std::vector<PixelRun> reds;
    for (uint32_t r = 0; r < 32; ++r)
        reds.push_back({(r * 8) << 16 | 0x4040, 1});
    count_runs(5, reds);
    new_table(256);
    ASSERT_TRUE(build_color_table(table_, 120, 32, 5));
    auto red_cell = [&](int32_t i) { return int32_t(entry(i) >> 16) / 8; };
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_EQ(red_cell(120 + i), i) << i;
    for (int32_t i = 8; i < 32; ++i)
        EXPECT_EQ(red_cell(151 - (i - 8)), i) << i;
    EXPECT_EQ(entry(119), ~0u);
    EXPECT_EQ(entry(152), ~0u);
}

TEST_F(QuantizerTest, TwoHundredColoursFillTheLowHalfAndTheTopDownward)
{
    // At 8 bits a cell is one red: 200 leaves in order of red.
    std::vector<PixelRun> reds;
    for (uint32_t r = 0; r < 200; ++r)
        reds.push_back({r << 16 | 0x4040, 1});
    count_runs(8, reds);
    new_table(256);
    ASSERT_TRUE(build_color_table(table_, 0, 256, 8));
    for (int32_t i = 0; i < 128; ++i)
        ASSERT_EQ(entry(i), uint32_t(i) << 16 | 0x4040) << i;
    for (int32_t i = 128; i < 184; ++i)
        ASSERT_EQ(entry(i), ~0u) << i;
    for (int32_t i = 184; i < 256; ++i)
        ASSERT_EQ(entry(i), uint32_t(128 + 255 - i) << 16 | 0x4040) << i;
}

TEST_F(QuantizerTest, AFullCellStopsCountingAndTheTotalSkipsTheExtra)
{
    count_runs(5, {{0x00102030, 70000}, {0x00FFFFFF, 5}});
    const QuantizerHistogram& h = quantizer_histogram();
    EXPECT_EQ(h.cells[h.index(2, 4, 6)], 65535);
    EXPECT_EQ(h.cells[h.index(31, 31, 31)], 5);
    EXPECT_EQ(h.total, 65540u);
}

TEST_F(QuantizerTest, RefusedArgumentsChangeNothing)
{
    for (int16_t bits : {0, 9})
        EXPECT_FALSE(histogram_alloc(bits)) << bits;
    EXPECT_EQ(quantizer_histogram().cells, nullptr);

    count_runs(5, kRedLine);
    new_table(4);
    struct Case {
        int16_t first, count, bits;
    };
    for (const Case& c : {Case{0, 5, 5}, Case{2, 3, 5}, Case{-1, 2, 5}, Case{0, 0, 5}, Case{0, 4, 4}}) {
        EXPECT_FALSE(build_color_table(table_, c.first, c.count, c.bits)) << c.first << " " << c.count;
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_EQ(entry(i), ~0u);
    }
    // Pixels of another resolution are not counted.
    histogram_add_pixels(std::vector<uint32_t>(3, 0).data(), 3, 6);
    EXPECT_EQ(quantizer_histogram().total, 18u);
}

TEST_F(QuantizerTest, AnEmptyHistogramGivesBlack)
{
    ASSERT_TRUE(histogram_alloc(5));
    new_table(4);
    ASSERT_TRUE(build_color_table(table_, 0, 4, 5));
    EXPECT_EQ(entry(0), 0u);
    EXPECT_EQ(entry(1), ~0u);
}

// ---- Inverse table

int16_t read16(const char* p)
{
    int16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

TEST_F(QuantizerTest, InverseTableGivesEachCellItsNearestColour)
{
    new_table(2);
    (*table_)->ctTable[0].rgb = {0, 0, 0};
    (*table_)->ctTable[1].rgb = {0xFF00, 0xFF00, 0xFF00};
    inverse_ = OktNewHandle(4);
    ASSERT_TRUE(make_inverse_table(table_, inverse_, 4));
    ASSERT_EQ(OktGetHandleSize(inverse_), 4096 + 268);
    const char* bytes = *inverse_;
    int32_t seed;
    std::memcpy(&seed, bytes, 4);
    EXPECT_EQ(seed, (*table_)->ctSeed);
    EXPECT_EQ(read16(bytes + 4), 4);
    // Growing one cell a step, the nearer corner (in steps) reaches each cell first.
    const auto* cells = reinterpret_cast<const uint8_t*>(bytes + 6);
    for (int r = 0; r < 16; ++r)
        for (int g = 0; g < 16; ++g)
            for (int b = 0; b < 16; ++b)
                ASSERT_EQ(cells[r << 8 | g << 4 | b], r + g + b <= 22 ? 0 : 1) << r << " " << g << " " << b;
    const char* duplicates = bytes + 6 + 4096;
    EXPECT_EQ(read16(duplicates + 4), 0);
}

TEST_F(QuantizerTest, ColoursSharingACellAreLinked)
{
    new_table(3);
    (*table_)->ctTable[0].rgb = {0x1000, 0x2000, 0x3000};
    (*table_)->ctTable[1].rgb = {0xF000, 0xF000, 0xF000};
    (*table_)->ctTable[2].rgb = {0x1100, 0x2100, 0x3100}; // the cell of colour 0
    inverse_ = OktNewHandle(0);
    ASSERT_TRUE(make_inverse_table(table_, inverse_, 4));
    const char* bytes = *inverse_;
    EXPECT_EQ(uint8_t(bytes[6 + (1 << 8 | 2 << 4 | 3)]), 0); // the first of them
    const char* duplicates = bytes + 6 + 4096;
    int32_t zero;
    std::memcpy(&zero, duplicates, 4);
    EXPECT_EQ(zero, 0);
    EXPECT_EQ(read16(duplicates + 4), 1);
    EXPECT_EQ(uint8_t(duplicates[6 + 0]), 2);
    EXPECT_EQ(uint8_t(duplicates[6 + 2]), 0);
    EXPECT_EQ(uint8_t(duplicates[6 + 1]), 0);
}

// ---- Mapping

class DitherTest : public QuantizerTest {
  protected:
    // Black and white at 4 bits.
    void SetUp() override
    {
        new_table(2);
        (*table_)->ctTable[0].rgb = {0, 0, 0};
        (*table_)->ctTable[1].rgb = {0xFF00, 0xFF00, 0xFF00};
        inverse_ = OktNewHandle(0);
        ASSERT_TRUE(make_inverse_table(table_, inverse_, 4));
    }
    std::vector<uint8_t> map(const std::vector<uint32_t>& row, int32_t out_size)
    {
        std::vector<uint8_t> out(size_t(out_size), 0xEE);
        dither_map_row(row.data(), out.data(), int32_t(row.size()));
        return out;
    }
};

TEST_F(DitherTest, GreyRowsDitherToACheckerboard)
{
    // Grey 128 is 2048 in 12 bits. Row 0: 2048 maps to white, the error
    // -2032 is held to -384 and a quarter (-96) leaves 1952 (cell 7: black),
    // whose +384 gives the next 2144 (white) ... Row 1 starts at
    // 2048 + 84 - 96 = 2036 (black) and its neighbours gained -36 or +36,
    // so it is the same pattern shifted by one.
    ASSERT_TRUE(dither_map_begin(8, table_, inverse_));
    const std::vector<uint32_t> grey(8, 0x00808080);
    EXPECT_EQ(map(grey, 8), (std::vector<uint8_t>{1, 0, 1, 0, 1, 0, 1, 0}));
    EXPECT_EQ(map(grey, 8), (std::vector<uint8_t>{0, 1, 0, 1, 0, 1, 0, 1}));
}

TEST_F(DitherTest, ErrorsAreHeldToTheLimit)
{
    // Grey 0x20 (512) maps to black; its error 512 is held to 6144 >> 4 = 384,
    // so the next pixel, grey 0x79 (1936), gains 96 (2032: black) and not 128
    // (2064, which would map to white).
    ASSERT_TRUE(dither_map_begin(2, table_, inverse_));
    EXPECT_EQ(map({0x00202020, 0x00797979}, 2), (std::vector<uint8_t>{0, 0}));
}

TEST_F(DitherTest, ExactColoursCarryNoErrorAndRowsStopAtTheWidth)
{
    ASSERT_TRUE(dither_map_begin(4, table_, inverse_));
    const std::vector<uint32_t> row = {0x00FFFFFF, 0x00000000, 0x00FFFFFF,
                                       0x00000000, 0x00FFFFFF, 0x00FFFFFF};
    EXPECT_EQ(map(row, 6), (std::vector<uint8_t>{1, 0, 1, 0, 0xEE, 0xEE}));
    EXPECT_EQ(map(row, 6), (std::vector<uint8_t>{1, 0, 1, 0, 0xEE, 0xEE}));
}

TEST_F(DitherTest, RefusedWithoutBuffersOrASmallInverseTable)
{
    EXPECT_FALSE(dither_map_begin(0, table_, inverse_));
    // A 3-bit inverse table is 780 bytes: below the 1000 the mapping needs.
    OktHandle small = OktNewHandle(0);
    ASSERT_TRUE(make_inverse_table(table_, small, 3));
    EXPECT_FALSE(dither_map_begin(8, table_, small));
    OktDisposeHandle(small);
    // A table that announces more cells than it holds.
    OktSetHandleSize(inverse_, 1200);
    EXPECT_FALSE(dither_map_begin(8, table_, inverse_));
    // Nothing kept: rows are left alone.
    EXPECT_EQ(map({0x00FFFFFF}, 1), std::vector<uint8_t>{0xEE});
}

} // namespace
