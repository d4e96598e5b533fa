// mosaic/clone_tile_taps.cpp: 2 x 2 taps read straight from a plane's tiles.
#include "mosaic/clone_rows_internal.h"
#include "raster/tile_store.h"

// Serves the taps that the inline fetch() cannot: it switches the held tile, or answers from a
// single value when that tile has no elements. hold() sets the bounds and data that fetch(),
// interior() and prefetch() test for later samples.
static_assert(kCloneTileSide == kTileSide);

void CloneTileTaps::fetch_elsewhere(int32_t x0, int32_t x1, int32_t y0, int32_t y1, uint32_t taps[4])
{
    const bool held = x0 >= left_ && x1 < right_ && y0 >= top_ && y1 < bottom_;
    // Columns 239 and 240 divide to 0 and 1, so those taps span two tiles.
    if (!held && (x0 / kTileSide != x1 / kTileSide || y0 / kTileSide != y1 / kTileSide)) {
        // Across a tile edge: each word is copied out before the next tile is held.
        taps[0] = word(x0, y0);
        taps[1] = word(x1, y0);
        taps[2] = word(x0, y1);
        taps[3] = word(x1, y1);
        return;
    }
    if (!held)
        hold(x0 / kTileSide, y0 / kTileSide);
    // Must precede the fetch() below, which returns here while data_ is null and would recurse
    // without end.
    if (data_ == nullptr) {
        taps[0] = taps[1] = taps[2] = taps[3] = uniform_;
        return;
    }
    fetch(x0, x1, y0, y1, taps); // now inside the held tile
}

void CloneTileTaps::hold(int32_t column, int32_t row)
{
    // Bounds are set before the early returns, so a uniform or failed tile still counts as held
    // and later fetches inside it skip hold().
    left_ = column * kTileSide;
    top_ = row * kTileSide;
    right_ = left_ + kTileSide;
    bottom_ = top_ + kTileSide;
    data_ = nullptr;
    uniform_ = 0;
    if (column >= grid_->columns || row >= grid_->rows)
        return;
    const TileCell& cell = grid_->cells[row * grid_->columns + column];
    if (cell.tile == nullptr && (cell.flags & CELL_UNIFORM) != 0) {
        uniform_ = cell.value;
        return;
    }
    const TileSlotHandle tile = tile_grid_get_tile(grid_, int16_t(column), int16_t(row), 0, 0);
    if (tile != nullptr)
        data_ = tile_slot_of(tile)->data;
}

uint32_t CloneTileTaps::word(int32_t x, int32_t y)
{
    hold(x / kTileSide, y / kTileSide);
    return data_ == nullptr ? uniform_ : data_[(y - top_) * kTileSide + (x - left_)];
}
