// raster/dither_tables.cpp: the three noise rings and their construction.
#include "raster/dither_tables.h"

#include <array>

#include "toolkit/random.h"

namespace {

constexpr int32_t kStored = kDitherEntries + kDitherWindow - 1;
constexpr int32_t kPairs = (kDitherEntries + 1) / 2; // entries 0..95 start at even values

int32_t g_values[kStored];
alignas(8) DitherLanes4 g_lanes4[kStored];
alignas(16) DitherLanes8 g_lanes8[kStored];

// The vector rings carry the noise at the 64ths of a level the vector formula
// rounds at.
uint16_t lane_value(int32_t value)
{
    return uint16_t(value >> 9);
}

// The value index of the first half of pairs entry `entry`: the even values
// first, then the odd ones; entry 95 pairs value 190 with value 0.
int32_t pair_start(int32_t entry)
{
    return entry < kPairs ? 2 * entry : 2 * (entry - kPairs) + 1;
}

// The ring's first entries again behind its end, for row kernels.
template <class Entry> void repeat_head(Entry* ring)
{
    for (int32_t i = kDitherEntries; i < kStored; ++i)
        ring[i] = ring[i - kDitherEntries];
}

} // namespace

DitherRing<int32_t> g_dither_table{g_values, g_values, g_values + kDitherEntries};
DitherRing<DitherLanes4> g_dither_table_x4{g_lanes4, g_lanes4, g_lanes4 + kDitherEntries};
DitherRing<DitherLanes8> g_dither_table_pairs{g_lanes8, g_lanes8, g_lanes8 + kDitherEntries};

void dither_tables_fill(const int32_t* values)
{
    for (int32_t i = 0; i < kDitherEntries; ++i) {
        g_values[i] = values[i];
        const uint16_t lane = lane_value(values[i]);
        g_lanes4[i] = {{lane, lane, lane, lane}};
    }
    for (int32_t i = 0; i < kDitherEntries; ++i) {
        const int32_t first = pair_start(i);
        const uint16_t a = lane_value(values[first]);
        const uint16_t b = lane_value(values[(first + 1) % kDitherEntries]);
        g_lanes8[i] = {{a, a, a, a, b, b, b, b}};
    }
    repeat_head(g_values);
    repeat_head(g_lanes4);
    repeat_head(g_lanes8);
    g_dither_table.cursor = g_dither_table.base;
    g_dither_table_x4.cursor = g_dither_table_x4.base;
    g_dither_table_pairs.cursor = g_dither_table_pairs.base;
}

bool dither_tables_init()
{
    // A low 15-bit word above 21845 is drawn again, so the words are uniform
    // on 0..21845 and the thresholds on 1/6 .. 5/6 of a level.
    std::array<int32_t, kDitherEntries> values;
    for (int32_t& value : values) {
        int32_t low = 0;
        do
            low = random_word() & 0x7FFF;
        while (low > 0x5555);
        value = low + 0x1555;
    }
    dither_tables_fill(values.data());
    return true;
}
