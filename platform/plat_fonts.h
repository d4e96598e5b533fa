// platform/plat_fonts.h: outline fonts through fontconfig and FreeType.
//
// A font is asked for by fontconfig family and style and measured at a pixel
// size with hinting on; these are the advances glyphs are drawn with. Faces
// and advances are cached for the life of the process: the first measurement
// of a character at a size loads its glyph, later ones are a table look-up.
// User-interface thread only.
#pragma once
#include <cstddef>
#include <cstdint>

// Largest pixel size FreeType accepts.
constexpr int32_t kPlatMaxPixelSize = 0xFFFF;

struct PlatFontRequest {
    const char* family = nullptr; // fontconfig family name
    bool bold = false;            // picks the family's bold style when it has one
    bool italic = false;          // likewise its italic or oblique style
    int32_t pixel_size = 0;       // 1..kPlatMaxPixelSize
};

// Sum of the hinted advances, in whole pixels, of `count` system-set
// (Windows-1252) bytes, without kerning. A character the font lacks measures
// as the font's missing glyph. 0 when fontconfig finds no font, FreeType
// cannot start or refuses the pixel size, the family is null or the pixel
// size is out of range; a refused size is asked for again by the next call.
int32_t plat_text_width(const PlatFontRequest& font, const uint8_t* text, size_t count);

// A glyph as drawn: `rows` rows of `width` coverage bytes (0 none, 255
// full), its top-left pixel `left` pixels right of the pen and `top` pixels
// above the baseline, and the advance plat_text_width measures for it. The
// coverage belongs to the cache and stays valid until the next call here.
struct PlatGlyph {
    int32_t advance = 0;
    int32_t left = 0, top = 0;
    int32_t width = 0, rows = 0;
    const uint8_t* coverage = nullptr; // null when the glyph has no pixels
};
// The glyph of one system-set byte, rendered with 8-bit coverage from the
// same hinted outline that gives its advance, and cached per face, size and
// byte. False, with `glyph` left empty, where plat_text_width answers 0 for
// want of a font or a size.
bool plat_glyph(const PlatFontRequest& font, uint8_t byte, PlatGlyph* glyph);

// A font's vertical metrics and widest advance at a size, in whole pixels:
// ascent above the baseline, descent below it, the extra leading between
// lines. False, with `metrics` left alone, for want of a font or a size.
struct PlatFontMetrics {
    int32_t ascent = 0, descent = 0, max_advance = 0, leading = 0;
};
bool plat_font_metrics(const PlatFontRequest& font, PlatFontMetrics* metrics);

// Test hook: the next `count` times a face's pixel size has to be set, the
// setting fails as FreeType fails it for a size a bitmap font lacks. The
// program never calls it.
void plat_fonts_refuse_next_sizes(int count);
