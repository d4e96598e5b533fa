// brush/soft_dab_rows_avx2.cpp: the soft dab's coverage eight pixels at a
// time. Every step rounds as the portable kernel's does (no fused
// multiply-add), and the hardware square root of a float is the correctly
// rounded root that the portable kernel's fast root gives once rounded to
// float, so the values are equal; the portable kernel finishes the tail.
#include <immintrin.h>

#include "brush/soft_dab.h"
#include "brush/soft_dab_internal.h"

__attribute__((target("avx2"))) void soft_dab_coverage_avx2(const SoftDab& dab, float x, float step, float y,
                                                            float centre, int32_t count,
                                                            const uint32_t* mask_row, int32_t polarity,
                                                            float* coverage)
{
    const float dy = (y - dab.center_y) + centre;
    const __m256 dy2 = _mm256_set1_ps(dy * dy);
    const __m256 lanes = _mm256_setr_ps(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256 outer2 = _mm256_set1_ps(dab.outer_radius2);
    const __m256 inner2 = _mm256_set1_ps(dab.inner_radius2);
    const __m256 inner = _mm256_set1_ps(dab.inner_radius);
    const __m256 ring = _mm256_set1_ps(dab.ring_factor);
    const __m256 one = _mm256_set1_ps(1.0f);
    const __m256 two = _mm256_set1_ps(2.0f);
    const __m256 three = _mm256_set1_ps(3.0f);
    const __m256 skipped = _mm256_set1_ps(kSoftDabSkipped);
    // The fast root gives 0 below 1e-38: at and below this float.
    const __m256 least = _mm256_set1_ps(1e-38f);
    // All bits set for an empty ring, which gives nothing on its edge.
    const __m256 ring_empty = _mm256_castsi256_ps(_mm256_set1_epi32(dab.ring_factor == 0.0f ? -1 : 0));
    const __m256 mask_bytes = _mm256_set1_ps(255.0f);
    const __m256 inverse_255 = _mm256_set1_ps(1.0f / 255.0f);

    int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256 index = _mm256_add_ps(_mm256_set1_ps(float(i)), lanes);
        const __m256 px = _mm256_add_ps(_mm256_set1_ps(x), _mm256_mul_ps(index, _mm256_set1_ps(step)));
        const __m256 dx =
            _mm256_add_ps(_mm256_sub_ps(px, _mm256_set1_ps(dab.center_x)), _mm256_set1_ps(centre));
        const __m256 q = _mm256_add_ps(_mm256_mul_ps(dx, dx), dy2);

        __m256 root = _mm256_sqrt_ps(q);
        root = _mm256_andnot_ps(_mm256_cmp_ps(q, least, _CMP_LE_OQ), root);
        const __m256 u = _mm256_mul_ps(_mm256_sub_ps(root, inner), ring);
        const __m256 shape = _mm256_mul_ps(_mm256_mul_ps(_mm256_sub_ps(three, _mm256_mul_ps(two, u)), u), u);
        __m256 f = _mm256_sub_ps(one, shape);
        f = _mm256_andnot_ps(ring_empty, f); // 0 on the edge of an empty ring
        f = _mm256_blendv_ps(f, one, _mm256_cmp_ps(q, inner2, _CMP_LT_OQ));
        if (polarity != 0) {
            const __m256i words = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(mask_row + i));
            __m256 s = _mm256_cvtepi32_ps(_mm256_srli_epi32(words, 24));
            if (polarity != 2)
                s = _mm256_sub_ps(mask_bytes, s);
            f = _mm256_mul_ps(f, _mm256_mul_ps(s, inverse_255));
        }
        f = _mm256_blendv_ps(f, skipped, _mm256_cmp_ps(q, outer2, _CMP_GT_OQ));
        _mm256_storeu_ps(coverage + i, f);
    }
    soft_dab_coverage_scalar(dab, x, step, y, centre, i, count, mask_row, polarity, coverage);
}
