// layers/fill_flip_rows_avx2.cpp: the flips' row kernels eight pixels at a
// time: the reversal from both ends (the scalar kernel reverses what is left
// in the middle) and the exchange of two rows (the scalar one finishes the
// tail).
#include <immintrin.h>

#include "layers/fill_flip_internal.h"

namespace {

__attribute__((target("avx2"))) inline __m256i reversed(__m256i pixels)
{
    return _mm256_permutevar8x32_epi32(pixels, _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0));
}

// The colours of `from` with the top bytes of `keep`.
__attribute__((target("avx2"))) inline __m256i colours_over(__m256i from, __m256i keep)
{
    const __m256i top = _mm256_set1_epi32(int32_t(0xFF000000u));
    return _mm256_or_si256(_mm256_andnot_si256(top, from), _mm256_and_si256(top, keep));
}

} // namespace

__attribute__((target("avx2"))) void fill_flip_detail::reverse_colours_keep_mask_avx2(uint32_t* row,
                                                                                      int32_t count)
{
    int32_t left = 0;
    int32_t right = count - 8;
    for (; left + 8 <= right; left += 8, right -= 8) {
        auto* l = reinterpret_cast<__m256i*>(row + left);
        auto* r = reinterpret_cast<__m256i*>(row + right);
        const __m256i a = _mm256_loadu_si256(l);
        const __m256i b = _mm256_loadu_si256(r);
        _mm256_storeu_si256(l, colours_over(reversed(b), a));
        _mm256_storeu_si256(r, colours_over(reversed(a), b));
    }
    reverse_colours_keep_mask_scalar(row + left, right + 8 - left);
}

__attribute__((target("avx2"))) void fill_flip_detail::exchange_colours_keep_mask_avx2(uint32_t* __restrict a,
                                                                                       uint32_t* __restrict b,
                                                                                       int32_t count)
{
    int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        auto* upper = reinterpret_cast<__m256i*>(a + i);
        auto* lower = reinterpret_cast<__m256i*>(b + i);
        const __m256i x = _mm256_loadu_si256(upper);
        const __m256i y = _mm256_loadu_si256(lower);
        _mm256_storeu_si256(upper, colours_over(y, x));
        _mm256_storeu_si256(lower, colours_over(x, y));
    }
    exchange_colours_keep_mask_scalar(a + i, b + i, count - i);
}
