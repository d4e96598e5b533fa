// raster/wrapped_fetch.h: reading a run of a picture's row that may reach
// beyond the picture's edges.
//
// The variable blur reads a window around every pixel, also next to the
// edges. A picture set up to repeat (`wrap_on`, whatever its wrap kind) is
// read around its edges as a plain tile; any other picture repeats its edge
// pixel, and those copies get the top byte 0xFF so that a transparency-aware
// reader counts them as empty. User-interface thread only.
#pragma once
#include <cstdint>

struct FloaterRecord;

// Reads `count` words of row `row`, columns [first, first + count), of the
// picture's colour plane, or with a mask record as `channel` of that mask's
// 8-bit plane into the low byte of each word (the other bytes 0).
//
// Rows and columns outside the picture wrap by whole periods as often as
// needed (so any run and any row is defined), or clamp to the edge. A run
// wholly beside the picture in clamp mode repeats the nearest edge pixel.
// Words whose tile cannot be had, and every word when the plane is missing,
// read 0; the result is then false. A null picture or count <= 0 reads
// nothing and is false or true respectively.
bool fetch_row_wrapped(FloaterRecord* picture, void* channel, int32_t row, int32_t first, int32_t count,
                       uint32_t* out);
