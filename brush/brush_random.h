// brush/brush_random.h: the brush engines' random source.
//
// A minimal-standard generator (multiplier 16807, modulus 2^31 - 1) with a
// table of 191 small offsets filled when it is seeded from the clock. The
// engine context owns one instance; its seed is what a script records and
// restores, so a replayed stroke draws the same values.
#pragma once
#include <cstdint>

#include "toolkit/random.h"

class ParkMillerRandom {
  public:
    static constexpr int kTableSize = 191;
    static constexpr int32_t kDefaultSeed = 0x1234567;
    static constexpr int32_t kModulus = 0x7FFFFFFF;

    // Seeds from the clock (tick count / 16, or kDefaultSeed when that is 0
    // or less) and fills the table, which advances the generator 191 steps.
    ParkMillerRandom& Seed();
    // Stores `seed`, or kDefaultSeed when it is no state (0 or less, or
    // 2^31 - 1); returns `seed`. The table and its index stay as they are.
    int32_t SetSeed(int32_t new_seed);
    // The next value, 1 to 2^31 - 2, which is also the new seed.
    int32_t Next()
    {
        seed = park_miller_step(seed);
        return seed;
    }

    int32_t seed = kDefaultSeed;
    int16_t table_index = 0;
    float scale = 0x1p-31f; // 4.656613e-10: Next() x scale lies in (0, 1)
    float table[kTableSize] = {};
};

// The seed word of the context's brush random source, which start_random
// records. The context is created on first use.
int32_t brush_random_seed();
// Reseeds the context's brush random source (a seed that is no state means
// 0x1234567), so a replayed script draws the same values.
void brush_random_set_seed(int32_t seed);
