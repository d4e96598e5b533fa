// platform/okt_geometry.h: the framework's rectangle and point operations.
//
// Coordinates are 16-bit and arithmetic wraps, as the framework's does.
// Outputs may alias inputs.
#pragma once
#include "platform/okt_types.h"

// Note the argument order (left, top, right, bottom) differs from the storage order.
void OktSetRect(OktRect* r, int16_t left, int16_t top, int16_t right, int16_t bottom);
void OktOffsetRect(OktRect* r, int16_t dh, int16_t dv);
void OktInsetRect(OktRect* r, int16_t dh, int16_t dv); // negative values grow r

// True when the intersection encloses a pixel; otherwise *out becomes (0, 0, 0, 0).
bool OktSectRect(const OktRect* a, const OktRect* b, OktRect* out);
// The smallest rectangle holding both; empty inputs are not special-cased.
void OktUnionRect(const OktRect* a, const OktRect* b, OktRect* out);
// True when the rectangle encloses no pixel (bottom <= top or right <= left).
bool OktEmptyRect(const OktRect* r);
// Half-open: left <= h < right and top <= v < bottom.
bool OktPtInRect(OktPoint pt, const OktRect* r);
// The normalised rectangle with a and b as opposite corners.
void OktPt2Rect(OktPoint a, OktPoint b, OktRect* out);
