/*
 * Float rectangle conversions, set operations, resizing and corner access. Emptiness is stored as
 * inverted sides, not as a flag, so a union can start from the empty value with plain comparisons.
 * Methods that move or resize test is_inverted first, because arithmetic could turn an empty
 * rectangle into a real area, as a negative scale factor would. The fixed-point corner getters go
 * through Corners and float_to_fixed.
 */
#include "toolkit/float_rect.h"

#include <cmath>
#include <initializer_list>

#include "toolkit/byte_order.h"
#include "toolkit/geometry_internal.h"
#include "toolkit/int_rect.h"
#include "toolkit/rounding.h"

using geometry_internal::trunc_to_int32;

namespace {

// Far outside ordinary coordinates, yet small enough that the difference of two such sides stays
// finite in a float.
constexpr float kEmptyExtent = 1e37f;
// A power of two, so the constant is exact and multiplying by it equals dividing by 65536.
constexpr float kFixedToFloat = 1.0f / 65536.0f;

// An integral value clamped to the 32-bit range (NaN to 0), then its low 16 bits sign-extended.
int32_t low16_clamped(double v)
{
    int32_t whole = 0;
    if (v >= 2147483647.0)
        whole = INT32_MAX;
    else if (v <= -2147483648.0)
        whole = INT32_MIN;
    else if (v == v)
        whole = int32_t(v);
    // The clamp does not protect the 16-bit range: 40000 is 0x9C40 and comes out as -25536, and
    // INT32_MAX comes out as -1.
    return int16_t(uint16_t(uint32_t(whole)));
}

bool is_inverted(const FloatRect& r)
{
    // Strict tests: a rectangle of zero width or height is not inverted and still moves and
    // scales.
    return r.left > r.right || r.top > r.bottom;
}

float midpoint(float low, float high)
{
    return (low + high) * 0.5f;
}

} // namespace

void FloatRect::FromMacRect(const OktRect& mac)
{
    *this = {float(mac.left), float(mac.top), float(mac.right), float(mac.bottom)};
}

void FloatRect::ToMacRect(OktRect* out) const
{
    *out = {int16_t(trunc_to_int32(top)), int16_t(trunc_to_int32(left)), int16_t(trunc_to_int32(bottom)),
            int16_t(trunc_to_int32(right))};
}

// Rounding outward makes the result cover the float rectangle while it fits 16 bits: sides 1.2 and
// 3.4 become 1 and 4.
void FloatRect::ToIntRect(IntRect* out) const
{
    *out = {floor_to_short(left), floor_to_short(top), ceil_to_short(right), ceil_to_short(bottom)};
}

void FloatRect::FromIntRect(const IntRect& r)
{
    if (r.right < r.left || r.bottom < r.top) {
        *this = {kEmptyExtent, kEmptyExtent, -kEmptyExtent, -kEmptyExtent};
        return;
    }
    *this = {float(r.left), float(r.top), float(r.right), float(r.bottom)};
}

void FloatRect::UnionWith(const FloatRect& other)
{
    // The 1e37 empty value is neutral on either side of the union, since its sides lose each
    // comparison with ordinary coordinates. A rectangle inverted in another way, such as 5 .. 3,
    // can still move a side.
    if (other.left < left)
        left = other.left;
    if (other.top < top)
        top = other.top;
    if (other.right > right)
        right = other.right;
    if (other.bottom > bottom)
        bottom = other.bottom;
}

void FloatRect::IntersectWith(const FloatRect& other)
{
    // Disjoint inputs produce an inverted result: 0 .. 2 with 5 .. 8 leaves left = 5 and right =
    // 2.
    if (other.left > left)
        left = other.left;
    if (other.top > top)
        top = other.top;
    if (other.right < right)
        right = other.right;
    if (other.bottom < bottom)
        bottom = other.bottom;
}

void FloatRect::ExtendToPoint(const FloatVector2& p)
{
    // Not else-if: the empty value must take the point on both sides of an axis.
    if (p.x > right)
        right = p.x;
    if (p.x < left)
        left = p.x;
    if (p.y > bottom)
        bottom = p.y;
    if (p.y < top)
        top = p.y;
}

bool FloatRect::Intersects(const FloatRect& other) const
{
    return !(other.left > right || other.right < left || other.top > bottom || other.bottom < top);
}

bool FloatRect::IsEmpty() const
{
    return left > right;
}

bool FloatRect::IsEmptyEitherAxis() const
{
    return is_inverted(*this);
}

void FloatRect::ToShortIntRect(IntRect* out) const
{
    *out = {low16_clamped(std::floor(double(left))), low16_clamped(std::floor(double(top))),
            low16_clamped(std::ceil(double(right))), low16_clamped(std::ceil(double(bottom)))};
}

FloatVector2 FloatRect::Center() const
{
    return {midpoint(left, right), midpoint(top, bottom)};
}

FloatVector2 FloatRect::CenterPoint() const
{
    return Center();
}

void FloatRect::Offset(const FixedPoint& integer_point)
{
    if (is_inverted(*this))
        return;
    const float dx = float(integer_point.x);
    const float dy = float(integer_point.y);
    *this = {left + dx, top + dy, right + dx, bottom + dy};
}

void FloatRect::Scale(float f)
{
    if (!is_inverted(*this))
        *this = {left * f, top * f, right * f, bottom * f};
}

void FloatRect::ScaleAboutCenter(float f)
{
    if (is_inverted(*this))
        return;
    // The centre is fixed before any side changes. With f = 0.5, {0, 0, 4, 2} has centre (2, 1)
    // and becomes {1, 0.5, 3, 1.5}.
    const float cx = midpoint(left, right);
    const float cy = midpoint(top, bottom);
    *this = {cx + f * (left - cx), cy + f * (top - cy), cx + f * (right - cx), cy + f * (bottom - cy)};
}

void FloatRect::Inset(float dx, float dy)
{
    // An inset beyond half the size inverts the axis: 0 .. 4 with dx = 3 becomes 3 .. 1, and later
    // moves and scales skip the rectangle.
    if (!is_inverted(*this))
        *this = {left + dx, top + dy, right - dx, bottom - dy};
}

void FloatRect::OffsetByFloat(const FloatVector2& v)
{
    if (!is_inverted(*this))
        *this = {left + v.x, top + v.y, right + v.x, bottom + v.y};
}

void FloatRect::InsetFixed(int32_t dx, int32_t dy)
{
    Inset(float(dx) * kFixedToFloat, float(dy) * kFixedToFloat);
}

void FloatRect::ExtendToFixedPoint(const FixedPoint& p)
{
    ExtendToPoint({float(p.x) * kFixedToFloat, float(p.y) * kFixedToFloat});
}

void FloatRect::Corners(FloatVector2 (&out)[4]) const
{
    // This order must match the Corner enum, whose values CornerFixed uses as indexes into the
    // array.
    out[0] = TopLeft();
    out[1] = TopRight();
    out[2] = BottomRight();
    out[3] = BottomLeft();
}

FixedPoint FloatRect::CornerFixed(Corner corner) const
{
    FloatVector2 corners[4];
    Corners(corners);
    const FloatVector2& c = corners[corner];
    // The clamping in float_to_fixed matters for the empty value, whose sides become INT32_MAX and
    // INT32_MIN.
    return {float_to_fixed(c.x), float_to_fixed(c.y)};
}

void FloatRect::CornersFixed(FixedPoint (&out)[4]) const
{
    for (int i = 0; i < 4; ++i)
        out[i] = CornerFixed(Corner(i));
}

void FloatRect::SetCornerFixed(Corner corner, const FixedPoint& p)
{
    const FloatVector2 v{float(p.x) * kFixedToFloat, float(p.y) * kFixedToFloat};
    // The opposite corner stays put, so moving a corner past it leaves the rectangle inverted.
    switch (corner) {
    case kTopLeft:
        SetTopLeft(v);
        break;
    case kTopRight:
        SetTopRight(v);
        break;
    case kBottomRight:
        SetBottomRight(v);
        break;
    case kBottomLeft:
        SetBottomLeft(v);
        break;
    }
}

float FloatRect::Width() const
{
    // Inversion on either axis gives 0, so a rectangle inverted only vertically has no width
    // either.
    return is_inverted(*this) ? 0.0f : right - left;
}

float FloatRect::Height() const
{
    return is_inverted(*this) ? 0.0f : bottom - top;
}

void swap_be_float4(FloatRect* r)
{
    // Call this once per rectangle read; nothing in the fields records that they were converted.
    for (float* field : {&r->left, &r->top, &r->right, &r->bottom})
        swap_be_float_in_place(field);
}
