/*
 * Checks how the toolkit's rounding functions treat halves, negative numbers and, for some of
 * them, values the result type cannot hold. Each test passes one function and a table of inputs
 * with wanted results to a shared template, which calls the function and compares. Halves and
 * large values are handled differently from function to function, so one cannot stand in for
 * another.
 */
#include "toolkit/rounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

template <class Result> struct Case {
    double x;
    Result want;
};

// Result must be the function's real return type, because function pointers do not convert between
// return types. That is why round_float_to_u16 is tested with int16_t and its table wants negative
// numbers.
template <class Result, class Arg>
void expect_cases(Result (*fn)(Arg), const char* name, std::initializer_list<Case<Result>> cases)
{
    // A float function sees the nearest float to x, while a failure message prints the double from
    // the table.
    for (const auto& c : cases)
        EXPECT_EQ(fn(Arg(c.x)), c.want) << name << "(" << c.x << ")";
}

// Out-of-range input clamps to the limits of int64_t, and NaN gives 0. 1.0e10 can be wanted
// exactly: it is 9765625 * 2^10, and 9765625 fits a float's 24-bit significand.
TEST(Rounding, FloatToLongHalvesAwayFromZero)
{
    expect_cases<int64_t, float>(round_float_to_long, "round_float_to_long",
                                 {
                                     {2.5, 3},
                                     {-2.5, -3},
                                     {2.4, 2},
                                     {-2.4, -2},
                                     {0.0, 0},
                                     {0.49999997, 0}, // exact: 0.99999997 truncates to 0
                                     {1.0e10, 10000000000},
                                     {1.0e30, std::numeric_limits<int64_t>::max()},
                                     {-1.0e30, std::numeric_limits<int64_t>::min()},
                                     {NAN, 0},
                                 });
}

// 1.5 giving 1 rules out rounding to even, which would give 2; 2.5 alone could not tell the two
// apart.
TEST(Rounding, DoubleToIntHalvesTowardZero)
{
    expect_cases<int32_t, double>(round_double_to_int, "round_double_to_int",
                                  {
                                      {2.5, 2},
                                      {-2.5, -2},
                                      {2.6, 3},
                                      {-2.6, -3},
                                      {2.4, 2},
                                      {-2.4, -2},
                                      {0.5, 0},
                                      {1.5, 1},
                                      {2147483646.6, 2147483647},
                                      {3.0e9, std::numeric_limits<int32_t>::max()},
                                      {-3.0e9, std::numeric_limits<int32_t>::min()},
                                      {NAN, 0},
                                  });
}

// Large results wrap and do not clamp: 65535 is 0xFFFF, which reads as -1 in 16 signed bits.
TEST(Rounding, FloatToU16HalvesUpLow16Bits)
{
    expect_cases<int16_t, float>(round_float_to_u16, "round_float_to_u16",
                                 {
                                     {-2.5, -2},
                                     {2.5, 3},
                                     {-0.5, 0},
                                     {-0.6, -1},
                                     {32768.0, -32768}, // 0x8000
                                     {65535.0, -1},     // 0xFFFF
                                     {65536.4, 0},      // 0x10000: low bits 0
                                 });
}

// A truncation that lands above x is lowered by one: -1.25 truncates to -1, then becomes -2.
TEST(Rounding, FloorToShort)
{
    expect_cases<int16_t, float>(floor_to_short, "floor_to_short",
                                 {
                                     {-0.5, -1},
                                     {0.0, 0},
                                     {1.5, 1},
                                     {2.999, 2},
                                     {-1.0, -1},
                                     {-1.25, -2},
                                     {-32767.5, -32768},
                                     // The truncation is taken as 16 bits first: 40000 -> -25536,
                                     // which is below x, so no correction.
                                     {40000.5, -25536},
                                 });
}

// Whole numbers such as 1.0 and -2.0 must not move up.
TEST(Rounding, CeilToShort)
{
    expect_cases<int16_t, float>(ceil_to_short, "ceil_to_short",
                                 {
                                     {-0.5, 0},
                                     {0.5, 1},
                                     {1.0, 1},
                                     {2.001, 3},
                                     {-1.5, -1},
                                     {-2.0, -2},
                                 });
}

TEST(Rounding, RoundToShortHalvesUp)
{
    expect_cases<int16_t, float>(round_to_short, "round_to_short",
                                 {
                                     {0.49, 0},
                                     {0.5, 1},
                                     {2.5, 3},
                                     {-0.5, 0},
                                     {-1.5, -1},
                                     {-1.51, -2},
                                     {0.49999997, 0}, // x + 0.5 is taken exactly, not in float
                                 });
}

} // namespace
