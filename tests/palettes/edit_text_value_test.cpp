/*
 * Checks how typed text becomes a fixed-point value for each kind of field. A table of cases
 * drives one parameterised test, and a separate test covers a decimal comma.
 */
#include "palettes/value_field.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "toolkit/counted_string.h"
#include "toolkit/number_text.h"

namespace edit_text_value_test {
namespace {

constexpr OktFixed kOne = 65536;

// One row of the table: name becomes part of the test's name, and want is the result after the
// range is applied.
struct ReadCase {
    const char* name;
    int16_t kind;
    const char* text;
    OktFixed minimum, maximum;
    OktFixed want;
};

// Values worked by hand from the reading steps: v = t(x x 65536), then the
// kind's conversion, then the range.
const ReadCase kReads[] = {
    {"NegativeReadsAsZero", -1, "-5", 0, 100 * kOne, 0},
    {"NegativeReadsAsZeroThenTheRange", -1, "-5", kOne, 100 * kOne, kOne},
    {"PercentSignEndsTheNumber", -1, "12%", 0, 100 * kOne, 786432},
    {"NotANumber", -1, "abc", -kOne, kOne, 0},
    {"Empty", -1, "", -kOne, kOne, 0},
    {"AboveTheMaximum", 3, "500", 0, 100 * kOne, 100 * kOne},
    {"Real", 3, "1.5", 0, 100 * kOne, 98304},
    // FixMul(90 x 65536, 205888) = 90 x 205888; FixDiv by 180.0 gives 205888 / 2.
    {"Kind1Degrees", 1, "90", 0, 10 * kOne, 102944},
    {"Kind2OneIsZero", 2, "2", -10 * kOne, 10 * kOne, 0},
    // 65536 x ln(262144 / 131072) = 45426.09.
    {"Kind2", 2, "4", -10 * kOne, 10 * kOne, 45426},
    {"Kind2ZeroHasNoLogarithm", 2, "0", -10 * kOne, 10 * kOne, 0},
    {"Kind8ZeroHasNoLogarithmThenTheRange", 8, "0", kOne, 10 * kOne, kOne},
    {"Kind9", 9, "10", -10 * kOne, 10 * kOne, 150902},
    {"Kind7Percent", 7, "50", 0, kOne, 32768},
    {"Kind10PercentOverOne", 10, "50", 0, 4 * kOne, 98304},
};

class EditTextTypedRule : public testing::TestWithParam<ReadCase> {};

TEST_P(EditTextTypedRule, ReadsTheLeadingNumber)
{
    const ReadCase& c = GetParam();
    CountedString text{};
    cstr_to_pstr(c.text, text);
    // For kind 10, "50" gives 1 + 50/100 = 1.5, which is 98304. A text without a usable number
    // gives 0 first, so a minimum of 1.0 turns it into 65536.
    EXPECT_EQ(edit_text_typed_value(c.kind, text, c.minimum, c.maximum), c.want);
}

// Case names must be unique and free of spaces and hyphens, as GoogleTest rejects others.
INSTANTIATE_TEST_SUITE_P(Cases, EditTextTypedRule, testing::ValuesIn(kReads),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

TEST(EditTextTypedRule, ACommaLocaleReadsItsOwnSeparator)
{
    const char saved = g_decimalChar;
    // The separator is global, so it is restored below; EXPECT lets that happen even when the
    // comparison fails.
    g_decimalChar = ',';
    CountedString text{};
    cstr_to_pstr("1,5", text);
    EXPECT_EQ(edit_text_typed_value(3, text, 0, 10 * kOne), 98304);
    g_decimalChar = saved;
}

} // namespace
} // namespace edit_text_value_test
