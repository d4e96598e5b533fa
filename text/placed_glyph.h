// text/placed_glyph.h: one character of a text placement, with the outline captured for it.
//
// Positions are in layout units (36 to the em, y downward): the glyph's origin on the
// baseline. User-interface thread only.
#pragma once
#include <cstdint>

#include "text/glyph_contour.h"
#include "toolkit/fixed_point.h"
#include "toolkit/float_rect.h"
#include "toolkit/float_vector.h"
#include "toolkit/growable_array.h"

class CFont;
class CTextPlacement;

struct PlacedGlyph {
    uint32_t character = 0;              // as stored; 13 is a line break
    GrowableArray<GlyphContour*> shapes; // owned top-level contour trees; none for a line break
    FixedPoint advance;                  // 16.16 layout units
    CTextPlacement* owner = nullptr;     // the placement holding this glyph
    CFont* font = nullptr;               // not owned; null for a line break until a font change
    uint32_t colour = 0;
    FloatVector2 position;
    FloatRect bounds; // document units, while bounds_valid
    uint8_t bounds_valid = 0;

    PlacedGlyph() = default;
    ~PlacedGlyph()
    {
        for (GlyphContour* c : shapes)
            delete c;
    }
    PlacedGlyph(const PlacedGlyph&) = delete;
    PlacedGlyph& operator=(const PlacedGlyph&) = delete;
};
