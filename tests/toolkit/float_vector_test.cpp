/*
 * Checks the float vector and colour helpers: normalizing, tolerant comparison, packing to and
 * from RGB words, and the plain arithmetic. Results that involve rounding are compared with a
 * tolerance, while values a float holds exactly are compared for equality.
 */
#include "toolkit/float_vector.h"

#include <limits>

#include <gtest/gtest.h>

namespace {

TEST(FloatVector2, Normalize)
{
    FloatVector2 v{3, -4};
    v.Normalize();
    EXPECT_FLOAT_EQ(v.x, 0.6f);
    EXPECT_FLOAT_EQ(v.y, -0.8f);
    FloatVector2 zero{0, 0};
    zero.Normalize(); // left as it is rather than turned into NaN
    EXPECT_EQ(zero, (FloatVector2{0, 0}));
}

TEST(FloatVector2, IsEqualWithinOneHundredThousandth)
{
    const FloatVector2 v{1, 1};
    // The tolerance applies to each component on its own: 0.000005 off passes, 0.00002 off in
    // either one fails.
    EXPECT_TRUE(v.IsEqual({1.000005f, 0.999995f}));
    EXPECT_FALSE(v.IsEqual({1.00002f, 1}));
    EXPECT_FALSE(v.IsEqual({1, 0.99998f}));
}

TEST(FloatColor3, FromRGB)
{
    FloatColor3 c;
    c.FromRGB(0xAAFF8000); // the top byte is not a channel
    EXPECT_FLOAT_EQ(c.r, 1.0f);
    EXPECT_FLOAT_EQ(c.g, 128.0f / 255.0f);
    EXPECT_EQ(c.b, 0.0f);
}

TEST(FloatColor3, ToRGBTruncatesAndClamps)
{
    // 1.2 clamps to FF, 0.999 x 255 = 254.7 is cut to FE and -0.1 clamps to 00.
    EXPECT_EQ((FloatColor3{1.2f, 0.999f, -0.1f}.ToRGB()), 0x00FFFE00u);
    EXPECT_EQ((FloatColor3{0.5f, 0.25f, 1.0f}.ToRGB()), 0x007F3FFFu); // 127.5, 63.75, 255
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // NaN fails ordinary range comparisons, so it needs a defined result of its own, which is 0.
    EXPECT_EQ((FloatColor3{nan, 0, 0}.ToRGB()), 0u);
}

TEST(FloatVector2, ArithmeticOfTheCurveCode)
{
    FloatVector2 v;
    v.Set(3, -6);
    EXPECT_EQ(v, (FloatVector2{3, -6}));
    v.DivideBy(2);
    EXPECT_EQ(v, (FloatVector2{1.5f, -3}));
    EXPECT_EQ(FloatVector2::Difference({5, 1}, {2, 3}), (FloatVector2{3, -2}));
    EXPECT_EQ(FloatVector2::Sum({5, 1}, {2, 3}), (FloatVector2{7, 4}));
    EXPECT_EQ(FloatVector2::Scaled({5, 1}, -2), (FloatVector2{-10, -2}));
    EXPECT_EQ(FloatVector2::Quotient({5, 1}, 4), (FloatVector2{1.25f, 0.25f}));
}

} // namespace
