// raster/float_helpers.cpp: reciprocal square root and 32-bit rounding.
#include "raster/float_helpers.h"

#include <bit>
#include <cmath>
#include <limits>

namespace {

// An integral double into 32 bits, saturating; NaN gives 0.
int32_t saturate_to_int(double t)
{
    if (std::isnan(t))
        return 0;
    if (t >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (t <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    return int32_t(t);
}

// Rounded to the nearest integer first (halves to even, as adding 1.5 x 2^52
// does), then corrected by one when that lies above x.
double floor_of(double x)
{
    const double t = std::nearbyint(x);
    return t > x ? t - 1 : t;
}

} // namespace

double rsqrt_correction(double d, float b, float c)
{
    // Halving the exponent: the high word shifted right by one and rebiased.
    const auto bits = std::bit_cast<uint64_t>(d);
    const uint64_t high = (uint32_t(bits >> 32) >> 1) + 0x1FF80000u;
    const double g = std::bit_cast<double>((high << 32) | (bits & 0xFFFFFFFFu));
    const double g2 = g * g;
    const double q = (d + c * g2) / (g * (g2 + c * d));
    return q * (c - d * q * q) * b;
}

int32_t floor_to_int(float x)
{
    return saturate_to_int(floor_of(x));
}

int32_t ceil_to_int(float x)
{
    const double t = std::nearbyint(double(x));
    return saturate_to_int(t < x ? t + 1 : t);
}

int32_t round_to_int(float x)
{
    return saturate_to_int(floor_of(double(x) + 0.5));
}

int32_t repeat_click_ticks()
{
    return 32;
}
