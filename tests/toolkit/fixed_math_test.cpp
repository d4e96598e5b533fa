#include "toolkit/fixed_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

struct BinaryCase {
    int32_t a, b, want;
};

void expect_cases(int32_t (*fn)(int32_t, int32_t), const char* name, std::initializer_list<BinaryCase> cases)
{
    for (const BinaryCase& c : cases)
        EXPECT_EQ(fn(c.a, c.b), c.want) << name << "(" << std::hex << c.a << ", " << c.b << ")";
}

TEST(FixedMath, MulRound)
{
    expect_cases(fixed_mul_round, "fixed_mul_round",
                 {
                     {0x18000, 0x18000, 0x24000}, // 1.5 x 1.5 = 2.25
                     {1, 0x8000, 1},              // 0.5 of the last unit rounds up
                     {3, 0x8000, 2},              // 1.5 units round up
                     {-1, 0x8000, 0},             // -0.5 rounds up to 0
                     {-3, 0x8000, -1},            // -1.5 rounds up to -1
                     {-0x18000, 0x18000, -0x24000},
                     {0x7FFFFFFF, 0x20000, -2}, // 0xFFFFFFFE: the low 32 bits
                 });
}

TEST(FixedMath, DivTruncatesTowardZeroAndSaturates)
{
    expect_cases(fixed_div, "fixed_div",
                 {
                     {0x30000, 0x20000, 0x18000},
                     {0x10000, 0x30000, 0x5555},
                     {-0x10000, 0x30000, -0x5555},
                     {0x10000, -0x30000, -0x5555},
                     // Outside the contract: saturated by the quotient's sign, never a trap.
                     {0x10000, 0, kMax},
                     {-0x10000, 0, kMin},
                     {0, 0, kMax},
                     {0x7FFFFFFF, 1, kMax},
                     {kMin, 1, kMin},
                 });
}

TEST(FixedMath, FracMulShiftsWithoutRounding)
{
    expect_cases(frac_mul, "frac_mul",
                 {
                     {0x40000000, 0x40000000, 0x40000000}, // 1 x 1
                     {0x20000000, 0x20000000, 0x10000000}, // 0.5 x 0.5
                     {0x10000, 0x20000000, 0x8000},        // 16.16 one x 2.30 half
                     {3, 0x20000000, 1},                   // 1.5 truncated
                     {-1, 1, -1},                          // arithmetic shift: toward minus infinity
                 });
}

TEST(FixedMath, FracDiv)
{
    expect_cases(frac_div, "frac_div",
                 {
                     {1, 2, 0x20000000},
                     {3, 4, 0x30000000},
                     {-1, 3, -357913941}, // -(2^30 / 3), truncated toward zero
                     {1, 0, kMax},
                     {-1, 0, kMin},
                     {2, 1, kMax}, // 2.0 does not fit in 2.30
                 });
}

TEST(FixedMath, FracSqrt)
{
    struct Case {
        int32_t x, want;
    };
    const Case cases[] = {
        {0, 0},
        {0x40000000, 0x40000000}, // sqrt(1) = 1
        {0x10000000, 0x20000000}, // sqrt(0.25) = 0.5
        {2, 46340},               // floor(sqrt(2^31))
        {kMin, 0x5A827999},       // read unsigned: sqrt(2.0) = 1518500249.98 / 2^30
    };
    for (const Case& c : cases)
        EXPECT_EQ(frac_sqrt(c.x), c.want) << std::hex << c.x;
}

TEST(FixedMath, Hypot)
{
    expect_cases(fixed_hypot, "fixed_hypot",
                 {
                     // r = 0.75, r^2 + 1 = 1.5625, its root 1.25 exactly: 4 x 1.25 = 5.
                     {3 << 16, 4 << 16, 5 << 16},
                     {-(4 << 16), -(3 << 16), 5 << 16},
                     {0x100000, 7, 0x100000}, // short side below 8: the long side exactly
                     {7, -0x100000, 0x100000},
                     {0, 0, 0},
                     // Equal sides: r^2 + 1 = 2.0 overflows 2.30 into the sign bit and
                     // is read unsigned; 0x10000 x 0x5A827999 >> 30 = 92681.
                     {0x10000, 0x10000, 92681},
                     {kMin, 0, kMax},    // |INT_MIN| saturates
                     {kMax, kMax, kMax}, // the length does not fit
                 });
}

TEST(FixedMath, Pow)
{
    expect_cases(fixed_pow, "fixed_pow",
                 {
                     {20, 0x10000, 0}, // 20/65536 and below give 0
                     {20, 0, 0},
                     {-0x10000, 0x20000, 0},
                     {21, 0x10000, 21},           // 21 + 0.5 truncated
                     {0x20000, 0x30000, 0x80000}, // 2^3
                     {0x40000, 0x8000, 0x20000},  // 4^0.5
                     {0x20000, -0x10000, 0x8000}, // 2^-1
                     {0x30000, 0, 0x10000},       // x^0
                     {0x1000000, 0x20000, kMax},  // 256^2 = 65536 saturates
                 });
}

TEST(FixedMath, ExpAndLog)
{
    EXPECT_EQ(fixed_exp(0), 0x10000);
    EXPECT_EQ(fixed_exp(0x10000), 178145); // e x 65536 = 178145.03
    EXPECT_EQ(fixed_exp(0x100000), kMax);  // e^16 = 8886110.5 saturates
    EXPECT_EQ(fixed_exp(-0x100000), 0);    // e^-16 x 65536 = 0.0074

    EXPECT_EQ(fixed_log(0x10000), 0);
    EXPECT_EQ(fixed_log(0), kMin);
    EXPECT_EQ(fixed_log(-1), kMin);
    EXPECT_EQ(fixed_log(0x20000), 45426); // ln 2 x 65536 = 45426.09
    // Negative results take the same + 0.5 and truncation toward zero:
    // ln 0.5 x 65536 = -45426.09 -> -45425.59 -> -45425.
    EXPECT_EQ(fixed_log(0x8000), -45425);
    EXPECT_EQ(fixed_log(1), -726816); // -726817.498 + 0.5 = -726816.998
}

TEST(FixedMath, FromDoubleConversionRule)
{
    struct Case {
        double y;
        int32_t want;
    };
    const Case cases[] = {
        {1.0, 0x10000},      {0.5 / 65536, 1},        {-0.5 / 65536, 0},
        {-1.5 / 65536, -1},  {kMax / 65536.0, kMax},  // the bound itself is not above the bound
        {32767.99999, kMax},                          // above 0x7FFFFFFF / 65536
        {1.0e12, kMax},      {-32768.0, -0x7FFFFFFF}, // not below -32768: -2^31 + 0.5 truncated
        {-32768.5, kMin},    {-1.0e12, kMin},         {std::nan(""), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fixed_from_double(c.y), c.want) << c.y;
}

TEST(FixedMath, RatioRoundsToNearestEven)
{
    expect_cases(fixed_ratio, "fixed_ratio",
                 {
                     {1, 3, 0x5555}, // 21845.33
                     {2, 3, 0xAAAB}, // 43690.67
                     {-1, 2, -0x8000},
                     {1, 131072, 0},     // 0.5 -> 0 (even)
                     {3, 131072, 2},     // 1.5 -> 2
                     {5, 131072, 2},     // 2.5 -> 2
                     {-3, 131072, -2},   // -1.5 -> -2
                     {-0x8000, 1, kMin}, // exactly -32768 fits
                     {0x8000, 1, kMax},  // 32768 does not
                     {1, 0, kMax},
                     {-1, 0, kMin},
                 });
}

} // namespace
