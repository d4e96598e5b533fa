// toolkit/rounding.h: rounding of reals to integers.
//
// Every rule works on the exact value (floats are widened to double before a
// half is added). Values beyond the range of the intermediate integer
// saturate and NaN gives 0; the 16-bit results then keep the low 16 bits as
// the rules say.
#pragma once
#include <cstdint>

// Halves away from zero: x + 0.5 (x >= 0) or x - 0.5, truncated toward zero.
int64_t round_float_to_long(float x);
// Nearest integer with halves toward zero: 2.5 -> 2, -2.5 -> -2, 2.6 -> 3.
int32_t round_double_to_int(double x);
// floor(x + 0.5) (halves upward), the low 16 bits: -2.5 -> -2.
int16_t round_float_to_u16(float x);

// The float truncated toward zero to 16 bits, then corrected by one toward
// the floor or the ceiling (in 16-bit arithmetic).
int16_t floor_to_short(float x);
int16_t ceil_to_short(float x);
// floor(x + 0.5) as a 16-bit integer (halves round up: 2.5 -> 3, -0.5 -> 0).
int16_t round_to_short(float x);
