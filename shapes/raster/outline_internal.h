// shapes/raster/outline_internal.h: small geometry helpers shared by the
// outline, fill and stroke code of this folder.
#pragma once
#include <cmath>
#include <cstdint>

#include "toolkit/fixed_affine.h"
#include "toolkit/fixed_point.h"
#include "toolkit/geometry_internal.h"
#include "toolkit/int_rect.h"

namespace outline_internal {

// Right below left or bottom above top (the empty accumulator included).
inline bool rect_is_empty(const IntRect& r)
{
    return r.right < r.left || r.bottom < r.top;
}

// Grows the rectangle to hold the point itself (not the pixel after it).
inline void extend_to_point(IntRect* r, FixedPoint p)
{
    r->left = p.x < r->left ? p.x : r->left;
    r->top = p.y < r->top ? p.y : r->top;
    r->right = p.x > r->right ? p.x : r->right;
    r->bottom = p.y > r->bottom ? p.y : r->bottom;
}

// A real value as 16.16, rounded to nearest.
inline int32_t to_fixed(double v)
{
    return int32_t(std::lround(v * 65536.0));
}

// A scale and move (the glyph and outline fills' usual transform) is mapped here with the
// transform's own arithmetic; any other through the transform.
inline FixedPoint mapped(const FixedAffine& t, FixedPoint p)
{
    if (t.b != 0 || t.c != 0) {
        t.TransformPoint(&p);
        return p;
    }
    using geometry_internal::fixed_product;
    using geometry_internal::wrap_add;
    if (t.a == 0x10000 && t.d == 0x10000)
        return {wrap_add(p.x, t.tx), wrap_add(p.y, t.ty)};
    return {wrap_add(fixed_product(t.a, p.x), t.tx), wrap_add(fixed_product(t.d, p.y), t.ty)};
}

// The transform moved by minus the whole-pixel corner (left, top).
inline FixedAffine moved_to_origin(const FixedAffine& t, int32_t left, int32_t top)
{
    FixedAffine moved = t;
    moved.Translate({int32_t(uint32_t(-left) << 16), int32_t(uint32_t(-top) << 16)});
    return moved;
}

} // namespace outline_internal
