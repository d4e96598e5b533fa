// brush/dab_builder_profile_avx2.cpp: the profile mask row over eight
// pixels at a time, for the curve profiles (1 to 4). It gives exactly the
// bytes of profile_mask_row_scalar, which finishes the tail; callers take it
// only for rows profile_row_fits_vector accepts.
#include <immintrin.h>

#include "brush/dab_builder_internal.h"

namespace {

// (a x b + 0x8000) >> 16 per 32-bit lane, the products formed in 64 bits.
// The result must fit 32 bits: its low 32 bits are then the same whichever
// way the 64-bit value is shifted.
__attribute__((target("avx2"))) inline __m256i mul_round_lanes(__m256i a, __m256i b)
{
    const __m256i half = _mm256_set1_epi64x(0x8000);
    const __m256i even = _mm256_srli_epi64(_mm256_add_epi64(_mm256_mul_epi32(a, b), half), 16);
    const __m256i odd = _mm256_srli_epi64(
        _mm256_add_epi64(_mm256_mul_epi32(_mm256_srli_epi64(a, 32), _mm256_srli_epi64(b, 32)), half), 16);
    return _mm256_blend_epi32(even, _mm256_slli_epi64(odd, 32), 0xAA);
}

// p0 (1 - f) + p1 f over 9-bit fractions, rounded: the low and high 16 bits
// of each lane hold p0 and p1.
__attribute__((target("avx2"))) inline __m256i lerp_pair(__m256i pair, __m256i f)
{
    const __m256i low = _mm256_and_si256(pair, _mm256_set1_epi32(0xFFFF));
    const __m256i high = _mm256_srli_epi32(pair, 16);
    const __m256i sum = _mm256_add_epi32(_mm256_mullo_epi32(low, _mm256_sub_epi32(_mm256_set1_epi32(512), f)),
                                         _mm256_mullo_epi32(high, f));
    return _mm256_srli_epi32(_mm256_add_epi32(sum, _mm256_set1_epi32(256)), 9);
}

} // namespace

__attribute__((target("avx2"))) void profile_mask_row_avx2(const ProfileRow& row, uint8_t* out, int32_t count)
{
    const RowFrameTerms terms = profile_row_terms(row);
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i dx8 = _mm256_set1_epi32(row.dx * 8);
    __m256i x =
        _mm256_add_epi32(_mm256_set1_epi32(row.x0), _mm256_mullo_epi32(lane, _mm256_set1_epi32(row.dx)));
    const __m256i u_y = _mm256_set1_epi32(int32_t(terms.u_y)), v_y = _mm256_set1_epi32(int32_t(terms.v_y));
    const __m256i f0 = _mm256_set1_epi32(row.frame[0]), f2 = _mm256_set1_epi32(row.frame[2]);
    const __m256i one = _mm256_set1_epi32(0xFFFF), fraction = _mm256_set1_epi32(0x1FF);
    const __m256i rim = _mm256_set1_epi32(0x3FFF), side = _mm256_set1_epi32(kDistanceGridSide);
    const int* grid = reinterpret_cast<const int*>(row.grid);
    const int* grid_below = reinterpret_cast<const int*>(row.grid + kDistanceGridSide);
    // Each curve byte is the top byte of the word ending at it: the word
    // starts inside the table for every index, 0 included.
    const int* curve = reinterpret_cast<const int*>(row.curve - 3);
    const __m256i pick_low_bytes =
        _mm256_setr_epi8(0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, //
                         0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    int32_t k = 0;
    for (; k + 8 <= count; k += 8, x = _mm256_add_epi32(x, dx8)) {
        __m256i u = x, v = v_y;
        if (row.frame_kind == 2) {
            u = _mm256_add_epi32(mul_round_lanes(f0, x), u_y);
            v = _mm256_add_epi32(mul_round_lanes(f2, x), v_y);
        }
        const __m256i au = _mm256_abs_epi32(u), av = _mm256_abs_epi32(v);
        const __m256i outside = _mm256_or_si256(_mm256_cmpgt_epi32(au, one), _mm256_cmpgt_epi32(av, one));
        // Outside lanes look up entry 0, which is in the table, and are cleared below.
        const __m256i cu = _mm256_andnot_si256(outside, au), cv = _mm256_andnot_si256(outside, av);
        const __m256i index =
            _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srli_epi32(cv, 9), side), _mm256_srli_epi32(cu, 9));
        const __m256i fx = _mm256_and_si256(cu, fraction), fy = _mm256_and_si256(cv, fraction);
        const __m256i top = lerp_pair(_mm256_i32gather_epi32(grid, index, 2), fx);
        const __m256i bottom = lerp_pair(_mm256_i32gather_epi32(grid_below, index, 2), fx);
        const __m256i d = lerp_pair(_mm256_or_si256(top, _mm256_slli_epi32(bottom, 16)), fy);
        const __m256i beyond = _mm256_or_si256(outside, _mm256_cmpgt_epi32(d, rim));
        const __m256i cd = _mm256_andnot_si256(beyond, d);
        const __m256i coverage =
            _mm256_srli_epi32(_mm256_i32gather_epi32(curve, _mm256_srli_epi32(cd, 2), 1), 24);
        const __m256i bytes = _mm256_shuffle_epi8(_mm256_andnot_si256(beyond, coverage), pick_low_bytes);
        const __m128i packed =
            _mm_unpacklo_epi32(_mm256_castsi256_si128(bytes), _mm256_extracti128_si256(bytes, 1));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + k), packed);
    }
    if (k < count) {
        ProfileRow tail = row;
        tail.x0 = row.x0 + k * row.dx;
        profile_mask_row_scalar(tail, out + k, count - k);
    }
}
