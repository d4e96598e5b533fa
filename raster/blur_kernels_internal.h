// raster/blur_kernels_internal.h: the AVX2 kernel of the blur's plain mean.
#pragma once
#include <cstdint>

// The plain colour means of the first centres of a band, eight a step,
// exactly as the portable code forms them; returns how many were done (a
// multiple of 8, the rest left to the portable code). Runs only when
// kernels_use_avx2() is true.
int32_t blur_plain_row_avx2(const uint32_t* band, int32_t stride, int32_t count, const int32_t* weights,
                            int32_t rows, int32_t columns, uint32_t* out);
