// raster/pixel_mix.cpp: the dithered mixes and the mix away from a colour.
#include "raster/pixel_colour.h"

#include <algorithm>

#include "raster/dither_tables.h"
#include "raster/pixel_mix_internal.h"
#include "raster/vector_switch.h"

namespace {

using pixel_mix::kColourBytes;
using pixel_mix::kPixelBytes;
using pixel_mix::mix_bytes;

// The weights' 15-bit form, as both formulas multiply by it.
int32_t weight15(uint32_t w)
{
    return int32_t((w & 0xFFFF) >> 1);
}

// a + floor(((b - a) w15 + n) / 32768): the threshold n lies strictly between
// 0 and 32768, so the result stays between a and b, and w15 = 0x7FFF reaches b.
struct ScalarDither {
    int32_t w15;
    int32_t n;
    int32_t channel(int32_t a, int32_t b) const { return a + (((b - a) * w15 + n) >> 15); }
};

// The four-lane form: the difference times 128 times w15 keeps its high 16
// bits (floored), the 64ths-of-a-level noise m is added, and the sum is floored
// to whole levels. The lanes saturate to 0..255 there; with w15 < 32768 and
// m < 64 the result already lies between a and b, so no clamp is needed.
struct VectorDither {
    int32_t w15;
    int32_t m;
    int32_t channel(int32_t a, int32_t b) const { return a + ((((b - a) * 128 * w15 >> 16) + m) >> 6); }
};

template <int Bytes> uint32_t mix_dithered(uint32_t a, uint32_t b, uint32_t w)
{
    if (g_mmx_available)
        return mix_bytes<Bytes>(a, b, VectorDither{weight15(w), g_dither_table_x4.next().lane[0]});
    return mix_bytes<Bytes>(a, b, ScalarDither{weight15(w), g_dither_table.next()});
}

struct Away {
    int32_t w15;
    int32_t channel(int32_t a, int32_t b) const { return std::clamp(a - (((b - a) * w15) >> 15), 0, 255); }
};

} // namespace

uint32_t mix_colors_dithered(uint32_t a, uint32_t b, uint32_t w)
{
    return mix_dithered<kColourBytes>(a, b, w);
}

uint32_t mix_pixels_dithered(uint32_t a, uint32_t b, uint32_t w)
{
    return mix_dithered<kPixelBytes>(a, b, w);
}

uint32_t mix_colors_dithered_float(uint32_t a, uint32_t b, float weight)
{
    // NaN and weights at or below 0 keep a; the weight 1 and above is 0x7FFF,
    // which the noise carries to b exactly.
    int32_t w15 = 0;
    if (weight >= 1.0f)
        w15 = 0x7FFF;
    else if (weight > 0.0f)
        w15 = int32_t(double(weight) * 65536.0 + 0.5) >> 1;
    return mix_bytes<kColourBytes>(a, b, ScalarDither{w15, g_dither_table.next()});
}

uint32_t mix_colors_away(uint32_t a, uint32_t b, uint32_t w)
{
    return mix_bytes<kColourBytes>(a, b, Away{weight15(w)});
}
