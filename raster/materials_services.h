// raster/materials_services.h: the art-materials services the raster core
// calls, until the art materials exist.
//
// No paper can be loaded yet: the current paper's size is 0 x 0, and its
// grain rows copy nothing. User-interface thread only.
#pragma once
#include <cstdint>

// The fields of the current paper that the raster core reads: the size of
// the converted paper, 0 x 0 while there is none.
struct CurrentPaper {
    int16_t rows = 0;
    int16_t width = 0;
};
const CurrentPaper& current_paper();

// Copies `count` grain values of the current paper's texture, starting at
// canvas position (row, column) and wrapping modulo the paper's size, into
// `destination`. Without a paper nothing is copied.
void get_paper_grain_row(int16_t row, int16_t column, int16_t count, uint8_t* destination);
