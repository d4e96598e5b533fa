/*
 * Checks how a number typed for a slider kind becomes a 16.16 value, and how an arrow step moves a
 * value within its limits. Two tables feed parameterized tests: kTyped pairs accepted input with
 * the exact word expected, and kRefused lists input for which slider_typed_value must return no
 * value. The step test calls stepped_value directly at and near both limits.
 */
#include "palettes/value_field.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace slider_typed_value_test {
namespace {

// Expected values worked by hand from the kinds' rules; t(y) is y + 0.5
// truncated toward zero.
struct TypedCase {
    // Becomes the suffix of the test's name, so it must be unique within its table and hold only
    // letters, digits and underscores.
    const char* name;
    int16_t kind;
    double typed;
    OktFixed want;
};

// Rounding adds 0.5 and then truncates, so negative results move up: kind 9 with 0.5 gives 65536 x
// ln 0.5 = -45426.09, then -45425.59, then -45425.
const TypedCase kTyped[] = {
    // 90 x pi / 180 x 65536 = 102943.7.
    {"Kind1NinetyDegrees", 1, 90, 102944},
    // 65536 x ln(4 / 2) = 45426.09.
    {"Kind2TwiceE", 2, 4, 45426},
    {"Kind2OneIsZero", 2, 2, 0},
    {"Kind3OneDecimal", 3, 1.25, 81920},
    // 0.255 x 65536 = 16711.68.
    {"Kind4TwoDecimals", 4, 0.255, 16712},
    // -32768 + 0.5 truncates toward zero.
    {"Kind5NegativeTowardZero", 5, -0.5, -32767},
    {"Kind6WholePart", 6, 12.9, 12 * 65536},
    {"Kind7Percent", 7, 50, 32768},
    {"Kind7WholePartOnly", 7, 25.9, 16384},
    // 65536 x ln 10 = 150902.3.
    {"Kind8E", 8, 10, 150902},
    {"Kind9ELessThanOne", 9, 0.5, -45425},
    {"Kind10PercentOverOne", 10, 50, 98304},
    {"Kind11Pixels", 11, 3.99, 3 * 65536},
    {"Kind3HeldToTheHighLimit", 3, 1e9, std::numeric_limits<OktFixed>::max()},
    {"Kind6HeldToTheLowLimit", 6, -1e12, std::numeric_limits<OktFixed>::min()},
};

class SliderTypedRule : public testing::TestWithParam<TypedCase> {};

TEST_P(SliderTypedRule, ReadsTheKindsRule)
{
    const TypedCase& c = GetParam();
    const std::optional<OktFixed> got = slider_typed_value(c.kind, c.typed);
    // Stops here on an empty result, because dereferencing an empty optional below would be
    // undefined.
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(*got, c.want);
}

INSTANTIATE_TEST_SUITE_P(Cases, SliderTypedRule, testing::ValuesIn(kTyped),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

struct RefusedCase {
    const char* name;
    int16_t kind;
    double typed;
};

// Infinity is refused although a finite 1e9 is held to the limit in kTyped.
const RefusedCase kRefused[] = {
    {"Kind2Zero", 2, 0},
    {"Kind2Negative", 2, -3},
    {"Kind8Zero", 8, 0},
    {"Kind9Negative", 9, -1},
    {"Kind8Infinite", 8, HUGE_VAL},
    {"Kind3Infinite", 3, HUGE_VAL},
    {"Kind3NotANumber", 3, std::nan("")},
    {"KindNone", -1, 5},
    {"KindZero", 0, 5},
    {"KindTwelve", 12, 5},
};

class SliderTypedRefused : public testing::TestWithParam<RefusedCase> {};

TEST_P(SliderTypedRefused, LeavesTheValueAlone)
{
    const RefusedCase& c = GetParam();
    EXPECT_FALSE(slider_typed_value(c.kind, c.typed).has_value());
}

INSTANTIATE_TEST_SUITE_P(Cases, SliderTypedRefused, testing::ValuesIn(kRefused),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

TEST(SliderArrowStep, StopsAtTheLimitsWithoutOverflow)
{
    EXPECT_EQ(stepped_value(0x8000, 0x28F, true, 0, 0x10000), 0x8000 + 0x28F);
    EXPECT_EQ(stepped_value(0x10000, 0x28F, true, 0, 0x10000), 0x10000);
    // 0xFF00 + 0x28F is 0x1018F, past the maximum, so the step lands on 0x10000 itself.
    EXPECT_EQ(stepped_value(0xFF00, 0x28F, true, 0, 0x10000), 0x10000);
    EXPECT_EQ(stepped_value(0, 0x28F, false, 0, 0x10000), 0);
    EXPECT_EQ(stepped_value(0x100, 0x28F, false, 0, 0x10000), 0);
    const OktFixed top = std::numeric_limits<OktFixed>::max();
    // The plain sum top - 1 + 0x10000 does not fit in 32 signed bits, so the limit has to be
    // applied without forming it in an OktFixed.
    EXPECT_EQ(stepped_value(top - 1, 0x10000, true, 0, top), top);
}

} // namespace
} // namespace slider_typed_value_test
