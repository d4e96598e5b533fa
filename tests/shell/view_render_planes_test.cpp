// The view's plane helpers and buffer rules: inverting a packed mask plane,
// counting the tiles of a rectangle, the band height and the scratch rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "shell/view_render.h"
#include "tests/raster/tile_store_fixture.h"

namespace {

struct BandCase {
    const char* name;
    int32_t width, height;
    bool shared;
    int32_t expected;
};

class BandHeightTest : public testing::TestWithParam<BandCase> {};

TEST_P(BandHeightTest, FollowsTheBufferRule)
{
    const BandCase& c = GetParam();
    EXPECT_EQ(view_band_height(c.width, c.height, kViewBandCapacity, c.shared), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, BandHeightTest,
    testing::Values(BandCase{"fits_whole", 100, 100, false, 100},        // a small update is one band
                    BandCase{"fits_whole_shared", 100, 100, true, 100},  // room for two copies: no halving
                    BandCase{"full_view", 1280, 1024, false, 204},       // 0x40000 / 1280
                    BandCase{"full_view_shared", 1280, 1024, true, 102}, // the band is not the whole height
                    BandCase{"exactly_two_copies", 512, 256, true, 128}, // 0x40000 / 512 = 2 x 256
                    BandCase{"one_copy_exactly", 512, 512, false, 512},  // W x H = capacity
                    BandCase{"one_more_row", 512, 513, false, 512}),     // one row more: capacity / W
    [](const testing::TestParamInfo<BandCase>& param_info) { return std::string(param_info.param.name); });

TEST(RenderRowsTest, GrowsOnlyWhenAWiderRowIsAsked)
{
    // Earlier renders in this process may have left rows wider than asked here.
    ASSERT_TRUE(alloc_render_rows(kColourBandRowWidth));
    uint32_t* kept = g_composite_rows.block;
    const int32_t width = g_composite_rows.width;
    EXPECT_GE(width, kColourBandRowWidth);
    EXPECT_EQ(g_composite_rows.row(3) - g_composite_rows.row(0), 3 * width);
    ASSERT_TRUE(alloc_render_rows(100));
    EXPECT_EQ(g_composite_rows.block, kept);
    const int32_t wider = std::max(width, kHeightBandRowWidth) + 16;
    ASSERT_TRUE(alloc_render_rows(wider));
    EXPECT_EQ(g_composite_rows.width, wider);
    // Four rows of the width are usable.
    std::fill_n(g_composite_rows.block, 4 * wider, 0xA5A5A5A5u);
}

struct CountCase {
    const char* name;
    bool whole;
    OktRect rect;
    int16_t expected;
};

class CountTilesTest : public testing::TestWithParam<CountCase> {};

// A layer of 1000 x 700: 5 tile columns, 3 tile rows; one more of each as margin.
TEST_P(CountTilesTest, CountsTouchedTilesWithAMargin)
{
    FloaterRecord layer;
    layer.width = 1000;
    layer.height = 700;
    const CountCase& c = GetParam();
    EXPECT_EQ(count_tiles_in_rect(&layer, c.whole ? nullptr : &c.rect), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rects, CountTilesTest,
    testing::Values(CountCase{"whole_layer", true, {}, 24},            // (5 + 1) x (3 + 1)
                    CountCase{"one_tile", false, {0, 0, 240, 240}, 4}, // right edge 240 stays in tile 0
                    CountCase{"straddles_a_column", false, {100, 230, 101, 250}, 6},
                    CountCase{"clipped_to_the_layer", false, {-50, -50, 10, 10}, 4},
                    CountCase{"last_tiles", false, {690, 990, 700, 1000}, 4},
                    CountCase{"outside", false, {800, 1200, 900, 1300}, 0}),
    [](const testing::TestParamInfo<CountCase>& param_info) { return std::string(param_info.param.name); });

class InvertMaskPlaneTest : public TileStoreTest {};

// 250 rows of 1200 mask columns (300 elements): 2 x 2 tiles. The first 245
// rows and 1000 mask columns are inverted, in a stored tile, a uniform one
// and across tile edges; the rest stays.
TEST_F(InvertMaskPlaneTest, InvertsTheGivenRowsAndColumnsOnly)
{
    ScopedGrid plane;
    ASSERT_TRUE(tile_grid_init(&plane.grid, nullptr, 300, 250, 0x10101010, kElementPacked, 1, 0.0, 0.0));
    std::vector<uint8_t> row(1200);
    for (int16_t y = 0; y < 250; y += 2) { // odd rows stay uniform 0x10 in the fill
        for (size_t x = 0; x < row.size(); ++x)
            row[x] = uint8_t(x * 3 + size_t(y));
        ASSERT_TRUE(tile_grid_put_byte_row(&plane.grid, y, 0, 960, row.data()));
    }
    invert_mask_plane(&plane.grid, 245, 1000);
    for (int16_t y = 0; y < 250; ++y) {
        std::vector<uint8_t> got(1200);
        ASSERT_TRUE(tile_grid_get_byte_row(&plane.grid, y, 0, 1200, got.data(), 0));
        for (int32_t x = 0; x < 1200; ++x) {
            const uint8_t original = (y % 2 == 0 && x < 960) ? uint8_t(x * 3 + y) : uint8_t(0x10);
            const bool inverted = y < 245 && x < 1000;
            ASSERT_EQ(got[size_t(x)], inverted ? uint8_t(255 - original) : original) << x << ", " << y;
        }
    }
    EXPECT_EQ(plane.cell(1, 1).flags & CELL_UNIFORM, 0u);
    invert_mask_plane(nullptr, 10, 10); // nothing
}

} // namespace
