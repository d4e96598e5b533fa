/*
 * Checks 16.16 fixed-point points against exact raw integers, where 0x10000 stands for 1.0, so a
 * result one unit off fails. Addition and subtraction wrap at 32 bits. Products and lengths
 * truncate toward zero, while the reciprocal behind division and the components of a normalized
 * point round to nearest. Some methods change the point in place and others write to an out
 * parameter, which the tests reuse between calls.
 */
#include "toolkit/fixed_point.h"

#include <climits>

#include <gtest/gtest.h>

#include "toolkit/float_vector.h"

namespace {

TEST(FixedPoint, SetAndFromIntPoint)
{
    FixedPoint p;
    p.Set(-3, 2);
    EXPECT_EQ(p, (FixedPoint{-3, 2}));
    FixedPoint f;
    f.FromIntPoint(p);
    // The integer moves into the high half: -3 x 65536 = -0x30000.
    EXPECT_EQ(f, (FixedPoint{-0x30000, 0x20000}));
}

TEST(FixedPoint, AdditionWrapsAt32Bits)
{
    FixedPoint p{INT_MAX, 5};
    // INT_MAX + 1 has to wrap to INT_MIN; y is plain 5 - 7 = -2.
    p.Add({1, -7});
    EXPECT_EQ(p, (FixedPoint{INT_MIN, -2}));
    p.AddTo({1, 2});
    EXPECT_EQ(p, (FixedPoint{INT_MIN + 1, 0}));
    // Wraps the other way: INT_MIN + 1 - 2 passes the bottom and lands on INT_MAX.
    p.Subtract({2, 10});
    EXPECT_EQ(p, (FixedPoint{INT_MAX, -10}));

    FixedPoint out;
    fixed_point_sum(&out, {1, 2}, {10, 20});
    EXPECT_EQ(out, (FixedPoint{11, 22}));
    fixed_point_difference(&out, {1, 2}, {10, 20});
    EXPECT_EQ(out, (FixedPoint{-9, -18}));
    point_difference(&out, {INT_MIN, 0}, {1, 0});
    EXPECT_EQ(out, (FixedPoint{INT_MAX, 0}));
    FixedPoint{3, -4}.Negated(&out);
    EXPECT_EQ(out, (FixedPoint{-3, 4}));
}

TEST(FixedPoint, Equality)
{
    EXPECT_TRUE(point_equal({1, 2}, {1, 2}));
    EXPECT_FALSE(point_equal({1, 2}, {1, 3}));
    EXPECT_TRUE(point_not_equal({1, 2}, {2, 2}));
    EXPECT_FALSE(point_not_equal({1, 2}, {1, 2}));
}

TEST(FixedPoint, CrossAndDotTruncateTowardZero)
{
    // 3.0 x 2.0 - 1.0 x 1.0 = 5.0
    EXPECT_EQ(fixed_cross({0x20000, 0x10000}, {0x10000, 0x30000}), 0x50000);
    // -0x8000 x 3 / 65536 = -1.5 -> -1, not the floor -2.
    EXPECT_EQ(fixed_cross({3, 0}, {0, -0x8000}), -1);
    // One truncation of the difference: (3 x 0x8000 + 1 x 0x8000) / 65536 = 2, where
    // truncating each product would give trunc(1.5) - trunc(-0.5) = 1.
    EXPECT_EQ(fixed_cross({3, -1}, {0x8000, 0x8000}), 2);

    // Each product truncated on its own: 1.5 -> 1 twice, not trunc(3.0).
    EXPECT_EQ(fixed_dot({3, 3}, {0x8000, 0x8000}), 2);
    // 1 + trunc(-1.5) = 0; flooring would give -1.
    EXPECT_EQ(fixed_dot({-3, 3}, {0x8000, 0x8000}), 0);
    EXPECT_EQ(fixed_dot({0x20000, 0x30000}, {0x10000, -0x10000}), -0x10000);
}

TEST(FixedPoint, ScaleTruncatesTowardZero)
{
    FixedPoint out;
    // -3 x 0.5 = -1.5 and 3 x 0.5 = 1.5 both lose their fraction, so the results mirror each
    // other; flooring would give -2 and 1.
    FixedPoint{-3, 3}.ScaledBy(&out, 0x8000);
    EXPECT_EQ(out, (FixedPoint{-1, 1}));
    FixedPoint p{0x18000, -0x28000};
    p.Scale(0x20000);
    EXPECT_EQ(p, (FixedPoint{0x30000, -0x50000}));
}

TEST(FixedPoint, DivideUsesTheRoundedReciprocal)
{
    FixedPoint out;
    FixedPoint{-3, 5}.DividedBy(&out, 0);
    EXPECT_EQ(out, (FixedPoint{-3, 5})); // s = 0 copies
    FixedPoint{-3, 5}.DividedBy(&out, 0x20000);
    EXPECT_EQ(out, (FixedPoint{-1, 2})); // r = 0x8000, products truncated
    // 1 / 1.5 = 43690.67 / 65536 rounds to 43691, and 3 x 43691 = 131073
    // (a truncated reciprocal would give 131070).
    FixedPoint p{0x30000, -0x30000};
    p.Divide(0x18000);
    EXPECT_EQ(p, (FixedPoint{131073, -131073}));
}

TEST(FixedPoint, Lengths)
{
    EXPECT_EQ((FixedPoint{0x18000, -0x18000}.LengthSquared()), 2 * 0x24000); // 2 x 2.25
    EXPECT_EQ((FixedPoint{3, 3}.LengthSquared()), 0);                        // 9 / 65536 truncates
    EXPECT_EQ((FixedPoint{3 << 16, 4 << 16}.Length()), 5 << 16);
    // Length cannot be the root of LengthSquared: (9 + 16) / 65536 would already be 0, while the
    // root of the unscaled sum is 5.
    EXPECT_EQ((FixedPoint{-3, 4}.Length()), 5);
    EXPECT_EQ((FixedPoint{1, 1}.Length()), 1); // 1.414 truncated
    EXPECT_EQ((FixedPoint{0, 0}.Length()), 0);
    EXPECT_EQ(fixed_vector_length(-6, -8), 10);
    EXPECT_EQ(fixed_vector_length(0, 0), 0);
}

struct NormalizeCase {
    const char* name;
    FixedPoint in, want;
};

TEST(FixedPoint, Normalize)
{
    // A point on an axis comes out as exactly 0x10000 with its sign kept, whatever its size; the
    // zero point has no direction and stays zero.
    const NormalizeCase cases[] = {
        {"zero_stays", {0, 0}, {0, 0}},
        {"negative_y_axis", {0, -5}, {0, -0x10000}},
        {"positive_y_axis", {0, 123456}, {0, 0x10000}},
        {"negative_x_axis", {-7, 0}, {-0x10000, 0}},
        {"positive_x_axis", {7, 0}, {0x10000, 0}},
        // 0.6 x 65536 = 39321.6 and 0.8 x 65536 = 52428.8 round to nearest, also when negative.
        {"three_four_five", {3, 4}, {39322, 52429}},
        {"negative_three_four_five", {-3 << 16, -4 << 16}, {-39322, -52429}},
    };
    for (const NormalizeCase& c : cases) {
        FixedPoint p = c.in;
        p.Normalize();
        EXPECT_EQ(p, c.want) << c.name;
    }
}

TEST(FixedPoint, FloatConversions)
{
    FloatVector2 v;
    FixedPoint{0x18000, -0x8000}.ToFloats(&v);
    EXPECT_EQ(v, (FloatVector2{1.5f, -0.5f}));
    // One raw unit is 1/65536, a power of two, so the float is exact and can be compared for
    // equality.
    fixed_point_to_float_point({-0x30000, 1}, &v);
    EXPECT_EQ(v, (FloatVector2{-3.0f, 1.0f / 65536.0f}));

    FixedPoint p;
    // -1.5 x 65536 + 0.5 = -98303.5 is cut to -98303, so an exact negative value comes back one
    // unit higher, while 98304.5 is cut to 98304.
    float_point_to_fixed({-1.5f, 1.5f}, &p);
    EXPECT_EQ(p, (FixedPoint{-98303, 98304})); // + 0.5 then truncated toward zero
    // -0.00001 x 65536 + 0.5 is about -0.16, which truncates to 0.
    float_point_to_fixed({-0.00001f, 0.25f}, &p);
    EXPECT_EQ(p, (FixedPoint{0, 0x4000}));
}

} // namespace
