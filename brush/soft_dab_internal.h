// brush/soft_dab_internal.h: the coverage kernels the soft dab's row
// functions share: the portable one, which is the reference, and an AVX2
// one giving exactly its values eight pixels at a time.
#pragma once
#include <cstdint>

struct SoftDab;

// Marks a pixel beyond the outer radius, which a row function leaves alone.
constexpr float kSoftDabSkipped = -1.0f;

// The coverage of pixels first .. count - 1 of a row (pixel i at x + i x
// step, row y), measured from the pixel positions (centre 0) or the pixel
// centres (0.5): the fall-off times the mask factor, or kSoftDabSkipped.
// `mask_row` is read in mask modes 2 and 3 (`polarity`); any other polarity
// ignores it. Both kernels round every step alike, so their values are equal.
void soft_dab_coverage_scalar(const SoftDab& dab, float x, float step, float y, float centre, int32_t first,
                              int32_t count, const uint32_t* mask_row, int32_t polarity, float* coverage);
void soft_dab_coverage_avx2(const SoftDab& dab, float x, float step, float y, float centre, int32_t count,
                            const uint32_t* mask_row, int32_t polarity, float* coverage);
