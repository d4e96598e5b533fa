#include "raster/tile_rows.h"

#include <algorithm>

#include "raster/tile_store.h"

namespace {

// One loop serves the four members: the direction and the copy are chosen at compile time.
struct AlongRow {
    static constexpr bool kColumn = false;
};
struct AlongColumn {
    static constexpr bool kColumn = true;
};

template <class Direction, bool kWrite, class Element>
void run_through_tiles(TileGrid* grid, int16_t y, int16_t x, int16_t count, Element* buffer)
{
    if (grid == nullptr || grid->valid == 0 || count <= 0)
        return;
    constexpr bool kColumn = Direction::kColumn;
    const int32_t start = kColumn ? y : x;
    const int32_t fixed = kColumn ? x : y;
    const int32_t fixed_tile = fixed / kTileSide;
    const int32_t fixed_offset = fixed % kTileSide;
    const int32_t end = start + count;
    // Inside a tile a row run steps 1 element, a column run one tile row.
    constexpr int32_t kStep = kColumn ? kTileSide : 1;
    for (int32_t p = start; p < end;) {
        const int32_t tile = p / kTileSide;
        const int32_t offset = p % kTileSide;
        const int32_t n = std::min<int32_t>(kTileSide - offset, end - p);
        const int16_t column = int16_t(kColumn ? fixed_tile : tile);
        const int16_t row = int16_t(kColumn ? tile : fixed_tile);
        Element* part = buffer + (p - start);
        p += n;
        if (column < 0 || column >= grid->columns || row < 0 || row >= grid->rows)
            continue;
        const TileCell& cell = grid->cells[row * grid->columns + column];
        if constexpr (!kWrite) {
            if ((cell.flags & CELL_UNIFORM) != 0) {
                std::fill(part, part + n, cell.value);
                continue;
            }
        }
        const TileSlotHandle handle = tile_grid_get_tile(grid, column, row, kWrite ? 1 : 0, 0);
        if (handle == nullptr)
            continue;
        uint32_t* element = tile_slot_of(handle)->data +
                            (kColumn ? offset * kTileSide + fixed_offset : fixed_offset * kTileSide + offset);
        for (int32_t i = 0; i < n; ++i, element += kStep) {
            if constexpr (kWrite)
                *element = part[i];
            else
                part[i] = *element;
        }
    }
}

} // namespace

void tile_grid_get_row(TileGrid* grid, int16_t y, int16_t x, int16_t count, uint32_t* destination)
{
    run_through_tiles<AlongRow, false>(grid, y, x, count, destination);
}

void tile_grid_get_column(TileGrid* grid, int16_t y, int16_t x, int16_t count, uint32_t* destination)
{
    run_through_tiles<AlongColumn, false>(grid, y, x, count, destination);
}

void tile_grid_put_row(TileGrid* grid, int16_t y, int16_t x, int16_t count, const uint32_t* source)
{
    run_through_tiles<AlongRow, true>(grid, y, x, count, source);
}

void tile_grid_put_column(TileGrid* grid, int16_t y, int16_t x, int16_t count, const uint32_t* source)
{
    run_through_tiles<AlongColumn, true>(grid, y, x, count, source);
}
