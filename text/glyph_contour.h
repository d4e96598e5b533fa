// text/glyph_contour.h: the float outline record of a glyph, one contour of cubic segments
// with the contours nested inside it (holes, and islands inside holes) as its children.
//
// Segment i runs from segments[i] to segments[i + 1]; a closed contour keeps one entry more
// than its count, a copy of the first, so that its last segment closes it.
#pragma once
#include <cstdint>

#include "toolkit/float_rect.h"
#include "toolkit/float_vector.h"
#include "toolkit/growable_array.h"

// GlyphContour::flags
constexpr uint32_t kGlyphContourOpen = 0x1;
constexpr uint32_t kGlyphContourFilled = 0x2;
constexpr uint32_t kGlyphContourStroked = 0x4;
constexpr uint32_t kGlyphContourEvenOdd = 0x8;

struct ContourSegment {
    uint32_t flags = 0; // bits 16-19 the kind (1: cubic to the next anchor); bit 20 a corner
    FloatVector2 anchor;
    FloatVector2 control_1; // leaving the anchor
    FloatVector2 control_2; // arriving at the next anchor
};

struct GlyphContour {
    uint32_t flags = kGlyphContourOpen | kGlyphContourFilled;
    uint8_t reserved = 0;
    uint8_t stroke_style = 0; // cap kind low 4 bits, join kind high 4 bits
    uint32_t fill_colour = 0;
    uint32_t stroke_colour = 0;
    float stroke_width = 1.0f;
    float miter_limit = 1.0f;
    int16_t count = 0;
    GrowableArray<ContourSegment> segments;
    GrowableArray<GlyphContour*> children; // owned
    FloatRect bounds{1e38f, 1e38f, -1e38f, -1e38f};
    float fill_opacity = 1.0f;
    float stroke_opacity = 1.0f;

    GlyphContour() = default;
    ~GlyphContour()
    {
        for (GlyphContour* child : children)
            delete child;
    }
    GlyphContour(const GlyphContour&) = delete;
    GlyphContour& operator=(const GlyphContour&) = delete;

    bool IsOpen() const { return (flags & kGlyphContourOpen) != 0; }
};

// Bounds of segment a's anchor and controls and segment b's anchor (the next one).
void contour_segment_bounds(const ContourSegment& a, const ContourSegment& b, FloatRect* out);
