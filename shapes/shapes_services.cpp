#include "shapes/shapes_services.h"

#include <new>

CScanConverter* new_scan_converter()
{
    return new (std::nothrow) CScanConverter;
}

void fill_glyph_outline(CScanConverter*, const GlyphContour&, int16_t, const FixedAffine&, PixelMapView&,
                        const IntRect&)
{
}
