// Onion-skin blenders, tile subsampling, the reduced-tile kernels' paper
// rules and the row mixers, against worked values.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "raster/dither_tables.h"
#include "raster/pixel_colour.h"
#include "raster/vector_switch.h"
#include "shell/view_kernels.h"

namespace view_kernels_tiles_test {
namespace {

// The name a table row gives its case.
template <class Case> std::string case_name(const testing::TestParamInfo<Case>& row)
{
    return row.param.name;
}

// Tiles are stored row by row, so pixel (y, x) is word y * kSide + x. 240 divides by both
// reductions used below: step 2 gives 120 x 120 and step 3 gives 80 x 80.
constexpr int32_t kSide = 240;

// The mixes round to nearest in these tests, so results repeat.
class TileKernelTest : public testing::Test {
  protected:
    void SetUp() override
    {
        // The flag is global to the process, so its old value is kept and put back in TearDown.
        // Otherwise a later test would run with whatever this fixture left behind.
        saved_ = g_mmx_available;
        g_mmx_available = 1;
    }
    void TearDown() override { g_mmx_available = saved_; }

  private:
    uint8_t saved_ = 0;
};

using OnionTest = TileKernelTest;

TEST_F(OnionTest, TwoFramesAverageThreeToFiveAddThePreDividedFrames)
{
    std::vector<uint32_t> current(kSide * kSide, 0x80402010), first(kSide * kSide, 0x20406080);
    std::vector<uint32_t> second(kSide * kSide, 0x01020304), third(kSide * kSide, 0x10101010),
        fourth(kSide * kSide, 0x00000001);
    // Order matters: two frames use just the first entry, and each larger count adds the next one.
    // The expected sums for 3, 4 and 5 frames are built up in this order.
    const uint32_t* earlier[] = {first.data(), second.data(), third.data(), fourth.data()};
    // Odd bytes lose their low bit in the halving.
    current[5] = 0xFFFFFFFF;
    const OktRect whole{0, 0, kSide, kSide};
    struct Case {
        int16_t frames;
        uint32_t want, want_at_5;
    };
    // With two frames both words are halved byte by byte: 0x80402010 gives 0x40201008 and
    // 0x20406080 gives 0x10203040. From three frames on, only the current word is halved and the
    // earlier ones are added whole. The sums are plain 32-bit additions: at pixel 5 with three
    // frames the low byte makes 0x7F + 0x80 + 0x04 = 0x103, so it carries into the next byte and
    // the word is 0xA0C1E303. A blender that saturated or wrapped each byte would fail there.
    const Case cases[] = {
        {2, 0x40201008u + 0x10203040, 0x7F7F7F7Fu + 0x10203040},
        {3, 0x40201008u + 0x20406080 + 0x01020304, 0x7F7F7F7Fu + 0x20406080 + 0x01020304},
        {4, 0x40201008u + 0x20406080 + 0x01020304 + 0x10101010,
         0x7F7F7F7Fu + 0x20406080 + 0x01020304 + 0x10101010},
        {5, 0x40201008u + 0x20406080 + 0x01020304 + 0x10101010 + 1,
         0x7F7F7F7Fu + 0x20406080 + 0x01020304 + 0x10101010 + 1},
    };
    for (const Case& c : cases) {
        // A fresh zeroed output for each count keeps one blender's result from passing for the
        // next one's.
        std::vector<uint32_t> out(kSide * kSide, 0);
        onion_blender(c.frames)(current.data(), earlier, out.data(), kSide, 1, whole);
        EXPECT_EQ(out[0], c.want) << c.frames;
        EXPECT_EQ(out[kSide * kSide - 1], c.want) << c.frames;
        EXPECT_EQ(out[5], c.want_at_5) << c.frames;
    }
    // Counts just outside 2 to 5 have no blender, so a caller has to test for null before calling
    // the result.
    EXPECT_EQ(onion_blender(1), nullptr);
    EXPECT_EQ(onion_blender(6), nullptr);
}

TEST_F(OnionTest, SubsampledRectangleLandsWhereTheTileWouldBeReduced)
{
    // Each word is twice its index, so halving gives the index back and a result names the tile
    // pixel it came from. This holds only where no bit crosses a byte in the doubling. The pixels
    // checked below have indices 2420, 2902 and 2904 (0x974, 0xB56, 0xB58), with bit 7 clear. An
    // index with bit 7 set would lose that bit in the bytewise halving.
    std::vector<uint32_t> current(kSide * kSide), first(kSide * kSide, 0);
    for (int32_t i = 0; i < kSide * kSide; ++i)
        current[i] = uint32_t(i) * 2;
    const uint32_t* earlier[] = {first.data()};
    // The filler is a value no blend here produces, so an untouched output word can be told from a
    // written one.
    std::vector<uint32_t> out(120 * 120, 0xDEADBEEF);
    // The rectangle is top, left, bottom, right in tile pixels, with bottom and right excluded. At
    // step 2, rows 10 to 13 and columns 20 to 25 become output rows 5 and 6 and columns 10 to 12.
    onion_blend_2(current.data(), earlier, out.data(), 120, 2, OktRect{10, 20, 14, 26});
    // Tile (12, 22) is output (6, 11) and holds the halved word.
    EXPECT_EQ(out[6 * 120 + 11], uint32_t(12 * kSide + 22));
    // The rectangle's first pixel, tile (10, 20), lands on output (5, 10): positions count from
    // the tile's corner, not from the rectangle's.
    EXPECT_EQ(out[5 * 120 + 10], uint32_t(10 * kSide + 20));
    EXPECT_EQ(out[6 * 120 + 12], uint32_t(12 * kSide + 24));
    // Outside the rectangle nothing is written.
    EXPECT_EQ(out[7 * 120 + 12], 0xDEADBEEFu);
    // Output column 9 would be tile column 18, left of the rectangle, while output row 7 above
    // would be tile row 14, the excluded bottom edge.
    EXPECT_EQ(out[5 * 120 + 9], 0xDEADBEEFu);
}

TEST(SubsampleTile, TakesEveryStepthPixelOfEveryStepthRow)
{
    std::vector<uint32_t> tile(kSide * kSide);
    for (int32_t i = 0; i < kSide * kSide; ++i)
        tile[i] = uint32_t(i);
    std::vector<uint32_t> out(80 * 80, 0);
    subsample_tile(tile.data(), out.data(), 3);
    EXPECT_EQ(out[0], 0u);
    EXPECT_EQ(out[1], 3u);
    EXPECT_EQ(out[80], uint32_t(3 * kSide));
    // The last output pixel samples 79 x 3 = 237 in both directions, so tile rows and columns 238
    // and 239 are not read.
    EXPECT_EQ(out[79 * 80 + 79], uint32_t(237 * kSide + 237));
}

// ---- reduced tiles

// What the paper rule does to a pixel of top byte t: take the paper, keep
// the pixel, or mix towards the paper by a weight.
struct PaperCase {
    const char* name;
    PaperRule rule;
    uint32_t t;
    enum { kPaper, kKeep, kMix } result;
    // Share of the paper in the mix, out of 0x10000. It is read for kMix alone; the other rows
    // hold 0.
    uint32_t weight;
};
// Between the ends, kA weighs the paper by (255 - t) x 257 and kC by t x 257: for t = 128 that is
// 127 x 257 = 32639 and 128 x 257 = 32896. kB and kD use 129 in place of 257, about half as much:
// 127 x 129 = 16383 and 128 x 129 = 16512. Their far ends, t = 0 for kB and t = 255 for kD, are
// exactly 0x8000 and not 255 x 129 = 32895.
const PaperCase kPaperCases[] = {
    {"A_clear_is_paper", PaperRule::kA, 0, PaperCase::kPaper, 0},
    {"A_1", PaperRule::kA, 1, PaperCase::kMix, 65278},
    {"A_128", PaperRule::kA, 128, PaperCase::kMix, 32639},
    {"A_254", PaperRule::kA, 254, PaperCase::kMix, 257},
    {"A_opaque_kept", PaperRule::kA, 255, PaperCase::kKeep, 0},
    {"B_clear_half", PaperRule::kB, 0, PaperCase::kMix, 0x8000},
    {"B_1", PaperRule::kB, 1, PaperCase::kMix, 32766},
    {"B_128", PaperRule::kB, 128, PaperCase::kMix, 16383},
    {"B_254", PaperRule::kB, 254, PaperCase::kMix, 129},
    {"B_opaque_kept", PaperRule::kB, 255, PaperCase::kKeep, 0},
    {"C_clear_kept", PaperRule::kC, 0, PaperCase::kKeep, 0},
    {"C_1", PaperRule::kC, 1, PaperCase::kMix, 257},
    {"C_128", PaperRule::kC, 128, PaperCase::kMix, 32896},
    {"C_254", PaperRule::kC, 254, PaperCase::kMix, 65278},
    {"C_opaque_is_paper", PaperRule::kC, 255, PaperCase::kPaper, 0},
    {"D_clear_kept", PaperRule::kD, 0, PaperCase::kKeep, 0},
    {"D_1", PaperRule::kD, 1, PaperCase::kMix, 129},
    {"D_128", PaperRule::kD, 128, PaperCase::kMix, 16512},
    {"D_254", PaperRule::kD, 254, PaperCase::kMix, 32766},
    {"D_opaque_half", PaperRule::kD, 255, PaperCase::kMix, 0x8000},
};

// The kernel of a given source, colour and paper.
ReducedTileKernel kernel_of(ReducedSource source, ReducedColour colour, PaperRule paper)
{
    // A kind's place in kReducedTileKinds is also the number reduced_tile_kernel takes, so the two
    // must stay in step. The first match wins, which relies on the kinds being distinct, as
    // SixteenDistinctKinds checks.
    for (int i = 0; i < kReducedTileKernelCount; ++i) {
        const ReducedTileKind& k = kReducedTileKinds[i];
        if (k.source == source && k.colour == colour && k.paper == paper)
            return reduced_tile_kernel(i);
    }
    return nullptr;
}

// Each channel gets a different mapping, so a kernel that swaps channels or skips a table shows
// up. The test colour 0x406080 becomes 0xBF30D5: 255 - 0x40, 0x60 / 2 and 0x80 ^ 0x55.
DisplayTables inverting_tables()
{
    DisplayTables t;
    for (int i = 0; i < 256; ++i) {
        t.red[i] = uint8_t(255 - i);
        t.green[i] = uint8_t(i / 2);
        t.blue[i] = uint8_t(i ^ 0x55);
        t.alpha[i] = uint8_t((i * 3) & 0xFF);
    }
    return t;
}

// Sets the same flag as TileKernelTest, but on the parameterised base that TEST_P needs.
class PaperRuleTest : public testing::TestWithParam<PaperCase> {
  protected:
    void SetUp() override
    {
        saved_ = g_mmx_available;
        g_mmx_available = 1;
    }
    void TearDown() override { g_mmx_available = saved_; }

  private:
    uint8_t saved_ = 0;
};

TEST_P(PaperRuleTest, RawTablesAndAveragedSourcesFollowTheRule)
{
    const PaperCase& c = GetParam();
    const DisplayTables tables = inverting_tables();
    constexpr uint32_t kPaperColour = 0xF0E0D0;
    const uint32_t raw = c.t << 24 | 0x406080;
    const uint32_t translated =
        uint32_t(tables.red[0x40]) << 16 | uint32_t(tables.green[0x60]) << 8 | tables.blue[0x80];
    // Averaged: two equal tiles give the pixel back with each byte's low bit
    // cleared, which keeps the top byte for even t.
    const uint32_t averaged = raw & 0xFEFEFEFE;
    // A mix draws from the dither tables and moves their cursors, so each call of this lambda can
    // answer slightly differently. It is therefore called once for each output pixel, after the
    // cursors have been wound back.
    auto expect_for = [&](uint32_t pixel) {
        return c.result == PaperCase::kPaper  ? kPaperColour
               : c.result == PaperCase::kKeep ? pixel
                                              : mix_colors_dithered(pixel, kPaperColour, c.weight);
    };
    struct Form {
        ReducedSource source;
        ReducedColour colour;
        uint32_t a, b, pixel;
    };
    const Form forms[] = {
        {ReducedSource::kOneTile, ReducedColour::kRaw, raw, 0, raw},
        {ReducedSource::kOneTile, ReducedColour::kTables, raw, 0, translated},
        {ReducedSource::kTwoTilesAveraged, ReducedColour::kRaw, raw, raw, averaged},
    };
    for (const Form& form : forms) {
        // The table form's expected pixel has a zero top byte, so it is checked in the t = 0 cases
        // alone; the raw form runs for every case.
        if (form.pixel >> 24 != c.t)
            continue; // an odd t does not survive the averaging
        // All 16 pixels are equal, so the four outputs share one expected colour and a difference
        // between them can come only from the noise.
        std::vector<uint32_t> a(16, form.a), b(16, form.b);
        ReducedTileCell cell;
        cell.tiles[0] = a.data();
        cell.tiles[1] = b.data();
        cell.tables = &tables;
        cell.paper = kPaperColour;
        uint32_t out[4] = {};
        ReducedTileKernel kernel = kernel_of(form.source, form.colour, c.rule);
        ASSERT_NE(kernel, nullptr);
        // The expected mixes take the noise the kernel's took, whatever
        // mixes ran before this test.
        int32_t* const noise = g_dither_table.cursor;
        // The four-lane table keeps a cursor of its own; both are saved so the rewind holds
        // whichever table a kernel draws from.
        DitherLanes4* const noise_x4 = g_dither_table_x4.cursor;
        kernel(cell, out, 4, 2, 2, OktRect{0, 0, 4, 4});
        g_dither_table.cursor = noise;
        g_dither_table_x4.cursor = noise_x4;
        for (uint32_t got : out)
            EXPECT_EQ(got, expect_for(form.pixel)) << int(form.source) << "/" << int(form.colour);
    }
}

INSTANTIATE_TEST_SUITE_P(Rules, PaperRuleTest, testing::ValuesIn(kPaperCases), case_name<PaperCase>);

using ReducedTileTest = TileKernelTest;

TEST_F(ReducedTileTest, TheOtherKindsOfSource)
{
    const DisplayTables tables = inverting_tables();
    // The top bytes cover clear, half, opaque and just below half; the last pixel also has a
    // different colour, which the grey kinds must ignore.
    const uint32_t pixels[] = {0x00406080, 0x80406080, 0xFF406080, 0x7F112233};
    ReducedTileCell cell;
    cell.tiles[0] = pixels;
    cell.tables = &tables;
    const uint32_t translated =
        uint32_t(tables.red[0x40]) << 16 | uint32_t(tables.green[0x60]) << 8 | tables.blue[0x80];
    // Left unset: the first call covers three columns, so out[3] holds nothing to check until a
    // later call writes it.
    uint32_t out[4];

    // The raw pixel lies over its translated colour by its top byte: 0 shows the translation, 255
    // the raw word with its top byte intact, and 0x80 mixes with weight 257 x 0x80 = 32896.
    kernel_of(ReducedSource::kOneTile, ReducedColour::kTablesOverRaw, PaperRule::kNone)(cell, out, 4, 4, 1,
                                                                                        OktRect{0, 0, 1, 3});
    EXPECT_EQ(out[0], translated);
    // The dither noise moves on with every mix: one level either way.
    const uint32_t mixed = mix_colors_dithered(translated, 0x80406080, 257 * 0x80);
    for (int shift : {0, 8, 16})
        EXPECT_LE(std::abs(int((out[1] >> shift) & 0xFF) - int((mixed >> shift) & 0xFF)), 1) << shift;
    EXPECT_EQ(out[2], 0xFF406080u);

    kernel_of(ReducedSource::kOneTile, ReducedColour::kTables, PaperRule::kNone)(cell, out, 4, 4, 1,
                                                                                 OktRect{0, 0, 1, 4});
    // Without a paper rule the table kind ignores the top byte: 0x80 gives the same word as 0
    // would, with the top byte cleared.
    EXPECT_EQ(out[1], translated);

    kernel_of(ReducedSource::kOneTile, ReducedColour::kTopByteGrey, PaperRule::kNone)(cell, out, 4, 4, 1,
                                                                                      OktRect{0, 0, 1, 4});
    EXPECT_EQ(out[1], 0x808080u);
    EXPECT_EQ(out[3], 0x7F7F7Fu);
    kernel_of(ReducedSource::kOneTile, ReducedColour::kTopByteGreyTable,
              PaperRule::kNone)(cell, out, 4, 4, 1, OktRect{0, 0, 1, 4});
    // The grey goes through the alpha table before it is spread over three channels: 255 x 3 = 765
    // keeps its low byte 0xFD, and 0x7F gives 0x7D.
    EXPECT_EQ(out[2], tables.alpha[255] * 0x010101u);
    EXPECT_EQ(out[3], tables.alpha[0x7F] * 0x010101u);
    EXPECT_EQ(reduced_tile_kernel(16), nullptr);
    EXPECT_EQ(reduced_tile_kernel(-1), nullptr);
}

TEST_F(ReducedTileTest, SixteenDistinctKinds)
{
    // Comparing each kind with those before it meets every pair once.
    for (int i = 0; i < kReducedTileKernelCount; ++i) {
        EXPECT_NE(reduced_tile_kernel(i), nullptr);
        for (int j = 0; j < i; ++j)
            EXPECT_FALSE(kReducedTileKinds[i].source == kReducedTileKinds[j].source &&
                         kReducedTileKinds[i].colour == kReducedTileKinds[j].colour &&
                         kReducedTileKinds[i].paper == kReducedTileKinds[j].paper)
                << i << " repeats " << j;
    }
}

using RowMixTest = TileKernelTest;

TEST_F(RowMixTest, MixesEachWordKeepingTheTopByteOnlyWhenAsked)
{
    std::vector<uint32_t> a = {0xAA000000, 0x11FFFFFF, 0x7F102030}, b = {0x00FFFFFF, 0x00000000, 0xFF302010};
    // The mixers write their result over the first row, so each gets its own copy and a stays
    // available for the comparisons.
    std::vector<uint32_t> plain = a, keep = a;
    mix_rows_dithered(plain.data(), b.data(), 3, 0x4000);
    mix_rows_dithered_keep_alpha(keep.data(), b.data(), 3, 0x4000);
    // The dither noise moves on with every mix, so two mixes of the same
    // colours may differ by one level in a channel.
    const auto near = [](uint32_t x, uint32_t y) {
        for (int shift : {0, 8, 16})
            if (std::abs(int((x >> shift) & 0xFF) - int((y >> shift) & 0xFF)) > 1)
                return false;
        return true;
    };
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_TRUE(near(plain[i], mix_colors_dithered(a[i], b[i], 0x4000))) << i;
        // The plain mixer clears the top byte even where both inputs have one, as in the third
        // word.
        EXPECT_EQ(plain[i] >> 24, 0u);
        EXPECT_TRUE(near(keep[i], plain[i])) << i;
        // The kept top byte is the first row's: the third word stays 0x7F although the second row
        // has 0xFF there.
        EXPECT_EQ(keep[i] >> 24, a[i] >> 24) << i;
    }
    EXPECT_NE(plain[0], 0u); // moved a quarter of the way to white
}

} // namespace
} // namespace view_kernels_tiles_test
