/*
 * Checks a float rectangle held as left, top, right and bottom: its conversions to and from
 * integer, fixed-point and Mac rectangles, and the set operations on it. Emptiness is the state
 * most tests turn on. An empty integer rectangle converts to one special inverted value that union
 * and point extension can start from. Edges are closed, so touching rectangles intersect and zero
 * width is not empty.
 */
#include "toolkit/float_rect.h"

#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include "toolkit/int_rect.h"

namespace {

// The sides are inverted and far out, so any ordinary side is less than the left and top and
// greater than the right and bottom. The first union or extension therefore replaces all four.
constexpr FloatRect kFloatEmpty{1e37f, 1e37f, -1e37f, -1e37f};

// Gets the empty value through the conversion instead of spelling it out, so the tests that start
// here also rely on FromIntRect recognising an empty IntRect.
FloatRect from_empty_int_rect()
{
    IntRect empty;
    empty.SetEmpty();
    FloatRect r;
    r.FromIntRect(empty);
    return r;
}

TEST(FloatRect, MacRectConversions)
{
    FloatRect r;
    // The Mac rectangle lists top, left, bottom, right, so each pair changes places on the way in.
    r.FromMacRect(OktRect{-1, -2, 3, 4});
    EXPECT_EQ(r, (FloatRect{-2, -1, 4, 3}));

    OktRect mac;
    FloatRect{-1.7f, 2.9f, 10.5f, -0.9f}.ToMacRect(&mac);
    EXPECT_EQ(mac, (OktRect{2, -1, 0, 10})); // truncated toward zero
}

TEST(FloatRect, ToIntRectFloorsAndCeils)
{
    IntRect out;
    // Left and top floor while right and bottom ceil, so the integer rectangle covers the whole
    // float one: -0.5 goes to -1 and 10.2 to 11.
    FloatRect{0.5f, -0.5f, 10.2f, 3.0f}.ToIntRect(&out);
    EXPECT_EQ(out, (IntRect{0, -1, 11, 3}));
    FloatRect{-2.0f, -1.25f, -0.75f, 7.0001f}.ToIntRect(&out);
    EXPECT_EQ(out, (IntRect{-2, -2, 0, 8}));
}

TEST(FloatRect, FromIntRect)
{
    const FloatRect empty = from_empty_int_rect();
    EXPECT_EQ(empty, kFloatEmpty);
    // An inverted axis measures 0, not the negative difference of its sides.
    EXPECT_EQ(empty.Width(), 0.0f);
    EXPECT_EQ(empty.Height(), 0.0f);
    EXPECT_TRUE(empty.IsEmpty());

    FloatRect r;
    r.FromIntRect({-3, 4, 5, 6});
    EXPECT_EQ(r, (FloatRect{-3, 4, 5, 6}));
    r.FromIntRect({5, 0, 5, 10}); // zero width is not empty
    EXPECT_EQ(r, (FloatRect{5, 0, 5, 10}));
}

TEST(FloatRect, UnionAndIntersection)
{
    FloatRect r = from_empty_int_rect();
    r.UnionWith({1, 2, 3, 4});
    EXPECT_EQ(r, (FloatRect{1, 2, 3, 4}));
    r.UnionWith({-1, 3, 2, 8});
    EXPECT_EQ(r, (FloatRect{-1, 2, 3, 8}));

    // A side moves only when the other's is strictly beyond: -0.0 does not replace 0.0.
    FloatRect zero{0.0f, 0.0f, 1, 1};
    zero.UnionWith({-0.0f, -0.0f, 1, 1});
    // 0.0 and -0.0 compare equal, so the sign bit has to be looked at directly.
    EXPECT_FALSE(std::signbit(zero.left));

    r.IntersectWith({0, 0, 2.5f, 5});
    EXPECT_EQ(r, (FloatRect{0, 2, 2.5f, 5}));
}

TEST(FloatRect, ExtendToPointTurnsTheEmptyValueIntoThePoint)
{
    FloatRect r = from_empty_int_rect();
    // One point must be able to move both sides of an axis: 5 is below 1e37 and above -1e37, so
    // left and right both become 5.
    r.ExtendToPoint({5, 7});
    EXPECT_EQ(r, (FloatRect{5, 7, 5, 7}));
    r.ExtendToPoint({2, 9});
    EXPECT_EQ(r, (FloatRect{2, 7, 5, 9}));
    r.ExtendToPoint({3, 8}); // inside: no change
    EXPECT_EQ(r, (FloatRect{2, 7, 5, 9}));
}

TEST(FloatRect, IntersectsCountsTouchingRectangles)
{
    const FloatRect r{0, 0, 10, 10};
    EXPECT_TRUE(r.Intersects({10, 0, 20, 10})); // disjoint as IntRects, but closed here
    EXPECT_TRUE(r.Intersects({0, 10, 10, 20}));
    EXPECT_FALSE(r.Intersects({10.5f, 0, 20, 10}));
    EXPECT_FALSE(r.Intersects({0, -5, 10, -0.5f}));
    IntRect a{0, 0, 10, 10};
    // The integer rectangle is half open, so sharing the edge at 10 leaves it disjoint.
    EXPECT_TRUE(a.IsDisjoint({10, 0, 20, 10}));
}

TEST(FloatRect, IsEmptyLooksAtLeftAndRightOnly)
{
    const FloatRect upside_down{0, 5, 10, 0};
    EXPECT_FALSE(upside_down.IsEmpty());
    // ...while the other operations refuse it.
    EXPECT_EQ(upside_down.Width(), 0.0f);
    FloatRect moved = upside_down;
    // These calls would each change a rectangle with both axes in order; with top below bottom
    // they must leave it as it is.
    moved.Offset({3, 3});
    moved.Scale(2);
    moved.ScaleAboutCenter(2);
    moved.Inset(1, 1);
    EXPECT_EQ(moved, upside_down);
    EXPECT_TRUE((FloatRect{1, 0, 0, 10}.IsEmpty()));
}

TEST(FloatRect, CenterOffsetScaleInset)
{
    const FloatRect r{0, 0, 3, 5};
    EXPECT_EQ(r.Center(), (FloatVector2{1.5f, 2.5f}));
    EXPECT_EQ(r.CenterPoint(), (FloatVector2{1.5f, 2.5f}));

    FloatRect moved = r;
    moved.Offset({3, -2});
    EXPECT_EQ(moved, (FloatRect{3, -2, 6, 3}));

    FloatRect scaled{1, 2, 3, 4};
    // Scale multiplies the coordinates themselves, so the rectangle moves away from the origin as
    // it grows.
    scaled.Scale(2);
    EXPECT_EQ(scaled, (FloatRect{2, 4, 6, 8}));

    FloatRect about{0, 0, 4, 2};
    // Half the size, 2 by 1, doubles to 4 by 2 around the fixed centre, giving -2 to 6 and -1 to
    // 3.
    about.ScaleAboutCenter(2); // centre (2, 1)
    EXPECT_EQ(about, (FloatRect{-2, -1, 6, 3}));

    FloatRect inset{0, 0, 4, 2};
    // The amount comes off both sides of an axis, so the width drops by 2 and the height by 1.
    inset.Inset(1, 0.5f);
    EXPECT_EQ(inset, (FloatRect{1, 0.5f, 3, 1.5f}));
    EXPECT_EQ(inset.Width(), 2.0f);
    EXPECT_EQ(inset.Height(), 1.0f);
}

TEST(FloatRect, Corners)
{
    FloatRect r;
    r.SetTopLeft({1, 2});
    r.SetBottomRight({3, 4});
    EXPECT_EQ(r, (FloatRect{1, 2, 3, 4}));
    EXPECT_EQ(r.TopRight(), (FloatVector2{3, 2}));
    EXPECT_EQ(r.BottomLeft(), (FloatVector2{1, 4}));
    // Each corner sets one horizontal and one vertical side; this opposite pair together replaces
    // all four.
    r.SetTopRight({5, 0});
    r.SetBottomLeft({-1, 6});
    EXPECT_EQ(r, (FloatRect{-1, 0, 5, 6}));
    EXPECT_EQ(r.TopLeft(), (FloatVector2{-1, 0}));
    EXPECT_EQ(r.BottomRight(), (FloatVector2{5, 6}));
}

TEST(FloatRect, SwapBeFloat4)
{
    // 1.0f, -2.0f, 0.5f, 100.0f stored big-endian.
    const unsigned char stored[16] = {0x3F, 0x80, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x00,
                                      0x3F, 0x00, 0x00, 0x00, 0x42, 0xC8, 0x00, 0x00};
    FloatRect r;
    // The copy relies on FloatRect being exactly four 4-byte floats in the order left, top, right,
    // bottom. The values mean nothing until the bytes are swapped in place.
    std::memcpy(&r, stored, sizeof stored);
    swap_be_float4(&r);
    EXPECT_EQ(r, (FloatRect{1.0f, -2.0f, 0.5f, 100.0f}));
}

TEST(FloatRect, ShortIntRectFloorsAndCeilsThenKeepsLow16Bits)
{
    IntRect r;
    FloatRect{0.5f, -0.5f, 10.2f, 3.0f}.ToShortIntRect(&r);
    EXPECT_EQ(r, (IntRect{0, -1, 11, 3}));
    FloatRect{65536.5f, -32769.0f, 1e30f, NAN}.ToShortIntRect(&r);
    // 65536 -> 0, -32769 -> 32767; beyond the 32-bit range clamps first (0x7FFFFFFF -> -1), NaN gives 0.
    EXPECT_EQ(r, (IntRect{0, 32767, -1, 0}));
}

TEST(FloatRect, EmptyStaysEmptyUnderOffsetAndFixedInset)
{
    FloatRect r = from_empty_int_rect();
    r.OffsetByFloat({3, 4});
    r.InsetFixed(0x10000, 0x10000);
    EXPECT_EQ(r, kFloatEmpty);
    EXPECT_TRUE(r.IsEmptyEitherAxis());
    // Top 2 is below bottom 1, which this test catches and IsEmpty, looking at left and right,
    // does not.
    EXPECT_TRUE((FloatRect{0, 2, 1, 1}.IsEmptyEitherAxis()));
    EXPECT_FALSE((FloatRect{0, 2, 1, 1}.IsEmpty()));

    FloatRect s{0, 0, 10, 10};
    s.OffsetByFloat({1.5f, -2});
    // The offset gives {1.5, -2, 11.5, 8}; the inset amounts are 16.16, so 1.5 and 0.5 then come
    // off each side.
    s.InsetFixed(0x18000, 0x8000);
    EXPECT_EQ(s, (FloatRect{3, -1.5f, 10, 7.5f}));
}

TEST(FloatRect, FixedCornersAndExtension)
{
    FloatRect r = from_empty_int_rect();
    r.ExtendToFixedPoint({0x28000, -0x10000});
    EXPECT_EQ(r, (FloatRect{2.5f, -1, 2.5f, -1}));
    r.ExtendToFixedPoint({0, 0x30000});
    EXPECT_EQ(r, (FloatRect{0, -1, 2.5f, 3}));

    FixedPoint corners[4];
    // The corners run clockwise from the top left, so index 3 is the bottom left.
    r.CornersFixed(corners);
    // x 65536 + 0.5 truncated toward zero: -1.0 gives -65535.
    EXPECT_EQ(corners[0], (FixedPoint{0, -65535}));
    EXPECT_EQ(corners[1], (FixedPoint{0x28000, -65535}));
    EXPECT_EQ(corners[2], (FixedPoint{0x28000, 0x30000}));
    EXPECT_EQ(corners[3], (FixedPoint{0, 0x30000}));
    EXPECT_EQ(r.BottomLeftFixed(), corners[3]);

    r.SetCornerFixed(FloatRect::kBottomRight, {0x50000, 0x60000});
    r.SetCornerFixed(FloatRect::kTopLeft, {-0x8000, 0});
    EXPECT_EQ(r, (FloatRect{-0.5f, 0, 5, 6}));
}

TEST(IntRect, EmptyWhenEitherAxisIsInverted)
{
    // An IntRect is empty when a side pair is inverted; one of zero size is not.
    EXPECT_FALSE((IntRect{0, 0, 0, 0}.IsEmpty()));
    EXPECT_TRUE((IntRect{1, 0, 0, 5}.IsEmpty()));
    EXPECT_TRUE((IntRect{0, 1, 5, 0}.IsEmpty()));
}

} // namespace
