// platform/plat_fonts.h: outline fonts through fontconfig and FreeType.
//
// Two ways in. Interface text asks for a font by fontconfig family and style
// and measures it at a pixel size with hinting on; these are the advances
// glyphs are drawn with. Faces and advances are cached for the life of the
// process: the first measurement of a character at a size loads its glyph,
// later ones are a table look-up. Design faces (below) are listed, asked for
// by face name, weight and slant, and read unhinted in font units.
// User-interface thread only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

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

// ---------------------------------------------------------------------------
// Design faces: outline fonts asked for by face name, weight and slant, read
// in font units for layout at any scale (the text tools), rather than hinted
// at a pixel size. Face names are system-set (Windows-1252) text.

// The face name the interface's stock font has: the family interface text is
// drawn with.
const char* plat_gui_face_name();

// One outline face (TrueType, OpenType or Type 1) as fontconfig lists it.
// Names are system-set text; the face name is the family that, with the
// weight and italic flag, asks for this face again (for a face in a larger
// family that is its four-style family, "DejaVu Sans Condensed" rather than
// "DejaVu Sans"). The character set of every face is the system set.
struct PlatFaceInfo {
    std::string face_name;
    std::string style_name;
    std::string full_name;
    std::string postscript_name;
    int32_t weight = 400; // 100 (thin) to 900 (heavy)
    bool italic = false;  // italic or oblique
};
// Every outline face installed, once each, in a fixed order: by face name
// (byte order), then weight, upright before italic, then style name. Faces
// whose names the system set cannot hold are left out: they could not be
// asked for by name. Empty when fontconfig cannot start.
std::vector<PlatFaceInfo> plat_list_outline_faces();

// A face asked for again: face name, weight (100 to 900) and italic flag.
// Only a face of that family answers; the nearest weight and slant it has
// stand in, as the system's font mapper would pick them.
struct PlatFaceRequest {
    const char* face_name = nullptr; // system-set text
    int32_t weight = 400;
    bool italic = false;
};

// Outline points are 16.16 fixed-point font units: x grows to the right, y
// upward from the baseline, the origin at the glyph's origin.
struct PlatFixedPoint {
    int32_t x = 0, y = 0;
    friend bool operator==(const PlatFixedPoint&, const PlatFixedPoint&) = default;
};
// A run of segments of one kind: lines to each point; quadratic splines whose
// points are control points with the last the end (the end of each piece
// between two controls is their midpoint); cubic curves three points each
// (two controls, then the end).
enum class PlatCurveKind : uint8_t { kLine = 1, kQuadratic = 2, kCubic = 3 };
struct PlatOutlineRecord {
    PlatCurveKind kind = PlatCurveKind::kLine;
    std::vector<PlatFixedPoint> points;
};
// A closed contour: its start (an on-curve point) and its records in order.
// A contour whose records end away from the start closes with a line back.
struct PlatOutlineContour {
    PlatFixedPoint start;
    std::vector<PlatOutlineRecord> records;
};
struct PlatGlyphOutline {
    int32_t em_square = 0;                    // font units per em
    int32_t advance_x = 0;                    // font units
    int32_t advance_y = 0;                    // 0 for horizontal text
    std::vector<PlatOutlineContour> contours; // none for a blank glyph
};
enum class PlatOutlineStatus : uint8_t {
    kNoFontSystem, // fontconfig or FreeType cannot start
    kNoFont,       // no face of that name
    kNoGlyph,      // the face lacks a readable outline for it
    kOk,
};
// The outline of one system-set character (its code, 0-255; any higher code
// and a character the face lacks give the face's missing glyph), unhinted,
// in font units. `outline` is overwritten only on kOk.
PlatOutlineStatus plat_glyph_outline(const PlatFaceRequest& face, uint16_t code, PlatGlyphOutline* outline);

// Kerning between two system-set characters, in units of a 2048-unit em.
struct PlatKerningPair {
    uint16_t first = 0, second = 0;
    int32_t amount = 0;
};
// Every non-zero pair of system-set characters in the face's kerning table
// ('kern'), ordered by first then second character. Faces that kern only
// through OpenType positioning ('GPOS') answer none. False, with `pairs`
// emptied, when there is no such face.
bool plat_kerning_pairs(const PlatFaceRequest& face, std::vector<PlatKerningPair>* pairs);

// The face's metrics at a pixel size, hinted, in whole pixels (as
// plat_font_metrics). False, with `metrics` left alone, for want of a face
// or a size.
bool plat_face_metrics(const PlatFaceRequest& face, int32_t pixel_size, PlatFontMetrics* metrics);
