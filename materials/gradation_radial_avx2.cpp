// materials/gradation_radial_avx2.cpp: the radial row eight pixels a step.
//
// Every step is the portable code's arithmetic lane by lane: the ratio index
// as a quotient of doubles truncated, one gather from the length factors, the
// length as an exact product of doubles (below 2^53), then the same multiply,
// add, clamp and truncation as radial_ramp_index, so the pixels are the
// portable code's bit for bit. A centre pixel (0, 0) divides 0 by 1 and has
// length 0, as the portable code's early answer.
#include <cstdlib>

#include <immintrin.h>

#include "materials/angle_tables.h"
#include "materials/gradation_radial.h"

#define RADIAL_AVX2 [[gnu::target("avx2")]]

namespace {

// Eight table entries by index, loaded one by one: the gather instruction is
// slower than eight loads on processors that guard it against data sampling.
RADIAL_AVX2 __m256i table_entries(const uint32_t* table, __m256i index)
{
    alignas(32) int32_t at[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(at), index);
    return _mm256_setr_epi32(int(table[at[0]]), int(table[at[1]]), int(table[at[2]]), int(table[at[3]]),
                             int(table[at[4]]), int(table[at[5]]), int(table[at[6]]), int(table[at[7]]));
}

// The truncated quotients of eight numerators by eight denominators, all
// exact in doubles.
RADIAL_AVX2 __m256i truncated_quotients(__m256i numerators, __m256i denominators)
{
    const __m256d n_lo = _mm256_cvtepi32_pd(_mm256_castsi256_si128(numerators));
    const __m256d n_hi = _mm256_cvtepi32_pd(_mm256_extracti128_si256(numerators, 1));
    const __m256d d_lo = _mm256_cvtepi32_pd(_mm256_castsi256_si128(denominators));
    const __m256d d_hi = _mm256_cvtepi32_pd(_mm256_extracti128_si256(denominators, 1));
    const __m128i q_lo = _mm256_cvttpd_epi32(_mm256_div_pd(n_lo, d_lo));
    const __m128i q_hi = _mm256_cvttpd_epi32(_mm256_div_pd(n_hi, d_hi));
    return _mm256_inserti128_si256(_mm256_castsi128_si256(q_lo), q_hi, 1);
}

// radial_ramp_index of four lengths given as their two exact factors.
RADIAL_AVX2 __m128i ramp_indices(__m128i larger, __m128i factor, __m256d per_unit)
{
    const __m256d length = _mm256_mul_pd(_mm256_cvtepi32_pd(larger), _mm256_cvtepi32_pd(factor));
    const __m256d clamped = _mm256_min_pd(length, _mm256_set1_pd(2147483647.0));
    const __m256d r = _mm256_add_pd(_mm256_mul_pd(clamped, per_unit), _mm256_set1_pd(1e-10));
    return _mm_srai_epi32(_mm256_cvttpd_epi32(_mm256_min_pd(r, _mm256_set1_pd(65536.0))), 4);
}

} // namespace

RADIAL_AVX2 void radial_gradation_row_avx2(const uint32_t* ramp, int32_t dx0, int16_t dy, int32_t count,
                                           double per_unit, uint32_t* pixels)
{
    const uint32_t* factors = vector_length_factors();
    const __m256i ay = _mm256_set1_epi32(std::abs(int32_t(dy)));
    const __m256i one = _mm256_set1_epi32(1);
    const __m256d unit = _mm256_set1_pd(per_unit);
    __m256i x = _mm256_add_epi32(_mm256_set1_epi32(dx0), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    int32_t i = 0;
    for (; i + 8 <= count; i += 8, x = _mm256_add_epi32(x, _mm256_set1_epi32(8))) {
        // The offsets as 16-bit values, as the portable code takes them.
        const __m256i ax = _mm256_abs_epi32(_mm256_srai_epi32(_mm256_slli_epi32(x, 16), 16));
        const __m256i larger = _mm256_max_epi32(ax, ay);
        const __m256i smaller = _mm256_min_epi32(ax, ay);
        const __m256i ratio =
            truncated_quotients(_mm256_slli_epi32(smaller, 12), _mm256_max_epi32(larger, one));
        const __m256i factor = table_entries(factors, ratio);
        const __m128i lo = ramp_indices(_mm256_castsi256_si128(larger), _mm256_castsi256_si128(factor), unit);
        const __m128i hi =
            ramp_indices(_mm256_extracti128_si256(larger, 1), _mm256_extracti128_si256(factor, 1), unit);
        const __m256i index = _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1);
        alignas(32) int32_t at[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(at), index);
        for (int k = 0; k < 8; ++k)
            pixels[i + k] = ramp[at[k]];
    }
    radial_gradation_row_portable(ramp, dx0 + i, dy, count - i, per_unit, pixels + i);
}
