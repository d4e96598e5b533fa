/*
 * Checks draw_palette_pattern against a model worked out pixel by pixel: each map pixel must take
 * the low 24 bits of the tile pixel at its wrapped phase and keep its own top byte. The fixture
 * owns a map and two tiles of equal size, one 32-bit and one 8-bit. A test picks a tile through
 * g_palette_pattern and g_palette_pattern_kind and shifts it through g_pattern_vertical_offset.
 * These globals outlive a test, so TearDown resets them.
 */
#include <climits>

#include <gtest/gtest.h>

#include "palettes/palette_drawing.h"
#include "platform/okt_memory.h"

namespace palette_pattern_test {
namespace {

constexpr int kMapHeight = 5, kMapWidth = 23;

// The handle is dereferenced on each call, so the pointer follows the block as it stands now.
// Callers index it as row * width + column, with no padding between rows.
uint32_t* pixels32(PixelMapHandle map)
{
    return reinterpret_cast<uint32_t*>(*map + sizeof(PixelMapHeader));
}

// The tile pixel of row r and column c: every one different, with a top
// byte the fill must not copy.
uint32_t tile_pixel(int r, int c)
{
    // Row 1, column 2 gives 0x7F40A809: red 0x40, green 0xA8, blue 9. From column 4 on the green
    // term passes 255 and its high bits are ORed into red, which does no harm because the expected
    // colour comes from this same function.
    return 0x7F000000u | uint32_t(r * 0x30 + 0x10) << 16 | uint32_t(c * 0x50 + 0x08) << 8 |
           uint32_t(r * 7 + c);
}
uint8_t tile_grey(int r, int c)
{
    // The cast keeps the low eight bits: row 1, column 2 gives 0x63, while row 0, column 15
    // reaches 256 and becomes 0.
    return uint8_t(r * 0x40 + c * 0x11 + 1);
}

// In C++ the remainder takes the sign of the phase, so the size is added and the remainder taken
// again: -7 in a tile of 3 gives -1, then 2.
int wrap(int64_t phase, int size)
{
    return int(((phase % size) + size) % size);
}

class PalettePattern : public testing::Test {
  protected:
    void SetUp() override
    {
        make_tiles(3, 2);
        map_ = pixmap_new(kMapHeight, kMapWidth);
        reset_map();
    }
    // Replaces both tiles, so a g_palette_pattern set earlier names a disposed handle until the
    // caller sets it again. On the call from SetUp both handles are still null.
    void make_tiles(int height, int width)
    {
        OktDisposeHandle(tile32_);
        OktDisposeHandle(tile8_);
        tile_height_ = height, tile_width_ = width;
        tile32_ = pixmap_new(int16_t(height), int16_t(width));
        tile8_ = pixmap8_new(int16_t(height), int16_t(width));
        auto* grey = reinterpret_cast<uint8_t*>(*tile8_ + sizeof(PixelMapHeader));
        for (int r = 0; r < height; ++r)
            for (int c = 0; c < width; ++c) {
                pixels32(tile32_)[r * width + c] = tile_pixel(r, c);
                grey[r * width + c] = tile_grey(r, c);
            }
    }
    // The globals only borrow the tiles, so they are cleared before the handles go.
    void TearDown() override
    {
        g_palette_pattern = nullptr;
        g_palette_pattern_kind = 0;
        g_pattern_vertical_offset = 0;
        OktDisposeHandle(tile32_);
        OktDisposeHandle(tile8_);
        OktDisposeHandle(map_);
    }
    // Top bytes that differ pixel by pixel, colours that no tile has.
    void reset_map()
    {
        // The map has 5 x 23 = 115 pixels, so the index fits the top byte and gives each pixel its
        // own value.
        for (int i = 0; i < kMapHeight * kMapWidth; ++i)
            pixels32(map_)[i] = uint32_t(i) << 24 | 0x00ABCDEF;
    }
    std::vector<uint32_t> map_pixels() const
    {
        return {pixels32(map_), pixels32(map_) + kMapHeight * kMapWidth};
    }

    PixelMapHandle tile32_ = nullptr, tile8_ = nullptr, map_ = nullptr;
    int tile_height_ = 0, tile_width_ = 0;
};

// v and h are passed to the draw call; vertical_offset goes through the global and is subtracted
// from v.
struct PhaseCase {
    int32_t v, h;
    int16_t vertical_offset;
};

// The last two rows leave the 32-bit range on both axes: INT32_MIN - 1 and INT32_MAX + 1
// vertically, and INT32_MAX + x horizontally in the first of them.
const PhaseCase kPhases[] = {
    {0, 0, 0},
    {1, 1, 0},
    {-1, -1, 0},
    {5, 7, 0},
    {-7, -100, 0},
    {3, 2, 2},
    {0, 0, -4},
    {INT32_MIN, INT32_MAX, 1},
    {INT32_MAX, INT32_MIN, -1},
};

TEST_F(PalettePattern, EveryPixelTakesTheTilePixelAtItsPhaseWrappedIntoTheTile)
{
    // Tiles narrower than four pixels and wider than the runs of four.
    for (const auto& [tile_height, tile_width] : {std::pair{3, 2}, std::pair{4, 9}, std::pair{2, 17}}) {
        make_tiles(tile_height, tile_width);
        for (bool grey : {false, true}) {
            // Must follow make_tiles, which has just disposed the tile this global named.
            g_palette_pattern = grey ? tile8_ : tile32_;
            g_palette_pattern_kind = grey ? 3 : 0;
            for (const PhaseCase& c : kPhases) {
                reset_map();
                g_pattern_vertical_offset = c.vertical_offset;
                draw_palette_pattern(map_, c.v, c.h);
                for (int y = 0; y < kMapHeight; ++y)
                    for (int x = 0; x < kMapWidth; ++x) {
                        // Widened before the subtraction, so that the extreme phases do not
                        // overflow. With v 3, offset 2 and a tile 3 high, map row 0 takes tile row
                        // 1 and map row 2 takes tile row 0.
                        const int r = wrap(int64_t(c.v) - c.vertical_offset + y, tile_height_);
                        const int col = wrap(int64_t(c.h) + x, tile_width_);
                        const uint32_t colour =
                            grey ? tile_grey(r, col) * 0x010101u : tile_pixel(r, col) & 0xFFFFFF;
                        // The same index reset_map stored, so a fill that writes the top byte
                        // fails here.
                        const uint32_t top = uint32_t(y * kMapWidth + x) << 24;
                        ASSERT_EQ(pixels32(map_)[y * kMapWidth + x], top | colour)
                            << (grey ? "grey " : "32-bit ") << tile_width_ << " wide, phase " << c.v << ", "
                            << c.h << " offset " << c.vertical_offset << " at " << x << ", " << y;
                    }
            }
        }
    }
}

TEST_F(PalettePattern, WideMapsRepeatTheTileRowAcrossTheWholeRow)
{
    // Phase 1 in the tile two wide starts on column 1: x 0 takes column 1, x 1 takes column 0, and
    // so on to the end of the row.
    const PixelMapHandle wide = pixmap_new(2, 763);
    g_palette_pattern = tile32_;
    draw_palette_pattern(wide, 0, 1);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 763; ++x)
            ASSERT_EQ(pixels32(wide)[y * 763 + x] & 0xFFFFFF, tile_pixel(y, (x + 1) % 2) & 0xFFFFFF) << x;
    OktDisposeHandle(wide);
}

TEST_F(PalettePattern, NothingWithoutAUsablePattern)
{
    const std::vector<uint32_t> before = map_pixels();
    draw_palette_pattern(map_, 0, 0); // none loaded
    EXPECT_EQ(map_pixels(), before);

    // A map without rows or columns still has a handle, so the draw has to look at the bounds and
    // not just for null; wrapping by a size of 0 would divide by zero.
    const PixelMapHandle flat = pixmap_new(0, 4);
    const PixelMapHandle narrow = pixmap_new(4, 0);
    ASSERT_NE(flat, nullptr);
    ASSERT_NE(narrow, nullptr);
    for (PixelMapHandle empty : {flat, narrow}) {
        g_palette_pattern = empty;
        draw_palette_pattern(map_, 1, 1);
        EXPECT_EQ(map_pixels(), before);
    }
    // A block shorter than its bounds say: a 32-bit map read as one of
    // 8-bit is long enough, the other way round it is not.
    g_palette_pattern = tile8_;
    // The 3 x 2 tile holds 6 pixel bytes here, where kind 0 would need 24.
    g_palette_pattern_kind = 0;
    draw_palette_pattern(map_, 0, 0);
    EXPECT_EQ(map_pixels(), before);
    // The global was moved on to tile8_ above, so it no longer names either empty map.
    OktDisposeHandle(flat);
    OktDisposeHandle(narrow);
}

} // namespace
} // namespace palette_pattern_test
