// brush/row_deposit_more_avx2.cpp: the AVX2 kernel of the eraser family
// (eraser, mask colourize, grain colourize), eight pixels a step, giving
// exactly the portable routines' results on rows whose top bytes stay.
//
// The weight is formed in 32-bit lanes as the portable code forms it; the
// move (W (p - c) + 0x4000) >> 15 is exactly pmulhrsw of the signed 16-bit
// difference and the 15-bit weight. The top lane's weight is 0, so the
// destination's top byte stays.
#include "brush/row_deposit_more_internal.h"

#include <immintrin.h>

#include <cstring>

#define ROW_DEPOSIT_MORE_AVX2 __attribute__((target("avx2")))

namespace row_deposit_more {
namespace {

constexpr int32_t kEraseBlock = 8;

ROW_DEPOSIT_MORE_AVX2 inline __m256i erase_lanes_of_bytes(const uint8_t* bytes)
{
    return _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes)));
}

// dest + ((W (paint - dest) + 0x4000) >> 15) on the colour lanes of eight
// pixels; `weights` holds one 15-bit weight per 32-bit lane.
ROW_DEPOSIT_MORE_AVX2 inline __m256i erase_move(__m256i dest, __m256i paint, __m256i weights)
{
    const __m256i zero = _mm256_setzero_si256();
    // Each pixel's weight in its blue, green and red 16-bit lanes, 0 in the top lane.
    const __m256i spread_lo = _mm256_setr_epi8(0, 1, 0, 1, 0, 1, -1, -1, 4, 5, 4, 5, 4, 5, -1, -1, 0, 1, 0, 1,
                                               0, 1, -1, -1, 4, 5, 4, 5, 4, 5, -1, -1);
    const __m256i spread_hi = _mm256_setr_epi8(8, 9, 8, 9, 8, 9, -1, -1, 12, 13, 12, 13, 12, 13, -1, -1, 8, 9,
                                               8, 9, 8, 9, -1, -1, 12, 13, 12, 13, 12, 13, -1, -1);
    const __m256i d_lo = _mm256_unpacklo_epi8(dest, zero);
    const __m256i d_hi = _mm256_unpackhi_epi8(dest, zero);
    const __m256i p_lo = _mm256_unpacklo_epi8(paint, zero);
    const __m256i p_hi = _mm256_unpackhi_epi8(paint, zero);
    const __m256i lo = _mm256_add_epi16(
        d_lo, _mm256_mulhrs_epi16(_mm256_sub_epi16(p_lo, d_lo), _mm256_shuffle_epi8(weights, spread_lo)));
    const __m256i hi = _mm256_add_epi16(
        d_hi, _mm256_mulhrs_epi16(_mm256_sub_epi16(p_hi, d_hi), _mm256_shuffle_epi8(weights, spread_hi)));
    return _mm256_packus_epi16(lo, hi);
}

template <bool Masked, EraseTarget T> ROW_DEPOSIT_MORE_AVX2 int32_t erase_blocks_avx2(const EraseJob& job)
{
    const int32_t blocks = job.count & ~(kEraseBlock - 1);
    const __m256i opacity16447 = _mm256_set1_epi32(int32_t(job.opacity16447));
    const __m256i opacity516 = _mm256_set1_epi32(int32_t(job.opacity516));
    const __m256i invert = _mm256_set1_epi32(int32_t(job.invert));
    const __m256i paper = _mm256_set1_epi32(int32_t(job.paper));
    for (int32_t i = 0; i < blocks; i += kEraseBlock) {
        uint64_t coverage8;
        std::memcpy(&coverage8, job.coverage + i, sizeof coverage8);
        if (coverage8 == 0)
            continue;
        const __m256i dest = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(job.dst + i));
        const __m256i c = erase_lanes_of_bytes(job.coverage + i);
        __m256i w;
        if constexpr (Masked) {
            const __m256i mask_words = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(job.mask + i));
            const __m256i m = _mm256_xor_si256(_mm256_srli_epi32(mask_words, 24), invert);
            w = _mm256_srli_epi32(_mm256_add_epi32(_mm256_mullo_epi32(_mm256_mullo_epi32(opacity516, m), c),
                                                   _mm256_set1_epi32(512)),
                                  10);
        } else {
            w = _mm256_srli_epi32(
                _mm256_add_epi32(_mm256_mullo_epi32(c, opacity16447), _mm256_set1_epi32(64)), 7);
        }
        __m256i paint;
        if constexpr (T == EraseTarget::Paper) {
            paint = paper;
        } else {
            const __m256i index = T == EraseTarget::TableTop ? _mm256_srli_epi32(dest, 24)
                                                             : erase_lanes_of_bytes(job.grain + i);
            paint = _mm256_i32gather_epi32(reinterpret_cast<const int*>(job.table), index, 4);
        }
        // Pixels of coverage 0 keep their bytes: their weight is 0.
        w = _mm256_andnot_si256(_mm256_cmpeq_epi32(c, _mm256_setzero_si256()), w);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(job.dst + i), erase_move(dest, paint, w));
    }
    return blocks;
}

template <bool Masked> int32_t erase_by_target(const EraseJob& job)
{
    switch (job.target) {
    case EraseTarget::Paper:
        return erase_blocks_avx2<Masked, EraseTarget::Paper>(job);
    case EraseTarget::TableTop:
        return erase_blocks_avx2<Masked, EraseTarget::TableTop>(job);
    case EraseTarget::TableGrain:
        return erase_blocks_avx2<Masked, EraseTarget::TableGrain>(job);
    }
    return 0;
}

} // namespace

int32_t erase_family_avx2(const EraseJob& job)
{
    return job.masked ? erase_by_target<true>(job) : erase_by_target<false>(job);
}

} // namespace row_deposit_more
