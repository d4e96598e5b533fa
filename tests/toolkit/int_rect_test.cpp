/*
 * Fixes the arithmetic of integer and 16.16 fixed-point rectangles with cases worked out by hand.
 * Fields run left, top, right, bottom, with right and bottom exclusive. A rectangle whose right is
 * below its left, or whose bottom is below its top, is empty to the operations that test for it,
 * while one of zero width is not, though it holds no pixel. Accumulating starts from the extreme
 * inverted rectangle, which Union and ExtendToPixel then grow.
 */
#include "toolkit/int_rect.h"

#include <climits>
#include <cstring>

#include <gtest/gtest.h>

namespace {

// Left and top at the maximum, right and bottom at the minimum: the first real edge, whatever its
// value, wins each comparison.
constexpr IntRect kEmpty{INT_MAX, INT_MAX, INT_MIN, INT_MIN};

IntRect empty_rect()
{
    IntRect r;
    r.SetEmpty();
    return r;
}

TEST(IntRect, MacRectConversions)
{
    IntRect r;
    // The arguments come as top, left, bottom, right, so each pair changes places on its way into
    // the fields.
    r.SetMacOrder(1, 2, 3, 4);
    EXPECT_EQ(r, (IntRect{2, 1, 4, 3}));

    r.FromMacRect(OktRect{-1, -2, 3, 4}); // top, left, bottom, right
    EXPECT_EQ(r, (IntRect{-2, -1, 4, 3}));

    OktRect mac;
    IntRect{0x12345, -70000, 40000, 7}.ToMacRect(&mac);
    // Low 16 bits, no clamping: -70000 + 131072 = 61072 = 0xEE90; 40000 - 65536.
    EXPECT_EQ(mac, (OktRect{-4464, 0x2345, 7, -25536}));
}

TEST(IntRect, EmptyAccumulatorIsNeutralForUnion)
{
    IntRect r = empty_rect();
    EXPECT_EQ(r, kEmpty);
    r.Union({10, 20, 30, 40});
    EXPECT_EQ(r, (IntRect{10, 20, 30, 40}));
    // Each edge is decided on its own: left drops to -5 and bottom grows to 50, while top 20 and
    // right 30 stay.
    r.Union({-5, 25, 15, 50});
    EXPECT_EQ(r, (IntRect{-5, 20, 30, 50}));
}

TEST(IntRect, IntersectionIsNotNormalisedAndStaysEmpty)
{
    IntRect r{0, 0, 10, 10};
    // Takes the larger left and top and the smaller right and bottom: left is 20 and right is 10,
    // and the crossed edges are kept as they are.
    r.Intersect({20, 20, 30, 30});
    const IntRect inverted{20, 20, 10, 10};
    EXPECT_EQ(r, inverted);
    // Every later operation treats it as empty.
    EXPECT_EQ(r.Width(), 0);
    EXPECT_EQ(r.Height(), 0);
    r.OffsetBy({1, 1});
    r.InsetBy(1, 1);
    // 0x20000 is 2.0; without the emptiness test this would give {40, 40, 20, 20}.
    r.Scale(0x20000);
    r.ScaleAboutCenter(0x20000);
    EXPECT_EQ(r, inverted);

    IntRect overlap{0, 0, 10, 10};
    overlap.Intersect({5, -5, 20, 8});
    EXPECT_EQ(overlap, (IntRect{5, 0, 10, 8}));
}

// The method is called on a with b as its argument, an order that matters for IsWithin.
struct PairCase {
    const char* name;
    IntRect a, b;
    bool want;
};

TEST(IntRect, IsDisjointTreatsTouchingAsDisjoint)
{
    // Since right and bottom are exclusive, rectangles that share an edge have no pixel in common.
    // Those of overlap_one_pixel share just the pixel (9, 9).
    const PairCase cases[] = {
        {"share_vertical_edge", {0, 0, 10, 10}, {10, 0, 20, 10}, true},
        {"share_horizontal_edge", {0, 0, 10, 10}, {0, 10, 10, 20}, true},
        {"overlap_one_pixel", {0, 0, 10, 10}, {9, 9, 20, 20}, false},
        {"inside", {0, 0, 10, 10}, {2, 2, 3, 3}, false},
        {"far_left", {0, 0, 10, 10}, {-20, 0, -10, 10}, true},
    };
    for (const PairCase& c : cases)
        EXPECT_EQ(c.a.IsDisjoint(c.b), c.want) << c.name;
}

TEST(IntRect, IsWithinAllowsSharedEdges)
{
    const PairCase cases[] = {
        {"same", {0, 0, 10, 10}, {0, 0, 10, 10}, true},
        {"inside", {2, 3, 4, 5}, {0, 0, 10, 10}, true},
        {"right_past", {0, 0, 11, 10}, {0, 0, 10, 10}, false},
        {"top_past", {0, -1, 10, 10}, {0, 0, 10, 10}, false},
        // No emptiness test: the empty accumulator passes all four comparisons.
        {"empty_in_rect", kEmpty, {0, 0, 10, 10}, true},
        {"rect_in_empty", {0, 0, 10, 10}, kEmpty, false},
    };
    for (const PairCase& c : cases)
        EXPECT_EQ(c.a.IsWithin(c.b), c.want) << c.name;
}

TEST(IntRect, ContainsPointIsHalfOpen)
{
    const IntRect r{0, 0, 10, 10};
    EXPECT_FALSE(r.ContainsPoint({10, 5}));
    EXPECT_TRUE(r.ContainsPoint({0, 9}));
    EXPECT_FALSE(r.ContainsPoint({5, 10}));
    EXPECT_FALSE(r.ContainsPoint({-1, 0}));
    EXPECT_FALSE((IntRect{5, 0, 5, 10}.ContainsPoint({5, 5}))); // zero width holds no pixel
}

TEST(IntRect, ExtendToPixelMakesTheExclusiveBound)
{
    IntRect r = empty_rect();
    r.ExtendToPixel({5, 7});
    // The pixel itself is 5, 7; the exclusive bounds are one past it, 6 and 8.
    EXPECT_EQ(r, (IntRect{5, 7, 6, 8}));
    EXPECT_TRUE(r.ContainsPoint({5, 7}));
    r.ExtendToPixel({6, 7}); // on the exclusive edge: grows
    EXPECT_EQ(r, (IntRect{5, 7, 7, 8}));
    // Left moves to 2 and bottom to 10, while top and right already cover the pixel and stay.
    r.ExtendToPixel({2, 9});
    EXPECT_EQ(r, (IntRect{2, 7, 7, 10}));
}

TEST(IntRect, OffsetMovesZeroWidthButNotEmpty)
{
    IntRect r{5, 0, 5, 10};
    r.OffsetBy({3, -2});
    EXPECT_EQ(r, (IntRect{8, -2, 8, 8}));
    // Returns the rectangle itself, so calls can be chained.
    EXPECT_EQ(&r.OffsetPlus({1, 1}), &r);
    EXPECT_EQ(r, (IntRect{9, -1, 9, 9}));
    EXPECT_EQ(r.OffsetMinus({9, -1}), (IntRect{0, 0, 0, 10}));

    IntRect e = empty_rect();
    // The empty value must not be moved: INT_MAX + 3 does not fit an int.
    e.OffsetBy({3, 4});
    e.OffsetMinus({3, 4});
    EXPECT_EQ(e, kEmpty);
}

TEST(IntRect, InsetAndSize)
{
    IntRect r{0, 0, 10, 10};
    r.InsetBy(2, 3);
    EXPECT_EQ(r, (IntRect{2, 3, 8, 7}));
    // Negative insets grow the rectangle: left goes from 2 to 0 and right from 8 to 10.
    r.InsetBy(-2, -1);
    EXPECT_EQ(r, (IntRect{0, 2, 10, 8}));
    EXPECT_EQ(r.Width(), 10);
    EXPECT_EQ(r.Height(), 6);
    EXPECT_EQ((IntRect{5, 0, 5, 10}.Width()), 0);
    // Either axis inverted makes both sizes 0.
    EXPECT_EQ((IntRect{0, 10, 10, 0}.Width()), 0);
    EXPECT_EQ((IntRect{10, 0, 0, 10}.Height()), 0);
}

TEST(IntRect, Corners)
{
    const IntRect r{1, 2, 3, 4};
    FixedPoint corners[4];
    // In order around the rectangle from the top left: top right, bottom right, bottom left.
    r.GetCorners(corners);
    EXPECT_EQ(corners[0], (FixedPoint{1, 2}));
    EXPECT_EQ(corners[1], (FixedPoint{3, 2}));
    EXPECT_EQ(corners[2], (FixedPoint{3, 4}));
    EXPECT_EQ(corners[3], (FixedPoint{1, 4}));
    EXPECT_EQ(r.TopLeft(), corners[0]);
    EXPECT_EQ(r.TopRight(), corners[1]);
    EXPECT_EQ(r.BottomRight(), corners[2]);
    EXPECT_EQ(r.BottomLeft(), corners[3]);

    IntRect s;
    // Two opposite corners set all four fields, so s is complete after the next call. The other
    // two corners then replace all four again.
    s.SetTopLeft({-1, -2});
    s.SetBottomRight({5, 6});
    EXPECT_EQ(s, (IntRect{-1, -2, 5, 6}));
    s.SetTopRight({7, 0});
    s.SetBottomLeft({-3, 9});
    EXPECT_EQ(s, (IntRect{-3, 0, 7, 9}));
}

TEST(IntRect, CenterTruncatesTowardZero)
{
    // The sum is halved by division: -3 / 2 gives -1, where a shift would give -2.
    EXPECT_EQ((IntRect{-3, -3, 0, 0}.Center()), (FixedPoint{-1, -1}));
    EXPECT_EQ((IntRect{0, 0, 3, 5}.Center()), (FixedPoint{1, 2}));
}

TEST(IntRect, ScaleTruncatesEachField)
{
    IntRect r{-3, 3, 5, 7};
    // 0x8000 is 0.5 in 16.16, and 0xC0000 below is 12.
    r.Scale(0x8000);
    EXPECT_EQ(r, (IntRect{-1, 1, 2, 3})); // -1.5 -> -1, 2.5 -> 2, 3.5 -> 3

    IntRect twelve{-3, 3, 5, 7};
    twelve.Scale(0xC0000);
    EXPECT_EQ(twelve, (IntRect{-36, 36, 60, 84}));
}

TEST(IntRect, ScaleAboutCenterShiftsForTheMidpoint)
{
    // cx = -3 >> 1 = -2 (Center would say -1): -2 + 2 x (-3 + 2) = -4, -2 + 2 x 2 = 2.
    IntRect r{-3, -3, 0, 0};
    // With Center's -1 as the fixed point the result would be {-5, -5, 1, 1} instead.
    r.ScaleAboutCenter(0x20000);
    EXPECT_EQ(r, (IntRect{-4, -4, 2, 2}));

    // c = 1: left = 1 + trunc(-0.5) = 1, right = 1 + trunc(1.0) = 2.
    IntRect half{0, 0, 3, 3};
    half.ScaleAboutCenter(0x8000);
    EXPECT_EQ(half, (IntRect{1, 1, 2, 2}));
}

struct PixelCase {
    const char* name;
    FixedRect fixed;
    IntRect want;
};

TEST(FixedRect, ToPixelRectCoversEveryTouchedPixel)
{
    // Left and top round down and right and bottom round up: -0.5 becomes -1 and 1.5 becomes 2,
    // while whole values stay. In just_below_zero all edges are equal, yet the result is one pixel
    // wide.
    const PixelCase cases[] = {
        {"negative_half", {-0x8000, 0, 0x18000, 0x10000}, {-1, 0, 2, 1}},
        {"one_and_a_half_to_three_and_a_quarter", {0x18000, 0x18000, 0x34000, 0x34000}, {1, 1, 4, 4}},
        {"whole_pixels_exact", {-0x20000, 0x10000, 0x30000, 0x50000}, {-2, 1, 3, 5}},
        {"just_below_zero", {-1, -1, -1, -1}, {-1, -1, 0, 0}},
        // The ceiling of 32767.00002 is 32768, which as a signed 16-bit value is -32768.
        {"ceiling_taken_as_16_bits", {0, 0, 0x7FFF0001, 0x10}, {0, 0, -32768, 1}},
    };
    for (const PixelCase& c : cases) {
        IntRect out;
        c.fixed.ToPixelRect(&out);
        EXPECT_EQ(out, c.want) << c.name;
    }
}

TEST(FixedRect, FromPixelRect)
{
    FixedRect f;
    // Each field is multiplied by 65536, the sign kept: -2 becomes -0x20000.
    f.FromPixelRect({1, -2, 3, 4});
    EXPECT_EQ(f, (FixedRect{0x10000, -0x20000, 0x30000, 0x40000}));
    f.FromPixelRect({5, 0, 5, 10}); // zero width is not empty
    EXPECT_EQ(f, (FixedRect{0x50000, 0, 0x50000, 0xA0000}));
    // One inverted axis is enough: right 4 is below left 5, and all four fields become the empty
    // value, not just the crossed pair.
    f.FromPixelRect({5, 0, 4, 10});
    EXPECT_EQ(f, kEmpty);
    f.FromPixelRect({0, 10, 4, 9});
    EXPECT_EQ(f, kEmpty);
}

TEST(IntRect, SwapBeRect32)
{
    const unsigned char stored[16] = {0x00, 0x00, 0x00, 0x01, 0xFF, 0xFF, 0xFF, 0xFE,
                                      0x12, 0x34, 0x56, 0x78, 0x80, 0x00, 0x00, 0x00};
    IntRect r;
    // Puts the big-endian bytes straight over the four 32-bit fields; the swap then puts each
    // field right in place. FF FF FF FE reads as -2 and 80 00 00 00 as INT_MIN.
    std::memcpy(&r, stored, sizeof stored);
    swap_be_rect32(&r);
    EXPECT_EQ(r, (IntRect{1, -2, 0x12345678, INT_MIN}));
}

} // namespace
