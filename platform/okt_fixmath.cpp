#include "platform/okt_fixmath.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

constexpr int64_t kMax32 = std::numeric_limits<int32_t>::max();
constexpr int64_t kMin32 = std::numeric_limits<int32_t>::min();

int32_t saturate(int64_t v)
{
    if (v > kMax32)
        return int32_t(kMax32);
    if (v < kMin32)
        return int32_t(kMin32);
    return int32_t(v);
}

// A division by zero saturates by the sign of the dividend (zero counts as positive).
int32_t saturated_quotient(int64_t numerator, int64_t denominator)
{
    if (denominator == 0)
        return numerator < 0 ? int32_t(kMin32) : int32_t(kMax32);
    // |numerator| < 2^62 for every caller here, so the quotient cannot overflow int64.
    return saturate(numerator / denominator);
}

// Round a real already scaled to the fixed-point unit to the nearest integer, ties to even.
int32_t round_scaled(double scaled)
{
    return saturate(int64_t(std::nearbyint(scaled)));
}

int32_t g_randomSeed = 1;

} // namespace

OktFixed OktFixMul(OktFixed a, OktFixed b)
{
    return saturate((int64_t(a) * b + 0x8000) >> 16);
}

OktFixed OktFixDiv(OktFixed a, OktFixed b)
{
    return saturated_quotient(int64_t(a) * 65536, b);
}

OktFixed OktFixRatio(int16_t n, int16_t d)
{
    return saturated_quotient(int64_t(n) * 65536, d);
}

int32_t OktFracMul(int32_t a, OktFract f)
{
    return saturate((int64_t(a) * f + (int64_t(1) << 29)) >> 30);
}

OktFract OktFracDiv(int32_t a, int32_t b)
{
    return saturated_quotient(int64_t(a) * (int64_t(1) << 30), b);
}

OktFract OktFracSqrt(uint32_t x)
{
    // Integer square root of x << 30 (at most 2^62), exact.
    const uint64_t n = uint64_t(x) << 30;
    uint64_t r = uint64_t(std::sqrt(double(n)));
    while (r * r > n)
        --r;
    while ((r + 1) * (r + 1) <= n)
        ++r;
    return saturate(int64_t(r));
}

OktFract OktFracSin(OktFixed angle)
{
    return round_scaled(std::sin(angle / 65536.0) * 1073741824.0);
}

OktFract OktFracCos(OktFixed angle)
{
    return round_scaled(std::cos(angle / 65536.0) * 1073741824.0);
}

OktFixed OktFixATan2(int32_t x, int32_t y)
{
    if (x == 0 && y == 0)
        return 0;
    return round_scaled(std::atan2(double(y), double(x)) * 65536.0);
}

bool OktBitTst(const void* bytes, int32_t n)
{
    // A bit string has no bits before its first one: such an index is clear.
    if (n < 0)
        return false;
    const auto* b = static_cast<const uint8_t*>(bytes);
    return (b[n >> 3] >> (7 - (n & 7))) & 1;
}

int16_t OktRandom()
{
    // Park-Miller by Schrage's method: never overflows 32 bits.
    constexpr int32_t a = 16807, m = 0x7FFFFFFF, q = 127773, r = 2836;
    int32_t s = g_randomSeed;
    if (s <= 0 || s >= m)
        s = 1;
    s = a * (s % q) - r * (s / q);
    if (s <= 0)
        s += m;
    g_randomSeed = s;
    return int16_t(uint16_t(s));
}

int32_t OktGetRandomSeed()
{
    return g_randomSeed;
}

void OktSetRandomSeed(int32_t seed)
{
    g_randomSeed = seed;
}
