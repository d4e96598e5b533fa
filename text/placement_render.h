// text/placement_render.h: laying a placement's cached 8-bit masks into targets.
//
// The placement's own products (Composite, the coverage and transparency renders and the
// mask builders) are members of CObjectPlacement, and the glyph loops members of
// CTextPlacement; both are defined in placement_render.cpp beside these helpers.
//
// Every rectangle here is in the target's pixel coordinates: a mask covers its mask rect,
// and only the part of it inside the target rect is used. Each helper does nothing when its
// mask is missing or the two rectangles do not meet. Methods are the document's compositing
// methods, opacities 0 .. 1. User-interface thread only.
#pragma once
#include <cstdint>

#include "toolkit/int_rect.h"

struct PixelMapView;

// The colour composited into the 32-bit view through the mask, row by row from the top.
void CompositeColorThroughMask(const PixelMapView* mask, const IntRect& mask_rect, PixelMapView& view,
                               const IntRect& rect, uint32_t colour, float opacity, int16_t method);
// Each pixel's top byte becomes 255 minus the mask.
void WriteMaskAsTransparency(const PixelMapView* mask, const IntRect& mask_rect, PixelMapView& view,
                             const IntRect& rect);
// The mask copied into the 8-bit view.
void CopyMask(const PixelMapView* mask, const IntRect& mask_rect, PixelMapView& view, const IntRect& rect);
// The inner shadow: each shadow byte becomes (fill x (255 - shadow) + 127) / 255, the fill
// read where its rect overlaps (0 elsewhere); a shadow clear of the fill becomes 0. False
// without a fill mask or when no work row can be had.
bool KnockOutShadowMask(const PixelMapView* fill, const IntRect& fill_rect, PixelMapView* shadow,
                        const IntRect& shadow_rect);

// The fill with the inner shadow: the shadow colour laid over the fill colour except where
// the shadow mask covers, the result laid into the view through the fill mask.
struct InnerShadowFill {
    const PixelMapView* fill_mask = nullptr;
    IntRect fill_rect;
    uint32_t fill_colour = 0;
    float fill_opacity = 1.0f;
    int16_t fill_method = 0;
    const PixelMapView* shadow_mask = nullptr; // may be null: the shadow everywhere
    IntRect shadow_rect;
    uint32_t shadow_colour = 0;
    float shadow_opacity = 1.0f;
    int16_t shadow_method = 0;
};
// False without a fill mask, when it misses the target rect, or when no work row can be had.
bool CompositeFillWithInnerShadow(const InnerShadowFill& fill, PixelMapView& view, const IntRect& rect);
