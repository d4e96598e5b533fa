// brush/size_params.h: the brush size on its logarithmic scale, the size
// range and size step, and the angle and thinness parameters.
//
// Slider values (16.16, kept in brush_fixed_parameters and re-derived by
// refresh_brush_parameters whenever a variant becomes current):
//   L radius_ln            ln of the largest radius (the size slider)
//   C size_log_center      ln of the geometric mean of smallest and largest
//   H size_log_half_width  half of ln(largest / smallest), 0 or more
//   P min_radius_fraction  smallest radius as a fraction of the largest
//   S radius_log           the size step, 1.01 to 2.0
// with L = C + H, radius = e^L and min-radius-fraction = e^(-2H) after a
// refresh and after set_size_centre or set_size_half_range. The angles are
// radians. User-interface thread only.
#pragma once
#include <cstdint>

struct ScriptPlayer;

// The largest accepted log size (the size slider's maximum, ln 750).
constexpr int32_t kSizeLogMaximum = 0x69EBD;

// ---- Size

// L := v, broadcast, then apply_brush_size (command 336).
void set_size_log(int32_t value);
// radius := e^L, prepares the engine, redraws the dab preview and the size control.
void apply_brush_size();
// Records the radius as parameter 105, then rebuilds the dab when stale.
void record_brush_size();
// radius := v pixels (16.16); L := ln radius.
void set_brush_size(int32_t radius);
// C := v; the radius and fraction follow C and H.
void set_size_centre(int32_t value);
// H := v; the radius and fraction follow C and H.
void set_size_half_range(int32_t value);
// P := v (a fraction, 16.16) and H from it (command 337, id 106).
void set_plus_or_minus_size(int32_t value);
void record_plus_or_minus_size();
void plus_or_minus_size_slider_action();
// S := v (command 338, id 27).
void set_percent_of_size(int32_t value);
void record_percent_of_size();
void percent_of_size_slider_action();
// The slider action of command 336.
void size_slider_action();

// The execute operations of "size_slider" (25) and "max_size_slider" (105):
// the value scaled by the playback's size scale when it applies, then
// applied and recorded (id 25 records the centre it applied).
bool execute_size_centre(int32_t value, const ScriptPlayer* player);
bool execute_max_size(int32_t value, const ScriptPlayer* player);

// ---- Angles and thinness

void set_base_angle(int32_t value);
void record_base_angle();
void base_angle_slider_action();
void set_delta_angle(int32_t value);
void record_delta_angle();
void delta_angle_slider_action();
void set_angle_delta(int32_t value);
void record_angle_delta();
void angle_delta_slider_action();
void set_thinness(int32_t value);
void record_thinness();
void thinness_slider_action();

// ---- Slider display procedures: the 16.16 value as a counted string (256 bytes)

// Kind 2: the diameter of the largest dab, 2 e^v, "%3.1f".
void slider_text_size(int32_t value, uint8_t* text);
// Kind 9: the size range e^v, "%4.2f".
void slider_text_size_range(int32_t value, uint8_t* text);
// Kind 10: the size step as (step - 1) x 100, a whole number, "%" appended
// when `with_sign` is set.
void slider_text_size_step(int32_t value, bool with_sign, uint8_t* text);
// Kind 8: the resaturation taper distance e^v, "%4.1f".
void slider_text_resat_taper(int32_t value, uint8_t* text);
