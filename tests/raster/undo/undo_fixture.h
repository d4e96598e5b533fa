// tests/raster/undo/undo_fixture.h: a started tile cache, a front document and
// the undo pool, with helpers that paint and compare whole planes by rows and
// one that makes a tile unreadable.
#pragma once
#include <cstdint>
#include <vector>

#include "raster/picture.h"
#include "raster/script_services.h"
#include "raster/shell_services.h"
#include "raster/tile_rows.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_record.h"
#include "tests/raster/tile_store_fixture.h"

class UndoTest : public TileStoreTest {
  protected:
    void SetUp() override
    {
        TileStoreTest::SetUp();
        document_ = picture_new_default(kHeight, kWidth, nullptr, 0xFF000000u, 0);
        ASSERT_NE(document_, nullptr);
        g_front_document = document_;
        clear_recorded_tokens();
        ASSERT_TRUE(undo_pool_init());
    }
    void TearDown() override
    {
        g_front_document = nullptr;
        picture_release(document_);
        undo_set_levels(kUndoDefaultLevels);
        undo_pool_close();
        TileStoreTest::TearDown();
    }

    static constexpr int16_t kHeight = 600; // 3 tile rows
    static constexpr int16_t kWidth = 700;  // 3 tile columns

    DocumentRecord* document_ = nullptr;
};

// Content that differs at every position and between seeds.
inline uint32_t paint_value(uint32_t seed, int32_t y, int32_t x)
{
    return seed * 0x9E3779B1u + uint32_t(y) * 7919u + uint32_t(x) * 31u;
}

// Writes `seed` content over rect of a plane, row by row.
inline void paint(TileGrid* grid, const OktRect& rect, uint32_t seed)
{
    std::vector<uint32_t> row(std::size_t(rect.right - rect.left));
    for (int16_t y = rect.top; y < rect.bottom; ++y) {
        for (int16_t x = rect.left; x < rect.right; ++x)
            row[std::size_t(x - rect.left)] = paint_value(seed, y, x);
        ASSERT_TRUE(tile_grid_put_row(grid, y, rect.left, int16_t(row.size()), row.data()));
    }
}

// The whole plane as rows of `width`.
inline std::vector<uint32_t> read_plane(TileGrid* grid, int16_t height, int16_t width)
{
    std::vector<uint32_t> pixels(std::size_t(height) * std::size_t(width));
    for (int16_t y = 0; y < height; ++y)
        EXPECT_TRUE(
            tile_grid_get_row(grid, y, 0, width, pixels.data() + std::size_t(y) * std::size_t(width)));
    return pixels;
}

// Makes tile (column, row) of a plane unreadable, as after a failed read of its
// stored copy: not resident, not uniform, and with no copy to load.
inline void make_unreadable(TileGrid* grid, int16_t column, int16_t row)
{
    TileCell& cell = grid->cells[int32_t(row) * grid->columns + column];
    tile_grid_discard_cell(&cell);
    cell.flags = 0;
    cell.swap_offset = 0;
}
