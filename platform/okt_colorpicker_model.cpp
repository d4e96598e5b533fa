/*
 * Converts a colour between 16-bit channels, 8-bit channels and hue, saturation and value, and
 * maps mouse points and field text onto it. ColorModel holds the 8-bit and the hue forms side by
 * side: a typed channel is stored in rgb_ and hsv_ is worked out from it, a pick is stored in hsv_
 * and rgb_ is worked out. The form the user set is not converted back, so rounding does not pile
 * up over repeated edits.
 */
#include "platform/okt_colorpicker_model.h"

#include <algorithm>

namespace okt_picker {

namespace {

// num / den rounded to the nearest, halves away from zero; den > 0.
constexpr int round_div(int num, int den)
{
    // Division truncates toward zero, so a negative is rounded as its positive: -3 / 2 gives -((3
    // + 1) / 2) = -2, where (-3 + 1) / 2 would give -1.
    return num >= 0 ? (num + den / 2) / den : -((-num + den / 2) / den);
}

// A level of 0 .. 255 spread over `rows` rows: 255 at row 0, 0 at the last.
uint8_t level_at_row(int16_t v, int16_t rows)
{
    // Needs at least two rows, as rows - 1 is the divisor. With 128 rows, row 64 gives 255 * 63 /
    // 127, rounded to 126.
    const int row = std::clamp<int>(v, 0, rows - 1);
    return uint8_t(round_div(255 * (rows - 1 - row), rows - 1));
}

int16_t row_of_level(uint8_t level, int16_t rows)
{
    // The inverse of level_at_row: level 126 of 128 rows gives 127 - 63 = row 64. Two levels may
    // share a row.
    return int16_t(rows - 1 - round_div(level * (rows - 1), 255));
}

} // namespace

Rgb8 narrow(const OktRGBColor& color)
{
    auto channel = [](uint16_t c) { return uint8_t((uint32_t(c) + 128) / 257); };
    return Rgb8{channel(color.red), channel(color.green), channel(color.blue)};
}

OktRGBColor widen(Rgb8 color)
{
    return OktRGBColor{uint16_t(color.red * 257), uint16_t(color.green * 257), uint16_t(color.blue * 257)};
}

Rgb8 hsv_to_rgb(Hsv hsv)
{
    const int v = hsv.value;
    const int s = hsv.sat;
    // The high bits of the hue pick the sector, f is the place within it: p is the low channel, q
    // falls and t rises with f. Hue 128 at full saturation and value gives t = 128, so (255, 128,
    // 0).
    const int f = hsv.hue & 255;
    constexpr int kScale = 255 * 256;
    const auto p = uint8_t(round_div(v * (255 - s), 255));
    const auto q = uint8_t(round_div(v * (kScale - s * f), kScale));
    const auto t = uint8_t(round_div(v * (kScale - s * (256 - f)), kScale));
    const auto top = uint8_t(v);
    switch (hsv.hue >> 8) {
    case 0:
        return Rgb8{top, t, p};
    case 1:
        return Rgb8{q, top, p};
    case 2:
        return Rgb8{p, top, t};
    case 3:
        return Rgb8{p, q, top};
    case 4:
        return Rgb8{t, p, top};
    default:
        return Rgb8{top, p, q};
    }
}

Hsv rgb_to_hsv(Rgb8 rgb, Hsv previous)
{
    const int r = rgb.red, g = rgb.green, b = rgb.blue;
    const int high = std::max({r, g, b});
    const int range = high - std::min({r, g, b});
    Hsv out = previous;
    out.value = uint8_t(high);
    // The early returns also keep zero out of the divisors: high is 0 for black, range is 0 for a
    // grey.
    if (high == 0)
        return out;
    out.sat = uint8_t(round_div(255 * range, high));
    if (range == 0)
        return out;
    int hue = 0;
    if (high == r)
        hue = round_div(256 * (g - b), range);
    else if (high == g)
        hue = 512 + round_div(256 * (b - r), range);
    else
        hue = 1024 + round_div(256 * (r - g), range);
    // Reds leaning to blue come out negative: (255, 0, 128) gives -129, which wraps to 1407.
    out.hue = int16_t((hue + kHueSteps) % kHueSteps);
    return out;
}

Hsv at_square(Hsv current, OktPoint local)
{
    const int h = std::clamp<int>(local.h, 0, kSquareWidth - 1);
    // Six hue steps a column, so the last column gives 1530.
    current.hue = int16_t(h * kHueSteps / kSquareWidth);
    current.sat = level_at_row(local.v, kSquareHeight);
    return current;
}

Hsv at_slider(Hsv current, int16_t v)
{
    current.value = level_at_row(v, kSliderHeight);
    return current;
}

OktPoint square_mark(Hsv hsv)
{
    return OktPoint{row_of_level(hsv.sat, kSquareHeight), int16_t(hsv.hue * kSquareWidth / kHueSteps)};
}

int16_t slider_mark(Hsv hsv)
{
    return row_of_level(hsv.value, kSliderHeight);
}

Rgb8 square_color(int16_t h, int16_t v)
{
    return hsv_to_rgb(at_square(Hsv{0, 0, 255}, OktPoint{v, h}));
}

Rgb8 slider_color(Hsv current, int16_t v)
{
    return hsv_to_rgb(at_slider(current, v));
}

std::optional<uint8_t> parse_channel(const uint8_t* text)
{
    if (text[0] == 0)
        return std::nullopt;
    int number = 0;
    for (int i = 1; i <= text[0]; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        // The cap stops a long run of digits from overflowing while the rest is still checked.
        number = std::min(number * 10 + (text[i] - '0'), 1000);
    }
    return uint8_t(std::min(number, 255));
}

void channel_text(uint8_t channel, uint8_t* text)
{
    char digits[3];
    int n = 0;
    // Runs at least once, so 0 shows as "0"; digits come lowest first and are reversed below. The
    // text needs up to 4 bytes.
    do {
        digits[n++] = char('0' + channel % 10);
        channel = uint8_t(channel / 10);
    } while (channel != 0);
    text[0] = uint8_t(n);
    for (int i = 0; i < n; ++i)
        text[1 + i] = uint8_t(digits[n - 1 - i]);
}

void ColorModel::set_channel(Channel channel, uint8_t value)
{
    switch (channel) {
    case kRed:
        rgb_.red = value;
        break;
    case kGreen:
        rgb_.green = value;
        break;
    case kBlue:
        rgb_.blue = value;
        break;
    }
    // Passing the old hsv_ keeps the hue while the typed numbers pass through a grey.
    hsv_ = rgb_to_hsv(rgb_, hsv_);
}

void ColorModel::pick_square(OktPoint local)
{
    set_hsv(at_square(hsv_, local));
}

void ColorModel::pick_slider(int16_t v)
{
    set_hsv(at_slider(hsv_, v));
}

void ColorModel::set_hsv(Hsv hsv)
{
    hsv_ = hsv;
    rgb_ = hsv_to_rgb(hsv);
}

} // namespace okt_picker
