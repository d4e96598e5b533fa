// text/glyphs/glyph_render.h: scan-converting glyph outlines and quadrilaterals into pixels.
//
// Each entry point maps its outline through a FloatAffine into the target's pixels, clips the
// covered rectangle to the clip, and renders through the shared scan converter into a
// sub-view of that rectangle. False when the converter or a buffer cannot be had; true
// otherwise, also when nothing had to be drawn.
#pragma once
#include <cstdint>

#include "shapes/raster/scan_converter.h"
#include "toolkit/float_rect.h"
#include "toolkit/float_vector.h"
#include "toolkit/int_rect.h"

struct FloatAffine;
struct PixelMapView;

// The pixel rectangle that float bounds mapped by the transform cover, within the clip;
// false when it is empty, not positive in 16 bits or disjoint from the clip.
bool glyph_pixel_rect(const FloatRect& bounds, const FloatAffine& transform, const IntRect& clip,
                      IntRect* out);

// The quadrilateral p1 p2 p3 p4 (straight sides, bounds their bounds) filled with the colour
// at the opacity (0 .. 1) by the row-compositor method.
bool fill_quad(CScanConverter* converter, const FloatRect& bounds, const FloatVector2& p1,
               const FloatVector2& p2, const FloatVector2& p3, const FloatVector2& p4, uint32_t colour,
               float opacity, int16_t method, const FloatAffine& transform, PixelMapView& view,
               const IntRect& clip);
