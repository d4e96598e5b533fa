/*
 * Arithmetic on 32-bit points, and the conversions between 16.16 and floating point. Point sums
 * and differences wrap at 32 bits. Scale and Divide run through ScaledBy and DividedBy with the
 * point itself as output, so those two must work when out is this. Length, fixed_vector_length and
 * Normalize all start from squared_norm and use the fast roots with one set of constants.
 */
#include "toolkit/fixed_point.h"

#include "toolkit/fixed_math.h"
#include "toolkit/float_vector.h"
#include "toolkit/geometry_internal.h"
#include "toolkit/toolkit_maths.h"

using geometry_internal::fixed_product;
using geometry_internal::round_to_fixed;
using geometry_internal::trunc_to_int32;
using geometry_internal::wrap_add;
using geometry_internal::wrap_sub;

namespace {

// The arguments every caller of the fast roots passes.
constexpr double kRootThreshold = 1e-38;
constexpr float kHalf = 0.5f;
constexpr float kThree = 3.0f;

// Doubles hold sums that int32_t cannot: x = y = 0x10000 already gives 2^33.
double squared_norm(int32_t x, int32_t y)
{
    return double(x) * double(x) + double(y) * double(y);
}

int32_t unit_sign(int32_t v)
{
    return v < 0 ? -0x10000 : 0x10000;
}

} // namespace

void FixedPoint::Set(int32_t new_x, int32_t new_y)
{
    x = new_x;
    y = new_y;
}

void FixedPoint::FromIntPoint(const FixedPoint& integer_point)
{
    // Only the low 16 bits of the integer survive the shift, so coordinates must lie in -32768 ..
    // 32767 to keep their value.
    x = integer_point.x << 16;
    y = integer_point.y << 16;
}

void FixedPoint::Add(const FixedPoint& other)
{
    x = wrap_add(x, other.x);
    y = wrap_add(y, other.y);
}

void FixedPoint::AddTo(const FixedPoint& other)
{
    Add(other);
}

void FixedPoint::Subtract(const FixedPoint& other)
{
    x = wrap_sub(x, other.x);
    y = wrap_sub(y, other.y);
}

void FixedPoint::Negated(FixedPoint* out) const
{
    out->x = wrap_sub(0, x);
    out->y = wrap_sub(0, y);
}

void FixedPoint::ScaledBy(FixedPoint* out, int32_t s) const
{
    const FixedPoint scaled{fixed_product(s, x), fixed_product(s, y)};
    *out = scaled;
}

void FixedPoint::Scale(int32_t s)
{
    ScaledBy(this, s);
}

void FixedPoint::DividedBy(FixedPoint* out, int32_t s) const
{
    if (s == 0) {
        *out = *this;
        return;
    }
    // The rounded reciprocal costs accuracy: for s = 0x30000 the factor is 21845, and 0x30000
    // divided by it gives 65535 rather than 65536.
    ScaledBy(out, fixed_ratio(0x10000, s));
}

void FixedPoint::Divide(int32_t s)
{
    DividedBy(this, s);
}

int32_t FixedPoint::LengthSquared() const
{
    // The sum can wrap even when both products fit: 150.0 on each axis gives 22500.0 twice, and
    // 45000.0 comes out negative.
    return wrap_add(fixed_product(x, x), fixed_product(y, y));
}

int32_t FixedPoint::Length() const
{
    return fixed_vector_length(x, y);
}

void FixedPoint::Normalize()
{
    if (x == 0 && y == 0)
        return;
    if (x == 0) {
        y = unit_sign(y);
        return;
    }
    if (y == 0) {
        x = unit_sign(x);
        return;
    }
    // r is 1 / length in coordinate units, so r * x lies within about -1 .. 1 before it becomes
    // 16.16. For (3, 4) the products are near 0.6 and 0.8, or 39322 and 52429.
    const double r = fast_rsqrt(squared_norm(x, y), kRootThreshold, kHalf, kThree);
    x = round_to_fixed(r * x);
    y = round_to_fixed(r * y);
}

void FixedPoint::ToFloats(FloatVector2* out) const
{
    fixed_point_to_float_point(*this, out);
}

void fixed_point_sum(FixedPoint* out, const FixedPoint& a, const FixedPoint& b)
{
    *out = {wrap_add(a.x, b.x), wrap_add(a.y, b.y)};
}

void fixed_point_difference(FixedPoint* out, const FixedPoint& a, const FixedPoint& b)
{
    *out = {wrap_sub(a.x, b.x), wrap_sub(a.y, b.y)};
}

void point_difference(FixedPoint* out, const FixedPoint& a, const FixedPoint& b)
{
    fixed_point_difference(out, a, b);
}

bool point_equal(const FixedPoint& a, const FixedPoint& b)
{
    return a == b;
}

bool point_not_equal(const FixedPoint& a, const FixedPoint& b)
{
    return !(a == b);
}

int32_t fixed_cross(const FixedPoint& a, const FixedPoint& b)
{
    return trunc_to_int32((double(b.y) * double(a.x) - double(a.y) * double(b.x)) / 65536.0);
}

int32_t fixed_dot(const FixedPoint& a, const FixedPoint& b)
{
    // Two products of 0x8000 each drop to 0 here, although their sum would have made 1.
    return wrap_add(fixed_product(a.y, b.y), fixed_product(a.x, b.x));
}

int32_t fixed_vector_length(int32_t x, int32_t y)
{
    return trunc_to_int32(fast_sqrt(squared_norm(x, y), kRootThreshold, kHalf, kThree));
}

void fixed_point_to_float_point(const FixedPoint& p, FloatVector2* out)
{
    out->x = float(double(p.x) / 65536.0);
    out->y = float(double(p.y) / 65536.0);
}

int32_t float_to_fixed(double v)
{
    const double scaled = v * 65536.0 + 0.5;
    // NaN is the one value unequal to itself. It would fail both range tests below and reach the
    // cast.
    if (!(scaled == scaled))
        return 0;
    if (scaled >= 2147483647.0)
        return INT32_MAX;
    if (scaled <= -2147483648.0)
        return INT32_MIN;
    // Adding the half and then truncating is not symmetric: 1.0 gives 65536, but -1.0 becomes
    // -65535.5 and gives -65535.
    return int32_t(scaled);
}

void float_point_to_fixed(const FloatVector2& v, FixedPoint* out)
{
    out->x = trunc_to_int32(double(v.x) * 65536.0 + 0.5);
    out->y = trunc_to_int32(double(v.y) * 65536.0 + 0.5);
}
