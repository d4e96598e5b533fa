// raster/resample_cubic_avx2.cpp: the packed-pixel cubic resampler's
// horizontal and vertical passes with 16-bit multiply-adds.
//
// Across, each destination element's four source pixels are one 16-byte
// load; its bytes are regrouped so that the pixel pairs (-1, 0) and (+1, +2)
// of every lane sit side by side and are weighed by one multiply-add each.
// Down, the four ring rows are interleaved in pairs the same way. Bytes
// times 16-bit weights and the ring's 16-bit values times weights are exact
// in 32 bits, so the sums are the portable code's.
#include "raster/resample_cubic_internal.h"

#include <immintrin.h>

#define CUBIC_AVX2 [[gnu::target("avx2")]]

namespace {

// The horizontal sums of two destination elements (one per 128-bit half):
// the four taps of each from `a` and `b`, weighed by the phases' weights.
CUBIC_AVX2 inline __m256i cubic_two_elements(const uint32_t* a, const uint32_t* b, const int16_t* wa,
                                             const int16_t* wb)
{
    // Bytes of lane c of taps 0 and 1, then of taps 2 and 3, lane by lane.
    const __m256i regroup = _mm256_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15, 0, 4, 1, 5,
                                             2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15);
    const __m256i taps = _mm256_shuffle_epi8(
        _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a))),
                                _mm_loadu_si128(reinterpret_cast<const __m128i*>(b)), 1),
        regroup);
    const __m256i zero = _mm256_setzero_si256();
    // The four weights of each phase, as two 32-bit pairs (w0, w1) and (w2, w3).
    const __m256i w =
        _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(wa))),
                                _mm_loadl_epi64(reinterpret_cast<const __m128i*>(wb)), 1);
    const __m256i near = _mm256_madd_epi16(_mm256_unpacklo_epi8(taps, zero), _mm256_shuffle_epi32(w, 0x00));
    const __m256i far = _mm256_madd_epi16(_mm256_unpackhi_epi8(taps, zero), _mm256_shuffle_epi32(w, 0x55));
    return _mm256_srai_epi32(_mm256_add_epi32(near, far), 8);
}

// Sixteen 16-bit ring values down: w0 r0 + w1 r1 + w2 r2 + w3 r3 + 0x20000,
// shifted right by 18, as 16-bit values in order.
CUBIC_AVX2 inline __m256i cubic_sixteen_down(const int16_t* const rows[4], int32_t at, __m256i w01,
                                             __m256i w23)
{
    const __m256i r0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[0] + at));
    const __m256i r1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[1] + at));
    const __m256i r2 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[2] + at));
    const __m256i r3 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[3] + at));
    const __m256i half = _mm256_set1_epi32(0x20000);
    const __m256i low =
        _mm256_add_epi32(_mm256_add_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi16(r0, r1), w01),
                                          _mm256_madd_epi16(_mm256_unpacklo_epi16(r2, r3), w23)),
                         half);
    const __m256i high =
        _mm256_add_epi32(_mm256_add_epi32(_mm256_madd_epi16(_mm256_unpackhi_epi16(r0, r1), w01),
                                          _mm256_madd_epi16(_mm256_unpackhi_epi16(r2, r3), w23)),
                         half);
    return _mm256_packs_epi32(_mm256_srai_epi32(low, 18), _mm256_srai_epi32(high, 18));
}

CUBIC_AVX2 inline int32_t cubic_weight_pair(const int16_t* w)
{
    return int32_t(uint32_t(uint16_t(w[0])) | uint32_t(uint16_t(w[1])) << 16);
}

} // namespace

CUBIC_AVX2 int32_t cubic_row_pixels_avx2(const uint32_t* padded, int16_t* out, int32_t width, int32_t hs,
                                         const int16_t* weights)
{
    int32_t j = 0;
    int64_t p = 0;
    const auto tap_and_weights = [&](int64_t at, const uint32_t*& s, const int16_t*& w) {
        s = padded + (at >> 16);
        w = weights + 4 * ((at >> 8) & 255);
    };
    for (; j + 4 <= width; j += 4, p += 4 * int64_t(hs)) {
        const uint32_t* s[4];
        const int16_t* w[4];
        for (int k = 0; k < 4; ++k)
            tap_and_weights(p + k * int64_t(hs), s[k], w[k]);
        // Elements 0 and 1, 2 and 3 in the halves; packing interleaves the halves.
        const __m256i sums = _mm256_packs_epi32(cubic_two_elements(s[0], s[1], w[0], w[1]),
                                                cubic_two_elements(s[2], s[3], w[2], w[3]));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * j), _mm256_permute4x64_epi64(sums, 0xD8));
    }
    return j;
}

CUBIC_AVX2 int32_t cubic_rows_pixels_avx2(const int16_t* const rows[4], uint32_t* destination, int32_t width,
                                          const int16_t* w)
{
    const __m256i w01 = _mm256_set1_epi32(cubic_weight_pair(w));
    const __m256i w23 = _mm256_set1_epi32(cubic_weight_pair(w + 2));
    int32_t x = 0;
    for (; x + 8 <= width; x += 8) {
        // Eight pixels are 32 lane values; packing to bytes clamps to 0..255.
        const __m256i bytes = _mm256_packus_epi16(cubic_sixteen_down(rows, 4 * x, w01, w23),
                                                  cubic_sixteen_down(rows, 4 * x + 16, w01, w23));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(destination + x),
                            _mm256_permute4x64_epi64(bytes, 0xD8));
    }
    return x;
}
