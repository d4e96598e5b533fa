/*
 * Checks integer rectangles whose edges are inclusive, so a box with equal corners still holds one
 * point. Boxes start from an empty value with inverted limits and are then extended, united and
 * intersected in place through a pointer. The last test covers 16-bit rectangles, which use a
 * different field order.
 */
#include "toolkit/bounding_box.h"

#include <climits>

#include <gtest/gtest.h>

namespace {

IntRect empty_box()
{
    // The minimums start at the largest int and the maximums near the smallest, so the first point
    // or box merged in replaces all four numbers.
    IntRect box;
    int_rect_set_empty(&box);
    return box;
}

TEST(BoundingBox, EmptyBoxUsesIntMinPlusOne)
{
    EXPECT_EQ(empty_box(), (IntRect{0x7FFFFFFF, 0x7FFFFFFF, INT_MIN + 1, INT_MIN + 1}));
}

TEST(BoundingBox, ExtendIsInclusive)
{
    IntRect box = empty_box();
    int_rect_extend_to_point({5, 7}, &box);
    EXPECT_EQ(box, (IntRect{5, 7, 5, 7}));
    EXPECT_TRUE(int_rect_contains_point({5, 7}, box));
    int_rect_extend_to_point({-2, 9}, &box);
    EXPECT_EQ(box, (IntRect{-2, 7, 5, 9}));
    int_rect_extend_to_point({8, 0}, &box);
    EXPECT_EQ(box, (IntRect{-2, 0, 8, 9}));
}

TEST(BoundingBox, ContainsPointOnAllFourSides)
{
    const IntRect box{0, 0, 10, 10};
    EXPECT_TRUE(int_rect_contains_point({10, 10}, box));
    EXPECT_TRUE(int_rect_contains_point({0, 0}, box));
    EXPECT_FALSE(int_rect_contains_point({11, 5}, box));
    EXPECT_FALSE(int_rect_contains_point({5, -1}, box));
    EXPECT_FALSE(int_rect_contains_point({0, 0}, empty_box()));
}

struct DisjointCase {
    const char* name;
    IntRect a, b;
    bool want;
};

TEST(BoundingBox, DisjointCountsSharedEdgesAsOverlap)
{
    // Right edge 5 against left edge 5 overlaps, while 5 against 6 is disjoint. Separation on one
    // axis is enough.
    const DisjointCase cases[] = {
        {"share_corner", {0, 0, 5, 5}, {5, 5, 9, 9}, false},
        {"share_edge", {0, 0, 5, 5}, {5, 0, 9, 5}, false},
        {"one_apart", {0, 0, 5, 5}, {6, 0, 9, 9}, true},
        {"below", {0, 0, 5, 5}, {0, 6, 5, 9}, true},
        {"left", {0, 0, 5, 5}, {-9, 0, -1, 5}, true},
    };
    for (const DisjointCase& c : cases)
        EXPECT_EQ(int_rect_disjoint(c.a, c.b), c.want) << c.name;
}

TEST(BoundingBox, UnionIntersectWithin)
{
    IntRect box = empty_box();
    int_rect_union_into({1, 2, 3, 4}, &box);
    EXPECT_EQ(box, (IntRect{1, 2, 3, 4}));
    int_rect_union_into({0, 3, 2, 9}, &box);
    EXPECT_EQ(box, (IntRect{0, 2, 3, 9}));

    int_rect_intersect_into({2, 5, 8, 6}, &box);
    EXPECT_EQ(box, (IntRect{2, 5, 3, 6}));
    int_rect_intersect_into({10, 10, 20, 20}, &box); // no emptiness test
    // Larger minimums and smaller maximums are picked independently, so left 10 ends up beyond
    // right 3.
    EXPECT_EQ(box, (IntRect{10, 10, 3, 6}));

    EXPECT_TRUE(int_rect_within({0, 0, 10, 10}, {0, 0, 10, 10}));
    EXPECT_TRUE(int_rect_within({2, 2, 3, 3}, {0, 0, 10, 10}));
    EXPECT_FALSE(int_rect_within({2, 2, 11, 3}, {0, 0, 10, 10}));
    EXPECT_FALSE(int_rect_within({0, 0, 10, 10}, {2, 2, 3, 3}));
}

TEST(BoundingBox, OffsetMacRectWrapsAt16Bits)
{
    OktRect r{10, 20, 30, 40};            // top, left, bottom, right
    offset_mac_rect(&r, OktPoint{-5, 3}); // v, h
    EXPECT_EQ(r, (OktRect{5, 23, 25, 43}));
    // 32767 + 1 wraps to -32768 in a 16-bit field, while 0 - 1 is simply -1.
    OktRect edge{32767, 0, 32767, 0};
    offset_mac_rect(&edge, OktPoint{1, -1});
    EXPECT_EQ(edge, (OktRect{-32768, -1, -32768, -1}));
}

} // namespace
