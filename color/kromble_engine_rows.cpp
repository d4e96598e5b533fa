// Rows between pixels and 4.12 values, and the remap of a row, for the
// colour formula engine.
#include "color/kromble_engine.h"
#include "color/kromble_engine_internal.h"

#include <immintrin.h>

#include "platform/okt_fixmath.h"

namespace {

// b x 4096 / 255 truncated is b x 1052689 >> 16 for every byte: the
// multiplier is 4096 / 255 x 65536 rounded up, and its error stays below the
// 1 / 255 that separates a non-whole quotient from the next whole number.
constexpr int32_t kKrombleByteScale = 1052689;

__m128i kromble_lane_bytes(__m128i pixels, __m128i shift, bool inverted)
{
    __m128i b = _mm_and_si128(_mm_srl_epi32(pixels, shift), _mm_set1_epi32(0xFF));
    if (inverted)
        b = _mm_sub_epi32(_mm_set1_epi32(0xFF), b);
    return b;
}

__m128i kromble_lane_values(const uint32_t* pixels, __m128i shift, bool inverted)
{
    const __m128i b =
        kromble_lane_bytes(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels)), shift, inverted);
    return _mm_srli_epi32(_mm_mullo_epi32(b, _mm_set1_epi32(kKrombleByteScale)), 16);
}

} // namespace

int16_t kromble_byte_value(uint8_t byte)
{
    return int16_t(OktFixRatio(byte, 255) >> 4);
}

void kromble_channel_to_row_scalar(const uint32_t* pixels, int shift, bool inverted, int16_t* out,
                                   int32_t width)
{
    for (int32_t i = 0; i < width; ++i) {
        const uint8_t b = uint8_t(pixels[i] >> shift);
        out[i] = kromble_byte_value(inverted ? uint8_t(255 - b) : b);
    }
}

void kromble_channel_to_row(const uint32_t* pixels, int shift, bool inverted, int16_t* out, int32_t width)
{
    const __m128i count = _mm_cvtsi32_si128(shift);
    int32_t i = 0;
    for (; i + 8 <= width; i += 8) {
        const __m128i lo = kromble_lane_values(pixels + i, count, inverted);
        const __m128i hi = kromble_lane_values(pixels + i + 4, count, inverted);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packs_epi32(lo, hi));
    }
    kromble_channel_to_row_scalar(pixels + i, shift, inverted, out + i, width - i);
}

void kromble_row_to_channel_scalar(const int16_t* row, int shift, bool inverted, uint32_t* pixels,
                                   int32_t width)
{
    const uint32_t keep = ~(uint32_t(0xFF) << shift);
    for (int32_t i = 0; i < width; ++i) {
        const int32_t c = kromble_value_byte(row[i]);
        uint32_t b = uint32_t(c < 0 ? 0 : c > 255 ? 255 : c);
        if (inverted)
            b = 255 - b;
        pixels[i] = (pixels[i] & keep) | (b << shift);
    }
}

void kromble_row_to_channel(const int16_t* row, int shift, bool inverted, uint32_t* pixels, int32_t width)
{
    const __m128i count = _mm_cvtsi32_si128(shift);
    const __m128i keep = _mm_set1_epi32(int32_t(~(uint32_t(0xFF) << shift)));
    const __m128i byte_max = _mm_set1_epi32(255);
    int32_t i = 0;
    for (; i + 4 <= width; i += 4) {
        const __m128i v = _mm_cvtepi16_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + i)));
        const __m128i c =
            _mm_srai_epi32(_mm_add_epi32(_mm_mullo_epi32(v, byte_max), _mm_set1_epi32(2048)), 12);
        __m128i b = _mm_min_epi32(_mm_max_epi32(c, _mm_setzero_si128()), byte_max);
        if (inverted)
            b = _mm_sub_epi32(byte_max, b);
        __m128i* p = reinterpret_cast<__m128i*>(pixels + i);
        _mm_storeu_si128(p, _mm_or_si128(_mm_and_si128(_mm_loadu_si128(p), keep), _mm_sll_epi32(b, count)));
    }
    kromble_row_to_channel_scalar(row + i, shift, inverted, pixels + i, width - i);
}

// The interval of output i runs from u[i] to u[i + 1]; the last one ends at
// 4096, the row's end, as there is no u[width]. Sums go through 64 bits: a
// long interval of large values times 2048 does not fit 32. An interval that
// crosses a pixel edge spans at least `width` (2 or more) 1/4096 steps, so
// the divisor is never 0.
void kromble_remap_row(const int16_t* source, const int16_t* positions, int16_t* out, int32_t width)
{
    if (width <= 0)
        return;
    int32_t start = positions[0];
    for (int32_t i = 0; i < width; ++i) {
        const int32_t end = i + 1 < width ? positions[i + 1] : 4096;
        int32_t lo = start < end ? start : end, hi = start < end ? end : start;
        start = end;
        lo = lo < 0 ? 0 : lo > 4095 ? 4095 : lo;
        hi = hi < 0 ? 0 : hi > 4095 ? 4095 : hi;
        const int64_t low = int64_t(lo) * width, high = int64_t(hi) * width;
        const int64_t k0 = low >> 12, k1 = high >> 12, f0 = low & 0xFFF, f1 = high & 0xFFF;
        const int64_t span = (high - low) >> 1;
        if (k0 == k1) {
            out[i] = source[k0];
            continue;
        }
        int64_t sum = f0 > 0 ? ((4096 - f0) * source[k0]) >> 12 : source[k0];
        for (int64_t k = k0 + 1; k < k1; ++k)
            sum += source[k];
        if (f1 > 0)
            sum += (source[k1] * f1) >> 12;
        out[i] = int16_t((sum * 2048) / span);
    }
}
