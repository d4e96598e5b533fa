// text/glyphs/glyph_render.h: scan-converting glyph outlines and quadrilaterals into pixels.
//
// Each entry point maps its outline through a FloatAffine into the target's pixels, clips the
// covered rectangle to the clip, and renders through the shared scan converter into a
// sub-view of that rectangle. False when the converter or a buffer cannot be had; true
// otherwise, also when nothing had to be drawn.
#pragma once
#include <cstdint>

#include "shapes/raster/scan_converter.h"
#include "text/object_placement.h"
#include "toolkit/float_rect.h"
#include "toolkit/float_vector.h"
#include "toolkit/int_rect.h"

struct ContourSegment;
struct FloatAffine;
struct GlyphContour;
struct PixelMapView;

// The pixel rectangle that float bounds mapped by the transform cover, within the clip;
// false when it is empty, not positive in 16 bits or disjoint from the clip.
bool glyph_pixel_rect(const FloatRect& bounds, const FloatAffine& transform, const IntRect& clip,
                      IntRect* out);

// The contour tree filled with its fill colour at its fill opacity by the layer compositing
// method, or with `mask_only` its coverage into the pixels' top bytes (255 minus it).
bool render_contour(CScanConverter* converter, GlyphContour* contour, int16_t method,
                    const PlacementMapper& mapper, const FloatAffine& transform, PixelMapView& view,
                    const IntRect& clip, bool mask_only);
// The fill colour with the second colour laid over it by the second method and opacity, except
// where the 8-bit mask (its rectangle in the view's coordinates; may be null) covers; both
// methods in the row compositors' numbering.
bool render_contour_two_colour(CScanConverter* converter, GlyphContour* contour, int16_t method,
                               const PlacementMapper& mapper, const FloatAffine& transform,
                               PixelMapView& view, const IntRect& clip, const PixelMapView* mask,
                               const IntRect& mask_rect, uint32_t second_colour, float second_opacity,
                               int16_t second_method);
// The contour tree's coverage united into the 8-bit view, whatever its opacities.
bool render_contour_coverage8(CScanConverter* converter, GlyphContour* contour, const PlacementMapper& mapper,
                              const FloatAffine& transform, PixelMapView& view, const IntRect& clip);
// The same with each side carried along the curve.
bool fill_quad_through_curve(CScanConverter* converter, const FloatRect& bounds, const FloatVector2& p1,
                             const FloatVector2& p2, const FloatVector2& p3, const FloatVector2& p4,
                             uint32_t colour, float opacity, int16_t method, const PlacementMapper& mapper,
                             const FloatAffine& transform, PixelMapView& view, const IntRect& clip);
// A frame of four strips, horizontal thickness a and vertical b, each strip's corners carried
// along the curve (strips overlap when a thickness passes half the rectangle).
bool draw_frame_through_curve(CScanConverter* converter, const FloatRect& rect, const PlacementMapper& mapper,
                              float a, float b, uint32_t colour, float opacity, int16_t method,
                              const FloatAffine& transform, PixelMapView& view, const IntRect& clip);

// The quadrilateral p1 p2 p3 p4 (straight sides, bounds their bounds) filled with the colour
// at the opacity (0 .. 1) by the row-compositor method.
bool fill_quad(CScanConverter* converter, const FloatRect& bounds, const FloatVector2& p1,
               const FloatVector2& p2, const FloatVector2& p3, const FloatVector2& p4, uint32_t colour,
               float opacity, int16_t method, const FloatAffine& transform, PixelMapView& view,
               const IntRect& clip);
