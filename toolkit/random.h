// toolkit/random.h: the program-wide Park-Miller random generator.
//
// Brush dynamics, jitter, dithering and effects all draw from this one state.
// Callers that must not disturb the sequence (previews, bristle preparation)
// save g_randomState and g_randomSeeded and restore both afterwards; a caller
// may also store a seed in 1 .. 2^31 - 2 and set the flag itself.
// User-interface thread only: the globals are not guarded.
#pragma once
#include <cstdint>

extern int32_t g_randomState;  // 1 .. 2^31 - 2 once seeded
extern uint8_t g_randomSeeded; // 0 until the first use seeds the state

// The state; the first use seeds it from the tick count (random_seed_from_ticks).
int32_t random_state();
// The seed a tick count gives: the count itself, or 0x1234567 when that is 0.
int32_t random_seed_from_ticks(uint32_t ticks);
// One Park-Miller step from `state` (16807 x state mod 2^31 - 1), without
// touching the program's state: the engines' own generators step through it
// too, several times a drop, so it is inline. A state in range takes the
// product's two halves (2^31 is 1 modulo 2^31 - 1); any other a caller may
// have stored takes Schrage's method, as it always did.
int32_t park_miller_step_schrage(int32_t state);
inline int32_t park_miller_step(int32_t state)
{
    constexpr uint32_t kModulus = 0x7FFFFFFF;
    if (state <= 0 || uint32_t(state) >= kModulus)
        return park_miller_step_schrage(state);
    const uint64_t product = uint64_t(16807) * uint32_t(state);
    uint32_t next = uint32_t(product & kModulus) + uint32_t(product >> 31);
    if (next >= kModulus)
        next -= kModulus;
    return int32_t(next);
}
// Advances the state one Park-Miller step (16807 mod 2^31 - 1, by Schrage's
// method) and returns the new state.
int32_t random_next();
// Advances and returns (state >> 15) & 0xFFFF: a fraction 0..0xFFFF of 1.0.
int32_t random_word();
// 0..0x10000, small values most likely: twice the distance of the mean of
// three random words from 0x8000.
int32_t random_triangular();
