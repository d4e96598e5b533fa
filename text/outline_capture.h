// text/outline_capture.h: a placed glyph's own copy of its character's outline.
//
// The font walks the outline through five procedures (move, line, quadratic, cubic, close);
// every piece becomes cubic segments at the glyph's place in layout space, each contour is
// closed, holes are nested under the contours that enclose them (one level), orientations
// alternate from 0 at the top, and the advance is stored. User-interface thread only:
// captures do not nest.
#pragma once
#include <cstdint>

#include "toolkit/qz_font.h"

class CFont;
struct FloatAffine;
struct FloatVector2;
struct PlacedGlyph;

// What an outline procedure answers to make the font stop the walk.
constexpr int32_t kOutlineCaptureStop = int32_t(0x80014005);

// Where a glyph's outline comes from: a font at a size, walking one character's outline
// through the procedures (points in units of the size, y upward) and writing its advance.
class OutlineSource {
  public:
    virtual ~OutlineSource() = default;
    virtual float Size() = 0;
    // 0, or why the walk failed.
    virtual QZResult Walk(const QZOutlineProcs& procs, uint32_t code, QZGlyphMetrics* metrics,
                          void* context) = 0;
};

// Captures the outline of `code` (a code below 256 in the stored character set, converted to
// the system's; a larger double-byte code as it is) into the glyph, whose contour list must
// be empty, through the glyph matrix (one font size maps to a unit, y flipped downward).
// True on success. On failure the contours finished so far stay in the glyph and its
// advance keeps its old value; a contour that cannot be finished has shown message 2.
bool BuildOutline(PlacedGlyph* glyph, uint32_t code, const FloatAffine& matrix, CFont* font);
bool BuildOutline(PlacedGlyph* glyph, uint32_t code, const FloatAffine& matrix, OutlineSource& source);

// Destroys every contour of the glyph; the list keeps its storage.
void FreeShapes(PlacedGlyph* glyph);

// Moves the glyph, its contours with it, by v; its cached bounds become stale. False as soon
// as one contour cannot be moved.
bool OffsetGlyph(PlacedGlyph* glyph, const FloatVector2& v);
