// The soft dab's fall-off and the row functions of its five renderers, one
// float loop over the row each, and the transparency-aware colour blend.
#include "brush/soft_dab.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "brush/engine_helpers_internal.h"
#include "brush/soft_dab_internal.h"
#include "brush/stroke_state.h"
#include "media/liquid_ink_layer.h"
#include "raster/vector_switch.h"
#include "toolkit/toolkit_maths.h"

namespace {

inline float falloff(const SoftDab& dab, float q)
{
    if (q > dab.outer_radius2)
        return 0.0f;
    if (q < dab.inner_radius2)
        return 1.0f;
    // An empty ring (no softness): the edge itself gets nothing, so a dab is
    // symmetric about its centre whichever way its bounds round.
    if (dab.ring_factor == 0.0f)
        return 0.0f;
    const float root = float(fast_sqrt(double(q), 1e-38, 0.5f, 3.0f));
    const float u = (root - dab.inner_radius) * dab.ring_factor;
    return 1.0f - (3.0f - 2.0f * u) * u * u;
}

// The mask mode that scales the coverage: 2 (inside the selection) or 3
// (outside); 0 when the row has no mask or the mode does not read it.
inline int32_t mask_polarity(const uint32_t* mask_row)
{
    if (mask_row == nullptr)
        return 0;
    const int32_t mode = dab_paint_record.mask_mode;
    return mode == 2 || mode == 3 ? mode : 0;
}

// Pixels whose coverage is worked out at once, on the stack.
constexpr int32_t kCoverageChunk = 256;

// Walks the row's pixels and hands each one within the outer radius (its
// index and coverage, the mask applied) to `apply`. `centre` is 0 for
// distances from the pixel position, 0.5 for distances from the pixel centre.
template <class Apply>
inline void for_each_covered(const SoftDab& dab, float x, float step, float y, float centre, int32_t count,
                             const uint32_t* mask_row, Apply apply)
{
    const int32_t polarity = mask_polarity(mask_row);
    const bool vector = kernels_use_avx2();
    float coverage[kCoverageChunk];
    for (int32_t start = 0; start < count; start += kCoverageChunk) {
        const int32_t n = std::min(kCoverageChunk, count - start);
        const float chunk_x = x + float(start) * step;
        const uint32_t* chunk_mask = polarity != 0 ? mask_row + start : nullptr;
        if (vector)
            soft_dab_coverage_avx2(dab, chunk_x, step, y, centre, n, chunk_mask, polarity, coverage);
        else
            soft_dab_coverage_scalar(dab, chunk_x, step, y, centre, 0, n, chunk_mask, polarity, coverage);
        for (int32_t i = 0; i < n; ++i)
            if (coverage[i] != kSoftDabSkipped)
                apply(start + i, coverage[i]);
    }
}

inline float volume_at(const uint32_t* row, int32_t i)
{
    return std::bit_cast<float>(row[i]);
}

inline void set_volume(uint32_t* row, int32_t i, float v)
{
    row[i] = std::bit_cast<uint32_t>(v);
}

// The 16-bit blend weight of coverage f at the amount, kept to the blend's
// range 0..65536 (and 0 for a NaN amount).
inline int32_t blend_weight(float f, float amount)
{
    const float w = f * amount * 65536.0f + 0.5f;
    if (!(w > 0.0f))
        return 0;
    return w >= 65536.0f ? 65536 : int32_t(w);
}

} // namespace

float soft_dab_falloff(const SoftDab& dab, float q)
{
    return falloff(dab, q);
}

void soft_dab_coverage_scalar(const SoftDab& dab, float x, float step, float y, float centre, int32_t first,
                              int32_t count, const uint32_t* mask_row, int32_t polarity, float* coverage)
{
    const float dy = (y - dab.center_y) + centre;
    const float dy2 = dy * dy;
    for (int32_t i = first; i < count; ++i) {
        const float dx = ((x + float(i) * step) - dab.center_x) + centre;
        const float q = dx * dx + dy2;
        if (q > dab.outer_radius2) {
            coverage[i] = kSoftDabSkipped;
            continue;
        }
        float f = falloff(dab, q);
        if (polarity != 0) {
            const auto s = float(mask_row[i] >> 24);
            f *= (polarity == 2 ? s : 255.0f - s) * (1.0f / 255.0f);
        }
        coverage[i] = f;
    }
}

void soft_dab_add_volume_row(const LiquidInkLayer*, const SoftDab& dab, float x, float step, float y,
                             int32_t count, uint32_t* plane_row, const uint32_t* mask_row)
{
    const float amount = dab.negate ? -dab.amount : dab.amount;
    for_each_covered(dab, x, step, y, 0.0f, count, mask_row, [&](int32_t i, float f) {
        set_volume(plane_row, i, volume_at(plane_row, i) + f * amount);
    });
}

void soft_dab_drain_volume_row(const LiquidInkLayer*, const SoftDab& dab, float x, float step, float y,
                               int32_t count, uint32_t* plane_row, const uint32_t* mask_row)
{
    for_each_covered(dab, x, step, y, 0.0f, count, mask_row, [&](int32_t i, float f) {
        const float v = volume_at(plane_row, i);
        set_volume(plane_row, i, v + f * dab.amount * (-v + kInkVolumeEmpty));
    });
}

void soft_dab_smooth_volume_row(const LiquidInkLayer*, const SoftDab& dab, const float* smoothed, float x,
                                float step, float y, int32_t count, uint32_t* plane_row,
                                const uint32_t* mask_row)
{
    const float sign = dab.negate ? -1.0f : 1.0f;
    for_each_covered(dab, x, step, y, 0.0f, count, mask_row, [&](int32_t i, float f) {
        const float v = volume_at(plane_row, i);
        set_volume(plane_row, i, v + sign * f * (smoothed[i] - v));
    });
}

void soft_dab_paint_color_row(const LiquidInkLayer*, const SoftDab& dab, uint32_t color, float amount,
                              float x, float step, float y, int32_t count, uint32_t* plane_row,
                              const uint32_t* mask_row)
{
    for_each_covered(dab, x, step, y, 0.5f, count, mask_row, [&](int32_t i, float f) {
        plane_row[i] = blend_argb_pixel(color, plane_row[i], blend_weight(f, amount));
    });
}

void soft_dab_smooth_color_row(const LiquidInkLayer*, const SoftDab& dab, const uint32_t* smoothed,
                               float amount, float x, float step, float y, int32_t count, uint32_t* plane_row,
                               const uint32_t* mask_row)
{
    for_each_covered(dab, x, step, y, 0.5f, count, mask_row, [&](int32_t i, float f) {
        plane_row[i] = blend_argb_pixel(smoothed[i], plane_row[i], blend_weight(f, amount));
    });
}

uint32_t blend_argb_pixel(uint32_t color, uint32_t pixel, int32_t weight)
{
    const int32_t k = (weight - (weight >> 8)) >> 8;
    const auto top = int32_t(pixel >> 24);
    if (top == 255)
        return (color & 0x00FFFFFF) | uint32_t(255 - k) << 24;
    if (k == 0)
        return pixel;

    int32_t ch[3] = {int32_t(pixel >> 16) & 0xFF, int32_t(pixel >> 8) & 0xFF, int32_t(pixel) & 0xFF};
    int32_t t = 0;
    if (top != 0) {
        const int32_t a = 255 - top;
        for (int32_t& c : ch)
            c = byte_over_white(c, a);
        // The coverage seen over white, less itself: 0 at full coverage.
        t = byte_over_white(k, a) - k;
    }
    const int32_t paint[3] = {int32_t(color >> 16) & 0xFF, int32_t(color >> 8) & 0xFF, int32_t(color) & 0xFF};
    for (int i = 0; i < 3; ++i)
        ch[i] += ((paint[i] - ch[i]) * weight + 0x8000) >> 16;
    if (t != 0 && t != 255) {
        t = std::min({t, ch[0], ch[1], ch[2]});
        const int32_t f = 0x7F8000 / (255 - t);
        for (int32_t& c : ch)
            c = (f * (c - t) + 0x4000) >> 15;
    }
    if ((pixel & 0x00FFFFFF) == (color & 0x00FFFFFF))
        return (pixel & 0x00FFFFFF) | uint32_t(t) << 24;
    return uint32_t(ch[0]) << 16 | uint32_t(ch[1]) << 8 | uint32_t(ch[2]) | uint32_t(t) << 24;
}
