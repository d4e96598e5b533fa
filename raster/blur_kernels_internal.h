// raster/blur_kernels_internal.h: the AVX2 kernels of the blur.
#pragma once
#include <cstdint>

// The plain colour, mask-lane or top-byte means (by `shift`: one byte channel
// at bit `shifts[0]`, or the three colour channels at 16, 8 and 0) of the
// first centres of a band, sixteen a step, exactly as the portable code forms
// them; returns how many were done (a multiple of 16, the rest left to the
// portable code, which also takes every centre when a weight is negative or
// above 32767, or the window is too large for the kernel's stack buffers).
// Runs only when kernels_use_avx2() is true.
int32_t blur_linear_row_avx2(const uint32_t* band, int32_t stride, int32_t count, const int32_t* weights,
                             int32_t rows, int32_t columns, const int* shifts, int channel_count,
                             uint32_t* out);

// The transparency-aware sums of the first centres of a band, eight a step,
// exactly as the portable code forms them: the red, green and blue sums of
// the coverage-weighted words, the weight total and whether any coverage
// fell short of full (1 or 0). Returns how many were done (a multiple of 8).
// Runs only when kernels_use_avx2() is true.
int32_t blur_coverage_sums_avx2(const uint32_t* band, int32_t stride, int32_t count, const int32_t* weights,
                                int32_t rows, int32_t columns, bool top_is_coverage, uint32_t* red,
                                uint32_t* green, uint32_t* blue, uint32_t* total, uint32_t* partial);

// The transparency-aware values of the first centres from their sums, as the
// portable code forms them, eight a step; a window is partial when its total
// falls short of `full_total` (blur_coverage_full_total's). Returns how many
// were done (a multiple of 8). Runs only when kernels_use_avx2() is true.
int32_t blur_coverage_finish_avx2(const uint32_t* red, const uint32_t* green, const uint32_t* blue,
                                  const uint32_t* total, int32_t count, uint32_t full_total,
                                  bool top_is_coverage, uint32_t* out);

// The transparency-aware values of `centre_rows` rows of centres of a band
// (row r of the values at out + r * out_stride), exactly as the portable code
// forms them, for the first centres of every row; returns how many of each
// row were done (a multiple of 8; 0 when the block's spread words would take
// more than 8 MiB or the memory cannot be had). `full_total` is
// blur_coverage_full_total's, not 0. Runs only when kernels_use_avx2() is true.
int32_t blur_coverage_rows_avx2(const uint32_t* band, int32_t stride, int32_t count, int32_t centre_rows,
                                const int32_t* weights, int32_t rows, int32_t columns, uint32_t full_total,
                                bool top_is_coverage, uint32_t* out, int32_t out_stride);
