// raster/table_mix.cpp: the mixes that add colours in linear light through the
// blend tables.
#include "raster/pixel_colour.h"

#include "raster/blend_tables.h"
#include "raster/pixel_mix_internal.h"

namespace {

using pixel_mix::kColourBytes;
using pixel_mix::mix_bytes;

// back[F[a] + floor(F[b] w / 2^shift)]: b's light added to a's with strength w.
struct AddLight {
    int32_t w;
    int shift;
    int32_t channel(int32_t a, int32_t b) const
    {
        return int32_t(blend_back(blend_forward(a) + ((blend_forward(b) * w) >> shift)));
    }
};

// Moves a toward b along the square of the weight (w2), then adds b's light
// weighted by w (1 - w) (w1), most at the middle weight.
struct CurvedAddLight {
    int32_t w2;
    int32_t w1;
    int32_t channel(int32_t a, int32_t b) const
    {
        const int32_t mid = a + (((b - a) * w2) >> 16);
        return int32_t(blend_back(blend_forward(mid) + ((blend_forward(b) * w1) >> 16)));
    }
};

} // namespace

uint32_t mix_colors_linear(uint32_t a, uint32_t b, uint32_t w)
{
    return mix_bytes<kColourBytes>(a, b, AddLight{int32_t(w & 0xFFFF), 16});
}

uint32_t mix_colors_linear_x8(uint32_t a, uint32_t b, uint32_t w)
{
    return mix_bytes<kColourBytes>(a, b, AddLight{int32_t(w & 0xFFFF), 13});
}

uint32_t mix_colors_linear_curve(uint32_t a, uint32_t b, uint32_t w)
{
    w &= 0xFFFF;
    // The end weights give the colours themselves without touching the tables.
    if (w == 0)
        return a & 0x00FFFFFF;
    if (w == 0xFFFF)
        return b & 0x00FFFFFF;
    const int32_t half = int32_t(w >> 1);
    const int32_t w2 = (half * half) >> 14;
    const int32_t w1 = ((int32_t((0xFFFF - w) >> 1)) * half) >> 14;
    return mix_bytes<kColourBytes>(a, b, CurvedAddLight{w2, w1});
}
