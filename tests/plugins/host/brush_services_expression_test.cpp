// Brush expressions: each source's value for a dab, the inversion by the
// flags word, a code that is no source standing for the flags word, and the
// velocity value moving at most 3277 per evaluation.
#include "plugins/host/brush_services.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "brush/stroke_state.h"
#include "brush/variant_record.h"
#include "toolkit/random.h"

namespace brush_services_expression_test {

constexpr int32_t kOne = 0x10000;

struct SourceCase {
    const char* name;
    int16_t source;
    int32_t flags;
    int32_t expected;
};

// A dab at full speed to the right, pressure 0.25, tilt 0.5, bearing 0.75, wheel 0.125.
DabContext test_dab(const StrokePoint* point)
{
    return DabContext{point, 0, kOne, 0};
}
constexpr StrokePoint kPoint{0, 0, 0, 0x4000, 0x8000, 0xC000, 0x2000};

class PointSources : public testing::TestWithParam<SourceCase> {};

TEST_P(PointSources, ValueAndInversion)
{
    const SourceCase& c = GetParam();
    const DabContext dab = test_dab(&kPoint);
    EXPECT_EQ(klwExpressionValue(c.source, c.flags, 0, kExpressionKindAmount, &dab), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PointSources,
    testing::Values(SourceCase{"None", kExpressionNone, 0, kOne},
                    SourceCase{"NoneInverted", kExpressionNone, 1, 0},
                    SourceCase{"Pressure", kExpressionPressure, 0, 0x4000},
                    SourceCase{"PressureInverted", kExpressionPressure, 0x80, 0xC000},
                    // Only the low byte inverts: bits above it belong to the caller.
                    SourceCase{"PressureHighBitsDoNotInvert", kExpressionPressure, 0x100, 0x4000},
                    SourceCase{"Wheel", kExpressionWheel, 0, 0x2000},
                    SourceCase{"Tilt", kExpressionTilt, 0, 0x8000},
                    SourceCase{"Bearing", kExpressionBearing, 0, 0xC000},
                    SourceCase{"BearingInverted", kExpressionBearing, 1, 0x4000},
                    SourceCase{"LuminanceWithoutCloneSourceIsFull", kExpressionClone, 0, kOne},
                    // Codes that are no source give the flags word, limited to 0..1.0.
                    SourceCase{"SequentialGivesTheFlagsWord", 10, 0x8001, 0x8001},
                    SourceCase{"ZeroGivesTheFlagsWordLimited", 0, 0x12345, kOne},
                    SourceCase{"NegativeFlagsGiveZero", 42, -5, 0}),
    [](const testing::TestParamInfo<SourceCase>& row) { return std::string(row.param.name); });

TEST(ExpressionSources, RandomDrawsOneWordOfTheProgramGenerator)
{
    const int32_t saved_state = g_randomState;
    const uint8_t saved_seeded = g_randomSeeded;
    g_randomState = 12345;
    g_randomSeeded = 1;
    const int32_t expected = random_word();
    const int32_t expected_next = random_word();
    g_randomState = 12345;
    EXPECT_EQ(klwExpressionValue(kExpressionRandom, 0, 0, 0, nullptr), expected);
    EXPECT_EQ(klwExpressionValue(kExpressionRandom, 1, 0, 0, nullptr), kOne - expected_next);
    g_randomState = saved_state;
    g_randomSeeded = saved_seeded;
}

TEST(ExpressionSources, WithoutADabContextTheDabIsNeutral)
{
    struct Case {
        int16_t source;
        int32_t expected;
    };
    for (const Case& c : {Case{kExpressionPressure, kOne}, Case{kExpressionWheel, kOne},
                          Case{kExpressionTilt, 0}, Case{kExpressionBearing, 0}, Case{kExpressionAngle, 0}})
        EXPECT_EQ(klwExpressionValue(c.source, 0, 0, kExpressionKindAmount, nullptr), c.expected) << c.source;
}

struct DirectionCase {
    const char* name;
    int32_t dx, dy; // travel, a 16.16 unit vector
    int32_t angle;  // 16.16 radians
    int16_t kind;
    int32_t expected;
};

class Direction : public testing::TestWithParam<DirectionCase> {};

TEST_P(Direction, AgainstTheAngleOrAsAFractionOfATurn)
{
    const DirectionCase& c = GetParam();
    const DabContext dab{&kPoint, 0, c.dx, c.dy};
    // The trigonometry of the framework is exact to a few units of the last place.
    EXPECT_NEAR(klwExpressionValue(kExpressionAngle, 0, c.angle, c.kind, &dab), c.expected, 4);
}

constexpr int32_t kHalfPi = 102944;
constexpr int32_t kDiagonal = 46341; // sqrt(0.5)

INSTANTIATE_TEST_SUITE_P(
    Cases, Direction,
    testing::Values(DirectionCase{"AlongTheAngle", kOne, 0, 0, kExpressionKindAmount, kOne},
                    DirectionCase{"AgainstTheAngleSquaresToFull", -kOne, 0, 0, kExpressionKindAmount, kOne},
                    DirectionCase{"AcrossTheAngle", 0, kOne, 0, kExpressionKindAmount, 0},
                    DirectionCase{"Diagonal", kDiagonal, kDiagonal, 0, kExpressionKindAmount, 0x8000},
                    DirectionCase{"DownAlongAQuarterTurn", 0, kOne, kHalfPi, kExpressionKindAmount, kOne},
                    DirectionCase{"NoMovement", 0, 0, 0, kExpressionKindAmount, 0},
                    DirectionCase{"HoseQuarterTurn", 0, kOne, 0, kExpressionKindHose, 0x4000},
                    DirectionCase{"HoseHalfTurn", -kOne, 0, 0, kExpressionKindHose, 0x8000},
                    DirectionCase{"HoseUpIsThreeQuarters", 0, -kOne, 0, kExpressionKindHose, 0xC000},
                    DirectionCase{"AngleQuarterTurnIsHalfOfAHalfTurn", 0, kOne, 0, kExpressionKindAngle,
                                  0x8000},
                    DirectionCase{"AngleUpMatchesDown", 0, -kOne, 0, kExpressionKindAngle, 0x8000}),
    [](const testing::TestParamInfo<DirectionCase>& row) { return std::string(row.param.name); });

// The velocity value with the default brush tracking (scale 36.0, power
// 0.34375): 1.0 - min(1, speed / 36) ^ 0.34375, reached in steps of at most 3277.
TEST(ExpressionVelocity, MovesAtMostThe3277StepPerEvaluationTowardItsCurve)
{
    klwResetStrokeValue();
    StrokePoint point = kPoint;
    const DabContext resting{&point, 0, 0, 0};
    // At rest the curve gives 1.0; from the cleared value 0 it climbs by 3277.
    for (int32_t step = 1; step <= 19; ++step)
        ASSERT_EQ(klwExpressionValue(kExpressionVelocity, 0, 0, 0, &resting), step * 3277) << step;
    EXPECT_EQ(klwExpressionValue(kExpressionVelocity, 0, 0, 0, &resting), kOne);
    EXPECT_EQ(klwExpressionValue(kExpressionVelocity, 0, 0, 0, &resting), kOne);

    // At 9.0 pixels the curve gives 1 - 0.25 ^ 0.34375 = 0.3791: eight steps down, then it stays.
    const DabContext moving{&point, 9 * kOne, kOne, 0};
    const int32_t curve = int32_t(std::lround((1.0 - std::pow(0.25, 0.34375)) * 65536));
    for (int32_t step = 1; step <= 12; ++step) {
        const int32_t value = klwExpressionValue(kExpressionVelocity, 0, 0, 0, &moving);
        if (kOne - step * 3277 > curve + 8)
            ASSERT_EQ(value, kOne - step * 3277) << step;
        else
            ASSERT_NEAR(value, curve, 8) << step;
    }
    // Inversion applies to the limited value; the stroke's value stays uninverted.
    const int32_t held = klwExpressionValue(kExpressionVelocity, 0, 0, 0, &moving);
    EXPECT_EQ(klwExpressionValue(kExpressionVelocity, 1, 0, 0, &moving), kOne - held);

    // Beyond the scale the curve reaches 0.
    const DabContext fast{&point, 100 * kOne, kOne, 0};
    int32_t value = held;
    for (int i = 0; i < 20; ++i)
        value = klwExpressionValue(kExpressionVelocity, 0, 0, 0, &fast);
    EXPECT_EQ(value, 0);

    // A new stroke starts again from 0.
    klwResetStrokeValue();
    EXPECT_EQ(klwExpressionValue(kExpressionVelocity, 0, 0, 0, &resting), 3277);
}

} // namespace brush_services_expression_test
