// shapes/shapes_services.h: the shared scan converter of shape and glyph
// filling, until the shape subsystem exists.
//
// The converter is empty: it fills nothing, so glyph outlines leave the
// view as it was. User-interface thread only.
#pragma once
#include <cstdint>

struct FixedAffine;
struct GlyphContour;
struct IntRect;
struct PixelMapView;

class CScanConverter {
  public:
    virtual ~CScanConverter() = default;
};

// The shared scan converter; null when memory runs out.
CScanConverter* new_scan_converter();
// Fills the contour into the 32-bit view through the 16.16 transform,
// clipped to `clip`: each pixel's coverage times the contour's coverage
// factor, capped at full, mixes its colour in with the composite mode.
void fill_glyph_outline(CScanConverter* converter, const GlyphContour& contour, int16_t mode,
                        const FixedAffine& transform, PixelMapView& view, const IntRect& clip);
