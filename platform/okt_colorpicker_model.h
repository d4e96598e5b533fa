// platform/okt_colorpicker_model.h: the colour picker's colour and how its
// controls map onto it.
//
// The picker chooses 8 bits a channel. It shows the colour twice: as red,
// green and blue numbers, and as hue and saturation (a square: hue across,
// saturation up) with value (a slider: bright at the top). Whichever the user
// touches last is exact: numbers typed stay as typed, and a click in the
// square or the slider keeps its hue, saturation and value even where the
// channels cannot tell them (the hue of a grey, the hue and saturation of
// black). Integer arithmetic only, so every backend draws the same pixels.
// Safe on any thread: no state outside the objects.
#pragma once
#include <cstdint>
#include <optional>

#include "platform/okt_types.h"

namespace okt_picker {

// Hue in six sectors of 256 steps: 0 red, 256 yellow, 512 green, 768 cyan,
// 1024 blue, 1280 magenta, back to red at 1536.
constexpr int kHueSteps = 1536;

struct Rgb8 {
    uint8_t red = 0, green = 0, blue = 0;
    friend constexpr bool operator==(const Rgb8&, const Rgb8&) = default;
};

struct Hsv {
    int16_t hue = 0;   // 0 .. kHueSteps - 1
    uint8_t sat = 0;   // 0 grey .. 255 pure
    uint8_t value = 0; // 0 black .. 255 bright
    friend constexpr bool operator==(const Hsv&, const Hsv&) = default;
};

// Each channel rounded to the nearest of 0 .. 255 (x / 257).
Rgb8 narrow(const OktRGBColor& color);
// Each channel x 257, so 255 becomes 65535.
OktRGBColor widen(Rgb8 color);
// 0x00RRGGBB, the screen's pixel word.
constexpr uint32_t pixel_of(Rgb8 c)
{
    return uint32_t(c.red) << 16 | uint32_t(c.green) << 8 | c.blue;
}

// The channels of a hue, saturation and value, each rounded to the nearest.
Rgb8 hsv_to_rgb(Hsv hsv);
// The hue, saturation and value of a colour; where the colour leaves the hue
// (a grey) or the hue and saturation (black) open, those of `previous` stay.
Hsv rgb_to_hsv(Rgb8 rgb, Hsv previous);

// The square and the slider, in pixels.
constexpr int16_t kSquareWidth = 256;
constexpr int16_t kSquareHeight = 128;
constexpr int16_t kSliderHeight = kSquareHeight;

// A point of the square (local to it; outside points are taken at the
// nearest edge) sets the hue (left to right) and the saturation (bottom to
// top); the value stays.
Hsv at_square(Hsv current, OktPoint local);
// A height on the slider (local; clamped) sets the value: 255 at the top row,
// 0 at the bottom one.
Hsv at_slider(Hsv current, int16_t v);
// Where the marks of `hsv` stand: the point of the square that gives its hue
// and saturation, and the slider row that gives its value.
OktPoint square_mark(Hsv hsv);
int16_t slider_mark(Hsv hsv);
// The colours drawn: the square's pixel (h, v) shows its hue and saturation
// at full value; the slider's row v shows the current hue and saturation at
// that row's value.
Rgb8 square_color(int16_t h, int16_t v);
Rgb8 slider_color(Hsv current, int16_t v);

// A channel field's text (a counted string) as a channel: digits only, empty
// or anything else gives nothing; numbers above 255 give 255.
std::optional<uint8_t> parse_channel(const uint8_t* text);
// A channel as a field shows it: decimal, counted.
void channel_text(uint8_t channel, uint8_t* text);

// The colour being chosen.
class ColorModel {
  public:
    explicit ColorModel(Rgb8 start) : rgb_(start), hsv_(rgb_to_hsv(start, Hsv{})) {}

    Rgb8 rgb() const { return rgb_; }
    Hsv hsv() const { return hsv_; }

    enum Channel : uint8_t { kRed, kGreen, kBlue };
    // A number typed into a channel field.
    void set_channel(Channel channel, uint8_t value);
    // A click or drag in the square or on the slider.
    void pick_square(OktPoint local);
    void pick_slider(int16_t v);

  private:
    void set_hsv(Hsv hsv);

    Rgb8 rgb_;
    Hsv hsv_;
};

} // namespace okt_picker
