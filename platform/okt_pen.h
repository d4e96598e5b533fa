// platform/okt_pen.h: the current port's pen, and framing with it.
//
// The pen is kept beside the port record until it holds it itself. Ports
// have no pixels before the display backend arrives, so framing draws
// nothing yet. User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

void OktPenSize(int16_t width, int16_t height);
// The pen's width (h) and height (v).
OktPoint OktGetPenSize();
// Resets the pen: size 1 x 1.
void OktPenNormal();
// Frames the rectangle with corners rounded by ovals of the given width and height.
void OktFrameRoundRect(const OktRect* r, int16_t ovalWidth, int16_t ovalHeight);
