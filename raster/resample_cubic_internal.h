// raster/resample_cubic_internal.h: the AVX2 kernels of the packed-pixel
// cubic resampler. Both give exactly the portable code's values and run only
// when kernels_use_avx2() is true.
#pragma once
#include <cstdint>

// Horizontal cubic of the four byte lanes of a padded source row (the source
// at index 1, the first element before it, the last twice after it) into
// `out`, four 16-bit values per destination element: element j samples
// p = j x hs (16.16) with the 16-bit `weights` of phase (p >> 8) & 255.
// Returns how many elements were done from the first (a multiple of 4).
int32_t cubic_row_pixels_avx2(const uint32_t* padded, int16_t* out, int32_t width, int32_t hs,
                              const int16_t* weights);
// Vertical cubic of four such rows into packed pixels with the weights `w`
// of the row phase, each byte clamped to 0..255. Returns how many elements
// were done from the first (a multiple of 8).
int32_t cubic_rows_pixels_avx2(const int16_t* const rows[4], uint32_t* destination, int32_t width,
                               const int16_t* w);
