// text/text_services.h: the font classes of the text tool, until the text
// subsystem exists.
//
// A CFont answers kerning and advances per em (16.16), hands out glyph
// outlines and draws glyphs from a per-size cache at a 16.16 pen. Character
// codes are those of the system set: a double-byte character has its lead
// byte in the high byte. The font manager finds no font yet, so every caller
// takes its no-font path: the palette text draws nothing. User-interface
// thread only.
#pragma once
#include <cstdint>
#include <vector>

#include "toolkit/fixed_point.h"

struct FloaterRecord;
struct PixelMapView;

// Frees a text floater record; no text object can be attached yet.
void free_text_layer(FloaterRecord* floater);
// A copy of the text floater, or null: text floaters cannot be copied yet.
FloaterRecord* copy_text_layer(FloaterRecord* floater);

// One closed contour of a glyph in em units (16.16), and what it is filled with.
struct GlyphContour {
    std::vector<FixedPoint> points;
    uint32_t color = 0;          // 0x00RRGGBB
    int32_t coverage_factor = 0; // 16.16, applied to each pixel's coverage
};

struct GlyphOutline {
    std::vector<GlyphContour> contours;
    FixedPoint advance; // (ax, ay) per em, 16.16
};

class CFont {
  public:
    virtual ~CFont() = default;
    // The kerning of the pair as a 16.16 fraction of the em; 0 for fonts without outlines.
    virtual int32_t Kerning(uint16_t first, uint16_t second) = 0;
    // The horizontal advance of the character per em, 16.16.
    virtual int32_t Advance(uint16_t character) = 0;
    // The character's outline, or null; the caller gives it back with ReleaseOutline.
    virtual GlyphOutline* GetOutline(uint16_t character) = 0;
    virtual void ReleaseOutline(GlyphOutline* outline) = 0;
    // Draws the character from the glyph images cached for the whole `size`
    // (16.16 points = pixels per em) with its baseline's left end at `pen`,
    // which it advances.
    virtual void DrawChar(PixelMapView& view, uint16_t character, int32_t size, FixedPoint* pen,
                          uint32_t color, int32_t coverage_factor, int16_t mode) = 0;
};

class FontManager {
  public:
    // The glyph cache of the font called `name` (a counted string), made
    // when missing; null when there is no such font (always, for now).
    static CFont* FindFont(FontManager* manager, const uint8_t* name);
};

// ---- Text layers into pixels: not available yet (the user is told; false)

struct FloaterRecord;
// Renders a text floater with visible content into two new temporary image
// layers, in compositing order, for a drop into the canvas.
bool render_text_layers(FloaterRecord* text, FloaterRecord** first, FloaterRecord** second);
// Turns the text floater into image layers (`commit` as the default-layer command does).
bool text_to_layers(FloaterRecord* text, int16_t commit);
