// toolkit/coverage_raster.h: anti-aliased lines one pixel wide, drawn segment by segment
// straight into a 32-bit pixel-map view.
//
// Each touched pixel moves toward the colour by the share of it the line covers (256 = all).
// Segment ends are float pixel coordinates (pixel (i, j) is [i, i+1) x [j, j+1)), taken inside
// as 16.16 values rounded to nearest. Consecutive segments of an outline join without a
// double-blended pixel: the row (column) where a segment starts is blended with a coverage
// compensated for the previous segment's blend of that row. Both pointers are borrowed; the
// bounds lie within the target and within -32766 .. 32765, so that every clipped position has
// a 16.16 form.
#pragma once
#include <cstdint>

#include "toolkit/int_rect.h"

struct PixelMapView;

struct CoverageRaster {
    const IntRect* bounds = nullptr; // clip rectangle in target pixels, half-open
    PixelMapView* target = nullptr;  // 32-bit

    void Reset();
    // Clips the segment and draws it; nothing when a pointer is null or the opacity is not
    // positive. Opacity in 16.16 units (65536.0 opaque); colour 0x00RRGGBB.
    void DrawEdge(float x0, float y0, float x1, float y1, float opacity, uint32_t colour);
    // Clips to the bounds widened by 2 pixels on every side, moving the ends and their
    // parameters t; false when nothing remains.
    bool ClipSegment(float* x0, float* y0, float* t0, float* x1, float* y1, float* t1) const;
    // y0 <= y1 and |dx| <= |dy|: one horizontal span per row. `toward_end` says the segment
    // was given running from (x0, y0) to (x1, y1).
    void DrawSteepEdge(float x0, float y0, float x1, float y1, float opacity, uint32_t colour,
                       bool toward_end);
    // x0 <= x1 and |dx| > |dy|: one vertical span per column.
    void DrawShallowEdge(float x0, float y0, float x1, float y1, float opacity, uint32_t colour,
                         bool toward_end);
};

// Red, green and blue each x + (((k - x) x c' + 0x8000) >> 16) with c' = c x 257 for c <= 255
// and 0xFFFF otherwise; the pixel's top byte is kept. Coverage 0..256.
uint32_t blend_coverage_rgb(uint32_t colour, uint32_t pixel, int32_t coverage);
