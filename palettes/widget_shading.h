// palettes/widget_shading.h: soft shadows and highlights drawn into a 32-bit
// off-screen picture (0x00RRGGBB rows), for the palette widgets.
//
// A weight w (0..4096) from a smooth falloff table at strength s (16.16,
// 0x10000 full) scales each channel by 4096 - ((w * s + 0x8000) >> 16), in
// 1/4096ths; `light` inverts the pixels around it so the same darkening
// brightens. Rectangles are in picture coordinates; everything is clipped to
// `clip` and to the picture's bounds without shifting the gradient. A width
// below 1 draws nothing. User-interface thread only (the table is built on
// first use).
#pragma once
#include <cstdint>

#include "platform/okt_types.h"
#include "raster/pixmap.h"

constexpr int kFalloffEntries = 512;
// Fixed settings of the widgets: shadow offset and band width.
constexpr int16_t kWidgetShadeOffset = 3;
constexpr int16_t kWidgetShadeWidth = 6;

// The falloff table (entry 0 = 4096, falling smoothly to 0), or null when it
// cannot be had.
const int16_t* widget_falloff_table();
// The factor a weight gives at a strength, in 1/4096ths.
int32_t shade_factor(int32_t weight, uint32_t strength);

// The soft shadow (or highlight) of `rect` moved by (dh, dv).
void shade_soft_rect(const OktRect& rect, int16_t dh, int16_t dv, int16_t width, uint32_t strength,
                     PixelMapHandle picture, const OktRect& clip, bool light);
// The rectangle shade_soft_rect touches.
OktRect soft_rect_bounds(const OktRect& rect, int16_t dh, int16_t dv, int16_t width);
// The soft band inside the top and left edges of `rect`.
void shade_inner_edges(const OktRect& rect, int16_t width, uint32_t strength, PixelMapHandle picture,
                       const OktRect& clip, bool light);
// A bevel: the highlight at (dh, dv), then the shadow at (-dh, -dv); answers
// the union of what both touch.
OktRect shade_bevel(const OktRect& rect, int16_t dh, int16_t dv, int16_t width, uint32_t strength,
                    PixelMapHandle picture, const OktRect& clip);
// The falloff over the whole rectangle from its top edge downwards, and from
// its left edge rightwards.
void shade_falloff_down(const OktRect& rect, uint32_t strength, PixelMapHandle picture, const OktRect& clip,
                        bool light);
void shade_falloff_right(const OktRect& rect, uint32_t strength, PixelMapHandle picture, const OktRect& clip,
                         bool light);
