// layers/group_collapse_blend_avx2.cpp: blend_layer_row eight pixels at a
// time. Every step is the portable formula's in 32-bit lanes; the one
// division, (w << 16) / o with w < o <= 255, is done in float, whose
// quotient of integers below 2^24 truncates to the exact integer quotient
// (a remainder puts it at least 1/255 from the next integer, farther than
// the half unit of rounding below 65536). The noise is the ring's next eight
// words, read at once; the portable loop finishes the tail.
#include <immintrin.h>

#include "layers/group_collapse_internal.h"
#include "raster/dither_tables.h"

namespace {

// One channel at bit `Shift`: d + ((n + weight x (s - d)) >> 16), in place.
template <int Shift>
__attribute__((target("avx2"))) inline __m256i mix_channel(__m256i s, __m256i d, __m256i weight,
                                                           __m256i noise)
{
    const __m256i byte = _mm256_set1_epi32(0xFF);
    const __m256i sc = _mm256_and_si256(_mm256_srli_epi32(s, Shift), byte);
    const __m256i dc = _mm256_and_si256(_mm256_srli_epi32(d, Shift), byte);
    const __m256i step =
        _mm256_srai_epi32(_mm256_add_epi32(noise, _mm256_mullo_epi32(weight, _mm256_sub_epi32(sc, dc))), 16);
    return _mm256_slli_epi32(_mm256_add_epi32(dc, step), Shift);
}

template <int Masking>
__attribute__((target("avx2"))) int32_t blend_eights(const uint32_t* source, uint32_t* target, int32_t count,
                                                     uint16_t opacity)
{
    DitherRing<int32_t>& ring = g_dither_table;
    const __m256i byte = _mm256_set1_epi32(0xFF);
    const __m256i colour = _mm256_set1_epi32(0x00FFFFFF);
    const __m256i round = _mm256_set1_epi32(0x8000);
    const __m256i alpha = _mm256_set1_epi32(int32_t(opacity));
    const __m256i zero = _mm256_setzero_si256();
    // The ring position is kept here: advance's division would cost more than the pixels.
    int32_t position = ring.position();
    int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + i));
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(target + i));
        const __m256i noise = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ring.base + position));
        position += 8;
        if (position >= kDitherEntries)
            position -= kDitherEntries;
        const __m256i top = _mm256_srli_epi32(s, 24);
        __m256i coverage = byte;
        if constexpr (Masking == group_collapse::kMaskingByTransparency)
            coverage = _mm256_sub_epi32(byte, top);
        else if constexpr (Masking == group_collapse::kMaskingInverted)
            coverage = top;
        const __m256i g = _mm256_add_epi32(_mm256_mullo_epi32(alpha, coverage), round);
        const __m256i w = _mm256_srli_epi32(g, 16);
        const __m256i clear = _mm256_srli_epi32(d, 24);
        const __m256i inverse_w = _mm256_sub_epi32(byte, w);
        const __m256i replaced =
            _mm256_or_si256(_mm256_and_si256(s, colour), _mm256_slli_epi32(inverse_w, 24));
        const __m256i none = _mm256_cmpeq_epi32(w, zero);
        const __m256i full = _mm256_andnot_si256(
            none, _mm256_or_si256(_mm256_cmpeq_epi32(w, byte), _mm256_cmpeq_epi32(clear, byte)));
        // Merging onto clear pixels, or opaque layer pixels at full opacity,
        // the usual run of a collapse, takes the source and needs no mix.
        if ((_mm256_movemask_epi8(full) | _mm256_movemask_epi8(none)) == -1) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(target + i),
                                _mm256_blendv_epi8(d, replaced, full));
            continue;
        }
        const __m256i opaque = _mm256_cmpeq_epi32(clear, zero);
        __m256i weight = _mm256_add_epi32(w, _mm256_slli_epi32(w, 8));
        __m256i o = byte;
        // Over opaque targets no lane divides.
        if (_mm256_movemask_epi8(opaque) != -1) {
            // (255 - w)(255 - t) fits 16 bits, so the 16-bit product of the low halves is exact.
            const __m256i both = _mm256_mullo_epi16(inverse_w, _mm256_sub_epi32(byte, clear));
            const __m256i o_partial = _mm256_add_epi32(
                w, _mm256_srli_epi32(_mm256_add_epi32(both, _mm256_slli_epi32(both, 8)), 16));
            const __m256 quotient =
                _mm256_div_ps(_mm256_cvtepi32_ps(_mm256_slli_epi32(w, 16)), _mm256_cvtepi32_ps(o_partial));
            weight = _mm256_blendv_epi8(_mm256_cvttps_epi32(quotient), weight, opaque);
            o = _mm256_blendv_epi8(o_partial, byte, opaque);
        }
        __m256i mixed = _mm256_slli_epi32(_mm256_sub_epi32(byte, o), 24);
        mixed = _mm256_or_si256(mixed, mix_channel<0>(s, d, weight, noise));
        mixed = _mm256_or_si256(mixed, mix_channel<8>(s, d, weight, noise));
        mixed = _mm256_or_si256(mixed, mix_channel<16>(s, d, weight, noise));
        const __m256i result = _mm256_blendv_epi8(_mm256_blendv_epi8(mixed, replaced, full), d, none);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(target + i), result);
    }
    ring.cursor = ring.base + position;
    return i;
}

} // namespace

int32_t group_collapse::blend_layer_row_avx2(const uint32_t* source, uint32_t* target, int32_t count,
                                             int masking, uint16_t opacity)
{
    switch (masking) {
    case kMaskingOff:
        return blend_eights<kMaskingOff>(source, target, count, opacity);
    case kMaskingByTransparency:
        return blend_eights<kMaskingByTransparency>(source, target, count, opacity);
    default:
        return blend_eights<kMaskingInverted>(source, target, count, opacity);
    }
}
