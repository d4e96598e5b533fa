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

// table_vector_length over the tables given, for loops that keep them at
// hand; the vector must not be (0, 0).
inline int64_t vector_length_by_tables(const uint16_t* arctangent, const uint16_t* secant, int32_t dx,
                                       int32_t dy)
{
    const int32_t ax = dx < 0 ? -dx : dx, ay = dy < 0 ? -dy : dy;
    const int32_t larger = ax > ay ? ax : ay, smaller = ax > ay ? ay : ax;
    return larger * (int64_t(secant[arctangent[angle_ratio_index(smaller, larger)]]) + 0x10000);
}

// The angle of the vector (dx, dy); the vertical component comes first.
uint16_t fixed_atan2(int16_t dy, int16_t dx);
// The length of the vector (dx, dy) in 16.16; 0 for (0, 0). Lengths beyond
// the 16.16 range (the diagonal of the largest vectors) give INT32_MAX.
int32_t table_vector_length(int16_t dx, int16_t dy);
