/*
 * Mixes source pixels or a fill's colours into destination pixels one row at a time, weighting
 * each pixel by opacity and coverage. The layer-method rows turn coverage into a weight and pass
 * the pixel to one switch, which builds a blended colour and usually lerps toward it; method 0 has
 * shortcuts. The fill rows share a loop that takes a weight rule and a mixing policy, float or
 * 16.16. For a solid 16.16 fill the vector kernels run first and the loop finishes what they
 * leave, so both must round alike.
 */
#include "text/glyphs/glyph_methods.h"

#include <cstdlib>
#include <cstring>

#if defined(__SSE4_1__)
#include <smmintrin.h>
#endif
#include <initializer_list>

#include "raster/pixel_colour.h"
#include "raster/row_composite.h"
#include "raster/vector_switch.h"
#include "text/glyphs/fill_source.h"
#include "text/glyphs/glyph_fill_rows_internal.h"
#include "toolkit/random.h"

namespace {

constexpr int32_t kFullWeight = 0x10000;

uint32_t glyph_channel(uint32_t p, int shift)
{
    return (p >> shift) & 0xFF;
}

// X built channel by channel from rule(c_s, c_d), with d's top byte.
template <typename Rule> uint32_t glyph_per_channel(uint32_t d, uint32_t s, Rule rule)
{
    // The rule's result is not masked, so it must lie in 0 .. 255: anything else would spill into
    // the channels above.
    uint32_t out = d & 0xFF000000u;
    for (int shift : {16, 8, 0})
        out |= uint32_t(rule(int32_t(glyph_channel(s, shift)), int32_t(glyph_channel(d, shift)))) << shift;
    return out;
}

int32_t glyph_luminance(uint32_t p)
{
    return 30 * int32_t(glyph_channel(p, 16)) + 59 * int32_t(glyph_channel(p, 8)) +
           11 * int32_t(glyph_channel(p, 0));
}

int32_t soft_light_channel(int32_t cs, int32_t cd)
{
    // k is about 127/255 of 2^32, so b comes to h x 128/255 and b >> 8 to h / 510. The shift
    // rounds down, so a negative b gets 1 back to truncate toward zero. With cd 100, cs 255 gives
    // h 19685, b 9881 and the result 138; cs 0 gives h 12800, b -6426 and the result 75.
    constexpr int64_t k = 0x7F7F7F7F;
    int32_t b = 0;
    if (cs >= 128) {
        const int64_t h = int64_t(255 - cd) * (cs - 128);
        b = int32_t(h + ((h * -k) >> 32));
    } else {
        const int64_t h = int64_t(128 - cs) * cd;
        b = int32_t(((h * k) >> 32) - h);
    }
    return cd + (b >> 8) + (b < 0 ? 1 : 0);
}

int32_t hard_mix_channel(int32_t a, int32_t b)
{
    // 2ab/255 below the middle of `a`, the screen of the doubled excess above it.
    return a < 128 ? 2 * a * b / 255 : 255 - (511 - 2 * a) * (255 - b) / 255;
}

// d composited with s by the layer method at weight w (0 .. 0x10000).
uint32_t layer_method_pixel(int16_t method, uint32_t d, uint32_t s, int32_t w)
{
    switch (method) {
    case 0:
        return lerp_pixel16(d, s, w);
    case 2: {
        const uint32_t hd = rgb_to_hsv_packed(d), hs = rgb_to_hsv_packed(s);
        return lerp_pixel16(d, hls_pixel_to_rgb((hs & 0xFFFF0000u) | (hd & 0x0000FFFFu)), w);
    }
    case 3:
        return lerp_pixel16(d, d ^ 0x00FFFFFFu, w);
    case 5:
        // The whole pixel is taken or left, unlike the channel by channel choice of 17 and 18;
        // equal luminance leaves d.
        return glyph_luminance(d) < glyph_luminance(s) ? lerp_pixel16(d, s, w) : d;
    case 6: {
        const uint32_t hd = rgb_to_hsv_packed(d), hs = rgb_to_hsv_packed(s);
        return lerp_pixel16(d, hls_pixel_to_rgb((hs & 0xFF000000u) | (hd & 0x00FFFFFFu)), w);
    }
    case 9:
        // The weight is a threshold here, not a mix: each pixel draws a 16-bit number and takes s
        // whole, top byte included, when w reaches it. Full weight exceeds the largest draw,
        // 65535, so it always takes s.
        return w >= ((random_next() >> 12) & 0xFFFF) ? s : d;
    case 11:
        return lerp_pixel16(d, glyph_per_channel(d, s, [](int32_t cs, int32_t cd) { return (cs * cd) >> 8; }),
                            w);
    case 12:
        return lerp_pixel16(
            d,
            glyph_per_channel(d, s,
                              [](int32_t cs, int32_t cd) { return 255 - (255 - cs) * (255 - cd) / 255; }),
            w);
    case 13:
        // The arguments are swapped against method 15: here the destination channel picks between
        // product and screen, there the source does.
        return lerp_pixel16(
            d, glyph_per_channel(d, s, [](int32_t cs, int32_t cd) { return hard_mix_channel(cd, cs); }), w);
    case 14:
        return lerp_pixel16(d, glyph_per_channel(d, s, soft_light_channel), w);
    case 15:
        return lerp_pixel16(
            d, glyph_per_channel(d, s, [](int32_t cs, int32_t cd) { return hard_mix_channel(cs, cd); }), w);
    case 17:
        return lerp_pixel16(
            d, glyph_per_channel(d, s, [](int32_t cs, int32_t cd) { return cs < cd ? cs : cd; }), w);
    case 18:
        return lerp_pixel16(
            d, glyph_per_channel(d, s, [](int32_t cs, int32_t cd) { return cs > cd ? cs : cd; }), w);
    case 19:
        // The weight scales the source before the difference, with no lerp afterwards. At w 0x8000
        // a source channel of 200 becomes 100, so a destination of 30 ends at 70.
        return glyph_per_channel(d, s, [w](int32_t cs, int32_t cd) {
            const int32_t m = int32_t((int64_t(w) * cs + 0x8000) >> 16);
            return std::abs(cd - m);
        });
    case 21:
    case 22:
    case 23:
    case 24: {
        const uint32_t hd = rgb_to_hsv_packed(d), hs = rgb_to_hsv_packed(s);
        // Each mask ends in FF, so the low byte is d's in all four methods. From the source, 21
        // takes the top byte, 22 the second, 23 both and 24 the third.
        uint32_t keep = 0; // the bytes of d's HSV that stay
        switch (method) {
        case 21:
            keep = 0x00FFFFFFu;
            break;
        case 22:
            // The second byte is all this method would take from the source; when it is zero, d
            // stays as it is instead of having its own byte cleared.
            if ((hs & 0x00FF0000u) == 0)
                return d;
            keep = 0xFF00FFFFu;
            break;
        case 23:
            keep = 0x0000FFFFu;
            break;
        default:
            keep = 0xFFFF00FFu;
            break;
        }
        return lerp_pixel16(d, hsv_packed_to_rgb((hd & keep) | (hs & ~keep & 0xFFFFFF00u)), w);
    }
    default:
        return d;
    }
}

// The weight of an 8-bit coverage c at a 16.16 opacity o.
int32_t glyph_cov8_weight(int32_t o, uint32_t c)
{
    // Opacity 0x8000 with c 200 gives 4096 x 25700 >> 12 = 25700. Opacity 0x10000 with c 255 gives
    // 65534, just short of full, because the low bit of the 16-bit coverage is dropped.
    return int32_t((int64_t(o >> 3) * ((c * 257) >> 1)) >> 12);
}

// Method 0 at full opacity: full coverage copies s whole, none leaves d.
uint32_t normal_full_opacity(uint32_t d, uint32_t s, uint32_t c)
{
    if (c == 255)
        return s;
    return c == 0 ? d : lerp_pixel16(d, s, int32_t(257 * c));
}

template <typename Coverage>
void composite_layer_method_cov8_row(int16_t method, int32_t o, uint32_t* d, const uint32_t* s, int16_t count,
                                     Coverage coverage)
{
    if (count <= 0 || o == 0)
        return;
    // Since glyph_cov8_weight stops at 65534 for full opacity, the general path would not copy s
    // whole with its top byte; method 0 needs its own path for that.
    const bool full_normal = method == 0 && o == kFullWeight;
    for (int i = 0; i < count; ++i) {
        const uint32_t c = coverage(i);
        d[i] = full_normal ? normal_full_opacity(d[i], s[i], c)
                           : layer_method_pixel(method, d[i], s[i], glyph_cov8_weight(o, c));
    }
}

// The fill colour laid in opaque at a full weight, nothing at none.
template <typename Weight, typename Mix>
void composite_fill_row(uint32_t* d, const FillCursor& fill, int16_t count, Weight weight, Mix mix)
{
    for (int i = 0; i < count; ++i) {
        const auto t = weight(i);
        if (!mix.any(t))
            continue;
        // With the top byte cleared, a full weight makes the pixel opaque; a partial one keeps d's
        // top byte.
        const uint32_t colour = fill.Sample(int16_t(i)) & 0x00FFFFFFu;
        d[i] = mix.full(t) ? colour : mix.apply(d[i], colour, t);
    }
}

struct FloatFillMix {
    static bool any(float t) { return t >= 1e-10f; }
    static bool full(float t) { return t >= 1.0f; }
    static uint32_t apply(uint32_t d, uint32_t c, float t) { return lerp_pixel_float(d, c, t); }
};

struct WeightFillMix {
    static bool any(int32_t w) { return w > 0; }
    static bool full(int32_t w) { return w >= kFullWeight; }
    static uint32_t apply(uint32_t d, uint32_t c, int32_t w) { return lerp_pixel16(d, c, w); }
};

#if defined(__SSE4_1__)
// The solid fill mixed into four pixels at a time at weights below 0x10000 (an opacity of at
// most 0x10000 never reaches a full weight): lerp_pixel16's rounding is _mm_mulhrs_epi16's,
// and the top bytes take no difference, so they stay.
int solid_fill_row_cov8_sse(int32_t opacity, uint32_t* d, const uint8_t* inverse, uint32_t colour, int count)
{
    // k is at most 0x2000 and the halved coverage at most 32767, so their product stays below 2^28
    // and fits a 32-bit lane.
    const __m128i k = _mm_set1_epi32(opacity >> 3), full = _mm_set1_epi32(255), zero = _mm_setzero_si128();
    const __m128i fill = _mm_unpacklo_epi8(_mm_set1_epi32(int32_t(colour & 0x00FFFFFFu)), zero);
    const __m128i rgb = _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1);
    // Each pixel's 16-bit weight spread over its four channels.
    const __m128i spread_lo = _mm_set_epi8(3, 2, 3, 2, 3, 2, 3, 2, 1, 0, 1, 0, 1, 0, 1, 0);
    const __m128i spread_hi = _mm_set_epi8(7, 6, 7, 6, 7, 6, 7, 6, 5, 4, 5, 4, 5, 4, 5, 4);
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        int32_t four;
        std::memcpy(&four, inverse + i, 4);
        const __m128i c = _mm_sub_epi32(full, _mm_cvtepu8_epi32(_mm_cvtsi32_si128(four)));
        const __m128i t = _mm_srli_epi32(_mm_mullo_epi32(c, _mm_set1_epi32(257)), 1);
        // The second shift is lerp_pixel16's own w >> 1. It leaves at most 32767, so the signed
        // pack below cannot saturate. Opacity 0x8000 and inverse 55 give c 200, t 25700 and h
        // 12850, which takes a channel from 0 toward 255 to 100.
        const __m128i h = _mm_srli_epi32(_mm_srli_epi32(_mm_mullo_epi32(k, t), 12), 1);
        const __m128i h16 = _mm_packs_epi32(h, zero); // four weights, then zeros
        const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        const __m128i lo = _mm_unpacklo_epi8(px, zero), hi = _mm_unpackhi_epi8(px, zero);
        const __m128i hlo = _mm_shuffle_epi8(h16, spread_lo), hhi = _mm_shuffle_epi8(h16, spread_hi);
        const __m128i mlo =
            _mm_add_epi16(lo, _mm_mulhrs_epi16(_mm_and_si128(_mm_sub_epi16(fill, lo), rgb), hlo));
        const __m128i mhi =
            _mm_add_epi16(hi, _mm_mulhrs_epi16(_mm_and_si128(_mm_sub_epi16(fill, hi), rgb), hhi));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_packus_epi16(mlo, mhi));
    }
    return i;
}
#endif

} // namespace

int16_t row_method_for_layer_method(int16_t layer_method)
{
    // Indexed by layer method: 12 becomes 7. Several share an entry, as 1, 4, 11 and 25 share 6,
    // so the mapping cannot be reversed.
    static constexpr int16_t kRowMethods[26] = {0, 6, 1,  2, 6,  3,  4,  0, 0,  5,  0,  6,  7,
                                                8, 9, 10, 0, 11, 12, 13, 0, 14, 15, 16, 17, 6};
    return layer_method >= 0 && layer_method < 26 ? kRowMethods[layer_method] : int16_t(0);
}

uint32_t lerp_pixel16(uint32_t a, uint32_t b, int32_t w)
{
    return mix_pixel_weight(a, b, w);
}

uint32_t lerp_pixel16_float(uint32_t a, uint32_t b, float t)
{
    const double w = double(t) * 65536.0 + 0.5;
    // Written so that NaN also gives a. The cap below comes before the conversion because a large
    // double has no int32_t value.
    if (!(w > 0.0))
        return a;
    return lerp_pixel16(a, b, w >= double(kFullWeight) ? kFullWeight : int32_t(w));
}

uint32_t lerp_pixel_float(uint32_t a, uint32_t b, float t)
{
    if (!(t > 0.0f))
        return a;
    if (t >= 1.0f)
        return b;
    uint32_t out = a & 0xFF000000u;
    for (int shift : {16, 8, 0}) {
        const float ca = float(glyph_channel(a, shift)), cb = float(glyph_channel(b, shift));
        // The mix lies between ca and cb, so it is not negative and adding 0.5 rounds to nearest:
        // 10 toward 20 at 0.25 is 12.5 and gives 13.
        out |= uint32_t(int32_t(ca + (cb - ca) * t + 0.5f)) << shift;
    }
    return out;
}

void composite_row_layer_method_float(int16_t method, float opacity, uint32_t* d, const uint32_t* s,
                                      const float* coverage, int16_t count)
{
    if (count <= 0 || opacity == 0.0f)
        return;
    for (int i = 0; i < count; ++i) {
        const float c = coverage[i];
        if (method != 0) {
            // Capped at 2e9 to stay convertible to int32_t; NaN and negative products become 0.
            const double w = double(opacity) * c * 65536.0 + 0.5;
            d[i] = layer_method_pixel(method, d[i], s[i], w > 0 ? int32_t(w < 2e9 ? w : 2e9) : 0);
        } else if (opacity != 1.0f) {
            d[i] = lerp_pixel_float(d[i], s[i], opacity * c);
        } else if (c >= 1.0f) {
            d[i] = s[i];
        } else if (c > 0.0f) {
            d[i] = lerp_pixel_float(d[i], s[i], c);
        }
    }
}

void composite_row_layer_method_cov8(int16_t method, int32_t opacity, uint32_t* d, const uint32_t* s,
                                     const uint8_t* coverage, int16_t count)
{
    composite_layer_method_cov8_row(method, opacity, d, s, count,
                                    [coverage](int i) { return uint32_t(coverage[i]); });
}

void composite_row_layer_method_own_alpha(int16_t method, int32_t opacity, uint32_t* d, const uint32_t* s,
                                          int16_t count)
{
    composite_layer_method_cov8_row(method, opacity, d, s, count, [s](int i) { return 255 - (s[i] >> 24); });
}

void composite_fill_row_cov8_float(float opacity, uint32_t* d, const uint8_t* inverse_coverage,
                                   const FillCursor& fill, int16_t count)
{
    if (opacity == 0.0f)
        return;
    composite_fill_row(
        d, fill, count, [&](int i) { return opacity * float(255 - inverse_coverage[i]) / 255.0f; },
        FloatFillMix{});
}

void composite_fill_row_cov32_float(float opacity, uint32_t* d, const int32_t* coverage,
                                    const FillCursor& fill, int16_t count)
{
    if (opacity == 0.0f)
        return;
    composite_fill_row(
        d, fill, count,
        [&](int i) { return coverage[i] <= 0 ? 0.0f : opacity * float(coverage[i]) / 65536.0f; },
        FloatFillMix{});
}

void composite_fill_row_cov8(int32_t opacity, uint32_t* d, const uint8_t* inverse_coverage,
                             const FillCursor& fill, int16_t count)
{
    if (opacity == 0 || count <= 0)
        return;
    // Pixels finished from the left. It stays 0 for a patterned fill, which keeps the sampling
    // offset in step with d.
    int done = 0;
#if defined(__SSE4_1__)
    // The kernels' arithmetic holds for opacities of 1 .. 0x10000; others, negative ones included,
    // go through the loop below.
    if (fill.Solid() && opacity > 0 && opacity <= kFullWeight) {
        const uint32_t colour = fill.Sample(0);
        if (kernels_use_avx2())
            done = glyph_fill_rows::solid_fill_row_cov8_avx2(opacity, d, inverse_coverage, colour, count);
        // If the AVX2 kernel does 32 of 39 pixels, 4 more are done here and 3 are left to the
        // loop.
        if (count - done >= 4)
            done += solid_fill_row_cov8_sse(opacity, d + done, inverse_coverage + done, colour, count - done);
        if (done == count)
            return;
    }
#endif
    // The rest (all of a patterned fill) pixel by pixel; a solid fill samples alike anywhere.
    composite_fill_row(
        d + done, fill, int16_t(count - done),
        [&](int i) { return glyph_cov8_weight(opacity, 255u - inverse_coverage[done + i]); },
        WeightFillMix{});
}
