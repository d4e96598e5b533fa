// platform/okt_pen.h: the current port's pen, and lines drawn with it.
//
// The pen lives in the port record (okt_quickdraw.h): its location, size,
// mode, pattern and visibility. A line from a to b paints every pixel that
// the pen rectangle covers while its top-left corner follows the line's
// pixels (okt_raster.h), so the pen hangs below and to the right of the
// path. User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_quickdraw.h"
#include "platform/okt_types.h"

// Pen width and height; a size of 0 (or less) in either draws nothing.
void OktPenSize(int16_t width, int16_t height);
// The pen's width (h) and height (v).
OktPoint OktGetPenSize();
// One of the modes of okt_quickdraw.h; another value draws as kOktPatCopy.
void OktPenMode(int16_t mode);
void OktPenPat(const OktPattern* pat);
// Resets the pen: size 1 x 1, mode kOktPatCopy, black pattern (the location
// and visibility stay).
void OktPenNormal();
// Hiding nests: each OktHidePen needs an OktShowPen before the pen draws again.
void OktHidePen();
void OktShowPen();
// The pen location, local coordinates.
void OktGetPen(OktPoint* pt);

void OktMoveTo(int16_t h, int16_t v);
void OktMove(int16_t dh, int16_t dv);
// Draws from the pen location to (h, v), which becomes the pen location.
void OktLineTo(int16_t h, int16_t v);
void OktLine(int16_t dh, int16_t dv);
