// brush/captured_dab_avx2.cpp: the captured dab's row sampler over eight
// points at a time; the bytes of the scalar sampler.
#include <immintrin.h>

#include <cstring>

#include "brush/captured_dab.h"
#include "brush/captured_dab_internal.h"

namespace {

// `at` + (to - at) x f x 2 >> 16 per lane, f a 15-bit fraction.
__attribute__((target("avx2"))) inline __m256i mix(__m256i at, __m256i to, __m256i f)
{
    return _mm256_add_epi32(
        at, _mm256_srai_epi32(_mm256_mullo_epi32(_mm256_sub_epi32(to, at), _mm256_slli_epi32(f, 1)), 16));
}

} // namespace

__attribute__((target("avx2"))) int32_t sample_captured_dab_row_avx2(const CapturedDabBitmap& dab,
                                                                     const OktFixed* xs, const OktFixed* ys,
                                                                     int32_t count, uint8_t* out)
{
    const __m256i half = _mm256_set1_epi32(0x8000);
    const __m256i max_x = _mm256_set1_epi32(dab.width * 65536 - 65537);
    const __m256i max_y = _mm256_set1_epi32(dab.height * 65536 - 65537);
    const __m256i width = _mm256_set1_epi32(dab.width);
    const __m256i byte = _mm256_set1_epi32(0xFF), fraction = _mm256_set1_epi32(0x7FFF);
    const __m256i pick_low_bytes =
        _mm256_setr_epi8(0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, //
                         0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const int* top_words = reinterpret_cast<const int*>(dab.pixels);
    // The lower row's word ends at its right neighbour, so it starts inside
    // the bitmap even in the first row (width >= 2) and ends inside it in the last.
    const int* bottom_words = reinterpret_cast<const int*>(dab.pixels + dab.width - 2);
    int32_t k = 0;
    for (; k + 8 <= count; k += 8) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(xs + k));
        const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ys + k));
        // Held as the scalar sampler holds them; max before the subtraction
        // keeps the most negative points from wrapping.
        const __m256i sx = _mm256_min_epi32(_mm256_sub_epi32(_mm256_max_epi32(x, half), half), max_x);
        const __m256i sy = _mm256_min_epi32(_mm256_sub_epi32(_mm256_max_epi32(y, half), half), max_y);
        const __m256i index =
            _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srli_epi32(sy, 16), width), _mm256_srli_epi32(sx, 16));
        const __m256i top = _mm256_i32gather_epi32(top_words, index, 1);
        const __m256i bottom = _mm256_i32gather_epi32(bottom_words, index, 1);
        const __m256i fx = _mm256_and_si256(_mm256_srli_epi32(sx, 1), fraction);
        const __m256i fy = _mm256_and_si256(_mm256_srli_epi32(sy, 1), fraction);
        const __m256i left =
            mix(_mm256_and_si256(top, byte), _mm256_and_si256(_mm256_srli_epi32(bottom, 16), byte), fy);
        const __m256i right =
            mix(_mm256_and_si256(_mm256_srli_epi32(top, 8), byte), _mm256_srli_epi32(bottom, 24), fy);
        const __m256i bytes = _mm256_shuffle_epi8(mix(left, right, fx), pick_low_bytes);
        const int32_t low = _mm_cvtsi128_si32(_mm256_castsi256_si128(bytes));
        const int32_t high = _mm_cvtsi128_si32(_mm256_extracti128_si256(bytes, 1));
        std::memcpy(out + k, &low, 4);
        std::memcpy(out + k + 4, &high, 4);
    }
    return k;
}
