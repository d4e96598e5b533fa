// shapes/raster/outline_fill.h: filling contour trees and ovals into plain
// pixel maps through the shared scan converter.
//
// Each call is self-contained: it begins the converter, feeds it the edges
// of the outline mapped through a 16.16 affine transform (outline units to
// target pixels) into the pixel rectangle where the outline's bounds meet
// the clip, and renders row by row into a sub-view of the target. Empty
// bounds, a pixel rectangle not positive in 16 bits, one disjoint from the
// clip, or a zero opacity draw nothing. Curved segments outside the target's
// rows are not flattened; straight segments never are. The clip is in whole
// target pixels and lies inside the view. 32-bit targets keep their top
// (transparency) bytes; 8-bit targets unite coverage as 1 - (1 - a)(1 - b).
// User-interface thread only.
#pragma once
#include <cstdint>

#include "toolkit/int_rect.h"

class BezierFlattener;
class CScanConverter;
class CShape;
struct FixedAffine;
struct PixelMapView;

// The row record of color_span_proc.
struct ColorSpanTarget {
    PixelMapView* view = nullptr; // the clipped 32-bit sub-view
    uint32_t color = 0;
    int32_t opacity = 0; // 16.16; 0 draws nothing
    int16_t method = 0;  // compositing method of composite_color_row_cov32
};

// The row record of coverage_span_proc.
struct CoverageSpanTarget {
    PixelMapView* view = nullptr; // the clipped 8-bit sub-view
    int32_t opacity = 0;          // 16.16; 0 draws nothing
};

// Fills the tree with its fill colour and fill opacity into the 32-bit view.
// The three trailing values are the callers' and are not read.
void fill_glyph_outline(CScanConverter* converter, CShape* contour, int16_t method,
                        const FixedAffine& transform, PixelMapView& view, const IntRect& clip,
                        int32_t unused1 = 0, int32_t unused2 = 0, int32_t unused3 = 0);
// Unites the tree's coverage into the 8-bit view (the contour's opacities
// count as 1.0 for the call and are restored).
void fill_glyph_bitmap(CScanConverter* converter, CShape* contour, const FixedAffine& transform,
                       PixelMapView& view, const IntRect& clip);
// Fills the oval inscribed in the bounds of the transformed 16.16 rectangle.
void fill_oval(CScanConverter* converter, const IntRect& rect, uint32_t color, int32_t opacity,
               int16_t method, const FixedAffine& transform, PixelMapView& view, const IntRect& clip);
// Strokes the tree with its stroke colour, opacity, width, caps and joins
// (the nonzero rule).
void stroke_shape_outline(CScanConverter* converter, CShape* contour, int16_t method,
                          const FixedAffine& transform, PixelMapView& view, const IntRect& clip);

// Feeds one contour tree into a begun conversion whose origin is the pixel
// rectangle's top-left corner; curved segments through `flattener` (none
// added without one).
void add_shape_edges(CScanConverter* converter, BezierFlattener* flattener, CShape* contour,
                     const FixedAffine& transform, const IntRect& pixel_rect);
// Feeds the oval polygon of the transformed 16.16 rectangle the same way.
void add_oval_edges(CScanConverter* converter, const IntRect& rect, const FixedAffine& transform,
                    const IntRect& pixel_rect);
// The pixel rectangle an outline of 16.16 bounds covers through the
// transform, within the clip; false when there is nothing to draw.
bool outline_pixel_rect(const IntRect& bounds, const FixedAffine& transform, const IntRect& clip,
                        IntRect* out);
// The same with the transformed bounds grown by `grow` (16.16 target units)
// on every side before rounding.
bool grown_outline_pixel_rect(const IntRect& bounds, int32_t grow, const FixedAffine& transform,
                              const IntRect& clip, IntRect* out);

// Row procedures (ScanRowProc) over a ColorSpanTarget and a CoverageSpanTarget.
void color_span_proc(void* target, int32_t row, int32_t x, int32_t count, const int32_t* coverage);
void coverage_span_proc(void* target, int32_t row, int32_t x, int32_t count, const int32_t* coverage);

// Unites `count` 16.16 coverage values, times the opacity, into the bytes.
void scale_coverage_row(int32_t opacity, uint8_t* bytes, const int32_t* coverage, int16_t count);
// One byte united with one 16.16 coverage value.
uint8_t union_coverage_byte(uint8_t byte, int32_t coverage);
