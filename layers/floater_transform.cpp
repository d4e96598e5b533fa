// layers/floater_transform.cpp: the affine map of a pending transform, its
// rectangle bounds, the pyramid level it samples, the pending-transform
// predicates and the 16-bit rectangle helpers.
#include "layers/floater_transform.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/okt_fixmath.h"
#include "platform/okt_geometry.h"
#include "raster/picture.h"
#include "shell/front_document.h"
#include "toolkit/fixed_math.h"

namespace {

// OktFixMul without saturation: (a x b + 0x8000) >> 16 in 64 bits.
int64_t wide_fixmul(int64_t a, int64_t b)
{
    // Operands stay within 48 bits here (a 16.16 entry times a 64-bit
    // distance of at most 2^47), so the product fits.
    return (a * b + 0x8000) >> 16;
}

// Both ends are included, so -32768 and 32767 fit.
bool fits_16(int64_t v)
{
    return v >= std::numeric_limits<int16_t>::min() && v <= std::numeric_limits<int16_t>::max();
}

// 16.16 arithmetic wraps as the fixed-point routines' callers expect, and
// the overflow marker of a division (the most negative value) negates to the
// most positive.
OktFixed wrapping_sum(OktFixed a, OktFixed b, OktFixed c)
{
    // The sum is made in unsigned arithmetic because signed overflow is undefined in C++; the
    // unsigned sum wraps modulo 2^32.
    return OktFixed(uint32_t(a) + uint32_t(b) + uint32_t(c));
}

// The distance wraps once two points lie 32768 or more pixels apart: 30000.0 minus -10000.0 gives
// -25536.0, not 40000.0. The map that has to notice such distances is map_point_affine_wide.
OktFixed wrapping_difference(OktFixed a, OktFixed b)
{
    return OktFixed(uint32_t(a) - uint32_t(b));
}

OktFixed negated(OktFixed v)
{
    return v == std::numeric_limits<OktFixed>::min() ? std::numeric_limits<OktFixed>::max() : -v;
}

} // namespace

FloaterTransform identity_floater_transform(int32_t x, int32_t y)
{
    FloaterTransform t;
    t.source_x = t.dest_x = x;
    t.source_y = t.dest_y = y;
    // 0x10000 is 1.0 in 16.16. The off-diagonal entries keep their zero defaults, and since both
    // matrices are filled in here no call of update_backwards_matrix is needed.
    t.forwards_xx = t.forwards_yy = t.backwards_xx = t.backwards_yy = 0x10000;
    return t;
}

void update_backwards_matrix(FloaterTransform* t)
{
    // Each product fits 32 bits but their difference may not, so it is taken in 64 bits and
    // clamped before it serves as a divisor.
    const int64_t wide_det =
        int64_t(OktFixMul(t->forwards_xx, t->forwards_yy)) - OktFixMul(t->forwards_xy, t->forwards_yx);
    const OktFixed det = OktFixed(std::clamp<int64_t>(wide_det, std::numeric_limits<OktFixed>::min(),
                                                      std::numeric_limits<OktFixed>::max()));
    // The inverse of a 2 by 2 matrix swaps the diagonal, negates the other two entries and divides
    // by the determinant. For a plain doubling the determinant is 4.0 and backwards_xx is 2.0 /
    // 4.0 = 0.5.
    t->backwards_xx = OktFixDiv(t->forwards_yy, det);
    t->backwards_xy = negated(OktFixDiv(t->forwards_xy, det));
    t->backwards_yx = negated(OktFixDiv(t->forwards_yx, det));
    t->backwards_yy = OktFixDiv(t->forwards_xx, det);
}

void map_point_affine(const FloaterTransform& t, int32_t x, int32_t y, int32_t* out_x, int32_t* out_y)
{
    // Distances are taken from the source point, so that point lands exactly on the destination
    // point. With a doubling and both points at x = 10, x = 15 gives dx = 5 and maps to 10 + 10 =
    // 20.
    const int32_t dx = wrapping_difference(x, t.source_x), dy = wrapping_difference(y, t.source_y);
    *out_x = wrapping_sum(OktFixMul(t.forwards_xy, dy), OktFixMul(t.forwards_xx, dx), t.dest_x);
    *out_y = wrapping_sum(OktFixMul(t.forwards_yy, dy), OktFixMul(t.forwards_yx, dx), t.dest_y);
}

void map_point_inverse(const FloaterTransform& t, int32_t x, int32_t y, int32_t* out_x, int32_t* out_y)
{
    // The two anchor points swap roles here. The result relies on the backward matrix, so
    // update_backwards_matrix must have run since the forward entries last changed.
    const int32_t dx = wrapping_difference(x, t.dest_x), dy = wrapping_difference(y, t.dest_y);
    *out_x = wrapping_sum(OktFixMul(t.backwards_xy, dy), OktFixMul(t.backwards_xx, dx), t.source_x);
    *out_y = wrapping_sum(OktFixMul(t.backwards_yy, dy), OktFixMul(t.backwards_yx, dx), t.source_y);
}

void map_point_affine_wide(const FloaterTransform& t, int64_t x, int64_t y, int64_t* out_x, int64_t* out_y)
{
    // Nothing wraps here, so a corner far outside the 16-bit range keeps its true position and
    // transform_integer_rect can turn it down.
    const int64_t dx = x - t.source_x, dy = y - t.source_y;
    *out_x = wide_fixmul(t.forwards_xy, dy) + wide_fixmul(t.forwards_xx, dx) + t.dest_x;
    *out_y = wide_fixmul(t.forwards_yy, dy) + wide_fixmul(t.forwards_yx, dx) + t.dest_y;
}

TransformBounds transform_rect_bounds(const OktRect& rect, const FloaterTransform& t)
{
    const int64_t xs[2] = {int64_t(rect.left) << 16, int64_t(rect.right) << 16};
    const int64_t ys[2] = {int64_t(rect.top) << 16, int64_t(rect.bottom) << 16};
    TransformBounds box;
    bool first = true;
    // All four corners are mapped because a rotation or mirroring can make any of them the extreme
    // one. With forwards_xx = -1.0 about x = 0, a rectangle from 0 to 100 becomes -100 to 0, its
    // old right edge now on the left.
    for (const int64_t y : ys)
        for (const int64_t x : xs) {
            int64_t mx = 0, my = 0;
            map_point_affine_wide(t, x, y, &mx, &my);
            if (first) {
                // The first corner seeds the box; starting from the zero defaults would pull the
                // point (0, 0) into it.
                box = {mx, my, mx, my};
                first = false;
                continue;
            }
            box.left = std::min(box.left, mx);
            box.right = std::max(box.right, mx);
            box.top = std::min(box.top, my);
            box.bottom = std::max(box.bottom, my);
        }
    return box;
}

bool transform_integer_rect(const TransformBounds& box, OktRect* out)
{
    // Arithmetic shifts floor; the far edges round up.
    const int64_t top = box.top >> 16, left = box.left >> 16;
    // Adding 0xFFFF before the shift rounds up: 10.25 becomes 11, while an exact 10.0 stays 10.
    const int64_t bottom = (box.bottom + 0xFFFF) >> 16, right = (box.right + 0xFFFF) >> 16;
    if (!fits_16(top) || !fits_16(left) || !fits_16(bottom) || !fits_16(right))
        return false;
    *out = OktRect{int16_t(top), int16_t(left), int16_t(bottom), int16_t(right)};
    return true;
}

bool transform_real_to_fixed(double value, int32_t* out)
{
    if (!std::isfinite(value) || value < -32768.0 || value >= 32768.0)
        return false;
    // Rounded half up, as the text parser rounds, so printed values read back the same.
    const double rounded = std::floor(value * 65536.0 + 0.5);
    // A value just below 32768 passes the first test and can still round up to 2^31, one more than
    // an int32_t holds, so the rounded number is tested again.
    if (rounded > double(std::numeric_limits<int32_t>::max()) ||
        rounded < double(std::numeric_limits<int32_t>::min()))
        return false;
    *out = int32_t(rounded);
    return true;
}

int16_t choose_pyramid_level(const FloaterTransform& transform, int16_t level_count,
                             FloaterTransform* working)
{
    // The source and destination points stay as they are; resample_transformed_floater shifts the
    // source point by the returned level itself.
    FloaterTransform w = transform;
    // The length of each column of the forward matrix is the scale along that source axis, and a
    // rotation does not change it.
    int64_t fx = fixed_hypot(w.forwards_xx, w.forwards_yx);
    int64_t fy = fixed_hypot(w.forwards_xy, w.forwards_yy);
    int16_t level = 0;
    // At a scale of 0.3 with five levels the walk goes 0.3, 0.6, 1.2 and stops at level 2; the
    // step back then gives level 1 at 0.6. One axis at 1.0 or more ends the walk, so a floater
    // squeezed in one direction only keeps to level 0.
    while (fx < 0x10000 && fy < 0x10000 && level < level_count - 1) {
        ++level;
        for (int32_t* f : {&w.forwards_xx, &w.forwards_xy, &w.forwards_yx, &w.forwards_yy})
            *f = int32_t(std::clamp<int64_t>(int64_t(*f) * 2, INT32_MIN, INT32_MAX));
        // One pixel of the next level covers two of this one, so the same step in the output
        // crosses half as many source pixels.
        for (int32_t* b : {&w.backwards_xx, &w.backwards_xy, &w.backwards_yx, &w.backwards_yy})
            *b >>= 1;
        fx *= 2;
        fy *= 2;
    }
    if (level > 0) {
        // One level back: the smallest level still at least as large as the output.
        --level;
        for (int32_t* f : {&w.forwards_xx, &w.forwards_xy, &w.forwards_yx, &w.forwards_yy})
            *f >>= 1;
        for (int32_t* b : {&w.backwards_xx, &w.backwards_xy, &w.backwards_yx, &w.backwards_yy})
            *b = int32_t(std::clamp<int64_t>(int64_t(*b) * 2, INT32_MIN, INT32_MAX));
    }
    if (working != nullptr)
        *working = w;
    return level;
}

// Null gives false, so callers can hand over a document's current floater without testing it
// first.
bool floater_has_pending_transform(const FloaterRecord* floater)
{
    return floater != nullptr && floater->type == kFloaterImage && floater->has_margin != 0 &&
           floater->transform_kind != kTransformNone;
}

bool current_floater_has_pending_transform()
{
    const DocumentRecord* document = front_document();
    return document != nullptr && floater_has_pending_transform(document->current_floater);
}

// ---- rectangles ---------------------------------------------------------------------

bool rects_overlap(const OktRect& a, const OktRect& b)
{
    // There is no test for empty rectangles: one of zero size strictly inside the other counts as
    // overlapping.
    return a.top < b.bottom && b.top < a.bottom && a.left < b.right && b.left < a.right;
}

void intersect_rects(OktRect* a, OktRect* delta, const OktRect& b)
{
    // The old edges are kept because delta needs them after *a is overwritten. Clipping a left
    // edge of 0 to 10 adds 10 to delta->left. Rectangles that do not meet leave *a with crossed
    // edges.
    const OktRect before = *a;
    a->top = std::max(a->top, b.top);
    a->left = std::max(a->left, b.left);
    a->bottom = std::min(a->bottom, b.bottom);
    a->right = std::min(a->right, b.right);
    delta->top = int16_t(delta->top + (a->top - before.top));
    delta->left = int16_t(delta->left + (a->left - before.left));
    delta->bottom = int16_t(delta->bottom + (a->bottom - before.bottom));
    delta->right = int16_t(delta->right + (a->right - before.right));
}

void offset_rect(OktRect* r, int16_t dh, int16_t dv)
{
    OktOffsetRect(r, dh, dv);
}

void inset_rect(OktRect* r, int16_t dh, int16_t dv)
{
    OktInsetRect(r, dh, dv);
}

void union_rect_into(const OktRect& a, OktRect* b)
{
    // An empty *b still counts by its edges: starting from all zeros, the result takes in the
    // point (0, 0).
    b->top = std::min(b->top, a.top);
    b->left = std::min(b->left, a.left);
    b->bottom = std::max(b->bottom, a.bottom);
    b->right = std::max(b->right, a.right);
}

void intersect_rect_into(const OktRect& a, OktRect* b)
{
    // When the two do not meet, *b ends with bottom at or above top, or right at or left of left,
    // so a caller has to test for that.
    b->top = std::max(b->top, a.top);
    b->left = std::max(b->left, a.left);
    b->bottom = std::min(b->bottom, a.bottom);
    b->right = std::min(b->right, a.right);
}
