// raster/colour_spaces.cpp: packed RGB to and from hue, lightness and
// saturation (8-bit and 12-bit) and the compositing methods' packed HSV.
#include "raster/pixel_colour.h"

#include <algorithm>

namespace {

// The three channels of a packed pixel with their extremes.
struct Channels {
    int32_t red, green, blue;
    int32_t largest, smallest;
};

Channels channels_of(uint32_t pixel)
{
    const int32_t red = int32_t((pixel >> 16) & 0xFF);
    const int32_t green = int32_t((pixel >> 8) & 0xFF);
    const int32_t blue = int32_t(pixel & 0xFF);
    return {red, green, blue, std::max({red, green, blue}), std::min({red, green, blue})};
}

// Which third of the hue circle a colour lies in, by its largest channel (red
// tested first, then green, so ties go to red), and the difference of the
// other two channels that places it inside that third.
struct HueThird {
    enum Third { kBlue, kRed, kGreen } third;
    int32_t difference;
};

HueThird hue_third(const Channels& c)
{
    if (c.red == c.largest)
        return {HueThird::kRed, c.green - c.blue};
    if (c.green == c.largest)
        return {HueThird::kGreen, c.blue - c.red};
    return {HueThird::kBlue, c.red - c.green};
}

} // namespace

// ---- 8-bit HLS

uint32_t rgb_to_hls(uint32_t pixel)
{
    const Channels c = channels_of(pixel);
    const int32_t sum = c.largest + c.smallest;
    const int32_t lightness = (sum + 1) / 2;
    int32_t hue = 0;
    int32_t saturation = 0;
    if (c.largest != c.smallest) {
        const int32_t range = c.largest - c.smallest;
        saturation = std::min(range * 256 / (lightness <= 128 ? sum : 511 - sum), 255);
        // The thirds start at 2 and 4 ranges of the sixths count; the division
        // truncates toward zero and a negative hue wraps in the byte.
        const HueThird h = hue_third(c);
        const int32_t starts[] = {0, 2 * range, 4 * range};
        hue = (starts[h.third] + h.difference) * 256 / (6 * range);
    }
    return uint32_t(hue & 0xFF) << 24 | uint32_t(saturation) << 16 | uint32_t(lightness) << 8 | pixel >> 24;
}

uint32_t hls_to_rgb(uint32_t hls)
{
    const int32_t hue = int32_t(hls >> 24);
    const int32_t saturation = int32_t((hls >> 16) & 0xFF);
    const int32_t lightness = int32_t((hls >> 8) & 0xFF);
    int32_t high = lightness <= 128 ? ((saturation + 256) * lightness) >> 8
                                    : saturation + lightness - ((lightness * saturation) >> 8);
    int32_t low = 2 * lightness - high;
    // high >= low >= 0 for every word, so these divisions floor; the sector
    // ramps use the span before the limits below.
    const int32_t span = high - low;
    const int32_t ramp = 6 * span * hue / 255;
    high = std::min(high, 255);
    low = std::min(low, 255);

    int32_t red, green, blue;
    if (hue < 43) {
        red = low + ramp, green = low, blue = high;
    } else if (hue < 85) {
        red = high, green = low, blue = low + 2 * span - ramp;
    } else if (hue < 128) {
        red = high, green = low + (hue - 85) * 6 * span / 256, blue = low;
    } else if (hue < 171) {
        red = low + 4 * span - ramp, green = high, blue = low;
    } else if (hue < 213) {
        red = low, green = high, blue = low + ramp - 4 * span;
    } else {
        red = low, green = low + 6 * span - ramp, blue = high;
    }
    return (hls & 0xFF) << 24 | uint32_t(std::min(red, 255)) << 16 | uint32_t(std::min(green, 255)) << 8 |
           uint32_t(std::min(blue, 255));
}

// ---- 12-bit HLS

void rgb_to_hls12(uint32_t pixel, HLS12* out)
{
    const Channels c = channels_of(pixel);
    const int32_t sum = c.largest + c.smallest;
    int32_t hue = 0;
    int32_t saturation = 0;
    if (c.largest != c.smallest) {
        const int32_t range = c.largest - c.smallest;
        saturation = std::min((range << 12) / (sum <= 255 ? sum : 510 - sum), 4095);
        const HueThird h = hue_third(c);
        const int32_t starts[] = {0, 1365, -1365};
        hue = (((h.difference * 4096) / (6 * range)) + starts[h.third]) & 0xFFF;
    }
    out->hue = int16_t(hue);
    out->saturation = int16_t(saturation);
    out->lightness = int16_t((sum * 4095 + 255) / 510);
}

namespace {

// ceil(2^40 / d) for every divisor the 12-bit conversion meets: the
// saturation's 1..255 and the hue's 6 x range, 6..1530. For a numerator n
// with n x d < 2^40 (here n < 2^20), (n x m[d]) >> 40 is floor(n / d)
// exactly.
constexpr int kHls12ReciprocalShift = 40;
constexpr int kHls12LargestDivisor = 6 * 255;

struct Hls12Reciprocals {
    uint64_t m[kHls12LargestDivisor + 1] = {};
    constexpr Hls12Reciprocals()
    {
        for (int d = 1; d <= kHls12LargestDivisor; ++d)
            m[d] = ((uint64_t(1) << kHls12ReciprocalShift) + uint64_t(d) - 1) / uint64_t(d);
    }
};
constexpr Hls12Reciprocals kHls12Reciprocals;

inline int32_t hls12_divide(int32_t n, int32_t d)
{
    return int32_t((uint64_t(n) * kHls12Reciprocals.m[d]) >> kHls12ReciprocalShift);
}

// n / d truncated toward zero, as the C division the single conversion uses.
inline int32_t hls12_divide_signed(int32_t n, int32_t d)
{
    // The sign is taken off and put back arithmetically: it is as likely one
    // way as the other, so a branch would guess wrong half the time.
    const int32_t sign = n >> 31;
    const int32_t q = hls12_divide((n ^ sign) - sign, d);
    return (q ^ sign) - sign;
}

} // namespace

void rgb_to_hls12_row(const uint32_t* pixels, int32_t count, HLS12* out)
{
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t p = pixels[i];
        const int32_t red = int32_t((p >> 16) & 0xFF), green = int32_t((p >> 8) & 0xFF),
                      blue = int32_t(p & 0xFF);
        const int32_t largest = std::max(red, std::max(green, blue));
        const int32_t smallest = std::min(red, std::min(green, blue));
        const int32_t sum = largest + smallest;
        const int32_t range = largest - smallest;
        // The third and its difference as hue_third picks them (red first,
        // then green), by selection rather than by branch.
        const bool red_top = red == largest, green_top = green == largest;
        const int32_t difference = red_top ? green - blue : (green_top ? blue - red : red - green);
        const int32_t start = red_top ? 1365 : (green_top ? -1365 : 0);
        const int32_t divisor = range != 0 ? range : 1;
        const int32_t saturation =
            std::min(hls12_divide(range << 12, std::max(sum <= 255 ? sum : 510 - sum, 1)), 4095);
        const int32_t hue = (hls12_divide_signed(difference * 4096, 6 * divisor) + start) & 0xFFF;
        out[i].hue = int16_t(range != 0 ? hue : 0);
        out[i].saturation = int16_t(range != 0 ? saturation : 0);
        out[i].lightness = int16_t((sum * 4095 + 255) / 510);
    }
}

void hls12_to_rgb_row(const HLS12* hls, int32_t count, uint32_t* out)
{
    // Per sector of the hue circle: the ramp's steps as sign x hue + offset,
    // and which of low (0), high (1) or the ramp (2) each channel takes, as
    // in hls12_to_rgb's six cases.
    static constexpr int32_t kSign[6] = {1, -1, 1, -1, 1, -1};
    static constexpr int32_t kOffset[6] = {0, 1365, -1365, 2731, -2731, 4095};
    static constexpr uint8_t kRed[6] = {2, 1, 1, 2, 0, 0};
    static constexpr uint8_t kGreen[6] = {0, 0, 2, 1, 1, 2};
    static constexpr uint8_t kBlue[6] = {1, 2, 0, 0, 2, 1};
    for (int32_t i = 0; i < count; ++i) {
        const int32_t hue = std::clamp<int32_t>(hls[i].hue, 0, 4095);
        const int32_t saturation = std::clamp<int32_t>(hls[i].saturation, 0, 4095);
        const int32_t lightness = std::clamp<int32_t>(hls[i].lightness, 0, 4095);
        const int32_t upper = lightness <= 2048 ? ((saturation + 4096) * lightness) >> 12
                                                : saturation + lightness - ((saturation * lightness) >> 12);
        const int32_t lower = 2 * lightness - upper;
        const int32_t span6 = 6 * (upper - lower);
        const int32_t sector = int32_t(hue >= 683) + int32_t(hue >= 1365) + int32_t(hue >= 2048) +
                               int32_t(hue >= 2731) + int32_t(hue >= 3413);
        const int32_t steps = kSign[sector] * hue + kOffset[sector];
        const int32_t low = std::min(lower, 4095);
        const int32_t values[3] = {low, std::min(upper, 4095), std::min(low + ((steps * span6) >> 12), 4095)};
        out[i] = uint32_t(values[kRed[sector]] >> 4) << 16 | uint32_t(values[kGreen[sector]] >> 4) << 8 |
                 uint32_t(values[kBlue[sector]] >> 4);
    }
}

uint32_t hls12_to_rgb(const HLS12& hls)
{
    // The fields are documented 0..4095; others would carry into the next
    // channel of the packed result.
    const int32_t hue = std::clamp<int32_t>(hls.hue, 0, 4095);
    const int32_t saturation = std::clamp<int32_t>(hls.saturation, 0, 4095);
    const int32_t lightness = std::clamp<int32_t>(hls.lightness, 0, 4095);
    int32_t high = lightness <= 2048 ? ((saturation + 4096) * lightness) >> 12
                                     : saturation + lightness - ((saturation * lightness) >> 12);
    int32_t low = 2 * lightness - high;
    const int32_t span6 = 6 * (high - low);
    high = std::min(high, 4095);
    low = std::min(low, 4095);

    // The sector from 2048 runs 683 steps, one more than the others, and at
    // full saturation its ramp ends at 4097, which would carry into the next
    // byte of the result: the ramps stop at 4095.
    const auto ramp = [&](int32_t steps) { return std::min(low + ((steps * span6) >> 12), 4095); };
    int32_t red, green, blue;
    if (hue < 683) {
        red = ramp(hue), green = low, blue = high;
    } else if (hue < 1365) {
        red = high, green = low, blue = ramp(1365 - hue);
    } else if (hue < 2048) {
        red = high, green = ramp(hue - 1365), blue = low;
    } else if (hue < 2731) {
        red = ramp(2731 - hue), green = high, blue = low;
    } else if (hue < 3413) {
        red = low, green = high, blue = ramp(hue - 2731);
    } else {
        red = low, green = ramp(4095 - hue), blue = high;
    }
    return uint32_t(red >> 4) << 16 | uint32_t(green >> 4) << 8 | uint32_t(blue >> 4);
}

// ---- Packed HSV

uint32_t rgb_to_hsv_packed(uint32_t pixel)
{
    const Channels c = channels_of(pixel);
    const int32_t range = c.largest - c.smallest;
    int32_t hue = 0;
    int32_t saturation = 0;
    if (range != 0) {
        saturation = range * 255 / c.largest;
        // Green starts at 171 here (HLS rounds it down to 170); the blue third
        // may come out negative and wraps in the byte.
        const HueThird h = hue_third(c);
        const int32_t starts[] = {0, 85, 171};
        hue = h.difference * 256 / (6 * range) + starts[h.third];
    }
    return uint32_t(hue & 0xFF) << 24 | uint32_t(saturation) << 16 | uint32_t(c.largest) << 8 | pixel >> 24;
}

uint32_t hsv_packed_to_rgb(uint32_t hsv)
{
    const int32_t hue = int32_t(hsv >> 24);
    const int32_t saturation = int32_t((hsv >> 16) & 0xFF);
    const int32_t value = int32_t((hsv >> 8) & 0xFF);
    const int32_t chroma = saturation * value / 255;
    const int32_t low = value - chroma;
    // The sectors count down from 170 and 255 (not 171 and 256), so hues 170
    // and 171 are both pure green and 255 and 0 both pure blue.
    const auto ramp = [&](int32_t steps) { return low + ((6 * chroma * steps) >> 8); };
    int32_t red, green, blue;
    if (hue < 43) {
        red = ramp(hue), green = low, blue = value;
    } else if (hue < 85) {
        red = value, green = low, blue = ramp(85 - hue);
    } else if (hue < 128) {
        red = value, green = ramp(hue - 85), blue = low;
    } else if (hue < 171) {
        red = ramp(170 - hue), green = value, blue = low;
    } else if (hue < 213) {
        red = low, green = value, blue = ramp(hue - 171);
    } else {
        red = low, green = ramp(255 - hue), blue = value;
    }
    return (hsv & 0xFF) << 24 | uint32_t(red) << 16 | uint32_t(green) << 8 | uint32_t(blue);
}
