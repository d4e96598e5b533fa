// raster/shell_services_rows.h: the renderer's row buffers, a service of the
// application shell that the layer writers of raster/layer_rows.h use, until
// the shell exists (see raster/shell_services.h for the rest).
//
// One block of four consecutive 32-bit rows of `capacity` elements each. The
// layer writers use row 0 for the old row and row 1 for the canvas row.
// User-interface thread only.
#pragma once
#include <cstdint>

// Frees the row block and allocates one of 16 bytes per element of `width`;
// false (no block, capacity 0) when that fails or width is not above 0.
bool alloc_render_rows(int32_t width);
// Row `index` (0 to 3) of the block, or null when there is no block.
uint32_t* render_row(int16_t index);
// Elements per row of the block; 0 when there is none.
int32_t render_rows_capacity();
