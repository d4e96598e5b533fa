// raster/raster_sampling_internal.h: what the sampling files share.
#pragma once
#include <cstdint>

#include "raster/raster_sampling.h"

struct FloaterRecord;
struct TileGrid;

// The wrap mode a picture's fields ask for; an unknown kind clamps.
enum class SampleWrap { clamp, tile, brick_rows, brick_columns };
SampleWrap sample_wrap_of(const FloaterRecord* picture);

// Brings a 16.16 position into the picture or `rect`; clamp mode keeps it
// `clamp_margin` units inside the right and bottom edges (1 for a point,
// 0x10001 for a 2 x 2 block, 0x30001 for a 4 x 4 block).
void wrap_fixed_position(const FloaterRecord* picture, int32_t* x, int32_t* y, const FixedRect* rect,
                         int32_t offset, int32_t clamp_margin);

// The word at an element position inside the grid; false, and 0, when its tile cannot be had.
bool grid_read_word(TileGrid* grid, int32_t x, int32_t y, uint32_t* word);
// For a block of taps that lies inside one tile, starting at element (x, y):
// *data points at that element in the tile (rows kTileSide apart), or, for a
// uniform cell, is null and *uniform holds every tap's value. False (null,
// 0) when the position is outside the grid or its tile cannot be had.
bool grid_block_at(TileGrid* grid, int32_t x, int32_t y, const uint32_t** data, uint32_t* uniform);

// A fetched 2 x 2 block mixed into one packed pixel, all four bytes, by the
// formula g_mmx_available chooses; fx and fy are 15-bit fractions.
uint32_t bilinear_mix_2x2_switched(const uint32_t top[2], const uint32_t bottom[2], int32_t fx, int32_t fy);
