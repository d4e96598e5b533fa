/*
 * Does the arithmetic of half-open rectangles whose fields are plain integers or 16.16 values.
 * Moving, insetting and scaling first test for an inverted rectangle and leave it alone, which
 * preserves the empty accumulator that SetEmpty makes and that Union and ExtendToPixel grow from.
 * Intersect may itself produce an inverted rectangle, which Width and Height then measure as 0.
 * Sums and differences go through wrapping helpers, and the pixel conversions link the 16.16 form
 * to whole pixels.
 */
#include "toolkit/int_rect.h"

#include <algorithm>
#include <climits>
#include <initializer_list>

#include "toolkit/byte_order.h"
#include "toolkit/geometry_internal.h"

using geometry_internal::fixed_product;
using geometry_internal::wrap_add;
using geometry_internal::wrap_sub;

namespace {

bool is_inverted(const IntRect& r)
{
    return r.right < r.left || r.bottom < r.top;
}

// 12.0 is the scale callers use most; it is exact in integers.
constexpr int32_t kTwelve = 0xC0000;

int32_t scaled_field(int32_t field, int32_t s)
{
    // The shortcut multiplies unsigned, so a product past 32 bits wraps instead of being signed
    // overflow.
    return s == kTwelve ? int32_t(uint32_t(field) * 12u) : fixed_product(s, field);
}

int32_t scaled_about(int32_t field, int32_t centre, int32_t s)
{
    return wrap_add(centre, fixed_product(wrap_sub(field, centre), s));
}

} // namespace

void IntRect::SetMacOrder(int32_t new_top, int32_t new_left, int32_t new_bottom, int32_t new_right)
{
    *this = {new_left, new_top, new_right, new_bottom};
}

void IntRect::FromMacRect(const OktRect& mac)
{
    *this = {mac.left, mac.top, mac.right, mac.bottom};
}

void IntRect::ToMacRect(OktRect* out) const
{
    *out = {int16_t(top), int16_t(left), int16_t(bottom), int16_t(right)};
}

void IntRect::SetEmpty()
{
    *this = {INT_MAX, INT_MAX, INT_MIN, INT_MIN};
}

void IntRect::Union(const IntRect& other)
{
    left = std::min(left, other.left);
    top = std::min(top, other.top);
    right = std::max(right, other.right);
    bottom = std::max(bottom, other.bottom);
}

void IntRect::Intersect(const IntRect& other)
{
    // Spans 0 to 4 and 6 to 9 give left 6 and right 4, which is inverted; spans that merely touch
    // give zero width, which is not.
    left = std::max(left, other.left);
    top = std::max(top, other.top);
    right = std::min(right, other.right);
    bottom = std::min(bottom, other.bottom);
}

bool IntRect::IsWithin(const IntRect& other) const
{
    // The empty accumulator passes this test against every rectangle.
    return left >= other.left && right <= other.right && top >= other.top && bottom <= other.bottom;
}

bool IntRect::IsDisjoint(const IntRect& other) const
{
    return !(right > other.left && bottom > other.top && left < other.right && top < other.bottom);
}

bool IntRect::ContainsPoint(const FixedPoint& p) const
{
    return left <= p.x && p.x < right && top <= p.y && p.y < bottom;
}

void IntRect::ExtendToPixel(const FixedPoint& p)
{
    // Both sides of an axis are tested independently because the empty accumulator needs both set:
    // the point (5, 7) turns it into {5, 7, 6, 8}.
    if (p.x < left)
        left = p.x;
    if (p.x >= right)
        right = wrap_add(p.x, 1);
    if (p.y < top)
        top = p.y;
    if (p.y >= bottom)
        bottom = wrap_add(p.y, 1);
}

void IntRect::OffsetBy(const FixedPoint& p)
{
    OffsetPlus(p);
}

IntRect& IntRect::OffsetPlus(const FixedPoint& p)
{
    // Without this test, moving the empty accumulator by 1 would wrap left to INT_MIN and right to
    // INT_MIN + 1, an ordinary rectangle.
    if (!is_inverted(*this))
        *this = {wrap_add(left, p.x), wrap_add(top, p.y), wrap_add(right, p.x), wrap_add(bottom, p.y)};
    return *this;
}

IntRect& IntRect::OffsetMinus(const FixedPoint& p)
{
    if (!is_inverted(*this))
        *this = {wrap_sub(left, p.x), wrap_sub(top, p.y), wrap_sub(right, p.x), wrap_sub(bottom, p.y)};
    return *this;
}

void IntRect::InsetBy(int32_t dx, int32_t dy)
{
    // Insetting a span of 0 to 10 by 6 gives 6 to 4; being inverted, it is not brought back by a
    // later inset of -6.
    if (!is_inverted(*this))
        *this = {wrap_add(left, dx), wrap_add(top, dy), wrap_sub(right, dx), wrap_sub(bottom, dy)};
}

int32_t IntRect::Width() const
{
    return is_inverted(*this) ? 0 : wrap_sub(right, left);
}

int32_t IntRect::Height() const
{
    return is_inverted(*this) ? 0 : wrap_sub(bottom, top);
}

void IntRect::GetCorners(FixedPoint (&corners)[4]) const
{
    corners[0] = TopLeft();
    corners[1] = TopRight();
    corners[2] = BottomRight();
    corners[3] = BottomLeft();
}

FixedPoint IntRect::Center() const
{
    return {wrap_add(left, right) / 2, wrap_add(top, bottom) / 2};
}

void IntRect::Scale(int32_t s)
{
    if (!is_inverted(*this))
        *this = {scaled_field(left, s), scaled_field(top, s), scaled_field(right, s),
                 scaled_field(bottom, s)};
}

void IntRect::ScaleAboutCenter(int32_t s)
{
    if (is_inverted(*this))
        return;
    // For left -3 and right 0 the shift gives -2, where Center gives -1.
    const int32_t cx = wrap_add(left, right) >> 1;
    const int32_t cy = wrap_add(top, bottom) >> 1;
    *this = {scaled_about(left, cx, s), scaled_about(top, cy, s), scaled_about(right, cx, s),
             scaled_about(bottom, cy, s)};
}

// Adding 0xFFFF before the shift makes the ceiling: a right edge of 2.5 (0x28000) becomes 3, while
// exactly 2.0 stays 2. The empty accumulator stays inverted, as 32767 and -32768.
void IntRect::ToPixelRect(IntRect* out) const
{
    *out = {int16_t(left >> 16), int16_t(top >> 16), int16_t(wrap_add(right, 0xFFFF) >> 16),
            int16_t(wrap_add(bottom, 0xFFFF) >> 16)};
}

void IntRect::FromPixelRect(const IntRect& pixels)
{
    // Shifted directly, the empty accumulator would become left -65536 and right 0, a rectangle
    // one pixel wide.
    if (is_inverted(pixels)) {
        SetEmpty();
        return;
    }
    *this = {pixels.left << 16, pixels.top << 16, pixels.right << 16, pixels.bottom << 16};
}

void swap_be_rect32(IntRect* r)
{
    for (int32_t* field : {&r->left, &r->top, &r->right, &r->bottom})
        swap_be32_in_place(field);
}
