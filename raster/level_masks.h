// raster/level_masks.h: anti-aliased masks of where a float grid crosses a
// level.
//
// Each cell (y, x) of the rectangle becomes the share of the square between
// the four samples (y, x), (y, x + 1), (y + 1, x), (y + 1, x + 1) that lies
// above the level, with the crossings placed on the square's edges by linear
// interpolation; the last column and row repeat themselves as their outer
// neighbours. The share s becomes the byte c = s x 255 rounded half up (0
// and 255 exactly when no or every corner is above). The rows are processed
// from top to bottom in place; each is read before the row above it is
// written, so every square sees floats. Progress and results as in
// raster/float_grid.h. User-interface thread only.
#pragma once
#include <cstdint>

#include "raster/float_grid.h"

// Each cell becomes the grey pixel c x 0x010101 (top byte 0).
bool float_grid_level_map(TileGrid* grid, const OktRect& rect, float level, GridProgress progress);
// Each cell becomes (c << 24) + (colour & 0xFFFFFF).
bool float_grid_level_map_ex(TileGrid* grid, const OktRect& rect, float level, uint32_t colour,
                             GridProgress progress);

// The share (0..1) of one square above the level, from its corners' heights
// above the level (top left, top right, bottom left, bottom right).
float level_share(float tl, float tr, float bl, float br);
