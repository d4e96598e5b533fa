// text/placement_internal.h: helpers the placement units share.
#pragma once
#include <cmath>
#include <cstdint>

// round(65536 v) into *out when v is finite and that fits 32 bits; false (out untouched)
// otherwise.
inline bool checked_fixed(double v, int32_t* out)
{
    const double f = std::round(v * 65536.0);
    if (!(f >= -2147483648.0 && f <= 2147483647.0))
        return false;
    *out = int32_t(f);
    return true;
}
