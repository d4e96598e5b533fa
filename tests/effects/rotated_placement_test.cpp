// The rotated placement's geometry: the placed rectangle and its corners,
// the inverse matrix, the turn's direction and the smallest scale.
#include "effects/rotated_placement.h"

#include <gtest/gtest.h>

namespace rotated_placement_test {
namespace {

constexpr int32_t kOne = 0x10000;

int32_t fx(double v)
{
    return int32_t(v * 65536.0);
}

// A 20 x 10 item (left 0, top 0) whose centre (10, 5) lands on (100, 50).
OktRect place(RotatedPlacement& p, int32_t angle, int32_t scale = kOne)
{
    OktRect out{};
    p.Prepare(&out, OktRect{0, 0, 10, 20}, fx(100), fx(50), fx(10), fx(5), scale, angle);
    return out;
}

TEST(RotatedPlacement, PlacedRectangleFollowsTheTurnAndScale)
{
    const struct {
        const char* name;
        int32_t angle, scale;
        OktRect want;
    } cases[] = {
        {"unturned", 0, kOne, {45, 90, 55, 110}},       {"quarter turn", 0x4000, kOne, {40, 95, 60, 105}},
        {"half turn", 0x8000, kOne, {45, 90, 55, 110}}, {"three quarters", 0xC000, kOne, {40, 95, 60, 105}},
        {"half size", 0, kOne / 2, {48, 95, 53, 105}},
    };
    for (const auto& c : cases) {
        RotatedPlacement p;
        EXPECT_EQ(place(p, c.angle, c.scale), c.want) << c.name;
    }
}

TEST(RotatedPlacement, QuarterTurnPutsTheTopEdgeOnTheLeft)
{
    RotatedPlacement p;
    (void)place(p, 0x4000);
    // p0, the topmost corner, is the item's top right; p3, the leftmost, its top left.
    EXPECT_EQ(p.p0.x, fx(95));
    EXPECT_EQ(p.p0.y, fx(40));
    EXPECT_EQ(p.p3.x, fx(95));
    EXPECT_EQ(p.p3.y, fx(60));
    EXPECT_EQ(p.p1.x, fx(105));
    EXPECT_EQ(p.p1.y, fx(40));
    // The inverse: s = 1, c = 0.
    EXPECT_EQ(p.inverse[0], 0);
    EXPECT_EQ(p.inverse[1], -kOne);
    EXPECT_EQ(p.inverse[3], kOne);
    EXPECT_EQ(p.inverse[4], 0);
    FixedPoint source;
    p.MapPoint(FixedPoint{fx(100), fx(50)}, &source);
    EXPECT_EQ(source.x, fx(10));
    EXPECT_EQ(source.y, fx(5));
    // The destination's top left corner comes from the item's top right.
    p.MapPoint(FixedPoint{fx(95), fx(40)}, &source);
    EXPECT_EQ(source.x, fx(20));
    EXPECT_EQ(source.y, fx(0));
}

TEST(RotatedPlacement, ScaleBelowOne256thIsRaised)
{
    RotatedPlacement p;
    (void)place(p, 0, 10);
    EXPECT_EQ(p.sx, kPlacementMinScale);
    EXPECT_EQ(p.sy, kPlacementMinScale);
    EXPECT_EQ(p.inverse[0], kOne * 256);
}

TEST(RotatedPlacement, PointsTurnCounterClockwiseOnTheScreen)
{
    int32_t x = fx(10), y = 0;
    rotate_point_about(&x, &y, 0x4000, 0, 0);
    EXPECT_EQ(x, 0);
    // Rightward becomes upward, rows growing down; a half is added before
    // the truncation, so a negative result comes out 1/65536 nearer zero.
    EXPECT_EQ(y, fx(-10) + 1);
    rotate_point_about(&x, &y, 0x2000, 0, 0);
    EXPECT_NEAR(x, fx(-7.0710678), 2);
    EXPECT_NEAR(y, fx(-7.0710678), 2);
}

} // namespace
} // namespace rotated_placement_test
