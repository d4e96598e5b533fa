// layers/selection_commands_internal.h: the selection commands' pieces that
// their benchmark measures on their own.
#pragma once
#include <cstdint>

struct TileGrid;

// Inverts the mask bytes of rows 0 .. height - 1 (columns 0 .. width - 1) of
// the plane in place, with progress titled by string
// list 1 item 393 and the cancel check; the rows done: all of them, or those
// done before the user stopped it.
int16_t invert_mask_rows(TileGrid* plane, int16_t height, int16_t width);
