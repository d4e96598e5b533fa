// raster/blend_rules.h: the per-channel rules of the compositing methods.
//
// The layer row blenders (row_blenders.h) and the engine's row compositors
// (row_composite.h) number their methods differently and weigh and mix
// differently, but where they name the same method they compute the same
// target channel; both take it from here. s is the source channel, d the
// destination's, each 0..255; every division truncates.
#pragma once
#include <cstdint>

namespace blend_rule {

// The product divides by 256, so white over white gives 254.
constexpr int32_t multiply(int32_t s, int32_t d)
{
    return (s * d) >> 8;
}
constexpr int32_t screen(int32_t s, int32_t d)
{
    return 255 - (255 - s) * (255 - d) / 255;
}
// Overlay picks by the destination, hard light by the source; both use 511 - 2x.
constexpr int32_t overlay(int32_t s, int32_t d)
{
    return d < 128 ? 2 * s * d / 255 : 255 - (511 - 2 * d) * (255 - s) / 255;
}
constexpr int32_t hard_light(int32_t s, int32_t d)
{
    return overlay(d, s);
}
// Moves d up to a quarter of the way toward white or black.
constexpr int32_t soft_light(int32_t s, int32_t d)
{
    return s < 128 ? d - (128 - s) * d / 510 : d + (s - 128) * (255 - d) / 510;
}
constexpr int32_t darken(int32_t s, int32_t d)
{
    return s < d ? s : d;
}
constexpr int32_t lighten(int32_t s, int32_t d)
{
    return s > d ? s : d;
}

// 30 x red + 59 x green + 11 x blue of a packed pixel.
constexpr int32_t luma(uint32_t pixel)
{
    return 30 * int32_t((pixel >> 16) & 0xFF) + 59 * int32_t((pixel >> 8) & 0xFF) +
           11 * int32_t(pixel & 0xFF);
}

// Which bytes of a packed HSV word (pixel_colour.h) the hue, saturation,
// colour and value methods take from the source.
constexpr uint32_t kHsvHue = 0xFF000000u;
constexpr uint32_t kHsvSaturation = 0x00FF0000u;
constexpr uint32_t kHsvColor = 0xFFFF0000u;
constexpr uint32_t kHsvValue = 0x0000FF00u;

// The 16-bit draw of the dissolve method from the engine's random state.
constexpr uint32_t dissolve_draw(int32_t state)
{
    return (uint32_t(state) >> 12) & 0xFFFF;
}

} // namespace blend_rule
