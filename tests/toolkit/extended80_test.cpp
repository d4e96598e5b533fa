/*
 * Checks the conversion of big-endian 80-bit extended floats to double. The first two bytes hold
 * the sign and a 15-bit exponent biased by 16383, the next eight a mantissa whose top bit is the
 * integer part. The table covers ordinary values, truncation, both ends of the double range,
 * denormals, infinities and NaNs, and one parameterised test runs once for each row.
 */
#include "toolkit/extended80.h"

#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

namespace {

struct ExtendedCase {
    const char* name;
    uint8_t bytes[kExtended80RecordSize];
    double want; // NaN: any NaN
    // Kept apart from the wanted value because -0.0 == 0.0, so comparing values cannot show a lost
    // sign.
    bool negative;
};

constexpr double kExtInf = std::numeric_limits<double>::infinity();
constexpr double kExtNaN = std::numeric_limits<double>::quiet_NaN();

// For minus_three, 0xC000 is the sign plus exponent 0x4000, so 2^1, and mantissa 0xC0 is 1.5: -3.
// In the first row, the two bytes after the ten used must have no effect.
const ExtendedCase kExtendedCases[] = {
    {"one", {0x3F, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0, 0xAA, 0xBB}, 1.0, false},
    {"minus_three", {0xC0, 0x00, 0xC0, 0, 0, 0, 0, 0, 0, 0}, -3.0, true},
    {"zero_word_ignores_mantissa", {0x00, 0x00, 0xFF, 0xFF, 0, 0, 0, 0, 0, 1}, 0.0, false},
    {"negative_zero_exponent", {0x80, 0x00, 0x80, 0, 0, 0, 0, 0, 0, 0}, -0.0, true},
    {"pi_truncated", {0x40, 0x00, 0xC9, 0x0F, 0xDA, 0xA2, 0x21, 0x68, 0xC2, 0x35}, M_PI, false},
    // 1 + 2^-52 + 2^-53: the bit below the double's last one is dropped, not rounded.
    {"truncates_low_bits", {0x3F, 0xFF, 0x80, 0, 0, 0, 0, 0, 0x0C, 0x00}, 1.0 + 0x1p-52, false},
    {"largest_double",
     {0x43, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
     std::numeric_limits<double>::max(),
     false},
    {"above_double_range", {0x44, 0x00, 0x80, 0, 0, 0, 0, 0, 0, 0}, kExtInf, false},
    {"below_minus_range", {0xFF, 0xFE, 0x80, 0, 0, 0, 0, 0, 0, 0}, -kExtInf, true},
    {"smallest_normal", {0x3C, 0x01, 0x80, 0, 0, 0, 0, 0, 0, 0}, 0x1p-1022, false},
    {"denormal_half_of_smallest_normal", {0x3C, 0x00, 0x80, 0, 0, 0, 0, 0, 0, 0}, 0x1p-1023, false},
    {"smallest_denormal", {0xBB, 0xCD, 0x80, 0, 0, 0, 0, 0, 0, 0}, -0x1p-1074, true},
    {"below_denormals", {0x3B, 0xCC, 0x80, 0, 0, 0, 0, 0, 0, 0}, 0.0, false},
    {"far_below_denormals", {0x80, 0x01, 0x80, 0, 0, 0, 0, 0, 0, 0}, -0.0, true},
    {"infinity", {0x7F, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0}, kExtInf, false},
    {"minus_infinity", {0xFF, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0}, -kExtInf, true},
    {"nan", {0x7F, 0xFF, 0xC0, 0, 0, 0, 0, 0, 0, 0}, kExtNaN, false},
    {"nan_low_bit_only", {0x7F, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 1}, kExtNaN, false},
};

class Extended80 : public testing::TestWithParam<ExtendedCase> {};

TEST_P(Extended80, ToDouble)
{
    const ExtendedCase& c = GetParam();
    // A value no row expects, so a conversion that writes nothing fails.
    double got = 12345;
    extended80_to_double(c.bytes, &got);
    // NaN is unequal even to itself, so it needs its own check; its sign is not compared.
    if (std::isnan(c.want)) {
        EXPECT_TRUE(std::isnan(got)) << got;
        return;
    }
    EXPECT_EQ(got, c.want);
    EXPECT_EQ(std::signbit(got), c.negative);
}

// The row's name becomes part of the test name, so it must be unique and use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, Extended80, testing::ValuesIn(kExtendedCases),
                         [](const auto& test_case) { return std::string(test_case.param.name); });

} // namespace
