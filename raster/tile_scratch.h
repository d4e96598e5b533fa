// raster/tile_scratch.h: the raster core's shared one-tile scratch buffer
// and the two framework pixel maps kept for tile-sized work, made once at
// start-up and kept for the whole run. User-interface thread only.
#pragma once
#include <cstdint>

#include "raster/tile_store.h"

struct OktPixMap;

// Allocates the 230400-byte buffer (one tile of 240 x 240 32-bit pixels) and
// two 32-bit pixel maps: the first attached to the buffer as 240 x 240, the
// second without pixels for its user to attach. False, with nothing kept,
// when memory runs out; once made, later calls keep what there is and answer
// true.
bool alloc_tile_scratch();

// The buffer and the maps; null until alloc_tile_scratch succeeded. The
// buffer holds kTileBytes; its contents are whatever the last user left.
uint32_t* tile_scratch_buffer();
OktPixMap* tile_scratch_map();
OktPixMap* tile_scratch_spare_map();
