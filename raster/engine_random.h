// raster/engine_random.h: the rendering engine's own random generator (the
// dissolve compositing method, the brush engine, wet media, stroke scatter).
//
// A Park-Miller minimal standard generator, separate from toolkit/random.h.
// It seeds itself from the tick count on first use and is never reseeded.
// User-interface thread only: the globals are not guarded; tests may store a
// state in 1 .. 2^31 - 2 and set the seeded flag themselves.
#pragma once
#include <cstdint>

extern int32_t g_engineRandomState;  // 1 .. 2^31 - 2 once seeded
extern uint8_t g_engineRandomSeeded; // 0 until the first use

// The seed a tick count (tick_count_16) gives: the count taken as a signed
// value, or 0x1234567 when that is not a state (0, negative or 2^31 - 1).
int32_t engine_random_seed_from_ticks(uint32_t ticks);
// Advances the state one step (16807 x s mod 2^31 - 1) and returns the new
// state; the first call already gives the successor of the seed.
int32_t engine_random_next();
// Advances the state and returns it x 2^-31: a value in (0, 1).
double engine_random_unit();
// Restarts the generator at `seed` (one that is no state gives 0x1234567), as
// a script's start_random does when it is recorded and when it is played,
// so that what the engine draws after it (water-colour diffusion, dissolve)
// comes out the same in a replay.
void engine_random_set_seed(int32_t seed);
