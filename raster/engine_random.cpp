// raster/engine_random.cpp: the engine's Park-Miller generator.
#include "raster/engine_random.h"

#include "toolkit/random.h"
#include "toolkit/system_services.h"

int32_t g_engineRandomState = 0;
uint8_t g_engineRandomSeeded = 0;

int32_t engine_random_seed_from_ticks(uint32_t ticks)
{
    // 2^31 - 1 is outside the state's range too: the step would keep it forever.
    const auto seed = int32_t(ticks);
    return seed <= 0 || seed == 0x7FFFFFFF ? 0x1234567 : seed;
}

int32_t engine_random_next()
{
    if (!g_engineRandomSeeded) {
        g_engineRandomState = engine_random_seed_from_ticks(tick_count_16());
        g_engineRandomSeeded = 1;
    }
    g_engineRandomState = park_miller_step(g_engineRandomState);
    return g_engineRandomState;
}

void engine_random_set_seed(int32_t seed)
{
    g_engineRandomState = seed <= 0 || seed == 0x7FFFFFFF ? 0x1234567 : seed;
    g_engineRandomSeeded = 1;
}

double engine_random_unit()
{
    // In double the product is exact, so the state 2^31 - 2 stays below 1.
    return engine_random_next() * 0x1p-31;
}
