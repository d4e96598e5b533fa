// raster/tile_rows.h: runs of 32-bit elements along a row or a column of a plane.
//
// A run may cross any number of tiles; uniform cells are expanded on reading
// and materialised on writing. The run must lie inside the grid. A tile that
// cannot be had leaves its part of the run unread (destination unchanged) or
// unwritten, and the rest of the run is still done at its own positions.
// This is the core of the row interface: the bulk-eviction and read-ahead
// hints, the clipped, byte and layer-level members are still to come.
// User-interface thread only.
#pragma once
#include <cstdint>

struct TileGrid;

void tile_grid_get_row(TileGrid* grid, int16_t y, int16_t x, int16_t count, uint32_t* destination);
void tile_grid_get_column(TileGrid* grid, int16_t y, int16_t x, int16_t count, uint32_t* destination);
void tile_grid_put_row(TileGrid* grid, int16_t y, int16_t x, int16_t count, const uint32_t* source);
void tile_grid_put_column(TileGrid* grid, int16_t y, int16_t x, int16_t count, const uint32_t* source);
