// mosaic/clone_mix_taps.cpp: the tap positions and the bilinear mix of a
// block of clone samples, each a loop over the block's arrays.
#include <smmintrin.h>

#include <cstdint>

#include "mosaic/clone_rows_internal.h"

namespace {

// p (256 - f) + q f over 256, rounded, two bytes of each pixel at a time.
inline uint32_t lerp_pixel(uint32_t p, uint32_t q, uint32_t f)
{
    constexpr uint32_t kPairs = 0x00FF00FF;
    const uint32_t g = 256 - f;
    const uint32_t low = (((p & kPairs) * g + (q & kPairs) * f + 0x00800080) >> 8) & kPairs;
    const uint32_t high = ((((p >> 8) & kPairs) * g + ((q >> 8) & kPairs) * f + 0x00800080) >> 8) & kPairs;
    return low | (high << 8);
}

// The same in 16-bit lanes, two pixels a register: p, q and f hold each
// byte, and each pixel's fraction four times.
inline __m128i lerp_lanes(__m128i p, __m128i q, __m128i f)
{
    const __m128i g = _mm_sub_epi16(_mm_set1_epi16(256), f);
    const __m128i sum = _mm_add_epi16(_mm_mullo_epi16(p, g), _mm_mullo_epi16(q, f));
    return _mm_srli_epi16(_mm_add_epi16(sum, _mm_set1_epi16(128)), 8);
}

// Four pixels' fractions (32-bit) as the lanes of pixels 0 and 1, and 2 and 3.
inline void fraction_lanes(__m128i f, __m128i* low, __m128i* high)
{
    const __m128i f16 = _mm_packs_epi32(f, f); // f0 f1 f2 f3 f0 f1 f2 f3
    const __m128i pairs = _mm_unpacklo_epi16(f16, f16);
    *low = _mm_unpacklo_epi32(pairs, pairs);
    *high = _mm_unpackhi_epi32(pairs, pairs);
}

// Four samples at a time; gives exactly the scalar results.
int mix_taps_sse(CloneTapBlock& block, int count)
{
    const __m128i zero = _mm_setzero_si128();
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const auto load = [i](const uint32_t* p) {
            return _mm_load_si128(reinterpret_cast<const __m128i*>(p + i));
        };
        const __m128i a = load(block.a), b = load(block.b), c = load(block.c), d = load(block.d);
        __m128i fx_low, fx_high, fy_low, fy_high;
        fraction_lanes(load(block.fx), &fx_low, &fx_high);
        fraction_lanes(load(block.fy), &fy_low, &fy_high);
        const auto mix = [zero](__m128i a8, __m128i b8, __m128i c8, __m128i d8, bool high, __m128i fx,
                                __m128i fy) {
            const auto widen = [zero, high](__m128i v) {
                return high ? _mm_unpackhi_epi8(v, zero) : _mm_unpacklo_epi8(v, zero);
            };
            return lerp_lanes(lerp_lanes(widen(a8), widen(b8), fx), lerp_lanes(widen(c8), widen(d8), fx), fy);
        };
        const __m128i low = mix(a, b, c, d, false, fx_low, fy_low);
        const __m128i high = mix(a, b, c, d, true, fx_high, fy_high);
        _mm_store_si128(reinterpret_cast<__m128i*>(block.mixed + i), _mm_packus_epi16(low, high));
    }
    return i;
}

} // namespace

void clone_mix_taps_scalar(CloneTapBlock& block, int first, int count)
{
    uint32_t* __restrict mixed = block.mixed;
    const uint32_t* __restrict a = block.a;
    const uint32_t* __restrict b = block.b;
    const uint32_t* __restrict c = block.c;
    const uint32_t* __restrict d = block.d;
    const uint32_t* __restrict fx = block.fx;
    const uint32_t* __restrict fy = block.fy;
    for (int i = first; i < count; ++i)
        mixed[i] = lerp_pixel(lerp_pixel(a[i], b[i], fx[i]), lerp_pixel(c[i], d[i], fx[i]), fy[i]);
}

void clone_mix_taps(CloneTapBlock& block, int count)
{
    clone_mix_taps_scalar(block, mix_taps_sse(block, count), count);
}

void clone_place_taps(CloneTapBlock& block, int32_t width, int32_t height, const int32_t* u, const int32_t* v,
                      int count)
{
    for (int i = 0; i < count; ++i) {
        const int32_t px = u[i] >> 16, py = v[i] >> 16;
        const bool inside = px >= 0 && px < width && py >= 0 && py < height;
        // Inside, the half-pixel shift cannot overflow; outside the taps are not read.
        const int32_t ax = inside ? u[i] - 0x8000 : 0, ay = inside ? v[i] - 0x8000 : 0;
        const int32_t x0 = ax >> 16, y0 = ay >> 16; // -1 at the first half pixel
        const bool clear = x0 >= 0 && x0 + 1 < width && y0 >= 0 && y0 + 1 < height;
        block.x0[i] = x0;
        block.y0[i] = y0;
        block.fx[i] = uint32_t(ax >> 8) & 0xFF;
        block.fy[i] = uint32_t(ay >> 8) & 0xFF;
        block.where[i] = inside ? (clear ? 2 : 1) : 0;
    }
}
