// The float-grid steps and level masks on small grids in a started tile
// cache: the conversions' values, the normalisation with and without a
// range, grey output, multiply, copy and swap, and the level-mask traces.
#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

#include "raster/float_grid.h"
#include "raster/level_masks.h"
#include "raster/tile_rows.h"
#include "tests/raster/tile_store_fixture.h"

namespace {

using Cells = std::vector<uint32_t>;

// A grid freed at the end of the test, with its size in positions.
struct Grid : ScopedGrid {
    int16_t width = 0, height = 0;
};

class FloatGridTest : public TileStoreTest {
  protected:
    // A grid of `rows` rows holding `cells` row after row.
    void make(Grid& g, int16_t width, const Cells& cells)
    {
        const int16_t rows = int16_t(cells.size() / size_t(width));
        g.width = width;
        g.height = rows;
        ASSERT_TRUE(tile_grid_init(&g.grid, nullptr, width, rows, 0, kElementFloat, 1, 0.0, 0.0));
        for (int16_t y = 0; y < rows; ++y)
            ASSERT_TRUE(tile_grid_put_row(&g.grid, y, 0, width, cells.data() + y * width));
    }
    Cells read(Grid& g)
    {
        Cells cells(size_t(g.width) * size_t(g.height));
        for (int16_t y = 0; y < g.height; ++y)
            EXPECT_TRUE(tile_grid_get_row(&g.grid, y, 0, g.width, cells.data() + y * g.width));
        return cells;
    }
    static Cells floats(std::initializer_list<float> values)
    {
        Cells cells;
        for (float v : values)
            cells.push_back(std::bit_cast<uint32_t>(v));
        return cells;
    }
    static float f(uint32_t cell) { return std::bit_cast<float>(cell); }
};

TEST_F(FloatGridTest, LuminanceAndColourDistance)
{
    Grid g;
    make(g, 4, {0x00FFFFFF, 0x00FF0000, 0x0000FF00, 0xFF000000});
    ASSERT_TRUE(grid_to_luminance(&g.grid, {0, 0, 1, 4}, nullptr));
    const Cells lum = read(g);
    EXPECT_FLOAT_EQ(f(lum[0]), 1.0f);
    EXPECT_FLOAT_EQ(f(lum[1]), 0.30f);
    EXPECT_FLOAT_EQ(f(lum[2]), 0.59f);
    EXPECT_EQ(f(lum[3]), 0.0f); // the top byte is not a colour

    Grid d;
    make(d, 2, {0x00000000, 0x00FF8000});
    ASSERT_TRUE(grid_color_distance(&d.grid, {0, 0, 1, 2}, 0x00FF0080, nullptr));
    const Cells dist = read(d);
    EXPECT_FLOAT_EQ(f(dist[0]), (255.0f * 255 + 128 * 128) / 65025);
    EXPECT_FLOAT_EQ(f(dist[1]), (128.0f * 128 + 128 * 128) / 65025);
}

TEST_F(FloatGridTest, NormalizeMapsTheRangeOntoZeroToOne)
{
    Grid g;
    make(g, 3, floats({0.4f, 0.1f, 0.9f}));
    ASSERT_TRUE(float_grid_normalize(&g.grid, {0, 0, 1, 3}, 0.2f, 0.6f, nullptr));
    const Cells out = read(g);
    EXPECT_FLOAT_EQ(f(out[0]), 0.5f);
    EXPECT_EQ(f(out[1]), 0.0f);
    EXPECT_EQ(f(out[2]), 1.0f);
}

// Equal bounds leave no range: a threshold at the bound, never a division by zero.
TEST_F(FloatGridTest, NormalizeWithEqualBoundsThresholds)
{
    Grid g;
    make(g, 3, floats({0.5f, 0.2f, 0.7f}));
    ASSERT_TRUE(float_grid_normalize(&g.grid, {0, 0, 1, 3}, 0.5f, 0.5f, nullptr));
    EXPECT_EQ(read(g), floats({0.0f, 0.0f, 1.0f}));
}

TEST_F(FloatGridTest, GreyRoundsHalfUpAndStaysInItsChannels)
{
    Grid g;
    make(g, 5, floats({0.5f, 0.0f, 1.0f, 1.5f, -0.25f}));
    ASSERT_TRUE(float_grid_to_grey(&g.grid, {0, 0, 1, 5}, nullptr));
    EXPECT_EQ(read(g), (Cells{0x808080, 0, 0xFFFFFF, 0xFFFFFF, 0}));
    EXPECT_FALSE(float_grid_to_grey(nullptr, {0, 0, 1, 5}, nullptr));
}

TEST_F(FloatGridTest, MultiplyKeepsTheTopByte)
{
    Grid a, b;
    make(a, 2, {0x7F80FF10, 0x00FFFFFF});
    make(b, 2, {0x00FF8002, 0xFF010203});
    ASSERT_TRUE(grid_multiply_rect(&a.grid, &b.grid, {0, 0, 1, 2}, nullptr));
    EXPECT_EQ(read(a), (Cells{0x7F7F7F00, 0x00000102}));
}

TEST_F(FloatGridTest, CopyAndSwapMoveOnlyTheRectangle)
{
    Grid a, b;
    make(a, 3, {1, 2, 3, 4, 5, 6});
    make(b, 3, {7, 8, 9, 10, 11, 12});
    ASSERT_TRUE(grid_swap_rect(&a.grid, &b.grid, {1, 1, 2, 3}, nullptr));
    EXPECT_EQ(read(a), (Cells{1, 2, 3, 4, 11, 12}));
    EXPECT_EQ(read(b), (Cells{7, 8, 9, 10, 5, 6}));
    ASSERT_TRUE(grid_copy_rect(&a.grid, &b.grid, {0, 0, 1, 2}, nullptr, 0));
    EXPECT_EQ(read(b), (Cells{1, 2, 9, 10, 5, 6}));
}

TEST_F(FloatGridTest, ProgressReportsTheRowJustDone)
{
    static std::vector<float> reported;
    reported.clear();
    Grid g;
    make(g, 1, floats({0, 0, 0, 0}));
    ASSERT_TRUE(float_grid_to_grey(&g.grid, {0, 0, 4, 1}, [](float x) -> uint8_t {
        reported.push_back(x);
        return 0;
    }));
    EXPECT_EQ(reported, (std::vector<float>{0.0f, 0.25f, 0.5f, 0.75f}));
}

TEST(KernelProgress, ScalesIntoTheEffect)
{
    kernel_progress_scale = 0.125f;
    kernel_progress_offset = 0.25f;
    EXPECT_EQ(kernel_progress_value(0.5f), 20480); // 0.3125 x 65535 + 0.5, truncated
    EXPECT_EQ(kernel_progress_value(8.0f), 65535); // held to 1
    EXPECT_EQ(kernel_progress(0.5f), 0);
    kernel_progress_scale = 0.0f;
    kernel_progress_offset = 0.0f;
}

// One square's share from its four corners (level 0), as the traces give it.
struct ShareCase {
    const char* name;
    float tl, tr, bl, br;
    uint32_t grey; // the mask byte of the square
};

class LevelShare : public FloatGridTest, public testing::WithParamInterface<ShareCase> {};

TEST_P(LevelShare, MaskByteOfOneSquare)
{
    const ShareCase& c = GetParam();
    Grid g;
    make(g, 2, floats({c.tl, c.tr, c.bl, c.br}));
    ASSERT_TRUE(float_grid_level_map(&g.grid, {0, 0, 2, 2}, 0.0f, nullptr));
    EXPECT_EQ(read(g)[0], c.grey * 0x010101u);
}

INSTANTIATE_TEST_SUITE_P(
    Traces, LevelShare,
    testing::Values(ShareCase{"NoneAbove", -1, -1, -1, 0, 0}, ShareCase{"AllAbove", 1, 2, 3, 4, 255},
                    // 1/2 x 1/2 / 2 = 0.125 -> 31.875
                    ShareCase{"TopLeftCorner", 1, -1, -1, -1, 32},
                    // 1 - 0.125 -> 223.125
                    ShareCase{"AllButBottomRight", 1, 1, 1, -1, 223},
                    // (1/4 + 1/2) / 2 = 0.375 -> 95.625
                    ShareCase{"TopEdge", 1, 1, -3, -1, 96},
                    // both corner triangles: (0.25 + 0.25) / 2 -> 63.75
                    ShareCase{"DiagonalTrBl", -1, 1, 1, -1, 64}, ShareCase{"DiagonalTlBr", 1, -1, -1, 1, 64},
                    // (3/4 x 3/4) / 2 = 0.28125 -> 71.72
                    ShareCase{"BottomRightCorner", -1, -1, -1, 3, 72}),
    [](const testing::TestParamInfo<ShareCase>& p) { return std::string(p.param.name); });

TEST_F(FloatGridTest, LevelMapOfAStepAndOfFlatPlanes)
{
    // A vertical step from 0 to 1 between columns 1 and 2, level 0.5: the
    // squares on the step are half above (127.5 rounds up); the last column
    // repeats itself.
    Grid g;
    make(g, 4, floats({0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1}));
    ASSERT_TRUE(float_grid_level_map(&g.grid, {0, 0, 3, 4}, 0.5f, nullptr));
    const Cells row = {0, 0x808080, 0xFFFFFF, 0xFFFFFF};
    Cells want;
    for (int i = 0; i < 3; ++i)
        want.insert(want.end(), row.begin(), row.end());
    EXPECT_EQ(read(g), want);

    Grid flat, above;
    make(flat, 3, floats({0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f}));
    make(above, 3, floats({0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f}));
    ASSERT_TRUE(float_grid_level_map_ex(&flat.grid, {0, 0, 2, 3}, 0.5f, 0xAB123456, nullptr));
    EXPECT_EQ(read(flat), Cells(6, 0x00123456)); // at the level is not above
    ASSERT_TRUE(float_grid_level_map_ex(&above.grid, {0, 0, 2, 3}, 0.25f, 0x00123456, nullptr));
    EXPECT_EQ(read(above), Cells(6, 0xFF123456));
}

} // namespace
