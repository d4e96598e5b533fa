// raster/row_composite_hls.cpp: the floating HLS conversions of the HLS
// compositing methods. Each byte is rounded from a double, so a round trip
// may move a channel by a few levels.
#include "raster/row_composite.h"

#include "toolkit/rounding.h"

#include <algorithm>

namespace {

// Scales a unit value and keeps the low eight bits of the rounded result, so out-of-range values
// wrap rather than saturate: a hue of -1/12 gives -21.33, rounds to -21 and is stored as 235.
uint32_t rounded_byte(double unit_value, double scale)
{
    return uint32_t(round_to_short(float(unit_value * scale))) & 0xFF;
}

} // namespace

// Packs hue in bits 24-31, saturation in 16-23 and lightness in 8-15; the pixel's top byte moves
// to the low byte, where hls_pixel_to_rgb picks it up again.
uint32_t rgb_pixel_to_hls(uint32_t pixel)
{
    const double r = double((pixel >> 16) & 0xFF) / 255.0;
    const double g = double((pixel >> 8) & 0xFF) / 255.0;
    const double b = double(pixel & 0xFF) / 255.0;
    // Ties go to the first in the order red, green, blue.
    const bool red_max = r >= g && r >= b;
    const bool green_max = !red_max && g >= b;
    const double max = std::max({r, g, b});
    const double min = std::min({r, g, b});
    const double lightness = (max + min) / 2.0;
    const double delta = max - min;
    double hue = 0.0;
    double saturation = 0.0;
    // Greys skip this block and keep hue and saturation 0. A nonzero delta also keeps both
    // saturation divisors above 0.
    if (delta != 0.0) {
        saturation = std::min(1.0, lightness <= 0.5 ? delta / (max + min) : delta / (2.0 - max - min));
        if (red_max)
            hue = (2.0 * delta + g - b) / (6.0 * delta);
        else if (green_max)
            hue = (4.0 * delta + b - r) / (6.0 * delta);
        else
            hue = (r - g) / (6.0 * delta); // below 0 wraps to the top of the hue byte
    }
    // Hue is circular, so it scales by 256, not 255, with a full turn wrapping to 0. Blue sits at
    // 0, red at 1/3 and green at 2/3.
    return rounded_byte(hue, 256.0) << 24 | rounded_byte(saturation, 255.0) << 16 |
           rounded_byte(lightness, 255.0) << 8 | pixel >> 24;
}

uint32_t hls_pixel_to_rgb(uint32_t hls)
{
    const double lightness = double((hls >> 8) & 0xFF) / 255.0;
    const double saturation = double((hls >> 16) & 0xFF) / 255.0;
    const double hue = double(hls >> 24) / 256.0;
    // m2 becomes the largest channel and m1 the smallest. With saturation 0 both equal the
    // lightness, so the hue has no effect.
    double m2 =
        lightness <= 0.5 ? lightness * (1.0 + saturation) : lightness + saturation - lightness * saturation;
    double m1 = 2.0 * lightness - m2;
    const double delta = m2 - m1;
    m1 = std::min(m1, 1.0);
    m2 = std::min(m2, 1.0);
    double red, green, blue;
    // Each sixth of the hue circle holds one channel at m1, one at m2 and ramps the third between
    // them.
    if (hue < 0.1666666667) {
        red = m1 + 6.0 * delta * hue, green = m1, blue = m2;
    } else if (hue < 0.3333333333) {
        red = m2, green = m1, blue = m1 + 6.0 * delta * (1.0 / 3.0 - hue);
    } else if (hue < 0.5) {
        red = m2, green = m1 + 6.0 * delta * (hue - 0.3333333333), blue = m1;
    } else if (hue < 0.6666666667) {
        red = m1 + 6.0 * delta * (2.0 / 3.0 - hue), green = m2, blue = m1;
    } else if (hue < 0.8333333333) {
        red = m1, green = m2, blue = m1 + 6.0 * delta * (hue - 2.0 / 3.0);
    } else {
        red = m1, green = m1 + 6.0 * delta * (1.0 - hue), blue = m2;
    }
    return (hls & 0xFF) << 24 | rounded_byte(std::min(red, 1.0), 255.0) << 16 |
           rounded_byte(std::min(green, 1.0), 255.0) << 8 | rounded_byte(std::min(blue, 1.0), 255.0);
}
