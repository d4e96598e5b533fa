// shapes/vector/saturating_point.h: sums and differences of shape points that
// saturate at the 32-bit range, as the framework's products do, instead of
// wrapping, for the drags and reshapes that push points about.
#pragma once
#include <algorithm>
#include <cstdint>
#include <limits>

#include "toolkit/fixed_point.h"

inline int32_t saturate_to_int32(int64_t v)
{
    return int32_t(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

inline FixedPoint saturating_plus(FixedPoint a, FixedPoint b)
{
    return {saturate_to_int32(int64_t(a.x) + b.x), saturate_to_int32(int64_t(a.y) + b.y)};
}

inline FixedPoint saturating_minus(FixedPoint a, FixedPoint b)
{
    return {saturate_to_int32(int64_t(a.x) - b.x), saturate_to_int32(int64_t(a.y) - b.y)};
}
