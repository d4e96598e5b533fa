#include "brush/projection_airbrush.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "brush/spatter_brush_rows.h"
#include "tests/brush/spray_engine_fixture.h"

namespace {

// The pixels whose corner lies strictly within `radius` of (cx, cy).
std::vector<int32_t> lattice_disc(int32_t cx, int32_t cy, double radius, int32_t width)
{
    std::vector<int32_t> at;
    const auto reach = int32_t(std::ceil(radius));
    for (int32_t y = cy - reach; y <= cy + reach; ++y)
        for (int32_t x = cx - reach; x <= cx + reach; ++x)
            if (double((x - cx) * (x - cx) + (y - cy) * (y - cy)) < radius * radius)
                at.push_back(y * width + x);
    return at;
}

class ProjectionAirbrushTest : public SprayEngineTest {
  protected:
    void SetUp() override
    {
        SprayEngineTest::SetUp();
        // Height 10 over the paper, tan(spread) = 0.55: a circle of radius 5.5.
        current_variant.spread = std::atan(0.55f);
        brush_ = std::make_unique<CPureAirbrush>(int16_t(4), context_);
        brush_->BeginStroke(document_, document_, nullptr);
    }
    void TearDown() override
    {
        brush_.reset();
        SprayEngineTest::TearDown();
    }
    void stroke(const TestCursor& a, const TestCursor& b)
    {
        brush_->RenderSegment(nullptr, &a.cursor, 1, 0, 0);
        brush_->RenderSegment(&a.cursor, &b.cursor, 0, 0, 0);
    }

    std::unique_ptr<CPureAirbrush> brush_;
};

TEST_F(ProjectionAirbrushTest, TiltZeroPaintsACircleOfHeightTimesTanSpread)
{
    const TestCursor a(50, 50), b(120, 90);
    stroke(a, b);
    EXPECT_EQ(painted(), lattice_disc(50, 50, 5.5, kWidth));
    EXPECT_EQ(pixel(50, 50), 0xFFFFFFFFu); // Trapezoid: full opacity everywhere
    EXPECT_EQ(pixel(45, 50), 0xFFFFFFFFu);
}

TEST_F(ProjectionAirbrushTest, ATiltedConePaintsExactlyThePixelsItsRaysReach)
{
    // The tile walk, the per-row spans and the tile seams at x = 240 and
    // y = 240 must neither drop nor add a pixel the per-pixel rule gives.
    const ProjectionNozzle nozzle{236.5f, 231.25f, 30.0f};
    const SprayVector axis = spray_nozzle_direction(0.7f, 0.6f, false);
    current_variant.profile = kProfileCubic;
    brush_->projection_color = 0x00FFFFFF;
    brush_->PaintProjection(document_, nozzle, axis, 0.45f, 1.0f);
    ProjectionRow row;
    row.x = nozzle.x;
    row.rz = -nozzle.height;
    row.axis[0] = axis.x;
    row.axis[1] = axis.y;
    row.axis[2] = axis.z;
    row.cos_a = std::cos(0.45f);
    row.inv_span = 1.0f / (1.0f - row.cos_a);
    row.opacity = 1.0f;
    row.profile = kProfileCubic;
    std::vector<int32_t> expected;
    for (int32_t y = 0; y < kHeight; ++y) {
        row.ry = float(y) - nozzle.y;
        for (int32_t x = 0; x < kWidth; ++x) {
            const int32_t c = coverage_of_value(projection_value_at(row, x));
            if ((255 * c + 0x8000) >> 16 != 0)
                expected.push_back(y * kWidth + x);
        }
    }
    ASSERT_GT(expected.size(), 1000u);
    EXPECT_EQ(painted(), expected);
}

TEST_F(ProjectionAirbrushTest, TheFirstPointPaintsNothing)
{
    const TestCursor a(50, 50);
    brush_->RenderSegment(nullptr, &a.cursor, 1, 0, 0);
    EXPECT_TRUE(painted().empty());
}

TEST_F(ProjectionAirbrushTest, ReturnsTheCircleBoundsAsItsArea)
{
    const IntRect area =
        brush_->PaintProjection(document_, {50, 50, 10}, {0, 0, -1}, current_variant.spread, 1.0f);
    EXPECT_EQ(area.left, 45);
    EXPECT_EQ(area.top, 45);
    EXPECT_EQ(area.right, 56);
    EXPECT_EQ(area.bottom, 56);
}

TEST_F(ProjectionAirbrushTest, NoSpreadPaintsNothing)
{
    current_variant.spread = 0.0f;
    const TestCursor a(50, 50), b(60, 50);
    stroke(a, b);
    EXPECT_TRUE(painted().empty());
}

TEST_F(ProjectionAirbrushTest, AConeReachingTheHorizonPaintsNothing)
{
    // Tilt 0.8 of a quarter turn (72 degrees) plus a spread of 0.5 rad passes 90 degrees.
    current_variant.spread = 0.5f;
    const TestCursor a(300, 300, 1.0f, 0.8f), b(310, 300, 1.0f, 0.8f);
    stroke(a, b);
    EXPECT_TRUE(painted().empty());
}

TEST_F(ProjectionAirbrushTest, PressureSetsTheOpacityWhenTheOpacityFollowsIt)
{
    current_variant.opacity_animator = kExpressionPressure;
    const TestCursor a(50, 50, 0.5f), b(60, 50, 0.5f);
    stroke(a, b);
    EXPECT_EQ(pixel(50, 50), 0xFF808080u);
}

struct HeightCase {
    const char* name;
    float pressure;
    bool invert;
    double radius; // of the painted circle
};

class ProjectionHeight : public ProjectionAirbrushTest, public ::testing::WithParamInterface<HeightCase> {};

TEST_P(ProjectionHeight, PressureSetsTheNozzleHeightWhenTheSizeFollowsIt)
{
    current_variant.radius_animator = kExpressionPressure;
    current_variant.min_radius_fraction = 0.5f;
    if (GetParam().invert)
        current_variant.behavior_flags |= kBehaviorSizeInvert;
    const TestCursor a(50, 50, GetParam().pressure), b(60, 50, GetParam().pressure);
    stroke(a, b);
    EXPECT_EQ(painted(), lattice_disc(50, 50, GetParam().radius, kWidth));
}

INSTANTIATE_TEST_SUITE_P(Table, ProjectionHeight,
                         ::testing::Values(HeightCase{"FullPressure", 1.0f, false, 5.5},
                                           HeightCase{"NoPressureIsTheSmallestHeight", 0.0f, false, 2.75},
                                           HeightCase{"InvertedFullPressure", 1.0f, true, 2.75},
                                           HeightCase{"InvertedNoPressure", 0.0f, true, 5.5}),
                         [](const ::testing::TestParamInfo<HeightCase>& param_info) {
                             return std::string(param_info.param.name);
                         });

struct ConeCase {
    const char* name;
    float tilt, bearing, spread; // radians
};

class ProjectionBounds : public ::testing::TestWithParam<ConeCase> {};

TEST_P(ProjectionBounds, EncloseEveryPixelTheConeReachesAndNoMore)
{
    const ProjectionNozzle nozzle{0.3f, -0.6f, 20.0f};
    const SprayVector axis = spray_nozzle_direction(GetParam().tilt, GetParam().bearing, false);
    const float cos_a = std::cos(GetParam().spread);
    IntRect rect;
    ASSERT_TRUE(projection_bounds(nozzle, axis, cos_a, &rect));
    ProjectionRow row;
    row.x = nozzle.x;
    row.rz = -nozzle.height;
    row.axis[0] = axis.x;
    row.axis[1] = axis.y;
    row.axis[2] = axis.z;
    row.cos_a = cos_a;
    row.inv_span = 1.0f / (1.0f - cos_a);
    row.opacity = 1.0f;
    int32_t left = 1 << 20, right = -(1 << 20), top = 1 << 20, bottom = -(1 << 20);
    for (int32_t y = -300; y <= 300; ++y) {
        row.ry = float(y) - nozzle.y;
        for (int32_t x = -300; x <= 300; ++x)
            if (projection_value_at(row, x) > 0.0f) {
                left = std::min(left, x);
                right = std::max(right, x + 1);
                top = std::min(top, y);
                bottom = std::max(bottom, y + 1);
            }
    }
    ASSERT_LT(left, right);
    EXPECT_LE(rect.left, left);
    EXPECT_GE(rect.right, right);
    EXPECT_LE(rect.top, top);
    EXPECT_GE(rect.bottom, bottom);
    EXPECT_LE(left - rect.left, 1);
    EXPECT_LE(rect.right - right, 1);
    EXPECT_LE(top - rect.top, 1);
    EXPECT_LE(rect.bottom - bottom, 1);
}

INSTANTIATE_TEST_SUITE_P(Table, ProjectionBounds,
                         ::testing::Values(ConeCase{"Upright", 0.0f, 0.0f, 0.4f},
                                           ConeCase{"TiltedAlongX", 0.5f, 0.0f, 0.4f},
                                           ConeCase{"TiltedDiagonally", 0.6f, 0.8f, 0.3f},
                                           ConeCase{"NearlyFlat", 1.0f, 2.5f, 0.2f}),
                         [](const ::testing::TestParamInfo<ConeCase>& param_info) {
                             return std::string(param_info.param.name);
                         });

TEST(ProjectionBounds, ConesReachingTheHorizonHaveNone)
{
    IntRect rect;
    const ProjectionNozzle nozzle{0, 0, 20};
    EXPECT_FALSE(projection_bounds(nozzle, spray_nozzle_direction(1.2f, 0.0f, false), std::cos(0.5f), &rect));
    EXPECT_FALSE(
        projection_bounds({0, 0, 0}, spray_nozzle_direction(0.0f, 0.0f, false), std::cos(0.5f), &rect));
}

struct WeightCase {
    const char* name;
    int32_t profile;
    float weight; // at t = 0.5
};

class ProjectionWeight : public ::testing::TestWithParam<WeightCase> {};

TEST_P(ProjectionWeight, FollowsTheProfileHalfwayToTheAxis)
{
    EXPECT_FLOAT_EQ(projection_weight(GetParam().profile, 0.5f), GetParam().weight);
}

INSTANTIATE_TEST_SUITE_P(Table, ProjectionWeight,
                         ::testing::Values(WeightCase{"Cusp", 1, 0.25f}, WeightCase{"Cubic", 2, 0.5f},
                                           WeightCase{"Linear", 3, 0.5f}, WeightCase{"Rounded", 4, 0.75f},
                                           WeightCase{"WaterColor", 5, 0.25f},
                                           WeightCase{"Trapezoid", 6, 1.0f},
                                           WeightCase{"UnknownIsLinear", 0, 0.5f}),
                         [](const ::testing::TestParamInfo<WeightCase>& param_info) {
                             return std::string(param_info.param.name);
                         });

} // namespace
