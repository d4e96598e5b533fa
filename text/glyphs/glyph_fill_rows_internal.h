// text/glyphs/glyph_fill_rows_internal.h: the vector kernels of the solid fill row compositor.
#pragma once
#include <cstdint>

namespace glyph_fill_rows {

// The solid colour mixed into d[i] at the weight of an 8-bit inverse coverage and an opacity of
// 1 .. 0x10000, sixteen pixels at a time; answers how many pixels it did (a multiple of 16).
// The results are exactly composite_fill_row_cov8's.
int solid_fill_row_cov8_avx2(int32_t opacity, uint32_t* d, const uint8_t* inverse, uint32_t colour,
                             int count);

} // namespace glyph_fill_rows
