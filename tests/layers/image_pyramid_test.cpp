// Resolution pyramids: the byte-exact box reduction, the level sizes and
// table, holders, file-backed levels (whole tiles only), trilinear sampling
// between levels and rendering at a resolution.
#include "layers/image_pyramid.h"

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/okt_files.h"
#include "platform/okt_memory.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "raster/tile_store.h"
#include "tests/support/default_folder.h"
#include "tests/support/temp_folder.h"

namespace {

// Tests the chain of halved copies of a picture that serves reduced views, checking results
// against a byte-by-byte reference and worked numbers. Some pyramids come from
// build_image_pyramid; others are put together by hand, so that a test can set one table entry or
// field to a value the builder would not give. The file-backed tests first write numbered tiles
// into the test folder, then open them by name, then ask for a level, so a pixel's value tells
// which tile and position it came from. The tile cache has to be open before the first layer is
// made, and each test releases its pyramid before the fixture closes the cache.
template <typename Info> std::string case_name(const Info& param_info)
{
    return param_info.param.name;
}

// Byte by byte, as the definition reads: (a + b + c + d + 2) >> 2.
uint32_t reference_mean4(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        // The sum is at most 4 x 255 + 2 = 1022, and 1022 >> 2 is 255, so the result fits its byte
        // and can be or-ed in without touching the next one.
        const uint32_t sum =
            ((a >> shift) & 0xFF) + ((b >> shift) & 0xFF) + ((c >> shift) & 0xFF) + ((d >> shift) & 0xFF) + 2;
        out |= (sum >> 2) << shift;
    }
    return out;
}

// The name becomes part of the test's name, so it may hold just letters, digits and underscores.
struct MeanCase {
    const char* name;
    uint32_t a, b, c, d, want;
};
// Worked by hand: three whites and a black give (3 x 255 + 2) >> 2 = 191, which is 0xBF; two ones
// and two zeros give (2 + 2) >> 2 = 1; a single one gives (1 + 2) >> 2 = 0.
const MeanCase kMeanCases[] = {
    {"ThreesStayThrees", 0x03030303, 0x03030303, 0x03030303, 0x03030303, 0x03030303},
    {"OneTwoThreeFourGivesThree", 0x00000001, 0x00000002, 0x00000003, 0x00000004, 0x00000003},
    {"OneTwoThreeFourInTheTopByte", 0x01000000, 0x02000000, 0x03000000, 0x04000000, 0x03000000},
    {"WhiteStaysWhite", 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF},
    {"ThreeWhitesAndBlackRoundUp", 0x00FF00FF, 0x00FF00FF, 0x00FF00FF, 0x00000000, 0x00BF00BF},
    {"HalfwayRoundsUp", 0x00000001, 0x00000001, 0x00000000, 0x00000000, 0x00000001},
    {"AQuarterRoundsDown", 0x00000001, 0x00000000, 0x00000000, 0x00000000, 0x00000000},
    // Low bits of every byte summed apart: no carry crosses into a neighbour.
    {"NoCarryBetweenBytes", 0x03FF03FF, 0x03FF03FF, 0x03FF03FF, 0x03FF03FF, 0x03FF03FF},
};

class PyramidMean : public testing::TestWithParam<MeanCase> {};

TEST_P(PyramidMean, RoundsEachByteOfTheFourPixels)
{
    const MeanCase& c = GetParam();
    EXPECT_EQ(pyramid_mean4(c.a, c.b, c.c, c.d), c.want);
    // The reference is held to the same table, because the row test below relies on it for random
    // pixels that have no hand-worked answer.
    EXPECT_EQ(reference_mean4(c.a, c.b, c.c, c.d), c.want);
}

INSTANTIATE_TEST_SUITE_P(Cases, PyramidMean, testing::ValuesIn(kMeanCases),
                         case_name<testing::TestParamInfo<MeanCase>>);

// The vector path, its scalar tail and an odd last pixel agree with the
// definition for every width around the vector steps.
TEST(PyramidReduceRow, EveryWidthMatchesTheDefinition)
{
    // A fixed seed gives the same pixels on each run, so a failing width fails again when it is
    // looked into.
    std::mt19937 random(7);
    // The widths lie on both sides of 8, 16 and 32 and of the tile side 240; a width of 1 has no
    // pair of pixels at all.
    for (int32_t width : {1, 2, 3, 7, 8, 9, 15, 16, 17, 31, 33, 240, 241}) {
        std::vector<uint32_t> upper(static_cast<size_t>(width)), lower(static_cast<size_t>(width));
        for (int32_t i = 0; i < width; ++i) {
            upper[size_t(i)] = uint32_t(random());
            lower[size_t(i)] = uint32_t(random());
        }
        // Rounded up, so an odd last pixel still gets an output: width 7 gives 4 pixels, width 1
        // gives 1.
        const int32_t out_width = (width + 1) / 2;
        // The one word past the end keeps its marker value unless the reduction writes too far.
        std::vector<uint32_t> out(size_t(out_width) + 1, 0xDEADBEEF);
        pyramid_reduce_row(upper.data(), lower.data(), width, out.data());
        for (int32_t k = 0; k < out_width; ++k) {
            // The right column is held inside the row. For width 7 and k = 3 both left and right
            // are 6, so the last pixel counts twice in each row.
            const size_t left = size_t(2 * k), right = size_t(std::min(2 * k + 1, width - 1));
            EXPECT_EQ(out[size_t(k)], reference_mean4(upper[left], upper[right], lower[left], lower[right]))
                << "width " << width << " pixel " << k;
        }
        EXPECT_EQ(out[size_t(out_width)], 0xDEADBEEFu) << "width " << width; // nothing written beyond
    }
}

// Common ground for the pyramid tests: an open tile cache, one-colour layers, access to single
// pixels and pyramids made without the builder.
class PyramidTest : public DefaultFolderTest {
  protected:
    void SetUp() override
    {
        DefaultFolderTest::SetUp();
        // A fatal failure here keeps the test body from running, so no test makes layers without a
        // cache.
        ASSERT_TRUE(init_tile_cache());
    }
    void TearDown() override { close_tile_cache(); }

    // Height comes before width, as in layer_new_image, while pixel and put take x before y. The
    // null check is an EXPECT because ASSERT cannot be used in a function that returns a value.
    static FloaterRecord* layer(int16_t height, int16_t width, uint32_t fill)
    {
        FloaterRecord* record = layer_new_image(height, width, fill);
        EXPECT_NE(record, nullptr);
        return record;
    }
    // Reads a run of one pixel. The grid call takes the row before the column, so x and y change
    // places here.
    static uint32_t pixel(FloaterRecord* record, int16_t x, int16_t y)
    {
        uint32_t value = 0;
        EXPECT_TRUE(tile_grid_get_row(&record->color_plane, y, x, 1, &value));
        return value;
    }
    static void put(FloaterRecord* record, int16_t x, int16_t y, uint32_t value)
    {
        // A failure leaves put but not the calling test, which goes on and then fails on the pixel
        // it reads back.
        ASSERT_TRUE(tile_grid_put_row(&record->color_plane, y, x, 1, &value));
    }
    // A hand-made pyramid over the given levels (held by it).
    static ImagePyramid* pyramid_of(std::initializer_list<FloaterRecord*> levels)
    {
        // The object is constructed in a block from the platform's allocator, so it must end
        // through release_image_pyramid and never through delete.
        auto* pyramid = new (OktNewPtrClear(int32_t(sizeof(ImagePyramid)))) ImagePyramid();
        for (FloaterRecord* level : levels) {
            // Table entry and level share one index: count goes up just once, after both uses. The
            // final -1 says that the level has no tile in a file.
            pyramid->level_table[pyramid->count] = {level->height, level->width, level->color_plane.columns,
                                                    level->color_plane.rows, -1};
            pyramid->levels[pyramid->count++] = level;
        }
        // The caller is the one holder, so a single release_image_pyramid ends the pyramid and
        // gives up its levels.
        pyramid->references = 1;
        pyramid->resolution = kPyramidDefaultResolution;
        pyramid->resolution_unit = 1;
        return pyramid;
    }
};

TEST_F(PyramidTest, HalvesUntilBothSidesAreBelow121)
{
    FloaterRecord* source = layer(600, 1000, 0x00336699);
    ImagePyramid* pyramid = build_image_pyramid(source);
    ASSERT_NE(pyramid, nullptr);
    // Width, then height. 125 x 75 still has a side of 121 or more and is halved once more; odd
    // sides round up, so 125 gives 63 and 75 gives 38.
    const int16_t sizes[][2] = {{1000, 600}, {500, 300}, {250, 150}, {125, 75}, {63, 38}};
    ASSERT_EQ(pyramid->count, 5);
    // Level 0 is the source record itself, not a copy, so releasing the pyramid also gives up the
    // caller's hold on the source.
    EXPECT_EQ(pyramid->levels[0], source);
    for (int16_t i = 0; i < pyramid->count; ++i) {
        const PyramidLevel& entry = pyramid->level_table[i];
        EXPECT_EQ(entry.width, sizes[i][0]) << i;
        EXPECT_EQ(entry.height, sizes[i][1]) << i;
        EXPECT_EQ(pyramid->levels[i]->width, sizes[i][0]) << i;
        EXPECT_EQ(pyramid->levels[i]->height, sizes[i][1]) << i;
        // Partly filled tiles count as whole ones: 1000 wide takes (1000 + 239) / 240 = 5 columns,
        // 250 takes 2 and 125 takes 1.
        EXPECT_EQ(entry.tile_columns, (sizes[i][0] + 239) / 240) << i;
        EXPECT_EQ(entry.tile_rows, (sizes[i][1] + 239) / 240) << i;
        EXPECT_EQ(entry.first_tile, -1) << i;
    }
    EXPECT_EQ(pyramid->levels[5], nullptr);
    EXPECT_EQ(pyramid->references, 1);
    EXPECT_EQ(pyramid->file_backed, 0);
    // Resolutions carry 16 fraction bits, so 72 << 16 means exactly 72 per inch.
    EXPECT_EQ(pyramid->resolution, 72 << 16);
    EXPECT_EQ(pyramid->resolution_unit, 1);
    EXPECT_EQ(pixel(pyramid->levels[4], 62, 37), 0x00336699u); // a uniform picture stays uniform
    release_image_pyramid(pyramid);
}

// Odd sizes: the last column pairs with itself, the last row with a copy of itself.
TEST_F(PyramidTest, OddEdgesRepeatTheirLastPixelAndRow)
{
    FloaterRecord* source = layer(121, 123, 0);
    // These four make up an ordinary 2 x 2 block, columns 120 and 121 of rows 0 and 1: (4 + 8 + 16
    // + 32 + 2) >> 2 = 15 at pixel (60, 0) of the half.
    put(source, 120, 0, 0x00000004);
    put(source, 121, 0, 0x00000008);
    put(source, 120, 1, 0x00000010);
    put(source, 121, 1, 0x00000020);
    // Column 122 has no right neighbour, so its two values count twice: (1 + 1 + 2 + 2 + 2) >> 2 =
    // 2.
    put(source, 122, 0, 0x00000001);
    put(source, 122, 1, 0x00000002);
    // The corner lacks both neighbours and stands for all four pixels, so 3 must stay 3.
    put(source, 122, 120, 0x00000003);
    // Row 120 has no row below it. The values sit in the third byte, where (1 + 3 + 1 + 3 + 2) >>
    // 2 = 2 gives 0x00020000.
    put(source, 0, 120, 0x00010000);
    put(source, 1, 120, 0x00030000);
    ImagePyramid* pyramid = build_image_pyramid(source);
    ASSERT_NE(pyramid, nullptr);
    // A width of 123 calls for one halving; 62 x 61 is below 121 both ways and ends the chain.
    ASSERT_EQ(pyramid->count, 2);
    FloaterRecord* half = pyramid->levels[1];
    EXPECT_EQ(half->width, 62);
    EXPECT_EQ(half->height, 61);
    EXPECT_EQ(pixel(half, 60, 0), uint32_t((4 + 8 + 16 + 32 + 2) >> 2));
    EXPECT_EQ(pixel(half, 61, 0), uint32_t((1 + 1 + 2 + 2 + 2) >> 2));
    EXPECT_EQ(pixel(half, 61, 60), uint32_t((3 * 4 + 2) >> 2));
    EXPECT_EQ(pixel(half, 0, 60), uint32_t(((1 + 3 + 1 + 3 + 2) >> 2) << 16));
    release_image_pyramid(pyramid);
}

TEST_F(PyramidTest, TheLastHolderFreesEveryLevelOnce)
{
    FloaterRecord* source = layer(300, 200, 0);
    source->ref_count = 2; // a holder of our own, to see the pyramid give back exactly one
    ImagePyramid* pyramid = build_image_pyramid(source);
    ASSERT_NE(pyramid, nullptr);
    retain_image_pyramid(pyramid);
    EXPECT_EQ(pyramid->references, 2);
    release_image_pyramid(pyramid);
    EXPECT_EQ(pyramid->references, 1);
    // Giving up one of two holds lowers the pyramid's own count and leaves its levels alone.
    EXPECT_EQ(source->ref_count, 2);
    release_image_pyramid(pyramid);
    EXPECT_EQ(source->ref_count, 1);
    picture_release(source);
    // Both calls must take null and do nothing, so callers need no check of their own.
    retain_image_pyramid(nullptr);
    release_image_pyramid(nullptr);
}

TEST_F(PyramidTest, NothingIsBuiltOfNothing)
{
    EXPECT_EQ(build_image_pyramid(nullptr), nullptr);
}

// Level 0 black, level 1 white (both opaque): whole levels sample their own
// pixels, fractions mix the 12-bit values, and levels outside the range take
// the nearest end without blending.
TEST_F(PyramidTest, TrilinearSamplingMixesNeighbouringLevels)
{
    ImagePyramid* pyramid = pyramid_of({layer(8, 8, 0x00000000), layer(4, 4, 0x00FFFFFF)});
    struct Case {
        // 16 fraction bits: 0x10000 is level 1, 0x8000 lies half way between levels 0 and 1, and
        // -0x10000 is one level before the first.
        int32_t level;
        uint32_t want;
    };
    // Half way: 0 + ((0x8000 x 4095 + 0x8000) >> 16) = 2048, (2048 x 255 + 2048) >> 12 = 128.
    for (const Case& c : {Case{-0x10000, 0x00000000}, Case{0, 0x00000000}, Case{0x8000, 0x00808080},
                          Case{0x10000, 0x00FFFFFF}, Case{0x7FFFFFFF, 0x00FFFFFF}})
        EXPECT_EQ(sample_pyramid_trilinear(pyramid, 3 << 16, 2 << 16, c.level), c.want) << c.level;
    release_image_pyramid(pyramid);
}

// A level count past ten is no pyramid of ours: nothing is sampled or loaded.
TEST_F(PyramidTest, MoreThanTenLevelsAreRefused)
{
    ImagePyramid* pyramid = pyramid_of({layer(8, 8, 0x00123456)});
    pyramid->count = kPyramidMaxLevels + 1;
    // The answer when nothing can be sampled. Its top byte is 0xFF, while the test layer has 0
    // there, so the two cannot be confused.
    EXPECT_EQ(sample_pyramid_trilinear(pyramid, 0, 0, 0), 0xFF000000u);
    // Index kPyramidMaxLevels is below the count set above, so comparing the index with the count
    // alone would let it through.
    EXPECT_FALSE(load_pyramid_level(pyramid, kPyramidMaxLevels));
    // With the true count back the same pyramid samples normally, and the release sees the one
    // level that exists.
    pyramid->count = 1;
    EXPECT_EQ(sample_pyramid_trilinear(pyramid, 0x8000, 0x8000, 0), 0x00123456u);
    release_image_pyramid(pyramid);
}

TEST_F(PyramidTest, RendersAtAResolutionAndRefusesNone)
{
    // Two levels, 200 x 100 and 100 x 50, with the full size standing for 72 per inch. Asking for
    // 36 therefore gives 200 x 36 / 72 = 100 by 50.
    ImagePyramid* pyramid = pyramid_of({layer(100, 200, 0x00204080), layer(50, 100, 0x00204080)});
    for (int32_t bad : {0, -(72 << 16)})
        EXPECT_EQ(render_pyramid_at_resolution(pyramid, bad, 1, 0), nullptr) << bad;
    DocumentRecord* half = render_pyramid_at_resolution(pyramid, 36 << 16, 1, 0);
    ASSERT_NE(half, nullptr);
    EXPECT_EQ(half->width, 100);
    EXPECT_EQ(half->height, 50);
    EXPECT_FLOAT_EQ(half->resolution, 36.0f);
    // The far corner holds the colour, so the picture is filled to its last column and row.
    EXPECT_EQ(pixel(half, 99, 49), 0x00204080u);
    picture_release(half);
    // 72 per inch as pixels per centimetre: the same size.
    DocumentRecord* same = render_pyramid_at_resolution(pyramid, int32_t(72.0 / 2.54 * 65536.0 + 0.5), 2, 0);
    ASSERT_NE(same, nullptr);
    // The fixed-point value lies a trace below the exact 72 / 2.54, so the size has to be rounded
    // somewhere on the way: cutting off the fraction would give 199 by 99.
    EXPECT_EQ(same->width, 200);
    EXPECT_EQ(same->height, 100);
    picture_release(same);
    release_image_pyramid(pyramid);
}

// ---- file-backed levels

class FilePyramidTest : public PyramidTest {
  protected:
    // A file of `tiles` whole tiles, tile t's pixel i being the big-endian word t << 24 | i.
    void write_tiles(int tiles, size_t cut = 0)
    {
        std::string bytes;
        for (int t = 0; t < tiles; ++t)
            for (int i = 0; i < kPyramidTileSide * kPyramidTileSide; ++i) {
                // The tile number takes the top byte and the pixel's index the rest; the largest
                // index, 240 x 240 - 1 = 57599, fits easily.
                const uint32_t v = uint32_t(t) << 24 | uint32_t(i);
                // Taking the word apart by shifts puts the high byte first on any machine.
                const char word[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
                bytes.append(word, 4);
            }
        // Bytes are cut from the end, so a cut of 1 leaves the last tile one byte short and the
        // others whole.
        bytes.resize(bytes.size() - cut);
        ASSERT_TRUE(write_file_bytes(folder_ / "levels.pyr", bytes));
    }
    // A pyramid of one level that has a table entry but no pixels: levels[0] stays null until
    // load_pyramid_level fills it.
    ImagePyramid* open_pyramid(PyramidLevel entry)
    {
        auto* pyramid = new (OktNewPtrClear(int32_t(sizeof(ImagePyramid)))) ImagePyramid();
        // Opened by bare name while write_tiles uses folder_, so write_tiles must run first and
        // the default folder must be folder_.
        EXPECT_EQ(OktHOpen(0, 0, Counted("levels.pyr"), kOktPermRead, &pyramid->file_reference), kOktNoErr);
        pyramid->file_backed = 1;
        pyramid->count = 1;
        pyramid->references = 1;
        // The stride is the distance in bytes between the starts of two tiles; here they follow
        // each other without a gap.
        pyramid->tile_stride = kPyramidTileBytes;
        pyramid->level_table[0] = entry;
        return pyramid;
    }
};

TEST_F(FilePyramidTest, ReadsEveryTileOfALevelFromItsFirstTileOn)
{
    write_tiles(3);
    ImagePyramid* pyramid = open_pyramid({240, 300, 2, 1, 1}); // tiles 1 and 2 of the file
    ASSERT_TRUE(load_pyramid_level(pyramid, 0));
    FloaterRecord* level = pyramid->levels[0];
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(pixel(level, 0, 0), 0x01000000u);
    EXPECT_EQ(pixel(level, 5, 2), 0x01000000u | (2 * 240 + 5));
    // Column 247 is column 7 of the second tile, so the top byte changes to 2 and the index is 240
    // x 1 + 7.
    EXPECT_EQ(pixel(level, 240 + 7, 1), 0x02000000u | (240 + 7));
    EXPECT_TRUE(load_pyramid_level(pyramid, 0)); // loaded already
    // The same record as before: a second load must not replace a level that others may point to.
    EXPECT_EQ(pyramid->levels[0], level);
    // The sampler reads through the loaded level.
    EXPECT_EQ(sample_pyramid_trilinear(pyramid, 5 << 16, 2 << 16, -1), 0x01000000u | (2 * 240 + 5));
    release_image_pyramid(pyramid);
}

// One request that must be refused: the file to write, the bytes to cut from it, the table entry
// and the level index asked for.
struct BadLevelCase {
    const char* name;
    int tiles_in_file;
    size_t cut;
    PyramidLevel entry;
    int16_t level;
};
// Entries read height, width, columns, rows, first tile. A width of 300 needs two columns, so one
// is too few; starting at tile 1 it needs tiles 1 and 2 while the file ends with tile 1. A height
// of 16383 does take 69 rows, so its table agrees with its size. Tile 0x7FFFFFFF lies at a byte
// position far beyond 32 bits.
const BadLevelCase kBadLevels[] = {
    {"ShortRead", 2, 1, {240, 300, 2, 1, 0}, 0},
    {"PastTheEnd", 2, 0, {240, 300, 2, 1, 1}, 0},
    {"TooFewColumns", 2, 0, {240, 300, 1, 1, 0}, 0},
    {"TooManyRows", 2, 0, {240, 240, 1, 2, 0}, 0},
    {"NoFirstTile", 2, 0, {240, 240, 1, 1, -1}, 0},
    {"NoSize", 2, 0, {0, 240, 1, 1, 0}, 0},
    {"TooLarge", 2, 0, {16383, 240, 1, 69, 0}, 0},
    {"FarPosition", 2, 0, {240, 240, 1, 1, 0x7FFFFFFF}, 0},
    {"LevelPastTheCount", 2, 0, {240, 240, 1, 1, 0}, 1},
    {"NegativeLevel", 2, 0, {240, 240, 1, 1, 0}, -1},
};

// The parameter comes in through WithParamInterface because FilePyramidTest already derives from
// testing::Test; TestWithParam would bring in a second copy of that base.
class FilePyramidBadLevel : public FilePyramidTest, public testing::WithParamInterface<BadLevelCase> {};

TEST_P(FilePyramidBadLevel, IsNotLoaded)
{
    const BadLevelCase& c = GetParam();
    write_tiles(c.tiles_in_file, c.cut);
    ImagePyramid* pyramid = open_pyramid(c.entry);
    EXPECT_FALSE(load_pyramid_level(pyramid, c.level));
    // A refused load leaves the slot null; a half-read level left there would pass for a loaded
    // one on the next call.
    EXPECT_EQ(pyramid->levels[0], nullptr);
    // With a bad index entry 0 itself is sound, so the sampler could load it and return a real
    // pixel.
    if (c.level == 0) { // the sampler finds no level either
        EXPECT_EQ(sample_pyramid_trilinear(pyramid, 0, 0, 0), 0xFF000000u);
    }
    release_image_pyramid(pyramid);
}

INSTANTIATE_TEST_SUITE_P(Cases, FilePyramidBadLevel, testing::ValuesIn(kBadLevels),
                         case_name<testing::TestParamInfo<BadLevelCase>>);

TEST_F(FilePyramidTest, AStrideShorterThanATileIsRefused)
{
    write_tiles(2);
    ImagePyramid* pyramid = open_pyramid({240, 240, 1, 1, 0});
    // One pixel short of a tile, so neighbouring tiles would overlap. The rest of the entry is
    // sound, which leaves the stride as the reason for refusing.
    pyramid->tile_stride = kPyramidTileBytes - 4;
    EXPECT_FALSE(load_pyramid_level(pyramid, 0));
    release_image_pyramid(pyramid);
}

TEST_F(PyramidTest, LevelsBuiltHereAreNeverLoadedFromAFile)
{
    ImagePyramid* pyramid = pyramid_of({layer(8, 8, 0)});
    // Index 1 is now below the count, so the refusal has to come from something other than the
    // range check; file_backed is 0 here.
    pyramid->count = 2; // a level the table names but nothing made
    EXPECT_FALSE(load_pyramid_level(pyramid, 1));
    pyramid->count = 1;
    release_image_pyramid(pyramid);
}

} // namespace
