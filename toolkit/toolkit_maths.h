// toolkit/toolkit_maths.h: fast square roots and the ANSI-style linear congruential generator.
#pragma once
#include <cstdint>

// Square root of x, or 0.0 when x is below `threshold` (a NaN is not below anything and
// yields NaN). Bit-level first guess, one combined step and two Newton steps in extended
// precision; with half = 0.5 and three = 3.0 the result matches the exact root to about full
// double precision for positive normal x. Callers pass 1e-38, 0.5f, 3.0f.
double fast_sqrt(double x, double threshold, float half, float three);

// Reciprocal square root of x by the same steps, without a threshold test: 0 gives a large
// finite value. The second argument is not used; callers pass 1e-38 there as well.
double fast_rsqrt(double x, double unused, float half, float three);

// state x 1103515245 + 12345, modulo 2^32.
uint32_t lcg_next(uint32_t state);

// The toolkit's own generator state starts at 0. One thread only.
void lcg_seed(uint32_t value);
// Advances the global state with lcg_next and returns the new state.
uint32_t lcg_random();
