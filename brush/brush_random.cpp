// brush/brush_random.cpp: the brush engines' minimal-standard generator.
#include "brush/brush_random.h"

#include "toolkit/random.h"
#include "toolkit/system_services.h"

ParkMillerRandom& ParkMillerRandom::Seed()
{
    const int32_t clock_seed = int32_t(tick_count_16());
    seed = clock_seed > 0 ? clock_seed : kDefaultSeed;
    scale = 0x1p-31f;
    // The offsets lie in about [-1/3, 1/3); filling them advances the
    // generator, so the engines' first draw is the 192nd value after the seed.
    for (float& entry : table)
        entry = float(double(Next()) * double(scale) * 0.6666667 - 0.3333333);
    table_index = 0;
    return *this;
}

int32_t ParkMillerRandom::SetSeed(int32_t new_seed)
{
    // 2^31 - 1 is the modulus itself, which the step maps to itself forever:
    // like 0 and below it is no state, and a script could hand it over.
    seed = new_seed > 0 && new_seed != kModulus ? new_seed : kDefaultSeed;
    return new_seed;
}
