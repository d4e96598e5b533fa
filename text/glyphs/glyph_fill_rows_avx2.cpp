// text/glyphs/glyph_fill_rows_avx2.cpp: the solid fill row sixteen pixels at a time.
//
// A pixel's weight is trunc(trunc(o / 8) x trunc(257 c / 2) / 4096) / 2 in the portable code;
// here it is the high half of (4 trunc(o / 8)) x (257 c with its low bit cleared), the same
// number in one 16-bit multiply. The mix is lerp_pixel16's, whose rounding is
// _mm256_mulhrs_epi16's; the top byte of each pixel gets weight 0, so it stays.
#include <immintrin.h>

#include "text/glyphs/glyph_fill_rows_internal.h"

namespace {

struct SolidMix {
    __m256i fill, pick_lo, pick_hi;
};

// Eight pixels mixed toward the fill colour at their eight weights.
__attribute__((target("avx2"))) inline void mix8(const SolidMix& m, uint32_t* p, __m128i weights)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i w = _mm256_broadcastsi128_si256(weights);
    const __m256i px = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i lo = _mm256_unpacklo_epi8(px, zero), hi = _mm256_unpackhi_epi8(px, zero);
    const __m256i mlo = _mm256_add_epi16(
        lo, _mm256_mulhrs_epi16(_mm256_sub_epi16(m.fill, lo), _mm256_shuffle_epi8(w, m.pick_lo)));
    const __m256i mhi = _mm256_add_epi16(
        hi, _mm256_mulhrs_epi16(_mm256_sub_epi16(m.fill, hi), _mm256_shuffle_epi8(w, m.pick_hi)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), _mm256_packus_epi16(mlo, mhi));
}

} // namespace

__attribute__((target("avx2"))) int glyph_fill_rows::solid_fill_row_cov8_avx2(int32_t opacity, uint32_t* d,
                                                                              const uint8_t* inverse,
                                                                              uint32_t colour, int count)
{
    const __m256i k = _mm256_set1_epi16(int16_t(uint16_t((opacity >> 3) << 2)));
    const __m256i even = _mm256_set1_epi16(int16_t(0xFFFE));
    // A 256-bit row of eight pixels unpacks to pixels 0, 1 | 4, 5 and 2, 3 | 6, 7 by lane; each
    // lane of the weights holds all eight, and the picks give each pixel's to its colour channels.
    const SolidMix m{
        _mm256_unpacklo_epi8(_mm256_set1_epi32(int32_t(colour & 0x00FFFFFFu)), _mm256_setzero_si256()),
        _mm256_setr_epi8(0, 1, 0, 1, 0, 1, -128, -128, 2, 3, 2, 3, 2, 3, -128, -128, 8, 9, 8, 9, 8, 9, -128,
                         -128, 10, 11, 10, 11, 10, 11, -128, -128),
        _mm256_setr_epi8(4, 5, 4, 5, 4, 5, -128, -128, 6, 7, 6, 7, 6, 7, -128, -128, 12, 13, 12, 13, 12, 13,
                         -128, -128, 14, 15, 14, 15, 14, 15, -128, -128)};
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m128i inv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(inverse + i));
        const __m256i c = _mm256_cvtepu8_epi16(_mm_xor_si128(inv, _mm_set1_epi8(-1)));
        const __m256i t = _mm256_and_si256(_mm256_or_si256(_mm256_slli_epi16(c, 8), c), even);
        const __m256i h = _mm256_mulhi_epu16(t, k);
        mix8(m, d + i, _mm256_castsi256_si128(h));
        mix8(m, d + i + 8, _mm256_extracti128_si256(h, 1));
    }
    return i;
}
