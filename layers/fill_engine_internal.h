// layers/fill_engine_internal.h: what the fill engine's units share.
#pragma once
#include <cstdint>

#include "layers/fill_engine.h"

struct TileGrid;

namespace fill_engine_detail {

// fill_limit cut to the target's rectangle: the flood fills never leave it.
OktRect effective_limit();
// True when the target is a layer (not the document's canvas).
bool target_is_layer();
// The channel's 8-bit plane and the offset from target to plane positions
// (a layer mask covers its own rectangle of the picture); null plane when
// the channel holds none.
TileGrid* channel_plane(int16_t* dh, int16_t* dv);

// A target pixel as the tests see it: on a layer through the conversion
// modes, on the canvas as stored (no channel).
uint32_t convert_target_pixel(uint32_t pixel);

// Converted target rows for the flood fills: a few rows across the effective
// limit, each read once with the tile rows and converted as fill_read_pixel
// converts, so that a test costs a lookup instead of a tile access. Begin
// reads the settings of the fill; the target must not change until end.
void begin_row_reads();
void end_row_reads();
// fill_test_pixel through the rows (same answer); (x, y) inside the limit.
bool row_test_pixel(int16_t x, int16_t y);

// Sets the bits [first, last] of row y and widens fill_bounds over them.
void mark_run(int16_t first, int16_t last, int16_t y);

// The next run of set bits of mask row y from column x up to right - 1:
// false when none is left.
bool next_marked_run(int16_t y, int16_t x, int16_t right, int16_t* first, int16_t* last);

} // namespace fill_engine_detail
