// Pixel maps: creation, copies, rectangle blends and fills, tiling, views and
// the shared scratch map. Expected pixels are worked by hand from the
// documented formulas; each case's comment shows the arithmetic.
#include "raster/pixmap.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/okt_memory.h"
#include "raster/pixel_map_view.h"
#include "raster/pixmap_scratch_testing.h"
#include "tests/raster/pixmap_test_support.h"

namespace {

// ---- creation and copies -----------------------------------------------------

TEST(Pixmap, NewHoldsTheHeaderAndThePixels)
{
    const Map map(pixmap_new(2, 3));
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(OktGetHandleSize(map.get()), 32);
    OktRect bounds{1, 1, 1, 1};
    pixmap_get_bounds(map.get(), &bounds);
    EXPECT_EQ(bounds, (OktRect{0, 0, 2, 3}));
    // The header is four 16-bit fields in the order top, left, bottom, right.
    int16_t header[4];
    std::memcpy(header, *map, 8);
    EXPECT_EQ(header[0], 0);
    EXPECT_EQ(header[1], 0);
    EXPECT_EQ(header[2], 2);
    EXPECT_EQ(header[3], 3);
}

TEST(Pixmap, EightBitMapsAreClearedAndSizedInBytes)
{
    const Map map(pixmap8_new(3, 5));
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(OktGetHandleSize(map.get()), 23);
    EXPECT_EQ(pixels8(map.get()), std::vector<uint8_t>(15, 0));
}

TEST(Pixmap, SizesThatCannotBeMapsGiveNull)
{
    EXPECT_EQ(pixmap_new(-1, 3), nullptr);
    EXPECT_EQ(pixmap_new(3, -1), nullptr);
    EXPECT_EQ(pixmap8_new(-2, 2), nullptr);
    // 32767 x 32767 x 4 + 8 bytes is beyond what one framework block can hold.
    EXPECT_EQ(pixmap_new(32767, 32767), nullptr);
}

TEST(Pixmap, CloneCopiesTheWholeBlock)
{
    const Map map = map32(1, 2, {0x00FF0000, 0x12345678});
    const Map copy(pixmap_clone(map.get()));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy.get(), map.get());
    EXPECT_EQ(block_of(copy.get()), block_of(map.get()));
    EXPECT_EQ(pixmap_clone(nullptr), nullptr);
    const OktHandle empty = OktNewHandle(16);
    OktEmptyHandle(empty);
    EXPECT_EQ(pixmap_clone(empty), nullptr);
    OktDisposeHandle(empty);
}

TEST(Pixmap, BoundsOfNothingLeaveTheOutputAlone)
{
    OktRect bounds{7, 7, 7, 7};
    pixmap_get_bounds(nullptr, &bounds);
    EXPECT_EQ(bounds, (OktRect{7, 7, 7, 7}));
    const Map map(pixmap_new(1, 1));
    pixmap_get_bounds(map.get(), nullptr); // no output: nothing to do, and no crash
}

TEST(Pixmap, ResizeToTheSameSizeIsTheSameHandle)
{
    const Map map = map32(2, 2, {1, 2, 3, 4});
    EXPECT_EQ(pixmap_resize(map.get(), 2, 2), map.get());
    EXPECT_EQ(pixels32(map.get()), (std::vector<uint32_t>{1, 2, 3, 4}));
}

TEST(Pixmap, ResizeMakesANewMapAndKeepsTheOld)
{
    // 2 x 2 blocks of one value each: halving takes each block's value exactly.
    const uint32_t a = 0x10203040, b = 0xFF000080, c = 0x01020304, d = 0x80FF7F00;
    const Map map = map32(4, 4, {a, a, b, b, a, a, b, b, c, c, d, d, c, c, d, d});
    const Map half(pixmap_resize(map.get(), 2, 2));
    ASSERT_NE(half, nullptr);
    OktRect bounds{};
    pixmap_get_bounds(half.get(), &bounds);
    EXPECT_EQ(bounds, (OktRect{0, 0, 2, 2}));
    EXPECT_EQ(pixels32(half.get()), (std::vector<uint32_t>{a, b, c, d}));
    EXPECT_EQ(pixels32(map.get()).size(), 16u);
    // Linear enlarging, one row: x = j x (1 / 2) between 0 and 0xFF7F0A02:
    // the middle is half of each byte, rounded down.
    const Map row = map32(1, 2, {0x00000000, 0xFF7F0A02});
    const Map wide(pixmap_resize(row.get(), 1, 3));
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(pixels32(wide.get()), (std::vector<uint32_t>{0x00000000, 0x7F3F0501, 0xFF7F0A02}));
    EXPECT_EQ(pixmap_resize(map.get(), -1, 2), nullptr);
}

// ---- rectangle copies ------------------------------------------------------

std::vector<uint32_t> tagged(int n)
{
    std::vector<uint32_t> v;
    for (int i = 0; i < n; ++i)
        v.push_back(0x01000000u * uint32_t(i) + uint32_t(i));
    return v;
}

struct CopyCase {
    const char* name;
    OktRect source, destination;
    std::vector<uint32_t> want; // the 3 x 3 destination afterwards (0 untouched)
};
const CopyCase kCopyCases[] = {
    // source pixel (y, x) holds 3y + x in its low and top bytes
    {"two_by_two",
     {0, 1, 2, 3},
     {1, 0, 3, 2},
     {0, 0, 0, 0x01000001, 0x02000002, 0, 0x04000004, 0x05000005, 0}},
    {"one_pixel", {2, 2, 3, 3}, {0, 0, 1, 1}, {0x08000008, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"widths_differ", {0, 0, 2, 2}, {0, 0, 2, 3}, std::vector<uint32_t>(9, 0)},
    {"heights_differ", {0, 0, 1, 2}, {0, 0, 2, 2}, std::vector<uint32_t>(9, 0)},
    {"source_past_bottom", {2, 0, 4, 2}, {0, 0, 2, 2}, std::vector<uint32_t>(9, 0)},
    {"destination_past_right", {0, 0, 1, 2}, {0, 2, 1, 4}, std::vector<uint32_t>(9, 0)},
    {"negative_top", {-1, 0, 1, 1}, {0, 0, 2, 1}, std::vector<uint32_t>(9, 0)},
    {"empty", {1, 1, 1, 3}, {1, 1, 1, 3}, std::vector<uint32_t>(9, 0)},
};

class PixmapCopyRect : public testing::TestWithParam<CopyCase> {};

TEST_P(PixmapCopyRect, CopiesOnlyRectanglesOfOneSizeInsideTheirMaps)
{
    const CopyCase& c = GetParam();
    const Map source = map32(3, 3, tagged(9));
    const Map destination = filled32(3, 3, 0);
    pixmap_copy_rect(source.get(), &c.source, destination.get(), &c.destination);
    EXPECT_EQ(pixels32(destination.get()), c.want);

    // The 8-bit copy takes the same tests over bytes.
    std::vector<uint8_t> bytes;
    for (uint32_t v : tagged(9))
        bytes.push_back(uint8_t(v));
    const Map source8 = map8(3, 3, bytes);
    const Map destination8(pixmap8_new(3, 3));
    pixmap8_copy_rect(source8.get(), &c.source, destination8.get(), &c.destination);
    std::vector<uint8_t> want8;
    for (uint32_t v : c.want)
        want8.push_back(uint8_t(v));
    EXPECT_EQ(pixels8(destination8.get()), want8);
}

INSTANTIATE_TEST_SUITE_P(Cases, PixmapCopyRect, testing::ValuesIn(kCopyCases),
                         [](const auto& test_case) { return std::string(test_case.param.name); });

TEST(Pixmap, RectangleOperationsIgnoreMissingMapsAndRectangles)
{
    const Map map = filled32(2, 2, 5);
    const OktRect all{0, 0, 2, 2};
    pixmap_copy_rect(nullptr, &all, map.get(), &all);
    pixmap_copy_rect(map.get(), nullptr, map.get(), &all);
    pixmap_blend_rect(map.get(), &all, nullptr, &all, 0x8000);
    pixmap_fill_rect(map.get(), nullptr, 9);
    pixmap_tint_rect(nullptr, &all, 9, 0x8000);
    EXPECT_EQ(pixels32(map.get()), std::vector<uint32_t>(4, 5));
}

TEST(Pixmap, AMapWhoseBoundsExceedItsBlockIsNoMap)
{
    const Map map = filled32(2, 2, 5);
    const int16_t taller[4] = {0, 0, 3, 2}; // 3 x 2 pixels announced, 2 x 2 held
    std::memcpy(*map, taller, 8);
    const OktRect rows{0, 0, 3, 2};
    pixmap_fill_rect(map.get(), &rows, 9);
    const OktRect inside{0, 0, 1, 1};
    pixmap_fill_rect(map.get(), &inside, 9);
    EXPECT_EQ(
        std::vector<uint32_t>(reinterpret_cast<uint32_t*>(*map + 8), reinterpret_cast<uint32_t*>(*map + 24)),
        std::vector<uint32_t>(4, 5));
}

// ---- blends and composites -------------------------------------------------

enum class Op { Blend, Composite, CompositeOpacity };

struct BlendCase {
    const char* name;
    Op op;
    uint32_t source, destination;
    uint16_t amount; // weight or opacity
    uint32_t want;
};
// s = 0x00C800FF is red 200, green 0, blue 255; d = 0x7F64FF00 is red 100,
// green 255, blue 0 (top byte 127).
const BlendCase kBlendCases[] = {
    // w15 = 0x8000 >> 1 = 16384. red 100 + (100 x 16384 + 16384) >> 15 = 100 + 50;
    // green 255 + (-255 x 16384 + 16384) >> 15 = 255 - 127; blue (255 x 16384 + 16384) >> 15 = 128.
    {"blend_half", Op::Blend, 0x00C800FF, 0x7F64FF00, 0x8000, 0x00968080},
    // w15 = 32767 reaches the source: 100 + 100, 255 - 255, 0 + 255.
    {"blend_full", Op::Blend, 0x00C800FF, 0x7F64FF00, 0xFFFF, 0x00C800FF},
    // w15 = 0 keeps the colour; the top byte still becomes 0.
    {"blend_none", Op::Blend, 0x00C800FF, 0x7F64FF00, 1, 0x0064FF00},
    // t = 0 copies the source pixel as it is.
    {"composite_opaque", Op::Composite, 0x00123456, 0x7F64FF00, 0, 0x00123456},
    // t = 255 leaves the destination, top byte and all.
    {"composite_transparent", Op::Composite, 0xFF123456, 0x40ABCDEF, 0, 0x40ABCDEF},
    // t = 128: w = (65535 - 32896) >> 1 = 16319. red (255 x 16319 + 16384) >> 15 = 127;
    // blue 255 + (-255 x 16319 + 16384) >> 15 = 255 - 127 = 128; top byte 0.
    {"composite_half", Op::Composite, 0x80FF0000, 0x400000FF, 0, 0x007F0080},
    // opacity 0x8000: w = 32767 x 32768 >> 16 = 16383. red 100 + 50; green
    // 255 + (-255 x 16383 + 16384) >> 15 = 255 - 127; blue (255 x 16383 + 16384) >> 15 = 127.
    {"opacity_half_opaque", Op::CompositeOpacity, 0x00C800FF, 0x7F64FF00, 0x8000, 0x0096807F},
    // t = 128 at 0x8000: w = 16319 x 32768 >> 16 = 8159. red (255 x 8159 + 16384) >> 15 = 63;
    // blue 255 + (-255 x 8159 + 16384) >> 15 = 255 - 63 = 192.
    {"opacity_half_t128", Op::CompositeOpacity, 0x80FF0000, 0x400000FF, 0x8000, 0x003F00C0},
    // full opacity: w = 32767 x 65535 >> 16 = 32766, close enough to reach each channel.
    {"opacity_full_opaque", Op::CompositeOpacity, 0x00C800FF, 0x7F64FF00, 0xFFFF, 0x00C800FF},
    {"opacity_transparent", Op::CompositeOpacity, 0xFF123456, 0x40ABCDEF, 0xFFFF, 0x40ABCDEF},
    // opacity 0: weight 0, only the top byte goes.
    {"opacity_zero", Op::CompositeOpacity, 0x00C800FF, 0x7F64FF00, 0, 0x0064FF00},
};

class PixmapBlend : public testing::TestWithParam<BlendCase> {};

TEST_P(PixmapBlend, MatchesTheWorkedValue)
{
    const BlendCase& c = GetParam();
    // The case's pixel sits at (1, 1) of the source and (0, 1) of the
    // destination; the rest of the destination must stay as it is.
    const Map source = map32(2, 2, {0, 0, 0, c.source});
    const Map destination = map32(1, 3, {0xAA, c.destination, 0xBB});
    const OktRect s{1, 1, 2, 2}, d{0, 1, 1, 2};
    switch (c.op) {
    case Op::Blend:
        pixmap_blend_rect(source.get(), &s, destination.get(), &d, c.amount);
        break;
    case Op::Composite:
        pixmap_composite_rect(source.get(), &s, destination.get(), &d);
        break;
    case Op::CompositeOpacity:
        pixmap_composite_rect_opacity(source.get(), &s, destination.get(), &d, c.amount);
        break;
    }
    EXPECT_EQ(pixels32(destination.get()), (std::vector<uint32_t>{0xAA, c.want, 0xBB}));
}

INSTANTIATE_TEST_SUITE_P(Cases, PixmapBlend, testing::ValuesIn(kBlendCases),
                         [](const auto& test_case) { return std::string(test_case.param.name); });

struct ShadeCase {
    const char* name;
    uint8_t mask;
    uint16_t opacity;
    uint32_t want;
};
// The destination 0x7FC8FF01 is red 200, green 255, blue 1.
const ShadeCase kShadeCases[] = {
    // g = 0x7FFF - 65535 x 32767 / 65536 = 32767 - 32766 = 1: every channel (c + 16384) >> 15 = 0.
    {"m0_full", 0, 0xFFFF, 0x00000000},
    // g = 32767 - 32768 x 32767 / 65536 = 16384: (200 x 16384 + 16384) >> 15 = 100, 255 gives
    // 128, 1 gives (16384 + 16384) >> 15 = 1.
    {"m0_half", 0, 0x8000, 0x00648001},
    // m = 128: (65535 - 32896) >> 1 = 16319; g = 32767 - 32768 x 16319 / 65536 = 32767 - 8159
    // = 24608: 200 gives 150, 255 gives (6275040 + 16384) >> 15 = 191, 1 gives 1.
    {"m128_half", 128, 0x8000, 0x0096BF01},
    // opacity 0: g = 32767 keeps each channel; the top byte becomes 0.
    {"opacity_zero", 0, 0, 0x00C8FF01},
    // 255 leaves the pixel alone.
    {"m255", 255, 0xFFFF, 0x7FC8FF01},
};

class PixmapShade : public testing::TestWithParam<ShadeCase> {};

TEST_P(PixmapShade, MatchesTheWorkedValue)
{
    const ShadeCase& c = GetParam();
    const Map mask = map8(1, 2, {9, c.mask});
    const Map destination = map32(2, 1, {0x7FC8FF01, 0x11223344});
    const OktRect m{0, 1, 1, 2}, d{0, 0, 1, 1};
    pixmap_shade_by_mask8(mask.get(), &m, destination.get(), &d, c.opacity);
    EXPECT_EQ(pixels32(destination.get()), (std::vector<uint32_t>{c.want, 0x11223344}));
}

INSTANTIATE_TEST_SUITE_P(Cases, PixmapShade, testing::ValuesIn(kShadeCases),
                         [](const auto& test_case) { return std::string(test_case.param.name); });

// ---- fills and tints -------------------------------------------------------

TEST(Pixmap, FillWritesTheRectangleOnly)
{
    const Map map = filled32(2, 3, 1);
    const OktRect r{0, 1, 2, 3};
    pixmap_fill_rect(map.get(), &r, 0xFF00FF00);
    EXPECT_EQ(pixels32(map.get()),
              (std::vector<uint32_t>{1, 0xFF00FF00, 0xFF00FF00, 1, 0xFF00FF00, 0xFF00FF00}));
    const OktRect past{1, 0, 3, 1};
    pixmap_fill_rect(map.get(), &past, 7);
    const OktRect left{0, -1, 1, 1};
    pixmap_fill_rect(map.get(), &left, 7);
    EXPECT_EQ(pixels32(map.get())[0], 1u);
    EXPECT_EQ(pixels32(map.get())[3], 1u);
}

struct TintCase {
    const char* name;
    uint16_t weight;
    uint32_t want;
};
// 0x7F00FF80 (red 0, green 255, blue 128) toward 0x00FF0000, arithmetic shifts, no rounding.
const TintCase kTintCases[] = {
    // red (255 x 32768) >> 16 = 127; green 255 + (-255 x 32768) >> 16 = 255 - 128; blue 128 - 64.
    {"half", 0x8000, 0x7F7F7F40},
    // red 255 x 65535 >> 16 = 254; green 255 - 255; blue 128 - 128; the top byte stays.
    {"full", 0xFFFF, 0x7FFE0000},
    {"none", 0, 0x7F00FF80},
};

class PixmapTint : public testing::TestWithParam<TintCase> {};

TEST_P(PixmapTint, MatchesTheWorkedValue)
{
    const TintCase& c = GetParam();
    const Map map = map32(1, 2, {0x7F00FF80, 0x7F00FF80});
    const OktRect r{0, 1, 1, 2};
    pixmap_tint_rect(map.get(), &r, 0x00FF0000, c.weight);
    EXPECT_EQ(pixels32(map.get()), (std::vector<uint32_t>{0x7F00FF80, c.want}));
}

INSTANTIATE_TEST_SUITE_P(Cases, PixmapTint, testing::ValuesIn(kTintCases),
                         [](const auto& test_case) { return std::string(test_case.param.name); });

// A tint rectangle reaching past the map used to be the caller's problem:
// the rows inside were tinted and the rows beyond written outside the block.
TEST(Pixmap, TintOfARectangleLeavingTheMapDoesNothing)
{
    const Map map = filled32(2, 1, 0x00000000);
    const OktRect past{0, 0, 3, 1};
    pixmap_tint_rect(map.get(), &past, 0x00FFFFFF, 0x8000);
    const OktRect negative{-1, 0, 1, 1};
    pixmap_tint_rect(map.get(), &negative, 0x00FFFFFF, 0x8000);
    EXPECT_EQ(pixels32(map.get()), (std::vector<uint32_t>{0, 0}));
}

TEST(Pixmap, TransparentSourcePixelsMakeTheDestinationWhite)
{
    const Map source = map32(2, 2, {0x00111111, 0x01222222, 0xFF333333, 0x00444444});
    const Map destination = filled32(3, 3, 0x40102030);
    const OktRect all{0, 0, 2, 2};
    pixmap_transparent_to_white(source.get(), &all, destination.get(), OktPoint{1, 1});
    const uint32_t k = 0x40102030, w = 0x00FFFFFF;
    EXPECT_EQ(pixels32(destination.get()), (std::vector<uint32_t>{k, k, k, k, k, w, k, w, k}));
    // Placed so that it would reach past the destination: nothing.
    const Map other = filled32(3, 3, k);
    pixmap_transparent_to_white(source.get(), &all, other.get(), OktPoint{2, 0});
    EXPECT_EQ(pixels32(other.get()), std::vector<uint32_t>(9, k));
}

// ---- tiling ----------------------------------------------------------------

struct TileCase {
    const char* name;
    int16_t h, v;
};
// Offsets beyond the tile's size wrap: (4, 3) on a 2 x 3 tile is (1, 1).
const TileCase kTileCases[] = {{"offset_1_1", 1, 1}, {"offset_4_3", 4, 3}};

class PixmapGreyTiled : public testing::TestWithParam<TileCase> {};

TEST_P(PixmapGreyTiled, RepeatsTheTileMovedByTheOffsets)
{
    const Map tile = map8(2, 3, {10, 20, 30, 40, 50, 60});
    const Map map = filled32(3, 4, 0xAB000000);
    pixmap_fill_grey_tiled(map.get(), GetParam().h, GetParam().v, tile.get());
    // Row y takes tile row (y + 1) mod 2, column x tile column (x + 1) mod 3.
    const auto g = [](uint32_t grey) { return 0xAB000000 | grey * 0x010101; };
    EXPECT_EQ(pixels32(map.get()), (std::vector<uint32_t>{g(50), g(60), g(40), g(50), g(20), g(30), g(10),
                                                          g(20), g(50), g(60), g(40), g(50)}));
}

INSTANTIATE_TEST_SUITE_P(Cases, PixmapGreyTiled, testing::ValuesIn(kTileCases),
                         [](const auto& test_case) { return std::string(test_case.param.name); });

TEST(Pixmap, TiledFillTakesTheTileColourAndKeepsTheTopByte)
{
    const Map tile = map32(1, 2, {0xFF112233, 0x00445566});
    const Map map = map32(2, 3, {0x12000000, 0x12FFFFFF, 0, 0x34000000, 0x34000000, 0x34000000});
    pixmap_fill_tiled(map.get(), 0, 0, tile.get());
    EXPECT_EQ(pixels32(map.get()), (std::vector<uint32_t>{0x12112233, 0x12445566, 0x00112233, 0x34112233,
                                                          0x34445566, 0x34112233}));
}

// Negative offsets would index before the tile; an empty tile has nothing to repeat.
TEST(Pixmap, TilingRefusesNegativeOffsetsAndEmptyTiles)
{
    const Map tile = map8(1, 1, {200});
    const Map empty(pixmap8_new(0, 3));
    const Map map = filled32(2, 2, 7);
    pixmap_fill_grey_tiled(map.get(), -1, 0, tile.get());
    pixmap_fill_grey_tiled(map.get(), 0, -1, tile.get());
    pixmap_fill_grey_tiled(map.get(), 0, 0, empty.get());
    pixmap_fill_tiled(map.get(), -3, 0, map.get());
    EXPECT_EQ(pixels32(map.get()), std::vector<uint32_t>(4, 7));
}

// ---- views -----------------------------------------------------------------

TEST(Pixmap, ViewLooksAtThePixelsTopDown)
{
    const Map map = map32(2, 3, tagged(6));
    PixelMapView view;
    pixmap_view(map.get(), &view);
    EXPECT_EQ(view.base, *map + 8);
    EXPECT_EQ(view.rowBytes, 12);
    EXPECT_EQ(view.width, 3);
    EXPECT_EQ(view.height, 2);
    EXPECT_EQ(view.depth, 32);
    EXPECT_EQ(view.bytesPerPixel, 4);
    EXPECT_EQ(view.topDown, 1);
    EXPECT_EQ(view.valid, 1);
    EXPECT_EQ(view.ownsPixels, 0);
    EXPECT_EQ(view.rowStep, 12);
    EXPECT_EQ(view.rowPad, 0);
    PixelMapView none;
    none.valid = 1;
    pixmap_view(nullptr, &none);
    EXPECT_EQ(none.valid, 0);
    EXPECT_EQ(none.base, nullptr);
}

// ---- the scratch map ---------------------------------------------------------

class PixmapScratch : public testing::Test {
  protected:
    void SetUp() override { pixmap_scratch_reset_for_testing(); }
    void TearDown() override
    {
        OktSetMemoryBudget(0);
        pixmap_scratch_reset_for_testing();
    }
};

TEST_F(PixmapScratch, LentToOneUserAtATime)
{
    const PixelMapHandle first = pixmap_scratch_acquire(10, 20);
    ASSERT_NE(first, nullptr);
    OktRect bounds{};
    pixmap_get_bounds(first, &bounds);
    EXPECT_EQ(bounds, (OktRect{0, 0, 10, 20}));
    EXPECT_EQ(OktGetHandleSize(first), 314984);
    EXPECT_EQ(pixmap_scratch_acquire(1, 1), nullptr);
    pixmap_scratch_release();
    const PixelMapHandle again = pixmap_scratch_acquire(3, 4);
    EXPECT_EQ(again, first);
    pixmap_get_bounds(again, &bounds);
    EXPECT_EQ(bounds, (OktRect{0, 0, 3, 4}));
    pixmap_scratch_release();
}

TEST_F(PixmapScratch, RequestsBeyondTheCapacityGetNull)
{
    // 280 x 281 x 4 + 8 = 314728 fits; 281 x 281 x 4 + 8 = 315852 does not.
    EXPECT_EQ(pixmap_scratch_acquire(281, 281), nullptr);
    EXPECT_EQ(pixmap_scratch_acquire(-1, 2), nullptr);
    EXPECT_NE(pixmap_scratch_acquire(280, 281), nullptr);
    pixmap_scratch_release();
}

TEST_F(PixmapScratch, CapacityHalvesWhileTheBlockCannotBeHad)
{
    // Room for 157492 bytes but not 314984: the block is made at half the capacity.
    OktSetMemoryBudget(OktLiveBytes() + 200000);
    const PixelMapHandle map = pixmap_scratch_acquire(100, 100);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(pixmap_scratch_capacity_for_testing(), 157492);
    EXPECT_EQ(OktGetHandleSize(map), 157492);
    pixmap_scratch_release();
    // 200 x 200 x 4 + 8 = 160008 fitted the first capacity, not this one.
    EXPECT_EQ(pixmap_scratch_acquire(200, 200), nullptr);
}

TEST_F(PixmapScratch, TheRequestIsComparedWithTheShrunkCapacity)
{
    OktSetMemoryBudget(OktLiveBytes() + 200000);
    // 160008 bytes fit 314984, but the block can only be made at 157492.
    EXPECT_EQ(pixmap_scratch_acquire(200, 200), nullptr);
    EXPECT_NE(pixmap_scratch_acquire(10, 10), nullptr);
    pixmap_scratch_release();
}

TEST_F(PixmapScratch, NoBlockBelowTenThousandBytes)
{
    // 314984, 157492, 78746, 39373 and 19686 all fail; 9843 is not tried.
    OktSetMemoryBudget(OktLiveBytes() + 15000);
    EXPECT_EQ(pixmap_scratch_acquire(2, 2), nullptr);
    EXPECT_EQ(pixmap_scratch_capacity_for_testing(), 19686);
    OktSetMemoryBudget(0);
    // Nothing was lent: the next request makes the block at the capacity reached.
    const PixelMapHandle map = pixmap_scratch_acquire(2, 2);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(OktGetHandleSize(map), 19686);
    pixmap_scratch_release();
}

} // namespace
