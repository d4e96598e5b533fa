// toolkit/fixed_math.h: 16.16 and 2.30 fixed-point arithmetic.
//
// 16.16: 0x10000 = 1.0. 2.30 ("frac"): 0x40000000 = 1.0. Products are formed
// in 64 bits. Divisions by zero, and quotients that do not fit, saturate to
// 0x7FFFFFFF or 0x80000000 by the sign of the result (a zero dividend counts
// as positive), as the framework's own divisions do.
#pragma once
#include <cstdint>

// (a x b + 0x8000) >> 16, the low 32 bits: the rounded product of two 16.16 values.
int32_t fixed_mul_round(int32_t a, int32_t b);
// (a << 16) / b, truncated toward zero.
int32_t fixed_div(int32_t a, int32_t b);
// (a x b) >> 30 without rounding, the low 32 bits: a 2.30 product, or a value
// of any unit times a 2.30 factor.
int32_t frac_mul(int32_t a, int32_t b);
// (a << 30) / b, truncated toward zero.
int32_t frac_div(int32_t a, int32_t b);
// Square root of a 2.30 value (read as unsigned) in 2.30, truncated.
int32_t frac_sqrt(int32_t x);

// Length of the 16.16 vector (a, b); the longer side as it is when the
// shorter one is below 8 (8/65536). Saturates at 0x7FFFFFFF.
int32_t fixed_hypot(int32_t a, int32_t b);
// (base / 65536) ^ (exponent / 65536); 0 when base <= 20 (20/65536).
int32_t fixed_pow(int32_t base, int32_t exponent);
// e ^ (x / 65536).
int32_t fixed_exp(int32_t x);
// ln(x / 65536); 0x80000000 when x <= 0.
int32_t fixed_log(int32_t x);

// A real result as 16.16: above 0x7FFFFFFF / 65536 gives 0x7FFFFFFF, below
// -32768 gives 0x80000000, otherwise y x 65536 + 0.5 truncated toward zero
// (so negative values round up by a half). NaN gives 0.
int32_t fixed_from_double(double y);

// a / b as 16.16, computed in double precision and rounded to nearest, ties
// to even; b = 0 and results that do not fit saturate.
int32_t fixed_ratio(int32_t a, int32_t b);
