// Numeric edit fields: the integer and real readers with their messages, and
// the real texts written back.
#include "shell/dialog_numbers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/okt_dialogs.h"
#include "platform/okt_memory.h"
#include "shell/alerts.h"
#include "toolkit/number_text.h"

namespace dialog_numbers_test {
namespace {

// The name a table row gives its case.
template <class Case> std::string case_name(const testing::TestParamInfo<Case>& row)
{
    // GoogleTest wants these names unique within a suite and made of letters, digits and
    // underscores only.
    return row.param.name;
}

std::string counted_text(const uint8_t* counted)
{
    return std::string(reinterpret_cast<const char*>(counted + 1), counted[0]);
}

// The buffer has its full 256 bytes whatever the text, which leaves room for a parser that
// rewrites it in place. The length goes into one byte, so the text may have at most 255 bytes.
std::vector<uint8_t> counted(const std::string& text)
{
    std::vector<uint8_t> out(256, 0);
    out[0] = uint8_t(text.size());
    std::memcpy(out.data() + 1, text.data(), text.size());
    return out;
}

// The messages alert_message was asked for since the last clear.
std::vector<int16_t> alerts_shown()
{
    // Order and repeats are kept, so a comparison with a single message also fails when that
    // message comes up twice.
    std::vector<int16_t> shown;
    for (const AlertLogEntry& entry : alert_log())
        shown.push_back(entry.index);
    return shown;
}

// A text handle standing for an edit item, and the locale separator the
// test runs under.
class NumberField : public testing::Test {
  protected:
    void SetUp() override
    {
        // The separator is global and tests change it freely; TearDown puts back the value saved
        // here. The alert log is cleared at both ends for the same reason.
        saved_separator_ = g_decimalChar;
        g_decimalChar = '.';
        item_ = OktNewHandle(0);
        ASSERT_NE(item_, nullptr);
        clear_alert_log();
    }
    void TearDown() override
    {
        OktDisposeHandle(item_);
        g_decimalChar = saved_separator_;
        clear_alert_log();
    }

    void set_text(const std::string& text) { OktSetDialogItemText(item_, counted(text).data()); }
    std::string text() const
    {
        uint8_t out[256];
        OktGetDialogItemText(item_, out);
        return counted_text(out);
    }

    OktHandle item_ = nullptr;
    char saved_separator_ = 0;
};

// ---- Integer readers

struct IntegerCase {
    const char* name;
    const char* text;
    bool is_long;
    // A min above max, such as 1 and 0, means that no range is given. A value that fits the type
    // is then accepted, and a refusal brings up no message.
    int32_t min, max;
    bool accepted;
    int32_t value;   // when accepted
    int16_t message; // 0: none
};

// Spaces are passed over, even after the minus, so "- 5" reads as -5, but a minus counts only
// before the digits. Overflow has to be noticed before the value is narrowed: 4294967297 is 2^32 +
// 1 and would wrap to 1, inside 0 to 10, and 32768 would wrap to -32768, inside the full short
// range. The number of digits is no substitute for that check, since sixteen digits with leading
// zeros still read as 42.
const IntegerCase kIntegerCases[] = {
    {"minus_twelve", "-12", false, -100, 100, true, -12, 0},
    {"seven_in_spaces", "  7  ", false, 0, 10, true, 7, 0},
    {"space_after_minus", "- 5", false, -10, 10, true, -5, 0},
    {"lower_bound", "0", false, 0, 100, true, 0, 0},
    {"upper_bound", "100", false, 0, 100, true, 100, 0},
    {"minus_between_digits", "1-2", false, -100, 100, false, 0, kMessageNotANumber},
    {"minus_after_digits", "5-", false, -100, 100, false, 0, kMessageNotANumber},
    {"two_minus_signs", "--5", false, -100, 100, false, 0, kMessageNotANumber},
    {"letters", "1a", false, -100, 100, false, 0, kMessageNotANumber},
    {"plus_sign", "+5", false, -100, 100, false, 0, kMessageNotANumber},
    {"empty", "", false, -100, 100, false, 0, kMessageNotANumber},
    {"only_spaces_and_minus", " - ", false, -100, 100, false, 0, kMessageNotANumber},
    {"above_max", "101", false, 0, 100, false, 0, kMessageOutOfRange},
    {"below_min", "-1", false, 0, 100, false, 0, kMessageOutOfRange},
    {"short_full_range_top", "32767", false, INT16_MIN, INT16_MAX, true, 32767, 0},
    {"short_full_range_past_top", "32768", false, INT16_MIN, INT16_MAX, false, 0, kMessageOutOfRange},
    {"no_range_bad_text_silent", "1-2", false, 1, 0, false, 0, 0},
    {"no_range_any_value", "-20000", false, 1, 0, true, -20000, 0},
    {"no_range_beyond_16_bits_silent", "40000", false, 1, 0, false, 0, 0},
    {"long_value", "-2000000000", true, INT32_MIN, INT32_MAX, true, -2000000000, 0},
    {"long_wrapping_text_refused", "4294967297", true, 0, 10, false, 0, kMessageOutOfRange},
    {"long_twenty_digits", "99999999999999999999", true, INT32_MIN, INT32_MAX, false, 0, kMessageOutOfRange},
    {"long_no_range_beyond_32_bits", "2147483648", true, 1, 0, false, 0, 0},
    {"long_leading_zeros", "0000000000000042", true, 0, 100, true, 42, 0},
};

// Takes the item and the clean alert log from NumberField and the row from the parameter
// interface, so each row runs on a fresh item.
class IntegerReader : public NumberField, public testing::WithParamInterface<IntegerCase> {};

TEST_P(IntegerReader, ReadsOrRefusesWithItsMessage)
{
    const IntegerCase& c = GetParam();
    set_text(c.text);
    bool accepted = false;
    // 777 is a marker that no row expects as its value, so any write by a refusing reader shows
    // up.
    int32_t value = 777;
    if (c.is_long) {
        accepted = dialog_item_get_long(item_, &value, c.min, c.max);
    } else {
        int16_t short_value = 777;
        // The rows for the short reader keep their bounds within 16 bits, so these casts lose
        // nothing. The result is widened again below so that both readers share one set of checks.
        accepted = dialog_item_get_short(item_, &short_value, int16_t(c.min), int16_t(c.max));
        value = short_value;
    }
    EXPECT_EQ(accepted, c.accepted);
    EXPECT_EQ(value, c.accepted ? c.value : 777) << "a refused text leaves the value alone";
    EXPECT_EQ(alerts_shown(), c.message ? std::vector<int16_t>{c.message} : std::vector<int16_t>{});
    EXPECT_EQ(text(), c.text) << "the field keeps its text";
}

INSTANTIATE_TEST_SUITE_P(Texts, IntegerReader, testing::ValuesIn(kIntegerCases), case_name<IntegerCase>);

// ---- parse_real_in_range

struct RealCase {
    const char* name;
    char separator;
    const char* text;
    double min, max;
    bool accepted;
    double value;
    int16_t message;
    const char* converted; // the text after the call
};

// The parser changes the buffer it is given: under a comma locale "1,5" comes back as "1.5". A
// point is read in both locales, a comma only where it is the separator. A percent sign is allowed
// but does not scale, so "1,5%" is 1.5. Permitted characters alone are not enough, as "+-" and
// "e%" show. 1e999 is too large for a double, yet it is reported as out of range and not as bad
// text.
const RealCase kRealCases[] = {
    {"comma_one_five", ',', "1,5", 0, 10, true, 1.5, 0, "1.5"},
    {"comma_with_percent", ',', "1,5%", 0, 10, true, 1.5, 0, "1.5%"},
    {"point_in_comma_locale", ',', "2.25", 0, 10, true, 2.25, 0, "2.25"},
    {"leading_spaces", '.', "   2.5", 0, 10, true, 2.5, 0, "   2.5"},
    {"exponent", '.', "1e2", 0, 1000, true, 100, 0, "1e2"},
    {"plus_sign", '.', "+3", 0, 10, true, 3, 0, "+3"},
    {"negative", '.', "-0.5", -1, 1, true, -0.5, 0, "-0.5"},
    {"at_max", '.', "10", 0, 10, true, 10, 0, "10"},
    {"empty", '.', "", 0, 10, false, 0, kMessageNotARealNumber, ""},
    {"only_spaces", '.', "   ", 0, 10, false, 0, kMessageNotARealNumber, "   "},
    {"letter", '.', "1x", 0, 10, false, 0, kMessageNotARealNumber, "1x"},
    {"comma_in_point_locale", '.', "1,5", 0, 10, false, 0, kMessageNotARealNumber, "1,5"},
    {"signs_only", '.', "+-", 0, 10, false, 0, kMessageNotARealNumber, "+-"},
    {"exponent_and_percent_only", '.', "e%", 0, 10, false, 0, kMessageNotARealNumber, "e%"},
    {"above_max", '.', "10.5", 0, 10, false, 0, kMessageOutOfRange, "10.5"},
    {"below_min", '.', "-0.001", 0, 10, false, 0, kMessageOutOfRange, "-0.001"},
    {"huge_out_of_range", '.', "1e999", 0, 10, false, 0, kMessageOutOfRange, "1e999"},
    {"no_range_bad_text_silent", '.', "abc", 1, 0, false, 0, 0, "abc"},
    {"no_range_any_value", ',', "-7,75", 1, 0, true, -7.75, 0, "-7.75"},
};

class RealParser : public NumberField, public testing::WithParamInterface<RealCase> {};

TEST_P(RealParser, ReadsOrRefusesWithItsMessage)
{
    const RealCase& c = GetParam();
    g_decimalChar = c.separator;
    // Each row needs its own writable copy, since the call may replace the separator inside it.
    std::vector<uint8_t> text = counted(c.text);
    double value = 777;
    EXPECT_EQ(parse_real_in_range(text.data(), &value, c.min, c.max), c.accepted);
    // Exact comparison works because the accepted values, such as 2.25 and -7.75, have exact
    // binary forms.
    EXPECT_EQ(value, c.accepted ? c.value : 777.0);
    EXPECT_EQ(alerts_shown(), c.message ? std::vector<int16_t>{c.message} : std::vector<int16_t>{});
    EXPECT_EQ(counted_text(text.data()), c.converted);
}

INSTANTIATE_TEST_SUITE_P(Texts, RealParser, testing::ValuesIn(kRealCases), case_name<RealCase>);

// parse_real_in_range rewrites its buffer, but the item must not show that: after the reading the
// field still holds "1,5" with its comma.
TEST_F(NumberField, RealInRangeReadsTheItemAndLeavesItsText)
{
    g_decimalChar = ',';
    set_text("1,5");
    double value = 0;
    EXPECT_TRUE(dialog_item_get_real_in_range(item_, &value, 0, 2));
    EXPECT_EQ(value, 1.5);
    EXPECT_EQ(text(), "1,5");
    // 3 lies above the maximum of 2, so value keeps the 1.5 of the first reading. The log then
    // holds one message, which also shows that the first reading was silent.
    set_text("3");
    EXPECT_FALSE(dialog_item_get_real_in_range(item_, &value, 0, 2));
    EXPECT_EQ(value, 1.5);
    EXPECT_EQ(alerts_shown(), std::vector<int16_t>{kMessageOutOfRange});
}

// ---- dialog_item_get_real

struct PlainRealCase {
    const char* name;
    char separator;
    const char* text;
    double value;
};

// This reader takes no range, shows no message and answers 0 for text it cannot read, so a caller
// cannot tell that from a typed 0. It stops where the number ends, giving 12.5 for "12.5 mm". It
// is also stricter at the start than the range reader: "+3" gives 0 here and 3 there.
const PlainRealCase kPlainRealCases[] = {
    {"comma_one_five", ',', "1,5", 1.5},
    {"leading_spaces_then_minus", '.', "  -2.25", -2.25},
    {"number_then_text", '.', "12.5 mm", 12.5},
    {"exponent", '.', "2e3", 2000},
    {"starts_with_point", '.', ".5", 0},
    {"starts_with_plus", '.', "+3", 0},
    {"starts_with_letter", '.', "x1", 0},
    {"lone_minus", '.', "-", 0},
    {"empty", '.', "", 0},
};

class PlainReal : public NumberField, public testing::WithParamInterface<PlainRealCase> {};

TEST_P(PlainReal, ReadsTheLeadingNumberOrZero)
{
    const PlainRealCase& c = GetParam();
    g_decimalChar = c.separator;
    set_text(c.text);
    EXPECT_EQ(dialog_item_get_real(item_), c.value);
    EXPECT_TRUE(alert_log().empty());
}

INSTANTIATE_TEST_SUITE_P(Texts, PlainReal, testing::ValuesIn(kPlainRealCases), case_name<PlainRealCase>);

// ---- Writing real numbers

struct FormatCase {
    const char* name;
    char separator;
    double value;
    // Only 1 asks for a whole number; 0 and 2 both give the real form.
    int16_t integer_form;
    const char* text;
};

// The real form rounds to three decimals and drops closing zeros but keeps one digit after the
// separator: 1.23456 gives "1.235" and 3 gives "3.0". The integer form rounds halves upwards, not
// away from zero, so 2.5 gives 3 and -2.5 gives -2. It then holds the result within 16 bits, so
// 40000 is written as 32767 and does not wrap.
const FormatCase kFormatCases[] = {
    {"two_and_a_half", '.', 2.5, 0, "2.5"},
    {"three_keeps_one_zero", '.', 3.0, 0, "3.0"},
    {"eighth_three_decimals", '.', 0.125, 0, "0.125"},
    {"hundred", '.', 100, 0, "100.0"},
    {"negative", '.', -1.5, 0, "-1.5"},
    {"zero", '.', 0, 0, "0.0"},
    {"rounds_to_three_decimals", '.', 1.23456, 0, "1.235"},
    {"rounds_away_below_half_thousandth", '.', 0.0004, 0, "0.0"},
    {"wider_than_nine", '.', 1234567.891, 0, "1234567.891"},
    {"comma_locale", ',', 2.5, 0, "2,5"},
    {"comma_locale_three_decimals", ',', 0.125, 0, "0,125"},
    {"integer_half_rounds_up", '.', 2.5, 1, "3"},
    {"integer_negative_half_rounds_up", '.', -2.5, 1, "-2"},
    {"integer_below_half", '.', 2.49, 1, "2"},
    {"integer_no_decimal_separator", ',', 7.0, 1, "7"},
    {"integer_beyond_16_bits_held", '.', 40000, 1, "32767"},
    {"integer_below_16_bits_held", '.', -40000, 1, "-32768"},
    {"other_form_is_real", '.', 2.0, 2, "2.0"},
};

class RealText : public NumberField, public testing::WithParamInterface<FormatCase> {};

TEST_P(RealText, IsWrittenIntoTheItem)
{
    const FormatCase& c = GetParam();
    g_decimalChar = c.separator;
    dialog_item_set_real(item_, c.value, c.integer_form);
    EXPECT_EQ(text(), c.text);
}

INSTANTIATE_TEST_SUITE_P(Values, RealText, testing::ValuesIn(kFormatCases), case_name<FormatCase>);

TEST_F(NumberField, WrittenRealsReadBack)
{
    for (const char separator : {'.', ','}) {
        // The writer and both readers use this one separator, so it has to stay the same from the
        // writing to the last reading.
        g_decimalChar = separator;
        // None of these has more than three decimals, so the text carries the whole value.
        // 1234.567 has no exact binary form, so equality holds only if reading gives back the very
        // same double. The range of a million either way is wide enough to refuse none of them.
        for (const double value : {0.125, -3.5, 42.0, 1234.567}) {
            dialog_item_set_real(item_, value, 0);
            double read = 0;
            EXPECT_TRUE(dialog_item_get_real_in_range(item_, &read, -1e6, 1e6)) << text();
            EXPECT_EQ(read, value) << text();
            EXPECT_EQ(dialog_item_get_real(item_), value) << text();
        }
    }
}

} // namespace
} // namespace dialog_numbers_test
