/*
 * Does integer arithmetic on rectangle edges and points, keeping no state between calls.
 * OktSectRect leaves the decision about emptiness to OktEmptyRect; the other functions take an
 * empty or inverted rectangle and compute on its edges as they stand.
 */
#include "platform/okt_geometry.h"

#include <algorithm>

void OktSetRect(OktRect* r, int16_t left, int16_t top, int16_t right, int16_t bottom)
{
    *r = OktRect{top, left, bottom, right};
}

void OktOffsetRect(OktRect* r, int16_t dh, int16_t dv)
{
    // The sum is formed in int and cut to 16 bits, so an edge at 32767 moved by 1 becomes -32768.
    r->left = int16_t(r->left + dh);
    r->right = int16_t(r->right + dh);
    r->top = int16_t(r->top + dv);
    r->bottom = int16_t(r->bottom + dv);
}

void OktInsetRect(OktRect* r, int16_t dh, int16_t dv)
{
    // An inset past the middle crosses the edges: 0 to 10 inset by 6 gives 6 to 4, which
    // OktEmptyRect calls empty.
    r->left = int16_t(r->left + dh);
    r->right = int16_t(r->right - dh);
    r->top = int16_t(r->top + dv);
    r->bottom = int16_t(r->bottom - dv);
}

bool OktEmptyRect(const OktRect* r)
{
    return r->bottom <= r->top || r->right <= r->left;
}

bool OktSectRect(const OktRect* a, const OktRect* b, OktRect* out)
{
    const OktRect sect{std::max(a->top, b->top), std::max(a->left, b->left), std::min(a->bottom, b->bottom),
                       std::min(a->right, b->right)};
    if (OktEmptyRect(&sect)) {
        *out = OktRect{};
        return false;
    }
    *out = sect;
    return true;
}

void OktUnionRect(const OktRect* a, const OktRect* b, OktRect* out)
{
    *out = OktRect{std::min(a->top, b->top), std::min(a->left, b->left), std::max(a->bottom, b->bottom),
                   std::max(a->right, b->right)};
}

bool OktPtInRect(OktPoint pt, const OktRect* r)
{
    return r->left <= pt.h && pt.h < r->right && r->top <= pt.v && pt.v < r->bottom;
}

void OktPt2Rect(OktPoint a, OktPoint b, OktRect* out)
{
    *out = OktRect{std::min(a.v, b.v), std::min(a.h, b.h), std::max(a.v, b.v), std::max(a.h, b.h)};
}
