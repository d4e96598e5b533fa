// brush/dab_builder_tables.cpp: the lookup tables of the profile masks: the
// grid of distances with the four profile curves, and the water-colour rim.
#include "brush/dab_builder_internal.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "brush/variant_record.h"
#include "materials/angle_tables.h"
#include "platform/okt_memory.h"

namespace {

constexpr int32_t kGridCells = kDistanceGridSide * kDistanceGridSide;
constexpr int32_t kProfileCurves = 4;
constexpr int32_t kTableBytes = kGridCells * 2 + kProfileCurves * kProfileCurveEntries;
static_assert(kTableBytes == 49670, "the distance-and-profile table's documented size");

// Coverage of profiles 1 to 4 at distance t from the centre (the rim at 1).
double profile_curve(int32_t profile, double t)
{
    switch (profile) {
    case kProfileCusp:
        return (1 - t) * (1 - t);
    case kProfileCubic:
        return 2 * t * t * t - 3 * t * t + 1;
    case kProfileLinear:
        return 1 - t;
    default: // kProfileRounded
        return 1 - t * t;
    }
}

uint8_t curve_byte(double v)
{
    return uint8_t(std::clamp(std::floor(v * 255 + 0.5), 0.0, 255.0));
}

// The block lives for the run once built.
OktHandle g_distance_profile_block = nullptr;

bool build_distance_profile_table()
{
    const OktHandle block = dab_alloc_handle(kTableBytes);
    if (block == nullptr)
        return false;
    uint16_t* grid = reinterpret_cast<uint16_t*>(*block);
    // The table-driven length in 16.16 of a vector counted in grid steps is
    // its length in 2.14 units of the rim when shifted right by 9
    // (65536 x 128 / 16384 = 512).
    for (int32_t j = 0; j < kDistanceGridSide; ++j)
        for (int32_t i = 0; i < kDistanceGridSide; ++i)
            grid[j * kDistanceGridSide + i] = uint16_t(table_vector_length(int16_t(i), int16_t(j)) >> 9);
    uint8_t* curves = reinterpret_cast<uint8_t*>(grid + kGridCells);
    for (int32_t p = 0; p < kProfileCurves; ++p)
        for (int32_t k = 0; k < kProfileCurveEntries; ++k)
            curves[p * kProfileCurveEntries + k] = curve_byte(profile_curve(p + 1, k / 4096.0));
    g_distance_profile_block = block;
    return true;
}

} // namespace

DistanceProfileTable distance_profile_table()
{
    if (g_distance_profile_block == nullptr && !build_distance_profile_table())
        return {};
    const uint16_t* grid = reinterpret_cast<const uint16_t*>(*g_distance_profile_block);
    return {grid, reinterpret_cast<const uint8_t*>(grid + kGridCells)};
}

int32_t table_distance(const uint16_t* grid, int64_t u, int64_t v)
{
    const uint64_t au = uint64_t(u < 0 ? -u : u), av = uint64_t(v < 0 ? -v : v);
    if (au >= 0x10000 || av >= 0x10000)
        return 0x4000;
    const int32_t i = int32_t(au >> 9), j = int32_t(av >> 9);
    const int32_t fx = int32_t(au & 0x1FF), fy = int32_t(av & 0x1FF);
    const uint16_t* p = grid + j * kDistanceGridSide + i;
    // Across, then down, each rounded to whole grid units: every product
    // stays within 32 bits, as the vector kernel needs.
    const int32_t top = (p[0] * (512 - fx) + p[1] * fx + 256) >> 9;
    const int32_t bottom = (p[kDistanceGridSide] * (512 - fx) + p[kDistanceGridSide + 1] * fx + 256) >> 9;
    return (top * (512 - fy) + bottom * fy + 256) >> 9;
}

void build_rim_table(uint8_t* table, double width)
{
    constexpr double kRise = 1.3; // the outer band, rising from the rim
    constexpr double pi = std::numbers::pi;
    const double high = std::min(width - 1, 4.0);
    const double middle = std::min(high, 2.0);
    for (int32_t i = 0; i < kRimTableEntries; ++i) {
        const double r = i / 16.0;
        if (r <= kRise) {
            // The low bit, cleared here and set everywhere else, tells the
            // rising band from the inside.
            table[i] = curve_byte((std::sin(r / kRise * pi - pi / 2) + 1) / 2) & 0xFE;
        } else if (r < middle) {
            table[i] = curve_byte(1.0) | 1;
        } else if (r < high) {
            const double s = std::pow((r - middle) / (high - middle), 0.6);
            table[i] = curve_byte((std::sin(s * pi + pi / 2) + 1) * 0.375 + 0.25) | 1;
        } else {
            table[i] = kRimInterior;
        }
    }
}
