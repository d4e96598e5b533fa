// toolkit/glyph_outline.h: delivering a glyph's outline through a font's
// outline procedures.
//
// Each contour is delivered as move-to its start (flag 0), then its records
// in order: lines to each point; quadratic pieces, each control with the
// midpoint of it and the next control as its end, the last with the record's
// last point; cubic curves three points at a time. A record whose last
// delivery answers non-zero (a line-to: the first that does) ends the contour
// there, without closing it. Otherwise a contour that ended away from its
// start gets a line-to back, and then close. Every contour is walked whatever
// the previous one answered. User-interface thread only.
#pragma once
#include "platform/plat_fonts.h"
#include "toolkit/qz_font.h"

// Walks every contour of `outline`, each coordinate taken as 16.16 and
// multiplied by `scale` (the font's size over its em square).
void walk_glyph_contours(const PlatGlyphOutline& outline, double scale, const QZOutlineProcs& procs,
                         void* context);
