/*
 * Provides fixed-point products, quotients, roots and lengths, plus powers, exponentials and
 * logarithms computed in doubles. Divisions and square roots go to the framework's routines; the
 * power, exponential and logarithm return through fixed_from_double, which handles NaN and
 * out-of-range results in one place.
 */
#include "toolkit/fixed_math.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "platform/okt_fixmath.h"

namespace {

constexpr int32_t kFixedMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kFixedMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kFracOne = 0x40000000;

int32_t low32(int64_t v)
{
    return int32_t(uint32_t(uint64_t(v)));
}

int32_t saturate(int64_t v)
{
    if (v > kFixedMax)
        return kFixedMax;
    if (v < kFixedMin)
        return kFixedMin;
    return int32_t(v);
}

} // namespace

int32_t fixed_mul_round(int32_t a, int32_t b)
{
    return low32((int64_t(a) * b + 0x8000) >> 16);
}

int32_t fixed_div(int32_t a, int32_t b)
{
    return OktFixDiv(a, b);
}

int32_t frac_mul(int32_t a, int32_t b)
{
    return low32((int64_t(a) * b) >> 30);
}

int32_t frac_div(int32_t a, int32_t b)
{
    return OktFracDiv(a, b);
}

int32_t frac_sqrt(int32_t x)
{
    return OktFracSqrt(uint32_t(x));
}

int32_t fixed_hypot(int32_t a, int32_t b)
{
    // Magnitudes in 64 bits: |INT_MIN| does not fit in 32.
    const int64_t ma = std::llabs(int64_t(a)), mb = std::llabs(int64_t(b));
    const int32_t s = saturate(std::min(ma, mb));
    const int32_t l = saturate(std::max(ma, mb));
    // Returning here also keeps a zero vector from reaching the division.
    if (s < 8)
        return l;
    const int32_t r = frac_div(s, l); // in [0, 1]
    // r^2 + 1 reaches 2.0 when the sides are equal: unsigned, as frac_sqrt reads it.
    const uint32_t sum = uint32_t(frac_mul(r, r)) + uint32_t(kFracOne);
    // For sides 3.0 and 4.0, r is 0.75, the sum 1.5625 and its root 1.25, giving 5.0. Near the top
    // of the range the product can exceed 32 bits, hence the clamp.
    return saturate((int64_t(l) * OktFracSqrt(sum)) >> 30);
}

int32_t fixed_pow(int32_t base, int32_t exponent)
{
    if (base <= 20)
        return 0;
    return fixed_from_double(std::pow(base / 65536.0, exponent / 65536.0));
}

int32_t fixed_exp(int32_t x)
{
    return fixed_from_double(std::exp(x / 65536.0));
}

int32_t fixed_log(int32_t x)
{
    if (x <= 0)
        return kFixedMin;
    return fixed_from_double(std::log(x / 65536.0));
}

int32_t fixed_from_double(double y)
{
    // NaN must go first: it fails both range tests below and would reach the integer cast.
    if (std::isnan(y))
        return 0;
    if (y > kFixedMax / 65536.0)
        return kFixedMax;
    if (y < -32768.0)
        return kFixedMin;
    return int32_t(y * 65536.0 + 0.5);
}

int32_t fixed_ratio(int32_t a, int32_t b)
{
    if (b == 0)
        return a < 0 ? kFixedMin : kFixedMax;
    // The largest magnitude, INT_MIN / 1 x 65536, is 2^47, so the 64-bit cast is in range before
    // saturation.
    const double scaled = std::nearbyint(double(a) / double(b) * 65536.0);
    return saturate(int64_t(scaled));
}
