#include "toolkit/rounding.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// x truncated toward zero into Int, saturating; NaN gives 0. The bounds are
// powers of two, so comparing against them in double is exact.
template <class Int> Int truncate_to(double x)
{
    constexpr double kLimit = -double(std::numeric_limits<Int>::min()); // 2^(bits-1)
    if (std::isnan(x))
        return 0;
    if (x >= kLimit)
        return std::numeric_limits<Int>::max();
    if (x <= -kLimit)
        return std::numeric_limits<Int>::min();
    return Int(x);
}

int16_t low16(int64_t v)
{
    return int16_t(uint16_t(uint64_t(v)));
}

int16_t floor_to_short_exact(double x)
{
    const int16_t t = low16(truncate_to<int32_t>(x));
    return t > x ? int16_t(t - 1) : t;
}

} // namespace

int64_t round_float_to_long(float x)
{
    const double d = x;
    return truncate_to<int64_t>(d >= 0 ? d + 0.5 : d - 0.5);
}

int32_t round_double_to_int(double x)
{
    // In 64 bits so that the correction cannot overflow at the ends of the range.
    int64_t t = truncate_to<int32_t>(x);
    if (t < x - 0.5)
        ++t;
    else if (t > x + 0.5)
        --t;
    return int32_t(
        std::clamp<int64_t>(t, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

int16_t round_float_to_u16(float x)
{
    return low16(truncate_to<int64_t>(std::floor(double(x) + 0.5)));
}

int16_t floor_to_short(float x)
{
    return floor_to_short_exact(x);
}

int16_t ceil_to_short(float x)
{
    const int16_t t = low16(truncate_to<int32_t>(x));
    return t < x ? int16_t(t + 1) : t;
}

int16_t round_to_short(float x)
{
    return floor_to_short_exact(double(x) + 0.5);
}
