/*
 * Fixes the arithmetic of integer rectangles: rounding of centres, edge rules, behaviour on empty
 * input, and scaling and fitting. Right and bottom edges are exclusive, which explains many of the
 * expected numbers. Most operations change the rectangle in place, so several checks build on the
 * result of the step before.
 */
#include "toolkit/pix_rect.h"

#include <gtest/gtest.h>

// Center shifts (rounding down) while the edge centres divide (rounding toward zero).
TEST(PixRect, CentresRoundAsTheirRulesSay)
{
    // The sums are -5 and -3: shifting gives -3 and -2, dividing gives -2 and -1.
    const PixRect r{-5, -3, 0, 0};
    EXPECT_EQ(r.Center(), (FixedPoint{-3, -2}));
    EXPECT_EQ(r.TopCenter(), (FixedPoint{-2, -3}));
    EXPECT_EQ(r.BottomCenter(), (FixedPoint{-2, 0}));
    EXPECT_EQ(r.LeftCenter(), (FixedPoint{-5, -1}));
    EXPECT_EQ(r.RightCenter(), (FixedPoint{0, -1}));
    // The sums do not overflow.
    EXPECT_EQ((PixRect{INT_MAX - 1, 0, INT_MAX, 2}).Center(), (FixedPoint{INT_MAX - 1, 1}));
}

TEST(PixRect, TestsAndSimpleOperations)
{
    PixRect r;
    r.FromTwoPoints({7, -2}, {3, 4});
    EXPECT_EQ(r, (PixRect{3, -2, 7, 4}));
    EXPECT_EQ(r.Area(), 24);
    EXPECT_TRUE(r.SameSize({0, 0, 4, 6}));
    // The largest x inside is 6, one less than the right edge.
    EXPECT_EQ(r.ClampPoint({100, -100}), (FixedPoint{6, -2}));
    EXPECT_TRUE(r.Contains({3, -2, 7, 4}));
    EXPECT_FALSE(r.Contains({4, 0, 4, 2})); // empty
    EXPECT_TRUE(r.Overlaps({6, 3, 9, 9}));
    EXPECT_FALSE(r.Overlaps({7, 3, 9, 9})); // touching only
    EXPECT_FALSE(r.Overlaps2({7, 3, 9, 9}));

    PixRect grown = r;
    // The point is taken as an edge and not as a pixel to cover, so right becomes 9, not 10.
    grown.ExtendToPoint({9, 4});
    EXPECT_EQ(grown, (PixRect{3, -2, 9, 4}));
    // A start value that lets the first union yield exactly the rectangle added; the zero-width
    // one after it is skipped.
    PixRect u = kPixRectEmptyAccumulator;
    u.UnionNonEmpty({1, 1, 2, 2});
    EXPECT_EQ(u, (PixRect{1, 1, 2, 2}));
    u.UnionNonEmpty({5, 5, 5, 9});
    EXPECT_EQ(u, (PixRect{1, 1, 2, 2}));

    PixRect s{-3, 1, 5, 7};
    s.ScaleBy(0.5f);
    EXPECT_EQ(s, (PixRect{-1, 1, 3, 4})); // floor(-1.5 + 0.5), floor(0.5 + 0.5), ...
    // Positive amounts shrink and negative ones grow: x loses one on both sides, y gains one.
    s.Inset(1, -1);
    EXPECT_EQ(s, (PixRect{0, 0, 2, 5}));
    s.OffsetMinus({2, 3});
    EXPECT_EQ(s, (PixRect{-2, -3, 0, 2}));
}

TEST(PixRect, IntersectNonEmptyEmptiesBothWays)
{
    struct Case {
        PixRect a, b;
        bool zero, ok;
        PixRect want;
    };
    // The flag picks what a failed intersection leaves behind: the zero rectangle, or an inverted
    // one with its left and top above its right and bottom.
    for (const Case& c : {
             Case{{0, 0, 10, 10}, {5, 5, 20, 20}, false, true, {5, 5, 10, 10}},
             Case{{0, 0, 10, 10}, {10, 0, 20, 10}, true, false, kPixRectZero},
             Case{
                 {0, 0, 10, 10}, {10, 0, 20, 10}, false, false, {INT_MAX, INT_MAX, INT_MIN + 1, INT_MIN + 1}},
             Case{{5, 5, 5, 9}, {0, 0, 10, 10}, true, false, kPixRectZero}, // this rect was empty
         }) {
        PixRect a = c.a;
        EXPECT_EQ(a.IntersectNonEmpty(c.b, c.zero), c.ok);
        EXPECT_EQ(a, c.want);
    }
}

TEST(PixRect, CenterOnAndFitInside)
{
    PixRect r{0, 0, 4, 6};
    r.CenterOn({10, 10, 21, 20}); // middle (15.5, 15)
    EXPECT_EQ(r, (PixRect{13, 12, 17, 18}));

    PixRect box{0, 0, 100, 50};
    // The smaller of the ratios 100 / 40 and 50 / 10 wins. The spare height is 25, and half of it,
    // 12.5, is cut to 12.
    box.FitInside({0, 0, 40, 10}); // scale 100 / 40: 100 x 25, centred in 100 x 50
    EXPECT_EQ(box, (PixRect{0, 12, 100, 37}));
    PixRect unchanged{0, 0, 8, 8};
    // An empty shape has no proportions to fit, so the box stays as it was.
    unchanged.FitInside({3, 3, 3, 3});
    EXPECT_EQ(unchanged, (PixRect{0, 0, 8, 8}));
}
