#include "toolkit/random.h"

#include <cstdlib>

#include "platform/okt_time.h"

int32_t g_randomState = 0;
uint8_t g_randomSeeded = 0;

namespace {

constexpr int32_t kModulus = 0x7FFFFFFF; // 2^31 - 1
constexpr int32_t kDefaultSeed = 0x1234567;

} // namespace

int32_t random_seed_from_ticks(uint32_t ticks)
{
    // Reduced into the generator's range so that a long-running clock cannot
    // give a state the step never leaves (2^31 - 1) or a negative one.
    const int32_t seed = int32_t(ticks % uint32_t(kModulus));
    return seed == 0 ? kDefaultSeed : seed;
}

int32_t random_state()
{
    if (!g_randomSeeded) {
        g_randomState = random_seed_from_ticks(OktTickCount());
        g_randomSeeded = 1;
    }
    return g_randomState;
}

int32_t park_miller_step_schrage(int32_t s)
{
    constexpr int32_t a = 16807, q = 127773, r = 2836; // q = m div a, r = m mod a
    // Schrage's split keeps an in-range state within 32 bits; 64 bits only
    // guard against a caller having stored a state outside the range.
    int64_t next = int64_t(a) * (s % q) - int64_t(r) * (s / q);
    if (next <= 0)
        next += kModulus;
    return int32_t(next);
}

int32_t random_next()
{
    g_randomState = park_miller_step(random_state());
    return g_randomState;
}

int32_t random_word()
{
    return (random_next() >> 15) & 0xFFFF;
}

int32_t random_triangular()
{
    const int32_t sum = random_word() + random_word() + random_word();
    return 2 * std::abs(sum / 3 - 0x8000);
}
