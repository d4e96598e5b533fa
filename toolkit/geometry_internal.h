// toolkit/geometry_internal.h: arithmetic rules shared by the geometry value types and transforms.
//
// Every product of a 16.16 factor and a value truncates toward zero, and every result said to be
// "rounded to 1/65536" rounds to nearest with ties to even; keeping both here means each rule
// lives in one place.
#pragma once
#include <cmath>
#include <cstdint>

namespace geometry_internal {

// 32-bit two's-complement wrap-around, as the coordinates of these records behave.
constexpr int32_t wrap_add(int32_t a, int32_t b)
{
    return int32_t(uint32_t(a) + uint32_t(b));
}
constexpr int32_t wrap_sub(int32_t a, int32_t b)
{
    return int32_t(uint32_t(a) - uint32_t(b));
}

// Truncates toward zero. A value outside the 32-bit range (or NaN) gives 0x80000000, the
// processor's "integer indefinite", instead of undefined behaviour.
inline int32_t trunc_to_int32(double v)
{
    if (!(v > -2147483649.0 && v < 2147483648.0))
        return INT32_MIN;
    return int32_t(v);
}

// trunc(factor x value / 65536), formed in double precision.
inline int32_t fixed_product(int32_t factor, int32_t value)
{
    return trunc_to_int32(double(factor) * double(value) / 65536.0);
}

// The nearest integer, ties to even (the default rounding mode).
inline int32_t round_to_int32(double v)
{
    return trunc_to_int32(std::nearbyint(v));
}

// A real number as 16.16, rounded to the nearest 1/65536 with ties to even.
inline int32_t round_to_fixed(double real)
{
    return round_to_int32(real * 65536.0);
}

} // namespace geometry_internal
