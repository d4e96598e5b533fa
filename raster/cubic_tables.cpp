/*
 * Builds two lookup tables of interpolation weights, once each, and hands out pointers to them.
 * The 16-bit build calls the float build first, so its success means both tables exist. A global
 * is set only after its table is filled, so the getters return null or a complete table. The init
 * functions may be called again: an existing table is kept, and after a failed allocation the next
 * call tries again.
 */
#include "raster/cubic_tables.h"

#include "platform/okt_memory.h"

namespace {

float* g_cubic_table = nullptr;
int16_t* g_cubic_table16 = nullptr;

} // namespace

bool cubic_table_init()
{
    if (g_cubic_table != nullptr)
        return true;
    auto* table = reinterpret_cast<float*>(OktNewPtr(int32_t(kCubicPhases * 4 * sizeof(float))));
    if (table == nullptr)
        return false;
    for (int i = 0; i < kCubicPhases; ++i) {
        // Each product in extended precision, stored rounded to single precision.
        const long double x = static_cast<long double>(i) / kCubicPhases;
        table[4 * i + 0] = float(-x * (x - 1) * (x - 2) / 6);
        table[4 * i + 1] = float((x + 1) * (x - 1) * (x - 2) / 2);
        table[4 * i + 2] = float(-x * (x + 1) * (x - 2) / 2);
        table[4 * i + 3] = float(x * (x + 1) * (x - 1) / 6);
    }
    g_cubic_table = table;
    return true;
}

bool cubic_table16_init()
{
    if (!cubic_table_init())
        return false;
    if (g_cubic_table16 != nullptr)
        return true;
    auto* table = reinterpret_cast<int16_t*>(OktNewPtr(int32_t(kCubicPhases16 * 4 * sizeof(int16_t))));
    if (table == nullptr)
        return false;
    for (int i = 0; i < kCubicPhases16; ++i) {
        // Phase i / 256 in extended precision, times 8192, truncated toward zero.
        const long double x = static_cast<long double>(i) / kCubicPhases16;
        // At i = 128, x is 0.5 and the weights are -0.0625, 0.5625, 0.5625, -0.0625, stored as
        // -512, 4608, 4608, -512.
        const long double w[4] = {-x * (x - 1) * (x - 2) / 6, (x + 1) * (x - 1) * (x - 2) / 2,
                                  -x * (x + 1) * (x - 2) / 2, x * (x + 1) * (x - 1) / 6};
        for (int k = 0; k < 4; ++k)
            table[4 * i + k] = int16_t(w[k] * kCubicOne16);
    }
    g_cubic_table16 = table;
    return true;
}

const float* cubic_table()
{
    return g_cubic_table;
}

const int16_t* cubic_table16()
{
    return g_cubic_table16;
}
