/*
 * Tests a mapping that takes a source origin off a coordinate, scales it and adds a destination
 * origin, all in 16.16. The same mapping is applied to fixed-point points, to whole-number points
 * and rectangles, to bare lengths and to doubles. What differs is the rounding and the limits:
 * whole-number points stop at zero, and values out of range saturate.
 */
#include "toolkit/fixed_mapping.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace {

constexpr int32_t kFixedOne = 0x10000;

TEST(FixedMapping, MapPointScalesAboutTheOrigins)
{
    const FixedMapping m{10 * kFixedOne, 20 * kFixedOne,  2 * kFixedOne,
                         kFixedOne / 2,  100 * kFixedOne, 200 * kFixedOne};
    FixedPoint p{15 * kFixedOne, 30 * kFixedOne};
    m.MapPoint(p);
    EXPECT_EQ(p, (FixedPoint{110 * kFixedOne, 205 * kFixedOne})); // (15 − 10)·2 + 100, (30 − 20)/2 + 200
    // OktFixMul rounds half up: 3/65536 · ½ is 1.5 units, which gives 2.
    FixedPoint q{3, 0};
    const FixedMapping half{0, 0, kFixedOne / 2, kFixedOne / 2, 0, 0};
    half.MapPoint(q);
    EXPECT_EQ(q.x, 2);
}

TEST(FixedMapping, MapMacPointRoundsAndStopsAtZero)
{
    const FixedMapping half{0, 0, 0x8000, 0x8000, 0, 0};
    OktPoint p{10, 11}; // v, h
    half.MapMacPoint(p);
    EXPECT_EQ(p, (OktPoint{5, 6})); // 11 · 0.5 = 5.5 rounds up

    // The mapping lists horizontal before vertical while OktPoint lists v before h, so the -20
    // acts on the 7.
    const FixedMapping shifted{0, 0, kFixedOne, kFixedOne, -20 * kFixedOne, 3 * kFixedOne};
    OktPoint q{4, 7};
    shifted.MapMacPoint(q);
    EXPECT_EQ(q, (OktPoint{7, 0})); // h = 7 − 20 is below 0

    OktRect r{10, 20, 30, 40}; // top, left, bottom, right
    half.MapMacRect(r);
    EXPECT_EQ(r, (OktRect{5, 10, 15, 20}));
}

// Recorded coordinates are outside input: huge origins and scales saturate
// rather than wrap around to the other side.
TEST(FixedMapping, ExtremesSaturate)
{
    // INT32_MAX - INT32_MIN already exceeds 32 bits, so saturation has to start at the
    // subtraction.
    const FixedMapping big{INT32_MIN, 0, INT32_MAX, kFixedOne, INT32_MAX, 0};
    FixedPoint p{INT32_MAX, 0};
    big.MapPoint(p);
    EXPECT_EQ(p.x, INT32_MAX);
    OktPoint q{0, 32767};
    big.MapMacPoint(q);
    EXPECT_EQ(q.h, 32767);
}

TEST(FixedMapping, ScaleHAndScaleVIgnoreOrigins)
{
    const FixedMapping m{5 * kFixedOne, 5 * kFixedOne, 3 * kFixedOne,
                         kFixedOne / 4, 9 * kFixedOne, 9 * kFixedOne};
    // These are lengths, not positions: 7 x 3 = 21, where the full mapping would give (7 - 5) x 3
    // + 9 = 15.
    int16_t h = 7, v = 10;
    m.ScaleH(h);
    m.ScaleV(v);
    EXPECT_EQ(h, 21);
    EXPECT_EQ(v, 3); // 2.5 rounds up
    int16_t negative = -10;
    m.ScaleV(negative);
    EXPECT_EQ(negative, -2); // −2.5 + 0.5 floors to −2
}

TEST(FixedMapping, MapDoublePointGoesThroughSixteenSixteen)
{
    const FixedMapping m{kFixedOne, 0, 2 * kFixedOne, 2 * kFixedOne, 0, kFixedOne};
    DoublePoint p{1.25, 0.5};
    ASSERT_TRUE(m.MapDoublePoint(p));
    EXPECT_EQ(p.x, 0.5); // (1.25 − 1)·2
    EXPECT_EQ(p.y, 2.0); // 0.5·2 + 1
    DoublePoint fine{1.0 / 3.0, 0};
    ASSERT_TRUE(m.MapDoublePoint(fine));
    EXPECT_EQ(fine.x, (21845 - kFixedOne) * 2 / 65536.0); // trunc(65536/3 + 0.5) = 21845

    // A coordinate that is not finite makes the call fail before the other one is changed.
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        DoublePoint q{bad, 3};
        EXPECT_FALSE(m.MapDoublePoint(q));
        EXPECT_EQ(q.y, 3); // left as it was
    }
    // This value is finite, so it is accepted and limited instead of refused.
    DoublePoint huge{1e300, 0};
    ASSERT_TRUE(m.MapDoublePoint(huge));
    EXPECT_EQ(huge.x, INT32_MAX / 65536.0);
}

} // namespace
