// A rectangle of a tile grid reduced to a palette: the golden palette of a
// hand-built picture, fewer colours than asked, progress per row, and the
// two allocation failures.
#include <gtest/gtest.h>

#include <vector>

#include "fileio/color_quantizer_internal.h"
#include "raster/float_grid.h"
#include "raster/tile_rows.h"
#include "shell/alerts.h"
#include "tests/raster/tile_store_fixture.h"

namespace {

constexpr uint32_t kUnwritten = 0xDEADBEEF;

std::vector<float> g_reported;
uint8_t record_progress(float fraction)
{
    g_reported.push_back(fraction);
    return 0;
}

class GridReduceColorsTest : public TileStoreTest {
  protected:
    // A 6 x 3 grid holding `cells` row after row (freed by the test body,
    // before the cache closes).
    static void make(ScopedGrid& g, const std::vector<uint32_t>& cells)
    {
        ASSERT_TRUE(tile_grid_init(&g.grid, nullptr, 6, 3, 0, kElementPacked, 1, 0.0, 0.0));
        for (int16_t y = 0; y < 3; ++y)
            ASSERT_TRUE(tile_grid_put_row(&g.grid, y, 0, 6, cells.data() + y * 6));
    }
    const OktRect all_{0, 0, 3, 6};
};

TEST_F(GridReduceColorsTest, GoldenPaletteOfAHandBuiltPicture)
{
    // Reds along one line (green and blue 0x40): three boxes, two given by
    // their dominant cell's centre and one by the weighted mean.
    ScopedGrid g;
    make(g, {0xFF004040, 0xFF004040, 0xFF004040, 0xFF004040, 0xFF004040, 0xFF204040, 0xFF204040, 0xFF204040,
             0xFF804040, 0xFF804040, 0xFF804040, 0xFF804040, 0xFFA04040, 0xFFA04040, 0xFFC04040, 0xFFC04040,
             0xFFF84040, 0xFFF84040});
    uint32_t palette[3] = {kUnwritten, kUnwritten, kUnwritten};
    g_reported.clear();
    ASSERT_TRUE(grid_reduce_colors(&g.grid, all_, 3, palette, record_progress));
    EXPECT_EQ(palette[0], 0x044444u);
    EXPECT_EQ(palette[1], 0x844444u);
    EXPECT_EQ(palette[2], 0xCD4141u);
    EXPECT_EQ(g_reported, (std::vector<float>{0.0f, 1.0f / 3.0f, 2.0f / 3.0f}));
    EXPECT_EQ(quantizer_histogram().cells, nullptr); // freed
}

TEST_F(GridReduceColorsTest, FewerColoursThanAskedLeaveTheRestBlack)
{
    std::vector<uint32_t> cells(18, 0x00404040);
    for (size_t i = 0; i < 18; i += 3)
        cells[i] = 0x00C0C0C0;
    ScopedGrid g;
    make(g, cells);
    std::vector<uint32_t> palette(8, kUnwritten);
    ASSERT_TRUE(grid_reduce_colors(&g.grid, all_, 8, palette.data(), nullptr));
    EXPECT_EQ(palette, (std::vector<uint32_t>{0x444444, 0xC4C4C4, 0, 0, 0, 0, 0, 0}));
}

TEST_F(GridReduceColorsTest, NoMemoryLeavesThePaletteUnwritten)
{
    ScopedGrid g;
    make(g, std::vector<uint32_t>(18, 0x00404040));
    uint32_t palette[2] = {kUnwritten, kUnwritten};

    // No row buffer: the out-of-memory alert.
    OktSetMemoryBudget(OktLiveBytes());
    EXPECT_FALSE(grid_reduce_colors(&g.grid, all_, 2, palette, nullptr));
    ASSERT_EQ(alert_log().size(), 1u);
    EXPECT_EQ(alert_log()[0].index, 11);

    // Room for the row and the histogram but not the colour table: no alert.
    clear_alert_log();
    OktSetMemoryBudget(OktLiveBytes() + 6 * 4 + 65536 + 8);
    EXPECT_FALSE(grid_reduce_colors(&g.grid, all_, 2, palette, nullptr));
    OktSetMemoryBudget(0);
    EXPECT_TRUE(alert_log().empty());
    EXPECT_EQ(palette[0], kUnwritten);
    EXPECT_EQ(palette[1], kUnwritten);
    EXPECT_EQ(quantizer_histogram().cells, nullptr);
}

TEST_F(GridReduceColorsTest, RefusedCounts)
{
    ScopedGrid g;
    make(g, std::vector<uint32_t>(18, 0x00404040));
    uint32_t palette[1] = {kUnwritten};
    for (int16_t count : {0, 257})
        EXPECT_FALSE(grid_reduce_colors(&g.grid, all_, count, palette, nullptr)) << count;
    EXPECT_EQ(palette[0], kUnwritten);
}

} // namespace
