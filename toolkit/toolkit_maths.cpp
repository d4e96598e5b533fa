#include "toolkit/toolkit_maths.h"

#include <bit>

namespace {

uint32_t g_lcgState = 0;

// Upper word of x halved (logical shift) with the exponent bias re-added; the lower word
// is kept as it is. This lands within a few per cent of sqrt(x).
double first_root_guess(double x)
{
    const uint64_t bits = std::bit_cast<uint64_t>(x);
    const uint32_t high = (uint32_t(bits >> 32) >> 1) + 0x1FF80000u;
    return std::bit_cast<double>((uint64_t(high) << 32) | (bits & 0xFFFFFFFFu));
}

long double reciprocal_root(double x, float half, float three)
{
    const long double s = first_root_guess(x);
    const long double xl = x;
    const long double h = half;
    const long double t = three;
    const long double s2 = s * s;
    long double r = (t * s2 + xl) / (s * (s2 + t * xl));
    for (int step = 0; step < 2; ++step)
        r = r * h * (t - xl * r * r);
    return r;
}

} // namespace

double fast_sqrt(double x, double threshold, float half, float three)
{
    if (x < threshold)
        return 0.0;
    return double(x * reciprocal_root(x, half, three));
}

double fast_rsqrt(double x, double, float half, float three)
{
    return double(reciprocal_root(x, half, three));
}

uint32_t lcg_next(uint32_t state)
{
    return state * 1103515245u + 12345u;
}

void lcg_seed(uint32_t value)
{
    g_lcgState = value;
}

uint32_t lcg_random()
{
    g_lcgState = lcg_next(g_lcgState);
    return g_lcgState;
}
