// The step counts of a dab build: size steps, angle steps, phases, and the
// variants whose shaping fields are refused before any count is formed.
#include "brush/dab_builder.h"

#include <cmath>
#include <limits>
#include <numbers>

#include <gtest/gtest.h>

#include "brush/variant_record.h"

namespace dab_builder_steps_test {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

BrushVariant round_variant(float radius, float fraction, float size_step)
{
    BrushVariant v;
    v.dab_type = kDabCircular;
    v.radius = radius;
    v.min_radius_fraction = fraction;
    v.radius_log = size_step;
    v.thinness = 1.0f;
    v.profile = kProfileCubic;
    return v;
}

struct SizeCase {
    const char* name;
    float radius, fraction, size_step;
    int32_t count;
    OktFixed first;
    double last; // pixels, after count - 1 steps
};

// n = round(ln(ratio) / ln(size step)), n + 1 steps, from the smallest size
// or, when that is below a pixel, from one pixel.
const SizeCase kSizeCases[] = {
    // ln 2 / ln 1.1 = 0.6931 / 0.0953 = 7.27: 8 sizes from 5 to 10.
    {"half_of_ten_by_tenths", 10, 0.5f, 1.1f, 8, 5 << 16, 10.0},
    // One size step of the radius itself.
    {"whole_radius", 12.5f, 1.0f, 1.1f, 1, 12 << 16 | 0x8000, 12.5},
    // 0.01 x 20 is below a pixel: ln 20 / ln 1.5 = 2.996 / 0.405 = 7.39.
    {"below_a_pixel_starts_at_one", 20, 0.01f, 1.5f, 8, 1 << 16, 20.0},
    // ln 2 / ln 4 = 0.5 rounds up to one step: 5 and 10.
    {"one_step_rounds_half_up", 10, 0.5f, 4.0f, 2, 5 << 16, 10.0},
    // A fraction above 1 is clamped: one step at the radius.
    {"fraction_above_one", 8, 3.0f, 1.1f, 1, 8 << 16, 8.0},
    // ln(1 / 0.99) / ln 1.1 = 0.105 rounds to 0 steps: one size, no division by zero.
    {"no_whole_step", 10, 0.99f, 1.1f, 1, 648806, 9.9},
    // A radius below a pixel: ln 0.5 < 0 gives no steps; the one size is a pixel.
    {"radius_below_a_pixel", 0.5f, 0.5f, 1.1f, 1, 1 << 16, 1.0},
};

class SizeSteps : public testing::TestWithParam<SizeCase> {};

TEST_P(SizeSteps, CountFirstAndLast)
{
    const SizeCase& c = GetParam();
    const DabSizeSteps steps = dab_size_steps(round_variant(c.radius, c.fraction, c.size_step));
    ASSERT_EQ(steps.count, c.count);
    EXPECT_EQ(steps.first, c.first);
    OktFixed size = steps.first;
    for (int32_t i = 1; i < steps.count; ++i)
        size = OktFixed((int64_t(size) * steps.factor + 0x8000) >> 16);
    // The per-step factor is exp(L / n) in 16.16: the last size lands within
    // a fiftieth of a pixel of the radius.
    EXPECT_NEAR(size / 65536.0, c.last, 0.02);
}

INSTANTIATE_TEST_SUITE_P(Cases, SizeSteps, testing::ValuesIn(kSizeCases),
                         [](const auto& c) { return std::string(c.param.name); });

struct RefusedCase {
    const char* name;
    float radius, fraction, size_step;
};

// Each would divide by zero, take the logarithm of a non-positive number or
// step forever.
const RefusedCase kRefusedCases[] = {
    {"size_step_one", 10, 0.5f, 1.0f},
    {"size_step_below_one", 10, 0.5f, 0.9f},
    {"size_step_too_close_to_one", 10, 0.5f, 1.000001f},
    {"size_step_zero", 10, 0.5f, 0.0f},
    {"size_step_nan", 10, 0.5f, kNaN},
    {"radius_zero", 0, 0.5f, 1.1f},
    {"radius_negative", -4, 0.5f, 1.1f},
    {"radius_nan", kNaN, 0.5f, 1.1f},
    {"radius_infinite", kInf, 0.5f, 1.1f},
    {"fraction_nan", 10, kNaN, 1.1f},
    // 32769 steps would overflow the 16-bit counts.
    {"too_many_steps", 30000, 0.00001f, 1.0003f},
};

class RefusedSizeSteps : public testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedSizeSteps, GiveNoSteps)
{
    const RefusedCase& c = GetParam();
    BrushVariant v = round_variant(c.radius, c.fraction, c.size_step);
    EXPECT_EQ(dab_size_steps(v).count, 0);
    EXPECT_EQ(estimate_dab_table_bytes(v), -1);
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedSizeSteps, testing::ValuesIn(kRefusedCases),
                         [](const auto& c) { return std::string(c.param.name); });

TEST(SizeSteps, UnusedSizeStepIsNotChecked)
{
    // With one size step the size step never enters the counts.
    EXPECT_EQ(dab_size_steps(round_variant(6, 1.0f, 1.0f)).count, 1);
}

struct AngleCase {
    const char* name;
    float base, range, least;
    int32_t count;
    OktFixed first, step;
};

const AngleCase kAngleCases[] = {
    {"no_range", 0.5f, 0, 0.2f, 1, 32768, 0},
    // A least step below 2288 / 65536 rad is raised to it: pi/2 (102944) /
    // 2288 = 44.99, so 45 steps of 102944 / 45 = 2287 and 46 angles.
    {"quarter_turn_at_least_step", 0, float(std::numbers::pi / 2), 0.001f, 46, 0, 2287},
    // 0.5 rad (32768) in steps of 0.1 rad (6554): 5 steps of 6553.
    {"half_radian_by_tenths", 0.25f, 0.5f, 0.1f, 6, 16384, 6553},
    // A negative range from a damaged record steps the other way.
    {"negative_range", 0, -0.5f, 0.1f, 6, 0, -6553},
    // A range below half the least step gives one angle, not a zero divisor.
    {"range_below_half_a_step", 0, 0.01f, 0.1f, 1, 0, 0},
};

class AngleSteps : public testing::TestWithParam<AngleCase> {};

TEST_P(AngleSteps, CountFirstAndStep)
{
    const AngleCase& c = GetParam();
    BrushVariant v = round_variant(10, 1, 1.1f);
    v.base_angle = c.base;
    v.delta_angle = c.range;
    v.min_angle = c.least;
    const DabAngleSteps steps = dab_angle_steps(v);
    EXPECT_EQ(steps.count, c.count);
    EXPECT_EQ(steps.first, c.first);
    EXPECT_EQ(steps.step, c.step);
}

INSTANTIATE_TEST_SUITE_P(Cases, AngleSteps, testing::ValuesIn(kAngleCases),
                         [](const auto& c) { return std::string(c.param.name); });

TEST(AngleSteps, NonFiniteAnglesAreRefused)
{
    for (float bad : {kNaN, kInf}) {
        BrushVariant v = round_variant(10, 1, 1.1f);
        v.delta_angle = bad;
        EXPECT_EQ(dab_angle_steps(v).count, 0);
        v.delta_angle = 1;
        v.base_angle = bad;
        EXPECT_EQ(dab_angle_steps(v).count, 0);
        EXPECT_EQ(estimate_dab_table_bytes(v), -1);
    }
}

struct PhaseCase {
    const char* name;
    OktFixed size;
    int32_t dab_type;
    int16_t phases;
};

const PhaseCase kPhaseCases[] = {
    {"size_1_5", 0x18000, kDabCircular, 8},
    {"size_2", 0x20000, kDabCircular, 4},
    {"size_5", 5 << 16, kDabCircular, 4},
    {"size_10", 10 << 16, kDabCircular, 2},
    {"size_20", 20 << 16, kDabCircular, 2},
    {"size_30", 30 << 16, kDabCircular, 1},
    {"size_40", 40 << 16, kDabCircular, 1},
    {"bristles_small", 0x18000, kDabStaticBristle, 4},
    {"bristles_large", 40 << 16, kDabStaticBristle, 4},
};

class Phases : public testing::TestWithParam<PhaseCase> {};

TEST_P(Phases, BySizeAndType)
{
    EXPECT_EQ(dab_phases(GetParam().size, GetParam().dab_type), GetParam().phases);
}

INSTANTIATE_TEST_SUITE_P(Cases, Phases, testing::ValuesIn(kPhaseCases),
                         [](const auto& c) { return std::string(c.param.name); });

TEST(Estimate, CountsMasksHeadersAndEntries)
{
    // One set of radius 5 (phases 4 x 4), each mask (2 x 5 + 4)^2 = 196 bytes
    // with its 8-byte header, and 4 bytes for the table entry.
    BrushVariant v = round_variant(5, 1, 1.1f);
    EXPECT_EQ(estimate_dab_table_bytes(v), 16 * (8 + 196) + 4);
    v.dab_type = kDabSinglePixel;
    EXPECT_EQ(estimate_dab_table_bytes(v), 16 * (8 + 1) + 4);
    // No masks without thinness: only the entry.
    v.thinness = 0;
    EXPECT_EQ(estimate_dab_table_bytes(v), 4);
}

TEST(Estimate, LargeTablesAreCountedIn64Bits)
{
    // 8 sizes from 2000 to 4000 pixels at 46 angles: about 1.3 x 10^10
    // bytes, beyond 2^32, which a 32-bit sum would wrap.
    BrushVariant v = round_variant(4000, 0.5f, 1.1f);
    v.delta_angle = float(std::numbers::pi / 2);
    EXPECT_GT(estimate_dab_table_bytes(v), int64_t(1) << 32);
}

TEST(Rounding, HelpersRoundAsNamed)
{
    EXPECT_EQ(round_half_up_short(2.5), 3);
    EXPECT_EQ(round_half_up_short(-2.5), -2); // + 0.5, truncated toward zero
    EXPECT_EQ(round_half_up_short(1e9), 32767);
    EXPECT_EQ(floor_short(-1.25), -2);
    EXPECT_EQ(ceil_short(-1.25), -1);
    EXPECT_EQ(ceil_short(1.25), 2);
}

} // namespace
} // namespace dab_builder_steps_test
