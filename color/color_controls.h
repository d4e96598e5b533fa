// color/color_controls.h: the palette side of the current colours: the
// swatches and read-outs refreshed by state id, the three colour sliders in
// RGB or HLS, and the read-out modes. User-interface thread only.
#pragma once
#include <cstdint>

// State ids the current colours broadcast to.
constexpr int kStateBackgroundColor = 4;
constexpr int kStateColorBlue = 93;
constexpr int kStateColorGreen = 94;
constexpr int kStateColorHue = 95;
constexpr int kStateColorRed = 97;
constexpr int kStateColorSaturation = 98;
constexpr int kStateColorValue = 100;
constexpr int kStateCurrentColor = 126;
constexpr int kStateFillPreview = 128;
constexpr int kStateCurrentColor2 = 202;
constexpr int kStatePrintableColorOnly = 283;
constexpr int kStateInfoTopLeft = 363;
constexpr int kStateInfoBottomRight = 364;
constexpr int kStateFillSelector = 369;

// Redraws the swatches of the primary (126, 202, 128, and 369 while the fill
// source is the current colour) or the secondary colour (4).
void refresh_color_controls(bool primary, int16_t mode);
// Sends the active slot's components to the read-outs.
void show_color_numbers(int16_t mode);
// Sets the slider values from the active slot and sends the changed ones.
void sync_color_sliders();

// The slider values: the 8-bit components << 16, first to third.
extern int32_t color_slider_values[3];
// A slider moved: stores its 16.16 value (index 0 red or hue, 1 green or
// saturation, 2 blue or lightness) and sends it to its state.
void set_color_slider(int index, int32_t value);
// Applies the three slider values to the active slot.
void apply_color_sliders();

int16_t color_info_mode();
bool color_sliders_show_hsv();
// "Toggle Color Info HSV": the sliders switch between RGB and HLS.
void toggle_color_info_hsv();
// "Toggle HSV RGB Square": the read-out mode advances (hexadecimal with a modifier).
void toggle_hsv_rgb_square(uint16_t modifiers);
