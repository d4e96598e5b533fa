// raster/layer_services_rows.h: the row blends of the layers, masks and
// selections code that the layer writers of raster/layer_rows.h call, until
// that code exists (see raster/layer_services.h for the rest).
//
// Each moves `destination` toward `source` by a 16-bit weight w (0 keeps the
// destination, 0xFFFF gives the source). The dithered colour mixes they are
// defined on do not exist yet: these round every channel at the midpoint
// instead of at a per-pixel random threshold, which gives the same results at
// the weights 0 and 0xFFFF and differs by at most one unit in between.
// Nothing happens for count <= 0. User-interface thread only.
#pragma once
#include <cstdint>

// Weight: the mask element's top byte x 257; the colour is mixed and the
// result takes the source element's top byte.
void blend_row_by_mask_row(uint32_t* destination, const uint32_t* source, const uint32_t* mask, int16_t count);
// The same with all four bytes mixed.
void blend_row_by_mask_row_low(uint32_t* destination, const uint32_t* source, const uint32_t* mask,
                               int16_t count);
// All four bytes mixed by the top byte x 257 of mask element 2i (the mask row
// is stepped 8 bytes per element); the low byte is then the source's.
void blend_row_by_mask_keep_low(uint32_t* destination, const uint32_t* source, const uint32_t* mask,
                                int16_t count);
// Weight: the source element's top byte x 257; the colour is mixed and the
// result takes the source element's top byte.
void blend_row_by_source_alpha(uint32_t* destination, const uint32_t* source, int16_t count);
// Weight: the source element's low byte x 257; all four bytes are mixed, then
// the low byte is the source's.
void blend_row_by_source_low(uint32_t* destination, const uint32_t* source, int16_t count);
