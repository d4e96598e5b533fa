// materials/angle_tables.h: fixed-point angles and lengths of integer
// vectors, read from two tables so that gradations, dab building and the
// colour formulas take one lookup per pixel instead of a square root or an
// arctangent.
//
// Angles are 16-bit fractions of a turn (0x10000 = 360 degrees): 0 points
// along +x and 0x4000 along +y, rows growing downward. Lengths are 16.16.
// The tables are built on first use and kept for the run. Thread-safe.
#pragma once
#include <cstdint>

// 2 pi in 16.16.
constexpr int32_t kTwoPiFixed = 411776;

// The arctangent table: entry i is the angle of the vector (4096, i) as a
// fraction of a turn, 65536 x atan(i / 4096) / (2 pi), for i = 0 .. 4096.
constexpr int kArctangentEntries = 4097;
const uint16_t* arctangent_table();
// The secant table: entry i is (1 / cos(i x pi / 32768) - 1) x 65536 for
// i = 0 .. 8192 (the angles 0 to one eighth of a turn).
constexpr int kSecantEntries = 8193;
const uint16_t* secant_table();

// smaller x 4096 / larger, truncated, for 0 <= smaller <= larger <= 32768.
// The quotient of doubles is exact here (a non-whole quotient lies at least
// 1 / larger from a whole number) and much faster than the integer divide.
inline int32_t angle_ratio_index(int32_t smaller, int32_t larger)
{
    return int32_t(double(smaller * 4096) / double(larger));
}

namespace angle_tables_detail {
// Entry i is 0x10000 + secant[arctangent[i]]: the length of the vector
// (4096, i) over 4096, in 16.16. Filled while the program starts, before main
// (so not for static initializers of other files).
extern uint32_t length_factors[kArctangentEntries];
} // namespace angle_tables_detail

// The length factors, for loops that keep the table at hand.
inline const uint32_t* vector_length_factors()
{
    return angle_tables_detail::length_factors;
}

// The length of (dx, dy) in 16.16 from the length factors, unclamped: the
// larger component times the secant of the vector's angle within its octant.
// 0 for (0, 0).
inline int64_t vector_length_by_factors(const uint32_t* factors, int32_t dx, int32_t dy)
{
    const int32_t ax = dx < 0 ? -dx : dx, ay = dy < 0 ? -dy : dy;
    const int32_t larger = ax > ay ? ax : ay, smaller = ax > ay ? ay : ax;
    if (larger == 0)
        return 0;
    return int64_t(larger) * factors[angle_ratio_index(smaller, larger)];
}

// The angle of the vector (dx, dy); the vertical component comes first.
uint16_t fixed_atan2(int16_t dy, int16_t dx);
// The length of the vector (dx, dy) in 16.16; 0 for (0, 0). Lengths beyond
// the 16.16 range (the diagonal of the largest vectors) give INT32_MAX.
// Inline: the dab and gradation loops call it per pixel.
inline int32_t table_vector_length(int16_t dx, int16_t dy)
{
    const int64_t length = vector_length_by_factors(vector_length_factors(), dx, dy);
    return length > INT32_MAX ? INT32_MAX : int32_t(length);
}
