// brush/color_variability_params.h: the colour variability type (parameter
// 108, command 359 "Set Color Variability Type") and its three amounts, hue,
// saturation and value (parameters 35, 36, 34; under the RGB type the red,
// green and blue variability).
//
// The amounts keep 16.16 slider values here; the slider binding of the
// parameter table points the sliders at them. Amounts are clamped to the
// slider's range, 0 to 0.5; a type outside 0 to 3 is refused (nothing
// changes). User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

enum class ColorAmount : uint8_t { Hue, Saturation, Value };

// The amounts' slider range: 0 to 0.5.
constexpr OktFixed kMaxColorVariability = 0x8000;

// The slider value of an amount (16.16).
OktFixed& color_variability_value(ColorAmount amount);

// Stores the type, broadcasts it, enables the three amount controls for the
// HSV and RGB types (not while the stroke type is the image hose) and then
// gives them the pictures and labels of the type, records parameter 108,
// reselects the colour variability procedure, refreshes the colour controls
// and prepares the dab engine.
void change_color_variability_type(int16_t type);
// The execute operation of "color_variability_type": the change, the record
// of the value, and the change once more.
void play_color_variability_type(int16_t type);

// The commands' set operations: store the slider value and the field,
// prepare the dab engine, broadcast, reselect the colour procedure.
void set_hue_variability(OktFixed value);
void set_saturation_variability(OktFixed value);
void set_value_variability(OktFixed value);
// The commands' record operations, which are also the sliders' action
// callbacks: the field from the slider value, engine preparation, a
// broadcast (marking for redrawing), the colour controls, the record of the
// parameter, the colour procedure.
void record_hue_variability();
void record_saturation_variability();
void record_value_variability();
// The execute operations of "hue_variability_slider" and its two siblings:
// set, broadcast at once, refresh both colour controls and record.
void play_color_variability_amount(ColorAmount amount, OktFixed value);
