// layers/floater_drop_mix_avx2.cpp: the linear parent-drop mix eight pixels
// at a time, each step the portable formula's. Laying a channel over white at
// transparency 0 leaves it, and taking it back at G = 0 multiplies by 0x8000,
// so one formula serves every destination; the common eights (nothing to
// mix, a clear destination, an opaque one) take shorter roads.
#include <immintrin.h>

#include "layers/floater_drop_mix_internal.h"

namespace {

// 255 - (((255 - x) x (255 - e) x 257 + 0x8000) >> 16) per 32-bit lane, for
// x and e in 0..255 and `clear` = 255 - e.
__attribute__((target("avx2"))) inline __m256i over_white(__m256i x, __m256i clear)
{
    const __m256i byte = _mm256_set1_epi32(0xFF);
    // The product fits 16 bits, so the 16-bit product of the low halves is exact.
    const __m256i both = _mm256_mullo_epi16(_mm256_sub_epi32(byte, x), clear);
    const __m256i scaled =
        _mm256_add_epi32(_mm256_add_epi32(both, _mm256_slli_epi32(both, 8)), _mm256_set1_epi32(0x8000));
    return _mm256_sub_epi32(byte, _mm256_srli_epi32(scaled, 16));
}

// d + (((s - d) x w) >> 15) per 32-bit lane.
__attribute__((target("avx2"))) inline __m256i mix_lane(__m256i s, __m256i d, __m256i w)
{
    return _mm256_add_epi32(d, _mm256_srai_epi32(_mm256_mullo_epi32(_mm256_sub_epi32(s, d), w), 15));
}

template <int Shift> __attribute__((target("avx2"))) inline __m256i channel(__m256i pixels)
{
    return _mm256_and_si256(_mm256_srli_epi32(pixels, Shift), _mm256_set1_epi32(0xFF));
}

// Eight pixels over opaque destinations, w the weight of each (0 where it
// stays): blue and red, then green and the mask byte, in 16-bit lanes, where
// the high half of 2(s - d) x w is the same floor as ((s - d) x w) >> 15, w
// being below 0x8000. The mask byte's lane has weight 0, so stays 0.
__attribute__((target("avx2"))) inline __m256i mix_over_opaque(__m256i s, __m256i d, __m256i w)
{
    const __m256i pairs = _mm256_set1_epi32(0x00FF00FF);
    const __m256i doubled_pairs = _mm256_set1_epi32(0x01FE01FE);
    const __m256i weight = _mm256_or_si256(w, _mm256_slli_epi32(w, 16));
    const __m256i d_even = _mm256_and_si256(d, pairs);
    const __m256i d_odd = _mm256_and_si256(_mm256_srli_epi32(d, 8), pairs);
    const __m256i step_even = _mm256_sub_epi16(_mm256_and_si256(_mm256_slli_epi32(s, 1), doubled_pairs),
                                               _mm256_add_epi16(d_even, d_even));
    const __m256i step_odd = _mm256_sub_epi16(_mm256_and_si256(_mm256_srli_epi32(s, 7), doubled_pairs),
                                              _mm256_add_epi16(d_odd, d_odd));
    const __m256i even = _mm256_add_epi16(d_even, _mm256_mulhi_epi16(step_even, weight));
    const __m256i odd = _mm256_add_epi16(d_odd, _mm256_mulhi_epi16(step_odd, w));
    return _mm256_or_si256(even, _mm256_slli_epi32(odd, 8));
}

// ((c - g) x reciprocal + 0x4000) >> 15 per 32-bit lane; the product stays
// below 2^31.
__attribute__((target("avx2"))) inline __m256i from_white(__m256i c, __m256i g, __m256i reciprocal)
{
    const __m256i scaled = _mm256_mullo_epi32(_mm256_sub_epi32(c, g), reciprocal);
    return _mm256_srli_epi32(_mm256_add_epi32(scaled, _mm256_set1_epi32(0x4000)), 15);
}

// Eight pixels over any destination, w the weight of each, e the
// destination's transparency. Kept out of line: inlined, its registers would
// push the opaque road's constants to the stack.
__attribute__((target("avx2"), noinline)) __m256i mix_over_any(__m256i s, __m256i d, __m256i w, __m256i e)
{
    const __m256i clear = _mm256_sub_epi32(_mm256_set1_epi32(0xFF), e);
    const __m256i coverage = _mm256_srli_epi32(w, 7);
    __m256i g = _mm256_sub_epi32(over_white(coverage, clear), coverage);
    __m256i red = mix_lane(channel<16>(s), over_white(channel<16>(d), clear), w);
    __m256i green = mix_lane(channel<8>(s), over_white(channel<8>(d), clear), w);
    __m256i blue = mix_lane(channel<0>(s), over_white(channel<0>(d), clear), w);
    g = _mm256_min_epi32(_mm256_min_epi32(g, red), _mm256_min_epi32(green, blue));
    if (!_mm256_testz_si256(g, g)) {
        const __m256i reciprocal = _mm256_i32gather_epi32(floater_drop_mix::kWhiteReciprocals.of, g, 4);
        red = from_white(red, g, reciprocal);
        green = from_white(green, g, reciprocal);
        blue = from_white(blue, g, reciprocal);
    }
    return _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi32(g, 24), _mm256_slli_epi32(red, 16)),
                           _mm256_or_si256(_mm256_slli_epi32(green, 8), blue));
}

} // namespace

__attribute__((target("avx2"))) int32_t
floater_drop_mix::mix_linear_row_avx2(const uint32_t* source, uint32_t* dest, int32_t count, uint16_t opacity)
{
    const __m256i byte = _mm256_set1_epi32(0xFF);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i alpha = _mm256_set1_epi32(int32_t(opacity));
    // (255 - t) x opacity + 256, as a constant less t x opacity.
    const __m256i full = _mm256_set1_epi32(255 * int32_t(opacity) + 256);
    const __m256i below_coverage = _mm256_set1_epi32(127);
    int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + i));
        const __m256i w =
            _mm256_srli_epi32(_mm256_sub_epi32(full, _mm256_mullo_epi32(_mm256_srli_epi32(s, 24), alpha)), 9);
        // A clear source leaves the destination.
        if (_mm256_testz_si256(w, w))
            continue;
        auto* target = reinterpret_cast<__m256i*>(dest + i);
        const __m256i d = _mm256_loadu_si256(target);
        const __m256i e = _mm256_srli_epi32(d, 24);
        // A weight below 128 has coverage 0: the pixel stays, unless the
        // destination is clear, which takes the source.
        const __m256i mixes = _mm256_cmpgt_epi32(w, below_coverage);
        // Over opaque pixels a weight of 0 leaves the pixel as it is.
        if (_mm256_testz_si256(e, e)) {
            _mm256_storeu_si256(target, mix_over_opaque(s, d, _mm256_and_si256(w, mixes)));
            continue;
        }
        const __m256i takes = _mm256_andnot_si256(_mm256_cmpeq_epi32(w, zero), _mm256_cmpeq_epi32(e, byte));
        __m256i result = _mm256_blendv_epi8(d, s, takes);
        if ((_mm256_movemask_epi8(takes) | ~_mm256_movemask_epi8(mixes)) != -1)
            result = _mm256_blendv_epi8(result, mix_over_any(s, d, w, e), _mm256_andnot_si256(takes, mixes));
        _mm256_storeu_si256(target, result);
    }
    return i;
}
