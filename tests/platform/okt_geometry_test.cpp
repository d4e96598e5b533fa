/*
 * Checks rectangle and point arithmetic on 16-bit coordinates, mostly by comparing a whole result
 * with a literal. Rectangles are half open: top and left belong to them, bottom and right do not.
 * Wherever a result may be empty or share storage with an input, the test fixes what the output
 * must hold.
 */
#include "platform/okt_geometry.h"

#include <gtest/gtest.h>

namespace {

OktRect R(int16_t top, int16_t left, int16_t bottom, int16_t right)
{
    return OktRect{top, left, bottom, right};
}

TEST(OktGeometry, SetRectTakesLeftTopRightBottom)
{
    OktRect r;
    OktSetRect(&r, 1, 2, 3, 4);
    EXPECT_EQ(r, R(2, 1, 4, 3));
}

TEST(OktGeometry, OffsetAndInsetWrapAt16Bits)
{
    OktRect r = R(0, 0, 10, 10);
    // The horizontal distance comes first: 5 moves left and right, -3 moves top and bottom.
    OktOffsetRect(&r, 5, -3);
    EXPECT_EQ(r, R(-3, 5, 7, 15));
    OktInsetRect(&r, -2, 1); // negative grows
    EXPECT_EQ(r, R(-2, 3, 6, 17));
    OktRect edge = R(0, 32767, 1, 32767);
    OktOffsetRect(&edge, 1, 0);
    EXPECT_EQ(edge.left, -32768);
}

struct SectCase {
    const char* name;
    OktRect a, b, want;
    bool nonEmpty;
};
const SectCase kSectCases[] = {
    {"overlap", R(0, 0, 10, 10), R(5, 5, 20, 20), R(5, 5, 10, 10), true},
    {"touching_edges_are_empty", R(0, 0, 10, 10), R(0, 10, 10, 20), R(0, 0, 0, 0), false},
    {"disjoint", R(0, 0, 10, 10), R(20, 20, 30, 30), R(0, 0, 0, 0), false},
    {"inside", R(0, 0, 10, 10), R(2, 3, 4, 5), R(2, 3, 4, 5), true},
};

TEST(OktGeometry, SectRectTable)
{
    for (const SectCase& c : kSectCases) {
        // Starts from values no case expects, so an empty result must really be written as zeros.
        OktRect out = R(9, 9, 9, 9);
        EXPECT_EQ(OktSectRect(&c.a, &c.b, &out), c.nonEmpty) << c.name;
        EXPECT_EQ(out, c.want) << c.name;
    }
}

TEST(OktGeometry, OutputMayAliasAnInput)
{
    OktRect a = R(0, 0, 10, 10);
    const OktRect b = R(5, 5, 20, 20);
    // The output is also the first input, so no edge may be overwritten before its last use.
    EXPECT_TRUE(OktSectRect(&a, &b, &a));
    EXPECT_EQ(a, R(5, 5, 10, 10));
    OktRect c = R(0, 0, 1, 1);
    OktUnionRect(&c, &b, &c);
    EXPECT_EQ(c, R(0, 0, 20, 20));
}

TEST(OktGeometry, UnionDoesNotSkipEmptyInputs)
{
    const OktRect empty = R(0, 0, 0, 0);
    const OktRect b = R(5, 5, 20, 20);
    OktRect out;
    OktUnionRect(&empty, &b, &out);
    // The empty rectangle's corner at 0,0 still pulls the top left there.
    EXPECT_EQ(out, R(0, 0, 20, 20));
}

TEST(OktGeometry, EmptyAndPointTestsAreHalfOpen)
{
    const OktRect r = R(0, 0, 10, 10);
    EXPECT_FALSE(OktEmptyRect(&r));
    const OktRect flat = R(5, 0, 5, 10);
    EXPECT_TRUE(OktEmptyRect(&flat));
    EXPECT_TRUE(OktPtInRect(OktPoint{0, 0}, &r));
    EXPECT_TRUE(OktPtInRect(OktPoint{9, 9}, &r));
    EXPECT_FALSE(OktPtInRect(OktPoint{10, 5}, &r));
    EXPECT_FALSE(OktPtInRect(OktPoint{5, 10}, &r));
}

TEST(OktGeometry, Pt2RectNormalises)
{
    OktRect out;
    OktPt2Rect(OktPoint{10, 2}, OktPoint{3, 8}, &out);
    EXPECT_EQ(out, R(3, 2, 10, 8));
}

TEST(OktGeometry, PointWordPacksVerticalHigh)
{
    // The negative h must not spill its sign bits into the upper half, which holds v = 1.
    EXPECT_EQ(OktPointToWord(OktPoint{1, -1}), 0x0001FFFFu);
    EXPECT_EQ(OktPointFromWord(0xFFFE0003u), (OktPoint{-2, 3}));
}

} // namespace
