#include "platform/okt_fixmath.h"

#include <gtest/gtest.h>

namespace {

constexpr int32_t kMax = 0x7FFFFFFF;
constexpr int32_t kMin = int32_t(0x80000000);

struct BinCase {
    const char* name;
    int32_t a, b, want;
};

const BinCase kFixMul[] = {
    {"one_and_a_half_squared", 0x18000, 0x18000, 0x24000},
    {"half_unit_rounds_up", 1, 0x8000, 1},
    {"negative_half_rounds_up", -1, 0x8000, 0}, // -0.5 units + 0.5 -> 0
    {"minus_two_times_half", -0x20000, 0x8000, -0x10000},
    {"saturates_high", 0x7FFF0000, 0x20000, kMax},
    {"saturates_low", 0x7FFF0000, -0x20000, kMin},
};

const BinCase kFixDiv[] = {
    {"one_third", 0x10000, 0x30000, 0x5555}, {"negative_truncates_toward_zero", -0x10000, 0x30000, -0x5555},
    {"zero_divisor_positive", 5, 0, kMax},   {"zero_divisor_negative", -5, 0, kMin},
    {"zero_over_zero", 0, 0, kMax},          {"overflow_saturates", 0x7FFFFFFF, 0x100, kMax},
};

const BinCase kFixRatio[] = {
    {"one_hundredth", 1, 100, 655}, {"one_fiftieth", 1, 50, 1310},   {"minus_one_third", -1, 3, -21845},
    {"whole", 6, 3, 0x20000},       {"divide_by_zero", -1, 0, kMin},
};

TEST(OktFixMath, FixMul)
{
    for (const BinCase& c : kFixMul)
        EXPECT_EQ(OktFixMul(c.a, c.b), c.want) << c.name;
}

TEST(OktFixMath, FixDiv)
{
    for (const BinCase& c : kFixDiv)
        EXPECT_EQ(OktFixDiv(c.a, c.b), c.want) << c.name;
}

TEST(OktFixMath, FixRatioTruncates)
{
    for (const BinCase& c : kFixRatio)
        EXPECT_EQ(OktFixRatio(int16_t(c.a), int16_t(c.b)), c.want) << c.name;
}

TEST(OktFixMath, FracArithmetic)
{
    EXPECT_EQ(OktFracMul(0x10000, 0x20000000), 0x8000); // 1.0 (16.16) x 0.5
    EXPECT_EQ(OktFracMul(3, 0x20000000), 2);            // 1.5 rounds up
    EXPECT_EQ(OktFracDiv(1, 2), 0x20000000);
    EXPECT_EQ(OktFracDiv(-1, 3), -357913941);       // -(2^30 / 3) truncated
    EXPECT_EQ(OktFracDiv(4, 2), kMax);              // 2.0 does not fit 2.30
    EXPECT_EQ(OktFracSqrt(0x40000000), 0x40000000); // sqrt(1) = 1
    EXPECT_EQ(OktFracSqrt(0x10000000), 0x20000000); // sqrt(1/4) = 1/2
    EXPECT_EQ(OktFracSqrt(2), 46340);               // floor(sqrt(2^31))
    EXPECT_EQ(OktFracSqrt(0), 0);
}

TEST(OktFixMath, TrigonometryIsExactAtZeroAndRightAngles)
{
    EXPECT_EQ(OktFracCos(0), 0x40000000);
    EXPECT_EQ(OktFracSin(0), 0);
    const OktFixed halfPi = 102944; // round(pi / 2 x 65536)
    EXPECT_NEAR(OktFracSin(halfPi), 0x40000000, 2);
    EXPECT_NEAR(OktFracCos(halfPi), 0, 0x4000);
}

TEST(OktFixMath, ATan2TakesXThenY)
{
    EXPECT_EQ(OktFixATan2(0, 0), 0);
    EXPECT_EQ(OktFixATan2(1, 0), 0);
    EXPECT_EQ(OktFixATan2(0, 1), 102944);  // +y axis: pi/2
    EXPECT_EQ(OktFixATan2(-1, 0), 205887); // pi, the top of the range
    EXPECT_EQ(OktFixATan2(0, -1), -102944);
}

TEST(OktFixMath, BitTestCountsFromTheTopBit)
{
    const uint8_t bits[] = {0x80, 0x01};
    EXPECT_TRUE(OktBitTst(bits, 0));
    EXPECT_FALSE(OktBitTst(bits, 1));
    EXPECT_FALSE(OktBitTst(bits, 8));
    EXPECT_TRUE(OktBitTst(bits, 15));
}

TEST(OktFixMath, RandomIsParkMillerFromTheSeed)
{
    const int32_t saved = OktGetRandomSeed();
    OktSetRandomSeed(1);
    EXPECT_EQ(OktRandom(), int16_t(16807));
    EXPECT_EQ(OktGetRandomSeed(), 16807);
    EXPECT_EQ(OktRandom(), int16_t(uint16_t(282475249))); // 16807^2 mod (2^31 - 1)
    OktSetRandomSeed(127773);
    OktRandom();
    EXPECT_EQ(OktGetRandomSeed(), 2147480811);
    OktSetRandomSeed(saved);
}

} // namespace
