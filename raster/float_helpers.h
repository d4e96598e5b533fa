// raster/float_helpers.h: the float helpers of the rendering engine.
//
// The 16-bit floor, ceiling and rounding (floor_to_short, ceil_to_short,
// round_to_short) are the toolkit's, declared in toolkit/rounding.h; the
// 32-bit ones below follow the same rules. Values beyond the 32-bit range
// saturate and NaN gives 0. Safe on any thread.
#pragma once
#include <cstdint>

#include "toolkit/rounding.h"

// One Halley step for sqrt(d) from a guess made by halving the exponent,
// then one Newton step for its reciprocal: with b = 0.5 and c = 3 (what every
// caller passes) the result is 1 / sqrt(d) to float precision. d > 0.
double rsqrt_correction(double d, float b, float c);

// The largest integer <= x, the smallest >= x, and floor(x + 0.5) (halves
// round up: 2.5 -> 3, -0.5 -> 0, -1.5 -> -1).
int32_t floor_to_int(float x);
int32_t ceil_to_int(float x);
int32_t round_to_int(float x);

// The least time, in 60-Hz ticks, between two updates of the text tool at
// nearly the same pointer position: 32.
int32_t repeat_click_ticks();
