// raster/blur_kernels_avx2.cpp: the blur's plain colour mean, eight centres
// a step, with the three channel sums of the eight kept in registers while
// every tap of the window is added (the portable code's sums exactly: 32-bit
// products of a channel and a 16.16 weight, then rounded and clamped to a byte).
#include "raster/blur_kernels_internal.h"

#include <immintrin.h>

#define BLUR_AVX2 [[gnu::target("avx2")]]

namespace {

BLUR_AVX2 inline __m256i blur_avx2_byte(__m256i sum)
{
    const __m256i rounded = _mm256_srli_epi32(_mm256_add_epi32(sum, _mm256_set1_epi32(0x8000)), 16);
    return _mm256_min_epu32(rounded, _mm256_set1_epi32(255));
}

} // namespace

BLUR_AVX2 int32_t blur_plain_row_avx2(const uint32_t* band, int32_t stride, int32_t count,
                                      const int32_t* weights, int32_t rows, int32_t columns, uint32_t* out)
{
    const __m256i byte = _mm256_set1_epi32(0xFF);
    int32_t x = 0;
    for (; x + 8 <= count; x += 8) {
        __m256i red = _mm256_setzero_si256();
        __m256i green = _mm256_setzero_si256();
        __m256i blue = _mm256_setzero_si256();
        const int32_t* w = weights;
        for (int32_t i = 0; i < rows; ++i) {
            const uint32_t* line = band + i * stride + x;
            for (int32_t j = 0; j < columns; ++j, ++w) {
                if (*w == 0)
                    continue;
                const __m256i weight = _mm256_set1_epi32(*w);
                const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(line + j));
                red = _mm256_add_epi32(
                    red, _mm256_mullo_epi32(_mm256_and_si256(_mm256_srli_epi32(p, 16), byte), weight));
                green = _mm256_add_epi32(
                    green, _mm256_mullo_epi32(_mm256_and_si256(_mm256_srli_epi32(p, 8), byte), weight));
                blue = _mm256_add_epi32(blue, _mm256_mullo_epi32(_mm256_and_si256(p, byte), weight));
            }
        }
        const __m256i value = _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi32(blur_avx2_byte(red), 16),
                                                              _mm256_slli_epi32(blur_avx2_byte(green), 8)),
                                              blur_avx2_byte(blue));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), value);
    }
    return x;
}
