// raster/pixel_bytes.cpp: four pixels at a time through one byte shuffle.
#include "raster/pixel_bytes.h"

#if defined(__SSSE3__)
#include <immintrin.h>
#endif

namespace {

// `rgb`: red first (else blue first).
template <bool rgb> void pack_rows(const uint32_t* __restrict pixels, uint8_t* __restrict out, int32_t count)
{
    int32_t i = 0;
#if defined(__SSSE3__)
    // The little-endian bytes of a word are blue, green, red, top.
    const __m128i order = rgb ? _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1)
                              : _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    // Each store writes 16 bytes of which 12 are the four pixels': the last
    // store must end inside the row.
    for (; i + 6 <= count; i += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 3 * i), _mm_shuffle_epi8(v, order));
    }
#endif
    for (; i < count; ++i) {
        const uint32_t p = pixels[i];
        out[3 * i] = uint8_t(rgb ? p >> 16 : p);
        out[3 * i + 1] = uint8_t(p >> 8);
        out[3 * i + 2] = uint8_t(rgb ? p : p >> 16);
    }
}

template <bool rgb>
void unpack_rows(const uint8_t* __restrict in, uint32_t* __restrict pixels, int32_t count, uint32_t top)
{
    int32_t i = 0;
#if defined(__SSSE3__)
    const __m128i order = rgb ? _mm_setr_epi8(2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1)
                              : _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m128i tops = _mm_set1_epi32(int32_t(top));
    // Each load reads 16 bytes of which 12 are the four pixels': the last
    // load must end inside the row.
    for (; i + 6 <= count; i += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 3 * i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels + i),
                         _mm_or_si128(_mm_shuffle_epi8(v, order), tops));
    }
#endif
    for (; i < count; ++i) {
        const uint8_t* b = in + 3 * i;
        const uint32_t first = b[0], last = b[2];
        pixels[i] = top | (rgb ? first : last) << 16 | uint32_t(b[1]) << 8 | (rgb ? last : first);
    }
}

} // namespace

void pixels_to_rgb_bytes(const uint32_t* __restrict pixels, uint8_t* __restrict out, int32_t count)
{
    pack_rows<true>(pixels, out, count);
}

void pixels_to_bgr_bytes(const uint32_t* __restrict pixels, uint8_t* __restrict out, int32_t count)
{
    pack_rows<false>(pixels, out, count);
}

void rgb_bytes_to_pixels(const uint8_t* __restrict in, uint32_t* __restrict pixels, int32_t count,
                         uint32_t top)
{
    unpack_rows<true>(in, pixels, count, top);
}

void bgr_bytes_to_pixels(const uint8_t* __restrict in, uint32_t* __restrict pixels, int32_t count,
                         uint32_t top)
{
    unpack_rows<false>(in, pixels, count, top);
}
