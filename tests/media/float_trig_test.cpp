// Trigonometry through the framework's 16.16 functions, and the 5 x 5
// inverted marker.
#include "media/float_trig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/okt_fixmath.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_regions.h"
#include "toolkit/fixed_point.h"

namespace float_trig_test {
namespace {

TEST(FloatTrig, SineAndCosineOfZeroAreExactlyZeroAndOne)
{
    EXPECT_EQ(sin_float(0.0), 0.0f);
    EXPECT_EQ(cos_float(0.0), 1.0f);
}

// The first argument is y and the second x, so (0, -1) points left and gives pi. Results come in
// steps of 1/65536, hence the exact fractions first and then a tolerance of one step against M_PI.
TEST(FloatTrig, Atan2GivesPiAndMinusHalfPiToFixedPrecision)
{
    // round(pi x 65536) = 205887 and round(-pi / 2 x 65536) = -102944.
    EXPECT_EQ(atan2_float(0.0, -1.0), 205887.0f / 65536.0f);
    EXPECT_EQ(atan2_float(-1.0, 0.0), -102944.0f / 65536.0f);
    EXPECT_NEAR(atan2_float(0.0, -1.0), M_PI, 1.0 / 65536);
    EXPECT_NEAR(atan2_float(-1.0, 0.0), -M_PI / 2, 1.0 / 65536);
    EXPECT_EQ(atan2_float(0.0, 0.0), 0.0f);
}

// Results carry the fixed-point steps: the 2.30 value shifted to 16.16.
TEST(FloatTrig, ResultsAreFixedPointValues)
{
    for (double angle : {0.1, 0.5, 1.0, -2.5, 3.0, 100.0}) {
        // Repeats the conversion expected inside the tested functions: 0.1 is 6553.6 steps, which
        // plus 0.5 and truncated is 6554.
        const OktFixed fixed = OktFixed(std::trunc(angle * 65536.0 + 0.5));
        EXPECT_EQ(sin_float(angle), float(OktFracSin(fixed) >> 14) / 65536.0f) << angle;
        EXPECT_EQ(cos_float(angle), float(OktFracCos(fixed) >> 14) / 65536.0f) << angle;
        // The tolerance of two steps leaves room for the rounded angle and for the 14 bits dropped
        // from the result.
        EXPECT_NEAR(sin_float(angle), std::sin(angle), 2.0 / 65536) << angle;
        const float scaled = sin_float(angle) * 65536.0f;
        EXPECT_EQ(scaled, std::trunc(scaled)) << angle;
    }
}

TEST(FloatTrig, DoublesBecomeFixedRoundingHalfUpThenTowardZero)
{
    EXPECT_EQ(double_to_fixed_saturated(1.5), 98304);
    EXPECT_EQ(double_to_fixed_saturated(-1.5), -98303); // -98304 + 0.5, truncated toward zero
    // Exactly half a step, the smallest positive value that still becomes 1.
    EXPECT_EQ(double_to_fixed_saturated(1.0 / 131072), 1);
    EXPECT_EQ(double_to_fixed_saturated(NAN), 0);
}

// Arguments beyond +-32767 saturate before the conversion instead of
// overflowing 32 bits.
TEST(FloatTrig, ArgumentsBeyondTheFixedRangeSaturate)
{
    EXPECT_EQ(double_to_fixed_saturated(40000.0), 0x7FFF0000);
    EXPECT_EQ(double_to_fixed_saturated(1e300), 0x7FFF0000);
    // The half is added after saturation, so -0x7FFF0000 + 0.5 truncates toward zero and ends one
    // step above the limit.
    EXPECT_EQ(double_to_fixed_saturated(-40000.0), -0x7FFF0000 + 1);
    EXPECT_EQ(sin_float(1e12), sin_float(32767.0));
    EXPECT_EQ(cos_float(-1e12), cos_float(-32767.0));
    // Equal arguments saturate alike and keep their direction. In the next check only y is cut, so
    // the angle becomes that of 32767 to -1.
    EXPECT_EQ(atan2_float(1e9, 1e9), atan2_float(1.0, 1.0));
    EXPECT_EQ(atan2_float(1e9, -1.0), atan2_float(32767.0, -1.0));
}

TEST(PointMarker, CoversFiveColumnsAndRowsAroundThePointsPixel)
{
    FixedPoint p;
    // Coordinates round half up to a pixel: 10.5 gives column 11 and 20.4 gives row 20, with two
    // more pixels on either side. right and bottom lie one past the last pixel.
    p.Set(int32_t(10.5 * 65536), int32_t(20.4 * 65536 + 0.5));
    const OktRect r = point_marker_rect(p);
    EXPECT_EQ(r.left, 9);
    EXPECT_EQ(r.right - 1, 13);
    EXPECT_EQ(r.top, 18);
    EXPECT_EQ(r.bottom - 1, 22);
    EXPECT_EQ(fixed_coordinate_pixel(-0x8001), -1);
    EXPECT_EQ(fixed_coordinate_pixel(-0x8000), 0);
}

class PointMarkerDrawing : public testing::Test {
  protected:
    static constexpr int32_t kW = 24, kH = 30;
    void SetUp() override
    {
        // The odd multiplier gives each pixel a different value, so a change in the wrong place
        // shows.
        for (size_t i = 0; i < pixels_.size(); ++i)
            pixels_[i] = uint32_t(i * 0x9E3779B1u);
        map_.baseAddr = pixels_.data();
        map_.rowBytes = int16_t(kOktPixMapFlag | (kW * 4));
        map_.bounds = OktRect{0, 0, kH, kW};
        ASSERT_TRUE(OktOpenPort(&port_));
        port_.portPixMap = &map_;
        port_.portRect = map_.bounds;
        OktRectRgn(port_.visRgn, &map_.bounds);
        OktGetPort(&saved_);
        OktSetPort(&port_);
    }
    void TearDown() override
    {
        // Put the earlier port back before closing this one, so that a closed port isn't left
        // current.
        OktSetPort(saved_);
        OktClosePort(&port_);
    }
    std::vector<uint32_t> pixels_ = std::vector<uint32_t>(size_t(kW * kH));
    OktPixMap map_{};
    OktPort port_{};
    OktPort* saved_ = nullptr;
};

TEST_F(PointMarkerDrawing, InvertsTheSquareAndTwiceRestoresTheScreen)
{
    const std::vector<uint32_t> before = pixels_;
    FixedPoint p;
    p.Set(int32_t(10.5 * 65536), int32_t(20.4 * 65536 + 0.5));
    invert_point_marker(&p);
    for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW; ++x) {
            const bool inside = x >= 9 && x <= 13 && y >= 18 && y <= 22;
            // Inverting flips the low 24 bits and leaves the top byte alone, so a second pass
            // gives back the old value.
            ASSERT_EQ(pixels_[size_t(y * kW + x)], before[size_t(y * kW + x)] ^ (inside ? 0xFFFFFFu : 0u))
                << x << "," << y;
        }
    invert_point_marker(&p);
    EXPECT_EQ(pixels_, before);
    // A null point must leave the pixels as they are.
    invert_point_marker(nullptr);
    EXPECT_EQ(pixels_, before);
}

} // namespace
} // namespace float_trig_test
