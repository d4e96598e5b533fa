// media/impasto_rows_internal.h: the AVX2 builds of the slope and shading
// loops, eight pixels a step with the very operations of the portable
// loops, so the results are equal bit for bit. Each works from pixel `i` while
// eight remain and returns where it stopped; the portable loops finish.
#pragma once
#include <cstdint>

#include "raster/lighting.h"

namespace impasto_rows {

// Slopes of pixels i, i + 1, ... from their left neighbours current[i - 1]
// (i >= 1), the row above and the factor k.
int32_t slopes_avx2(const uint32_t* current, const uint32_t* previous, uint32_t* out, int32_t i,
                    int32_t count, float k);
// Lit colours from the weighted slope table (255 x 255 entries of highlight
// and weighted diffuse light) and the 12-bit ambient.
int32_t shade_avx2(const LightMapEntry* table, const uint32_t* colours, const uint32_t* slopes, uint32_t* out,
                   int32_t i, int32_t count, const int16_t ambient12[3]);

} // namespace impasto_rows
