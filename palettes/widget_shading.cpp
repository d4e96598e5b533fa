// palettes/widget_shading.cpp: the smooth falloff and the soft bands drawn
// with it, a row at a time.
#include "palettes/widget_shading.h"

#include <algorithm>
#include <type_traits>

#include "platform/okt_fixmath.h"
#include "platform/okt_geometry.h"
#include "platform/okt_memory.h"
#include "raster/pixel_map_view.h"

namespace {

constexpr int32_t kFullWeight = 4096;
// 512 table steps in 16.16.
constexpr int32_t kTableSpan = kFalloffEntries << 16;

// The gradient along one direction of a region: the step count grows by
// `step` per pixel away from `inner` in the direction of `sign`; a sign of 0
// means no gradient (full weight).
struct FalloffAxis {
    int32_t inner = 0;
    int32_t sign = 0;
    int32_t step = 0;
    int32_t start = 0;

    int64_t count_at(int32_t p) const { return start + int64_t(p - inner) * sign * step; }
};

int32_t table_weight(const int16_t* table, int64_t count)
{
    return table[std::clamp<int64_t>(count >> 16, 0, kFalloffEntries - 1)];
}

// A band of `width` pixels, counted from `inner` towards `sign`.
FalloffAxis band_axis(int32_t inner, int32_t sign, int32_t width)
{
    const int32_t step = kTableSpan / width;
    return FalloffAxis{inner, sign, step, kTableSpan / (2 * width)};
}

// Channels times k / 65536; the top byte becomes 0.
inline uint32_t scale_pixel(uint32_t pixel, uint32_t k)
{
    const uint32_t r = (((pixel >> 16) & 0xFF) * k) >> 16;
    const uint32_t g = (((pixel >> 8) & 0xFF) * k) >> 16;
    const uint32_t b = ((pixel & 0xFF) * k) >> 16;
    return (r << 16) | (g << 8) | b;
}

template <bool Light> inline uint32_t shade_pixel(uint32_t pixel, uint32_t k)
{
    if constexpr (Light)
        return scale_pixel(pixel ^ 0xFFFFFF, k) ^ 0xFFFFFF;
    else
        return scale_pixel(pixel, k);
}

// The factor of a weight in 1/65536ths (the 1/4096ths of shade_factor, exact).
inline uint32_t factor16(int32_t weight, uint32_t strength)
{
    return uint32_t(shade_factor(weight, strength)) << 4;
}

struct ShadeTarget {
    uint8_t* base = nullptr;
    int32_t row_bytes = 0;
    OktRect limit{}; // the clip met with the picture's bounds
    const int16_t* table = nullptr;
    uint32_t strength = 0;
};

bool open_target(PixelMapHandle picture, const OktRect& clip, uint32_t strength, ShadeTarget* out)
{
    out->table = widget_falloff_table();
    PixelMapView view;
    pixmap_view(picture, &view);
    if (out->table == nullptr || view.valid == 0 || view.depth != 32)
        return false;
    const OktRect whole{0, 0, int16_t(view.height), int16_t(view.width)};
    if (!OktSectRect(&whole, &clip, &out->limit))
        return false;
    out->base = static_cast<uint8_t*>(view.base);
    out->row_bytes = view.rowBytes;
    out->strength = strength;
    return true;
}

uint32_t* target_row(const ShadeTarget& target, int32_t y)
{
    return reinterpret_cast<uint32_t*>(target.base + int64_t(y) * target.row_bytes);
}

// Shades the region with weight table[y] x table[x] (either full when its axis
// has no gradient).
template <bool Light>
void shade_region(const ShadeTarget& target, const OktRect& region, const FalloffAxis& x_axis,
                  const FalloffAxis& y_axis)
{
    OktRect area{};
    if (!OktSectRect(&region, &target.limit, &area))
        return;
    for (int32_t y = area.top; y < area.bottom; ++y) {
        const int32_t wy = y_axis.sign == 0 ? kFullWeight : table_weight(target.table, y_axis.count_at(y));
        uint32_t* row = target_row(target, y);
        if (x_axis.sign == 0) {
            const uint32_t k = factor16(wy, target.strength);
            for (int32_t x = area.left; x < area.right; ++x)
                row[x] = shade_pixel<Light>(row[x], k);
            continue;
        }
        int64_t count = x_axis.count_at(area.left);
        const int32_t advance = x_axis.sign * x_axis.step;
        for (int32_t x = area.left; x < area.right; ++x, count += advance) {
            const int32_t w = (wy * table_weight(target.table, count)) >> 12;
            row[x] = shade_pixel<Light>(row[x], factor16(w, target.strength));
        }
    }
}

// The region darkened evenly by (0x10000 - strength) / 65536.
template <bool Light> void shade_flat(const ShadeTarget& target, const OktRect& region)
{
    OktRect area{};
    if (!OktSectRect(&region, &target.limit, &area))
        return;
    const uint32_t k = 0x10000 - std::min<uint32_t>(target.strength, 0x10000);
    for (int32_t y = area.top; y < area.bottom; ++y) {
        uint32_t* row = target_row(target, y);
        for (int32_t x = area.left; x < area.right; ++x)
            row[x] = shade_pixel<Light>(row[x], k);
    }
}

// One side's split of [lo, hi) into the near band, the middle and the far
// band: each band `width` deep but never past the midpoint, so that a span
// narrower than two bands is shaded once per pixel.
struct SpanParts {
    int32_t edges[4];    // band starts and ends: lo, near end, far start, hi
    FalloffAxis axes[3]; // near band, middle, far band
};

SpanParts split_span(int32_t lo, int32_t hi, int32_t width)
{
    const int32_t mid = lo + (hi - lo) / 2;
    const int32_t near_end = std::min(lo + width, mid);
    const int32_t far_start = std::max(hi - width, mid);
    return SpanParts{{lo, near_end, far_start, hi},
                     {band_axis(lo + width - 1, -1, width), FalloffAxis{}, band_axis(hi - width, 1, width)}};
}

template <bool Light> void shade_soft_rect_as(const ShadeTarget& target, const OktRect& outer, int32_t width)
{
    const SpanParts columns = split_span(outer.left, outer.right, width);
    const SpanParts rows = split_span(outer.top, outer.bottom, width);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            const OktRect part{int16_t(rows.edges[r]), int16_t(columns.edges[c]), int16_t(rows.edges[r + 1]),
                               int16_t(columns.edges[c + 1])};
            if (part.top >= part.bottom || part.left >= part.right)
                continue;
            if (r == 1 && c == 1)
                shade_flat<Light>(target, part);
            else
                shade_region<Light>(target, part, columns.axes[c], rows.axes[r]);
        }
    }
}

template <bool Light> void shade_inner_edges_as(const ShadeTarget& target, const OktRect& rect, int32_t width)
{
    const OktRect top_band{rect.top, rect.left, int16_t(std::min<int32_t>(rect.top + width, rect.bottom)),
                           rect.right};
    const OktRect left_band{rect.top, rect.left, rect.bottom,
                            int16_t(std::min<int32_t>(rect.left + width, rect.right))};
    shade_region<Light>(target, top_band, FalloffAxis{}, band_axis(rect.top, 1, width));
    shade_region<Light>(target, left_band, band_axis(rect.left, 1, width), FalloffAxis{});
}

// Runs the light or the shadow form of a shading over an opened target.
template <class Shade>
void shade_with(PixelMapHandle picture, const OktRect& clip, uint32_t strength, bool light, Shade&& shade)
{
    ShadeTarget target;
    if (!open_target(picture, clip, strength, &target))
        return;
    if (light)
        shade(target, std::true_type{});
    else
        shade(target, std::false_type{});
}

} // namespace

const int16_t* widget_falloff_table()
{
    static int16_t* table = nullptr;
    if (table != nullptr)
        return table;
    table = reinterpret_cast<int16_t*>(OktNewPtr(int32_t(kFalloffEntries * sizeof(int16_t))));
    if (table == nullptr)
        return nullptr;
    for (int32_t i = 0; i < kFalloffEntries; ++i) {
        const OktFixed a = OktFixMul(OktFixMul(256 * i - 196608, 128 * i), 128 * i);
        table[i] = int16_t((a + 65536) >> 4);
    }
    return table;
}

int32_t shade_factor(int32_t weight, uint32_t strength)
{
    const int64_t dark = (int64_t(weight) * strength + 0x8000) >> 16;
    return int32_t(std::clamp<int64_t>(kFullWeight - dark, 0, kFullWeight));
}

OktRect soft_rect_bounds(const OktRect& rect, int16_t dh, int16_t dv, int16_t width)
{
    OktRect out = rect;
    OktOffsetRect(&out, dh, dv);
    OktInsetRect(&out, int16_t(-(width / 2)), int16_t(-(width / 2)));
    return out;
}

void shade_soft_rect(const OktRect& rect, int16_t dh, int16_t dv, int16_t width, uint32_t strength,
                     PixelMapHandle picture, const OktRect& clip, bool light)
{
    if (width < 1)
        return;
    const OktRect outer = soft_rect_bounds(rect, dh, dv, width);
    shade_with(picture, clip, strength, light, [&](const ShadeTarget& target, auto is_light) {
        shade_soft_rect_as<decltype(is_light)::value>(target, outer, width);
    });
}

void shade_inner_edges(const OktRect& rect, int16_t width, uint32_t strength, PixelMapHandle picture,
                       const OktRect& clip, bool light)
{
    if (width < 1)
        return;
    shade_with(picture, clip, strength, light, [&](const ShadeTarget& target, auto is_light) {
        shade_inner_edges_as<decltype(is_light)::value>(target, rect, width);
    });
}

OktRect shade_bevel(const OktRect& rect, int16_t dh, int16_t dv, int16_t width, uint32_t strength,
                    PixelMapHandle picture, const OktRect& clip)
{
    shade_soft_rect(rect, dh, dv, width, strength, picture, clip, true);
    shade_soft_rect(rect, int16_t(-dh), int16_t(-dv), width, strength, picture, clip, false);
    const OktRect lit = soft_rect_bounds(rect, dh, dv, width);
    const OktRect dark = soft_rect_bounds(rect, int16_t(-dh), int16_t(-dv), width);
    OktRect both{};
    OktUnionRect(&lit, &dark, &both);
    return both;
}

namespace {

// The falloff over the whole rectangle along one of its sides.
void shade_falloff(const OktRect& rect, bool downwards, uint32_t strength, PixelMapHandle picture,
                   const OktRect& clip, bool light)
{
    const int32_t length = downwards ? rect.bottom - rect.top : rect.right - rect.left;
    if (length < 1)
        return;
    const FalloffAxis axis = band_axis(downwards ? rect.top : rect.left, 1, length);
    shade_with(picture, clip, strength, light, [&](const ShadeTarget& target, auto is_light) {
        constexpr bool kLight = decltype(is_light)::value;
        if (downwards)
            shade_region<kLight>(target, rect, FalloffAxis{}, axis);
        else
            shade_region<kLight>(target, rect, axis, FalloffAxis{});
    });
}

} // namespace

void shade_falloff_down(const OktRect& rect, uint32_t strength, PixelMapHandle picture, const OktRect& clip,
                        bool light)
{
    shade_falloff(rect, true, strength, picture, clip, light);
}

void shade_falloff_right(const OktRect& rect, uint32_t strength, PixelMapHandle picture, const OktRect& clip,
                         bool light)
{
    shade_falloff(rect, false, strength, picture, clip, light);
}
