// platform/okt_fixmath.h: the framework's 16.16 and 2.30 arithmetic, bit test
// and random numbers.
//
// Every result is computed from exact 64-bit integers (or a correctly rounded
// double for the transcendental functions) so that it is the same on every
// machine: golden images all over the program depend on these values.
// Results that do not fit saturate to 0x7FFFFFFF or 0x80000000.
#pragma once
#include "platform/okt_types.h"

// a x b / 65536, rounded half up ((a*b + 0x8000) >> 16).
OktFixed OktFixMul(OktFixed a, OktFixed b);
// a / b in 16.16, truncated toward zero; b = 0 gives the saturated value with a's sign.
OktFixed OktFixDiv(OktFixed a, OktFixed b);
// n / d in 16.16 for two integers, truncated toward zero (OktFixRatio(1, 100) = 655).
OktFixed OktFixRatio(int16_t n, int16_t d);

// a x f / 2^30, rounded half up; a keeps its units.
int32_t OktFracMul(int32_t a, OktFract f);
// a / b as a 2.30 fraction, truncated toward zero, saturating.
OktFract OktFracDiv(int32_t a, int32_t b);
// Square root of an unsigned 2.30 value, in 2.30: floor(sqrt(x << 30)).
OktFract OktFracSqrt(uint32_t x);
// Sine and cosine of a 16.16 angle in radians, as 2.30 fractions, rounded to nearest even.
OktFract OktFracSin(OktFixed angle);
OktFract OktFracCos(OktFixed angle);
// The angle of the vector (x, y), atan2(y, x), in 16.16 radians in (-pi, pi]; (0, 0) gives 0.
OktFixed OktFixATan2(int32_t x, int32_t y);

// Bit n of a bit string, counted from the most significant bit of the first
// byte. A negative n is before the string and answers false without reading.
bool OktBitTst(const void* bytes, int32_t n);

// A signed 16-bit pseudo-random value (Park-Miller minimal standard, seed 1 at start).
int16_t OktRandom();
// The generator's seed, as the framework keeps it in its system globals.
int32_t OktGetRandomSeed();
void OktSetRandomSeed(int32_t seed);
