// layers/floater_drop_mix.cpp: the pixel mix of a drop into the parent image
// floater. Unlike the row blenders, it changes the destination's
// transparency: the parent keeps what the dropped floater covered.
#include "layers/floater_drops.h"

#include <algorithm>

#include "layers/floater_drop_mix_internal.h"
#include "raster/blend_tables.h"
#include "raster/vector_switch.h"

namespace {

// A channel of a pixel of transparency e seen over white.
inline int32_t over_white(int32_t c, int32_t e)
{
    return 255 - ((((255 - c) * (255 - e) * 257) + 0x8000) >> 16);
}

// The transparency of coverage c laid over a pixel of transparency e (0 < e < 255).
inline int32_t combined_transparency(int32_t c, int32_t e)
{
    if (c == 255)
        return 0;
    return 255 - ((((255 - c) * (255 - e) * 257) + 0x8000) >> 16) - c;
}

inline int32_t mix_linear(int32_t s, int32_t d, int32_t w)
{
    return d + (((s - d) * w) >> 15);
}

inline int32_t mix_density(int32_t s, int32_t d, int32_t w)
{
    return int32_t(
        blend_back(((w * blend_forward(uint32_t(s)) + 0x4000) >> 15) + blend_forward(uint32_t(d))));
}

inline uint32_t channel(uint32_t pixel, int shift)
{
    return (pixel >> shift) & 0xFF;
}

template <bool kLogMix> uint32_t mix_pixel(uint32_t s, uint32_t dp, int32_t w)
{
    const int32_t e = int32_t(dp >> 24);
    if (e == 255)
        return s;
    const int32_t c = w >> 7;
    if (c == 0)
        return dp;
    int32_t d[3] = {int32_t(channel(dp, 16)), int32_t(channel(dp, 8)), int32_t(channel(dp, 0))};
    int32_t g = 0;
    if (e > 0) {
        for (int32_t& value : d)
            value = over_white(value, e);
        g = combined_transparency(c, e);
    }
    const int32_t src[3] = {int32_t(channel(s, 16)), int32_t(channel(s, 8)), int32_t(channel(s, 0))};
    for (int i = 0; i < 3; ++i)
        d[i] = kLogMix ? mix_density(src[i], d[i], w) : mix_linear(src[i], d[i], w);
    if (g > 0 && g < 255) {
        g = std::min({g, d[0], d[1], d[2]});
        const int32_t reciprocal = floater_drop_mix::kWhiteReciprocals.of[g];
        for (int32_t& value : d)
            value = ((value - g) * reciprocal + 0x4000) >> 15;
    }
    return uint32_t(g) << 24 | uint32_t(d[0]) << 16 | uint32_t(d[1]) << 8 | uint32_t(d[2]);
}

// An opaque destination stays opaque (G = 0): each channel mixed linearly.
inline uint32_t mix_over_opaque(uint32_t s, uint32_t dp, int32_t w)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const int32_t d = int32_t((dp >> shift) & 0xFF);
        out |= uint32_t(mix_linear(int32_t((s >> shift) & 0xFF), d, w)) << shift;
    }
    return out;
}

template <bool kLogMix>
void mix_row(const uint32_t* source, uint32_t* dest, int32_t from, int32_t count, uint32_t opacity)
{
    for (int32_t i = from; i < count; ++i) {
        const uint32_t s = source[i];
        const int32_t w = int32_t(((255 - (s >> 24)) * opacity + 256) >> 9);
        if (w == 0)
            continue;
        const uint32_t dp = dest[i];
        // The two common destinations first: fully transparent, and opaque
        // under a linear mix (a coverage w >> 7 of 0 leaves it).
        if ((dp >> 24) == 255)
            dest[i] = s;
        else if (!kLogMix && (dp >> 24) == 0)
            dest[i] = w >= 128 ? mix_over_opaque(s, dp, w) : dp;
        else
            dest[i] = mix_pixel<kLogMix>(s, dp, w);
    }
}

} // namespace

void mix_parent_drop_row(const uint32_t* source, uint32_t* dest, int32_t count, uint16_t opacity,
                         bool log_mix)
{
    if (opacity == 0)
        return;
    if (log_mix) {
        mix_row<true>(source, dest, 0, count, opacity);
        return;
    }
    // The density tables stay portable: their two lookups per channel would
    // be gathers, which pay nothing.
    int32_t done = 0;
    if (kernels_use_avx2() && count >= 8)
        done = floater_drop_mix::mix_linear_row_avx2(source, dest, count, opacity);
    mix_row<false>(source, dest, done, count, opacity);
}
