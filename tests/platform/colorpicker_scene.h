// tests/platform/colorpicker_scene.h: where the colour picker's parts lie on
// the screen when it opens at kWhere, so that tests can play the user's
// clicks and keys on it, on the headless and on the X11 backend alike.
#pragma once
#include <cstdint>

#include "platform/okt_colorpicker_model.h"
#include "platform/okt_types.h"

namespace picker_scene {

// The dialog's content top-left (global) and the colour it starts on:
// 128, 64, 32 in 8-bit channels.
constexpr OktPoint kWhere{60, 100};
constexpr OktRGBColor kStart{0x8080, 0x4040, 0x2020};

// A point of the dialog (local) on the screen.
constexpr OktPoint at(int v, int h)
{
    return OktPoint{int16_t(kWhere.v + v), int16_t(kWhere.h + h)};
}

// The items' rectangles in the layer's template, as the picker lays them out.
constexpr OktRect kSquare{34, 12, 34 + okt_picker::kSquareHeight, 12 + okt_picker::kSquareWidth};
constexpr OktRect kSlider{34, 280, 34 + okt_picker::kSliderHeight, 304};
constexpr OktRect kOK{204, 328, 224, 408};
constexpr OktRect kCancel{204, 236, 224, 316};
constexpr OktRect kNewSwatch{50, 320, 80, 408};
constexpr OktRect kOldSwatch{80, 320, 110, 408};
// The whole dialog with its frame, for pictures.
constexpr OktRect kDialogArea{int16_t(kWhere.v - 2), int16_t(kWhere.h - 2), int16_t(kWhere.v + 242),
                              int16_t(kWhere.h + 422)};

constexpr OktPoint centre(const OktRect& local)
{
    return at((local.top + local.bottom) / 2, (local.left + local.right) / 2);
}
// The point of the square that picks (hue, saturation) of that pixel.
constexpr OktPoint in_square(int h, int v)
{
    return at(kSquare.top + v, kSquare.left + h);
}
constexpr OktPoint on_slider(int v)
{
    return at(kSlider.top + v, (kSlider.left + kSlider.right) / 2);
}

} // namespace picker_scene
