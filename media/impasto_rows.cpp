// media/impasto_rows.cpp: the depth compositing row functions and the two
// row functions that light composited depth: slopes from depth, and the lit
// colour of each slope.
#include <algorithm>
#include <cmath>

#include "media/impasto_settings.h"
#include "mosaic/clone_reflection.h"
#include "raster/picture.h"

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

void ImpastoSettings::DepthRowToSlopes(const uint32_t* current, const uint32_t* previous, uint32_t* out,
                                       uint32_t left, int16_t count) const
{
    // The factor is held where no square of a difference can overflow (a
    // depth scale from a file may be anything finite).
    float k = float(amount) * depthScale * 0.01f;
    k = std::isnan(k) ? 0.0f : std::clamp(k, -kSlopeFactorLimit, kSlopeFactorLimit);
    auto before = int32_t(left & kCompositeDepthBits);
    for (int32_t i = 0; i < count; ++i) {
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
    ReflectionSource mirror;
    const ReflectionSource* source = nullptr;
    if (reflection != 0) {
        mirror = clone_source_reflection();
        source = mirror.sample != nullptr ? &mirror : nullptr;
    }
    // Neighbouring pixels often share slope and colour: each result is kept
    // for the next pixel.
    uint32_t last_key_slope = ~0u, last_colour = ~0u, last_lit = 0;
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t slope = slopes[i] & 0xFFFF0000u;
        const uint32_t colour = colours[i] & 0x00FFFFFF;
        if (slope != last_key_slope || colour != last_colour) {
            const auto nx = int16_t(int32_t(int8_t(slope >> 24)) * 16);
            const auto ny = int16_t(int32_t(int8_t(slope >> 16)) * 16);
            const int16_t colour12[3] = {int16_t(((colour >> 16) & 0xFF) * 16),
                                         int16_t(((colour >> 8) & 0xFF) * 16), int16_t((colour & 0xFF) * 16)};
            last_lit = ShadePixel(nx, ny, surface, colour12, source);
            last_key_slope = slope;
            last_colour = colour;
        }
        out[i] = last_lit;
    }
}
