// media/impasto_rows.cpp: the depth compositing row functions and the two
// row functions that light composited depth: slopes from depth, and the lit
// colour of each slope.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#if defined(__SSE4_1__)
#include <immintrin.h>
#endif

#include "media/impasto_rows_internal.h"
#include "media/impasto_settings.h"
#include "mosaic/clone_reflection.h"
#include "raster/picture.h"
#include "raster/vector_switch.h"

namespace {

constexpr int32_t kSlopeLimit = 127;
constexpr float kSlopeFactorLimit = 1.0e9f;

inline uint32_t with_depth(uint32_t word, int32_t depth)
{
    return (word & ~kCompositeDepthBits) |
           uint32_t(std::clamp<int32_t>(depth, 0, int32_t(kCompositeDepthBits)));
}

inline int32_t slope_byte(float g, float r)
{
    // Truncated toward zero, then held to +-127.
    const auto s = int32_t(g * 127.0f * r);
    return std::clamp(s, -kSlopeLimit, kSlopeLimit);
}

} // namespace

DepthMethodProc g_depth_method = &depth_method_none_row;

void depth_method_none_row(uint32_t*, const uint32_t*, const uint32_t*, int32_t, int16_t) {}

void depth_method_add_row(uint32_t* out, const uint32_t* depths, const uint32_t*, int32_t, int16_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        const auto d = int32_t(depths[i] & 0xFFFF);
        out[i] = with_depth(out[i], int32_t(out[i] & kCompositeDepthBits) + d - int32_t(kImpastoFlatDepth));
    }
}

void depth_method_subtract_row(uint32_t* out, const uint32_t* depths, const uint32_t*, int32_t, int16_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        const auto d = int32_t(depths[i] & 0xFFFF);
        out[i] = with_depth(out[i], int32_t(out[i] & kCompositeDepthBits) - d + int32_t(kImpastoFlatDepth));
    }
}

void depth_method_replace_row(uint32_t* out, const uint32_t* depths, const uint32_t* colours, int32_t offset,
                              int16_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t c = ((depths[i] & 0xFFFF) + uint32_t(offset)) & kCompositeDepthBits;
        // Without a colour row the layer counts as opaque everywhere.
        const uint32_t t = colours != nullptr ? colours[i] >> 24 : 0;
        if (t == 255)
            continue;
        const uint32_t v = out[i] & kCompositeDepthBits;
        const uint32_t mixed = t == 0 ? c : ((256 - t) * c + t * v) >> 8;
        out[i] = (out[i] & ~kCompositeDepthBits) | mixed;
    }
}

void select_depth_method(const FloaterRecord* layer)
{
    if (layer == nullptr)
        return;
    switch (layer->depth_method) {
    case kDepthNone:
        g_depth_method = &depth_method_none_row;
        break;
    case kDepthAdd:
        g_depth_method = &depth_method_add_row;
        break;
    case kDepthSubtract:
        g_depth_method = &depth_method_subtract_row;
        break;
    case kDepthReplace:
        g_depth_method = &depth_method_replace_row;
        break;
    default:
        break; // the previous selection stays
    }
}

namespace {

// The slope words of pixels i .. count - 1 (the scalar form of the loop).
void slopes_scalar(const uint32_t* current, const uint32_t* previous, uint32_t* out, int32_t i, int32_t count,
                   int32_t before, float k)
{
    for (; i < count; ++i) {
        const auto d = int32_t(current[i] & kCompositeDepthBits);
        const auto up = int32_t(previous[i] & kCompositeDepthBits);
        const float gx = float(before - d) * k;
        const float gy = float(d - up) * k;
        const float r = 1.0f / std::sqrt(gx * gx + gy * gy + 1.0f);
        const int32_t sx = slope_byte(gx, r);
        const int32_t sy = slope_byte(gy, r);
        out[i] = uint32_t(sx) << 24 | (uint32_t(sy) & 0xFF) << 16 | (out[i] & 0xFFFF);
        before = d;
    }
}

constexpr int32_t kSlopeSide = 2 * kSlopeLimit + 1; // slope bytes -127 .. 127
constexpr int32_t kSlopeLightEntries = kSlopeSide * kSlopeSide;

inline int32_t slope_light_index(uint32_t slope)
{
    return (int32_t(int8_t(slope >> 24)) + kSlopeLimit) * kSlopeSide + int32_t(int8_t(slope >> 16)) +
           kSlopeLimit;
}

// A fingerprint of a light map: its size and a sparse sum of its entries.
// Any change of the lights changes nearly every entry.
uint32_t light_map_print(const LightingSettings& lighting)
{
    uint32_t print = uint32_t(lighting.mapSize) * 2654435761u ^ uint32_t(lighting.mapHalf);
    const int32_t entries = int32_t(lighting.mapSize) * lighting.mapSize;
    for (int32_t i = 0; i < entries; i += 13) {
        const LightMapEntry& e = lighting.lightMap[i];
        print = (print << 5 | print >> 27) ^
                (uint32_t(uint16_t(e.specular)) | uint32_t(uint16_t(e.red)) << 16) ^
                (uint32_t(uint16_t(e.green)) * 40503u + uint32_t(uint16_t(e.blue)));
    }
    return print;
}

// One pixel of ShadePixel from its weighted sample: the highlight and the
// diffuse light of each channel, already weighted (no reflection).
inline uint32_t shade_from_weighted(const LightMapEntry& e, uint32_t colour, const int16_t ambient[3])
{
    const int32_t diffuse[3] = {e.red, e.green, e.blue};
    uint32_t pixel = 0;
    for (int c = 0; c < 3; ++c) {
        const auto colour12 = int32_t((colour >> (16 - 8 * c)) & 0xFF) * 16;
        const int32_t v = ambient[c] + ((colour12 * diffuse[c]) >> 12) + e.specular;
        pixel = pixel << 8 | uint32_t(std::clamp((v * 255 + 2048) >> 12, 0, 255));
    }
    return pixel;
}

} // namespace

void ImpastoSettings::DepthRowToSlopes(const uint32_t* current, const uint32_t* previous, uint32_t* out,
                                       uint32_t left, int16_t count) const
{
    // The factor is held where no square of a difference can overflow (a
    // depth scale from a file may be anything finite).
    float k = float(amount) * depthScale * 0.01f;
    k = std::isnan(k) ? 0.0f : std::clamp(k, -kSlopeFactorLimit, kSlopeFactorLimit);
    if (count <= 0)
        return;
    // The first pixel takes the given left value; the others their left neighbours.
    slopes_scalar(current, previous, out, 0, 1, int32_t(left & kCompositeDepthBits), k);
    int32_t i = 1;
    if (kernels_use_avx2())
        i = impasto_rows::slopes_avx2(current, previous, out, i, count, k);
#if defined(__SSE4_1__)
    // Four pixels at a time, with the very operations of the scalar loop, so
    // the slopes are the same bit for bit.
    const __m128i bits = _mm_set1_epi32(int32_t(kCompositeDepthBits));
    const __m128 kv = _mm_set1_ps(k);
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 scale = _mm_set1_ps(127.0f);
    const __m128i limit = _mm_set1_epi32(kSlopeLimit);
    const __m128i low = _mm_set1_epi32(0xFFFF);
    for (; i + 4 <= count; i += 4) {
        const __m128i d = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(current + i)), bits);
        const __m128i before =
            _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(current + i - 1)), bits);
        const __m128i up =
            _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(previous + i)), bits);
        const __m128 gx = _mm_mul_ps(_mm_cvtepi32_ps(_mm_sub_epi32(before, d)), kv);
        const __m128 gy = _mm_mul_ps(_mm_cvtepi32_ps(_mm_sub_epi32(d, up)), kv);
        const __m128 sum = _mm_add_ps(_mm_add_ps(_mm_mul_ps(gx, gx), _mm_mul_ps(gy, gy)), one);
        const __m128 r = _mm_div_ps(one, _mm_sqrt_ps(sum));
        __m128i sx = _mm_cvttps_epi32(_mm_mul_ps(_mm_mul_ps(gx, scale), r));
        __m128i sy = _mm_cvttps_epi32(_mm_mul_ps(_mm_mul_ps(gy, scale), r));
        sx = _mm_max_epi32(_mm_min_epi32(sx, limit), _mm_sub_epi32(_mm_setzero_si128(), limit));
        sy = _mm_max_epi32(_mm_min_epi32(sy, limit), _mm_sub_epi32(_mm_setzero_si128(), limit));
        const __m128i kept = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(out + i)), low);
        const __m128i word = _mm_or_si128(
            _mm_or_si128(_mm_slli_epi32(sx, 24), _mm_slli_epi32(_mm_and_si128(sy, _mm_set1_epi32(0xFF)), 16)),
            kept);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), word);
    }
#endif
    const auto before = int32_t(current[i - 1] & kCompositeDepthBits);
    slopes_scalar(current, previous, out, i, count, before, k);
}

void ImpastoSettings::ShadeRow(const uint32_t* colours, const uint32_t* slopes, uint32_t* out,
                               int16_t count) const
{
    if (lightMap == nullptr) {
        // No light map could be had: the colours stay unlit.
        for (int32_t i = 0; i < count; ++i)
            out[i] = colours[i] & 0x00FFFFFF;
        return;
    }
    const SurfaceParameters surface = Surface();
    if (reflection != 0) {
        const ReflectionSource mirror = clone_source_reflection();
        if (mirror.sample != nullptr) {
            // The mirrored picture is sampled per pixel by the lighting itself.
            for (int32_t i = 0; i < count; ++i) {
                const uint32_t slope = slopes[i];
                const uint32_t colour = colours[i];
                const int16_t colour12[3] = {int16_t(((colour >> 16) & 0xFF) * 16),
                                             int16_t(((colour >> 8) & 0xFF) * 16),
                                             int16_t((colour & 0xFF) * 16)};
                out[i] = ShadePixel(int16_t(int32_t(int8_t(slope >> 24)) * 16),
                                    int16_t(int32_t(int8_t(slope >> 16)) * 16), surface, colour12, &mirror);
            }
            return;
        }
    }
    // Weights beyond 1.0 (from a file) would take the weighted table past 16
    // bits: such pictures are shaded by the lighting pixel by pixel.
    if (surface.amount < 0 || surface.amount > 4096 || surface.shine < 0 || surface.shine > 4096) {
        for (int32_t i = 0; i < count; ++i) {
            const uint32_t colour = colours[i];
            const int16_t colour12[3] = {int16_t(((colour >> 16) & 0xFF) * 16),
                                         int16_t(((colour >> 8) & 0xFF) * 16), int16_t((colour & 0xFF) * 16)};
            out[i] = ShadePixel(int16_t(int32_t(int8_t(slopes[i] >> 24)) * 16),
                                int16_t(int32_t(int8_t(slopes[i] >> 16)) * 16), surface, colour12, nullptr);
        }
        return;
    }
    // The light map at each of the 255 x 255 slopes, weighted: the
    // highlight (specular x picture >> 12) and the diffuse light of each
    // channel (x shine >> 12). Made again when the light map or a weight changed.
    const uint32_t print =
        light_map_print(*this) ^ (uint32_t(uint16_t(surface.amount)) << 16 | uint16_t(surface.shine));
    if (slopeLight == nullptr || slopeLightSource != lightMap || slopeLightPrint != print) {
        if (slopeLight == nullptr)
            slopeLight = new (std::nothrow) LightMapEntry[kSlopeLightEntries];
        if (slopeLight == nullptr) {
            for (int32_t i = 0; i < count; ++i)
                out[i] = colours[i] & 0x00FFFFFF;
            return;
        }
        for (int32_t sx = -kSlopeLimit; sx <= kSlopeLimit; ++sx)
            for (int32_t sy = -kSlopeLimit; sy <= kSlopeLimit; ++sy) {
                LightMapEntry e;
                SampleLightMap(lightMap, int16_t(sx * 16), int16_t(sy * 16), &e);
                LightMapEntry& w = slopeLight[(sx + kSlopeLimit) * kSlopeSide + sy + kSlopeLimit];
                w.specular = e.specular != 0 ? int16_t((surface.shine * e.specular) >> 12) : int16_t(0);
                w.red = int16_t((e.red * surface.amount) >> 12);
                w.green = int16_t((e.green * surface.amount) >> 12);
                w.blue = int16_t((e.blue * surface.amount) >> 12);
            }
        slopeLightSource = lightMap;
        slopeLightPrint = print;
    }
    const LightMapEntry* table = slopeLight;
    int32_t i = 0;
    if (kernels_use_avx2())
        i = impasto_rows::shade_avx2(table, colours, slopes, out, i, count, ambient12);
#if defined(__SSE4_1__)
    // Four pixels at a time, a channel to a register, with the very integer
    // steps of ShadePixel.
    const __m128i ambient_r = _mm_set1_epi32(ambient12[0]);
    const __m128i ambient_g = _mm_set1_epi32(ambient12[1]);
    const __m128i ambient_b = _mm_set1_epi32(ambient12[2]);
    const __m128i byte = _mm_set1_epi32(0xFF);
    const __m128i round = _mm_set1_epi32(2048);
    const __m128i top = _mm_set1_epi32(255);
    const __m128i zero = _mm_setzero_si128();
    const __m128i side = _mm_set1_epi32(kSlopeSide);
    const __m128i base = _mm_set1_epi32(kSlopeLimit * kSlopeSide + kSlopeLimit);
    const auto entry = [table](int32_t index) {
        return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&table[index]));
    };
    const auto channel = [&](__m128i ambient, __m128i colour12, __m128i diffuse, __m128i highlight) {
        const __m128i v = _mm_add_epi32(
            _mm_add_epi32(ambient, _mm_srai_epi32(_mm_mullo_epi32(colour12, diffuse), 12)), highlight);
        const __m128i scaled = _mm_srai_epi32(_mm_add_epi32(_mm_sub_epi32(_mm_slli_epi32(v, 8), v), round),
                                              12); // (v x 255 + 2048) >> 12
        return _mm_max_epi32(_mm_min_epi32(scaled, top), zero);
    };
    for (; i + 4 <= count; i += 4) {
        const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(slopes + i));
        const __m128i index = _mm_add_epi32(_mm_add_epi32(_mm_mullo_epi32(_mm_srai_epi32(w, 24), side), base),
                                            _mm_srai_epi32(_mm_slli_epi32(w, 8), 24));
        // Entries are highlight, red, green, blue: to one register of each for the four pixels.
        const __m128i e01 =
            _mm_unpacklo_epi16(entry(_mm_cvtsi128_si32(index)), entry(_mm_extract_epi32(index, 1)));
        const __m128i e23 =
            _mm_unpacklo_epi16(entry(_mm_extract_epi32(index, 2)), entry(_mm_extract_epi32(index, 3)));
        const __m128i highlight_red = _mm_unpacklo_epi32(e01, e23);
        const __m128i green_blue = _mm_unpackhi_epi32(e01, e23);
        const __m128i highlight = _mm_cvtepi16_epi32(highlight_red);
        const __m128i red = _mm_cvtepi16_epi32(_mm_srli_si128(highlight_red, 8));
        const __m128i green = _mm_cvtepi16_epi32(green_blue);
        const __m128i blue = _mm_cvtepi16_epi32(_mm_srli_si128(green_blue, 8));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(colours + i));
        const __m128i r =
            channel(ambient_r, _mm_slli_epi32(_mm_and_si128(_mm_srli_epi32(c, 16), byte), 4), red, highlight);
        const __m128i g = channel(ambient_g, _mm_slli_epi32(_mm_and_si128(_mm_srli_epi32(c, 8), byte), 4),
                                  green, highlight);
        const __m128i b = channel(ambient_b, _mm_slli_epi32(_mm_and_si128(c, byte), 4), blue, highlight);
        const __m128i pixels = _mm_or_si128(_mm_or_si128(_mm_slli_epi32(r, 16), _mm_slli_epi32(g, 8)), b);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), pixels);
    }
#endif
    const int16_t ambient[3] = {ambient12[0], ambient12[1], ambient12[2]};
    for (; i < count; ++i)
        out[i] = shade_from_weighted(table[slope_light_index(slopes[i])], colours[i], ambient);
}
