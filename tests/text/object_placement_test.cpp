/*
 * Checks that a text placement keeps its cached blur masks and its geometry in step with its
 * setters. Masks are built by Composite, so the mask tests draw a hand-made box glyph once and
 * then look at the mask's presence or rectangle after a blur change or a move. The other tests set
 * a transform, a curve origin, blurs or the shadow bytes and read the computed result without
 * drawing. The fixture is built anew for each test, so nothing set in one reaches the next.
 */
#include "text/object_placement.h"

#include <cmath>

#include <gtest/gtest.h>

#include "raster/coverage_blur.h"
#include "tests/support/silent_alerts.h"
#include "tests/text/placement_fixture.h"

namespace object_placement_test {
namespace {

using placement_fixture::add_box_glyph;
using placement_fixture::PlacementTest;
using placement_fixture::View;

constexpr IntRect kTarget{0, 0, 64, 64};

class ObjectPlacement : public PlacementTest {
  protected:
    // A 20 x 20 box at (20, 20) with a blurred fill drawn once, so that its mask is cached.
    void CompositeBlurredBox(const IntRect& rect = kTarget)
    {
        add_box_glyph(placement_, 'x', 20, 20, 20, 20);
        // The blur must be set before Composite, because an unblurred fill is drawn without
        // building a mask.
        placement_.SetFillBlur(2);
        View v(64, 64, 32, 0xFFFFFFFF);
        ASSERT_TRUE(placement_.Composite(v.view, rect, identity_));
    }
    FloatAffine identity_;
};

TEST_F(ObjectPlacement, ABlurSetToZeroReleasesItsMaskUnlessAnInnerShadowNeedsIt)
{
    CompositeBlurredBox();
    ASSERT_NE(placement_.fill_mask(), nullptr);
    // The mask goes at once, without another Composite, so a pointer from fill_mask() must not be
    // held across this call.
    placement_.SetFillBlur(0);
    EXPECT_EQ(placement_.fill_mask(), nullptr);

    // An inner shadow builds its mask even unblurred, and keeps it when its blur goes to 0.
    placement_.SetShadowOn(true);
    placement_.SetDropShadow(false);
    // Called once both shadow bytes are set. True means an inner shadow: on, with the drop byte
    // clear.
    ASSERT_TRUE(placement_.UpdateShadowFlags());
    placement_.SetShadowBlur(1);
    View v(64, 64, 32);
    ASSERT_TRUE(placement_.Composite(v.view, kTarget, identity_));
    ASSERT_NE(placement_.shadow_mask(), nullptr);
    placement_.SetShadowBlur(0);
    EXPECT_NE(placement_.shadow_mask(), nullptr);
    placement_.SetDropShadow(true);
    EXPECT_FALSE(placement_.UpdateShadowFlags());
    // The blur is already 0, but once this repeated call returns no mask may remain, since an
    // unblurred drop shadow needs none.
    placement_.SetShadowBlur(0);
    EXPECT_EQ(placement_.shadow_mask(), nullptr);
}

TEST_F(ObjectPlacement, AWholePixelMoveKeepsAnUnclippedMaskAlignedAFractionalOneLeavesIt)
{
    CompositeBlurredBox();
    const IntRect built = placement_.fill_mask_rect();
    EXPECT_FALSE(placement_.fill_mask_clipped());
    placement_.Move({2.0f, -3.0f});
    IntRect moved = built;
    moved.OffsetBy({2, -3});
    EXPECT_EQ(placement_.fill_mask_rect(), moved);
    EXPECT_EQ(placement_.bounds(), (FloatRect{22, 17, 42, 37}));
    // An integer rectangle cannot follow half a pixel, so the mask stays put while the transform
    // adds up to 2 + 0.5 = 2.5.
    placement_.Move({0.5f, 0});
    EXPECT_EQ(placement_.fill_mask_rect(), moved);
    EXPECT_EQ(placement_.transform_parts().tx, 2.5);
    EXPECT_EQ(placement_.transform_parts().ty, -3.0);
}

TEST_F(ObjectPlacement, AClippedMaskStaysWhereItWasBuilt)
{
    CompositeBlurredBox({0, 0, 30, 64}); // the render rect cuts the box
    ASSERT_TRUE(placement_.fill_mask_clipped());
    const IntRect built = placement_.fill_mask_rect();
    // Even a whole-pixel move leaves this mask alone: it lacks the part of the box cut off at x =
    // 30, so shifting it would show a cut edge.
    placement_.Move({2.0f, 0});
    EXPECT_EQ(placement_.fill_mask_rect(), built);
}

TEST_F(ObjectPlacement, TheShadowMaskFollowsWholeShadowMoves)
{
    add_box_glyph(placement_, 'x', 20, 20, 10, 10);
    placement_.SetShadowOn(true);
    placement_.SetDropShadow(true);
    (void)placement_.UpdateShadowFlags();
    placement_.SetShadowBlur(1);
    View v(64, 64, 32);
    ASSERT_TRUE(placement_.Composite(v.view, kTarget, identity_));
    IntRect expect = placement_.shadow_mask_rect();
    placement_.SetShadowOffset({6, 2}); // from the default (4, 4)
    // The mask moves by the change of offset, not by the offset itself: (6 - 4, 2 - 4) = (2, -2).
    expect.OffsetBy({2, -2});
    EXPECT_EQ(placement_.shadow_mask_rect(), expect);
    EXPECT_EQ(placement_.GetShadowOffset(), (FloatVector2{6, 2}));
    placement_.MoveShadow({0.25f, 0});
    EXPECT_EQ(placement_.shadow_mask_rect(), expect);
}

TEST_F(ObjectPlacement, BlurMarginsGrowNonEmptyRectanglesOnly)
{
    const FloatRect empty = kEmptyPlacementRect;
    const FloatRect r{10, 10, 20, 20};
    FloatRect out = empty;
    placement_.SetFillBlur(4); // 4 document pixels: r16 = 4.0, margin (5.0 >> 16) + 1 = 6
    // The flag picks whose blur is applied: false the fill's, true the shadow's. An empty
    // rectangle must stay empty, or text without ink would gain an area.
    placement_.ExpandByBlur(&out, false);
    EXPECT_EQ(out, empty);
    out = r;
    placement_.ExpandByBlur(&out, false);
    EXPECT_EQ(out, (FloatRect{4, 4, 26, 26}));

    // The motion blur along x: 1.25 x 4 across, nothing down, each plus one pixel.
    placement_.SetFillBlur(0);
    // Across, 1.25 x 4 + 1 = 6 turns 10..20 into 4..26; down, the one pixel alone gives 9..21.
    placement_.SetFillMotionBlur(4);
    out = r;
    placement_.ExpandByBlur(&out, false);
    EXPECT_EQ(out, (FloatRect{4, 9, 26, 21}));

    // A negative, NaN or unrepresentable radius adds nothing, not even the extra pixel.
    for (float bad : {-4.0f, NAN, 1e30f}) {
        placement_.SetShadowBlur(bad);
        out = r;
        placement_.ExpandByBlur(&out, true);
        EXPECT_EQ(out, r) << bad;
    }
    // The shadow's appearance is also moved by its offset.
    placement_.SetShadowBlur(0);
    out = r;
    // The rectangle is moved by the default offset (4, 4), not joined with its old place: it stays
    // 10 x 10.
    placement_.ExpandForAppearance(&out, true);
    EXPECT_EQ(out, (FloatRect{14, 14, 24, 24}));
}

TEST_F(ObjectPlacement, TheCurveOriginIsReadTruncatedTowardZero)
{
    struct Case {
        FloatVector2 origin;
        OktPoint want; // v, h
    };
    // Going to whole numbers swaps the order, x to h and y to v, and holds values beyond 16 bits
    // at the limits: x = 1e9 reads as h = INT16_MAX.
    for (const Case& c : {Case{{10.7f, -3.2f}, {-3, 10}}, Case{{-10.7f, 3.9f}, {3, -10}},
                          Case{{1e9f, -1e9f}, {INT16_MIN, INT16_MAX}}}) {
        placement_.SetCurveOrigin(c.origin);
        EXPECT_EQ(placement_.GetCurveOrigin(), c.want) << c.origin.x;
    }
    // The integer overload writes through to the curve the placement was given: v = 7 becomes y, h
    // = -5 becomes x.
    placement_.SetCurveOrigin(OktPoint{7, -5});
    EXPECT_EQ(curve_.GetOrigin(), (FloatVector2{-5, 7}));
}

TEST_F(ObjectPlacement, PointsPassTheTransformThenTheCurve)
{
    AffineParts parts;
    parts.scale = 2;
    parts.tx = 5;
    placement_.SetTransformParts(parts);
    placement_.SetCurveOrigin(FloatVector2{100, 50});
    FloatVector2 out;
    placement_.MapPoint({1, 1}, &out, {});
    EXPECT_EQ(out, (FloatVector2{107, 52})); // 2 x (1, 1) + (5, 0), then the straight curve's origin

    // Turned a quarter: the rectangle's bounds are its mapped corners' (a rotation by -90 degrees
    // takes x to -y and y to x).
    parts.angle = M_PI / 2;
    placement_.SetTransformParts(parts);
    FloatRect b;
    // Corner (3, 1) scales to (6, 2), turns to (2, -6) and lands at (107, 44) after adding (5, 0)
    // and (100, 50).
    placement_.MapRectBounds({0, 0, 3, 1}, &b, {});
    EXPECT_NEAR(b.left, 105, 1e-4);
    EXPECT_NEAR(b.right, 107, 1e-4);
    EXPECT_NEAR(b.top, 44, 1e-4);
    EXPECT_NEAR(b.bottom, 50, 1e-4);

    // The mapper adds its own offset after the placement's mapping, so the offset is neither
    // scaled nor turned.
    const PlacementMapper moved{&placement_, {0.5f, -1}, {}};
    FloatVector2 via;
    moved.MapPoint({1, 1}, &via);
    placement_.MapPoint({1, 1}, &out, {});
    EXPECT_NEAR(via.x, out.x + 0.5f, 1e-4);
    EXPECT_NEAR(via.y, out.y - 1, 1e-4);
}

TEST_F(ObjectPlacement, PixelSizeAndOriginMarkFollowTheScale)
{
    AffineParts parts;
    parts.scale = 2;
    parts.yScale = 0.5;
    parts.tx = 10;
    placement_.SetTransformParts(parts);
    float sx = 0, sy = 0;
    // The scales are 2 across and 2 x 0.5 = 1 down, and a pixel's size is the inverse of each.
    placement_.GetPixelSize(&sx, &sy); // without a text object the view scale is 1
    EXPECT_FLOAT_EQ(sx, 0.5f);
    EXPECT_FLOAT_EQ(sy, 1.0f);
    // Arms of 3 pixel sizes, half a pixel size wide, through the transform.
    FloatRect mark;
    // Across, 3 x 0.5 x 2 = 3 around x = 10; down, 3 x 1 x 1 = 3 around 0. The scale cancels, so
    // the mark keeps its size on screen.
    placement_.GetOriginMarkBounds(&mark);
    EXPECT_EQ(mark, (FloatRect{7, -3, 13, 3}));
}

TEST_F(ObjectPlacement, ShadowFlagsComeFromTheTwoBytes)
{
    struct Case {
        bool on, drop, inner;
    };
    // With the shadow off there is no inner shadow, even though the drop byte is clear.
    for (const Case& c : {Case{false, false, false}, Case{false, true, false}, Case{true, true, false},
                          Case{true, false, true}}) {
        placement_.SetShadowOn(c.on);
        placement_.SetDropShadow(c.drop);
        EXPECT_EQ(placement_.UpdateShadowFlags(), c.inner) << c.on << c.drop;
    }
}

} // namespace
} // namespace object_placement_test
