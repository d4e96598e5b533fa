// brush/layer_gain_step.h: the layer step of the row deposit routines, for
// a layer that gains opacity where paint lands.
//
// The pixel is seen over white through its transparency, the routine's
// update runs on that colour, and the new transparency, from the routine's
// 8-bit weight, is divided out again. Pure functions: safe on any thread.
#pragma once
#include <algorithm>
#include <cstdint>

namespace layer_step {

// f(channel byte, channel index) on blue, green and red, packed again.
template <class F> inline uint32_t map_channels(uint32_t colour, F f)
{
    return f(colour & 0xFF, 0) | f((colour >> 8) & 0xFF, 1) << 8 | f((colour >> 16) & 0xFF, 2) << 16;
}

// The layer step's working colour: the pixel seen over white.
inline uint32_t over_white(uint32_t pixel)
{
    const uint32_t d = 255 - (pixel >> 24);
    return map_channels(pixel, [d](uint32_t c, int) { return 255 - (((255 - c) * d * 257 + 0x8000) >> 16); });
}

// The layer step of a blending routine with 8-bit weight b, the update done
// by `update` on the working colour. False: the pixel is left alone.
template <class Update> inline bool gain_opacity(uint32_t& pixel, uint32_t b, Update update)
{
    if (b == 0)
        return false;
    const uint32_t transparency = pixel >> 24;
    uint32_t x = pixel & 0x00FFFFFF;
    uint32_t t = 0;
    if (transparency != 0) {
        const uint32_t d = 255 - transparency;
        x = over_white(pixel);
        if (b == 255)
            t = 0;
        else if (d == 0)
            t = 255 - b;
        else
            t = (255 - (((255 - b) * d * 257 + 0x8000) >> 16)) - b;
    }
    uint32_t y = update(x);
    if (t != 0 && t != 255) {
        t = std::min({t, y & 0xFF, (y >> 8) & 0xFF, (y >> 16) & 0xFF});
        const uint32_t k = (255 * 32768) / (255 - t);
        y = map_channels(y, [k, t](uint32_t c, int) { return ((c - t) * k + 0x4000) >> 15; });
    }
    pixel = y | t << 24;
    return true;
}

} // namespace layer_step
