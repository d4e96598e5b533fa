// brush/line_rasterizer.cpp: the water-colour deposits and the float to 16.16
// conversion of the line rasterizers.
#include "brush/line_rasterizer.h"

#include "brush/variant_record.h"
#include "raster/blend_tables.h"

#include <algorithm>
#include <cmath>

namespace {

// One channel's density plus the colour byte's density scaled by the coverage.
// The to-linear table holds signed values: a sum below 0 is clamped to 0
// rather than wrapping to the top of the range by an unsigned compare.
uint32_t line_pigment_channel(uint32_t colorByte, uint32_t density, uint32_t coverage)
{
    const int64_t added = (int64_t{blend_forward(colorByte)} * coverage) >> 16;
    return static_cast<uint32_t>(std::clamp<int64_t>(added + density, 0, kPigmentDensityMax));
}

} // namespace

uint32_t add_pigment_linear(uint32_t color, uint32_t word, uint32_t coverage)
{
    const uint32_t red = line_pigment_channel(color >> 16, (word >> 20) & 0x3FF, coverage);
    const uint32_t green = line_pigment_channel(color >> 8, (word >> 10) & 0x3FF, coverage);
    const uint32_t blue = line_pigment_channel(color, word & 0x3FF, coverage);
    return (red << 20) | (green << 10) | blue;
}

float add_water(float water, uint32_t coverage)
{
    return water + static_cast<float>(coverage) * current_variant.wetness * (1.0f / 65536.0f);
}
