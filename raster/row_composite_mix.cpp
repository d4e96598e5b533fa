// raster/row_composite_mix.cpp: the pixel mixes of the rendering engine.
#include "raster/row_composite.h"

#include "raster/row_composite_internal.h"

uint32_t mix_pixel_weight(uint32_t a, uint32_t b, int32_t w)
{
    return row_composite::mix(a, b, w);
}

uint32_t mix_pixel_float(uint32_t a, uint32_t b, float f)
{
    if (!(f > 0.0f)) // NaN too: a weight that says nothing moves nothing
        return a;
    if (f >= 1.0f)
        return b;
    const auto w = int32_t(double(f) * 65536.0 + 0.5);
    return (a & 0xFF000000u) | row_composite::step_channels15(a, b, w >> 1);
}

uint32_t mix_colors_weight(uint32_t a, uint32_t b, uint16_t u)
{
    return row_composite::step_channels15(a, b, u >> 1);
}
