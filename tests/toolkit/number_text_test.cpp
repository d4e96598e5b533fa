/*
 * Pins down how numbers become text in counted strings and dialog items, and how C strings are
 * converted between the point and the locale's decimal separator. The formatters read the
 * separator from g_decimalChar, so tests that depend on it set it first and the fixture restores
 * it afterwards. Expected texts are therefore the same on any machine, whatever its locale.
 */
#include "toolkit/number_text.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/okt_dialogs.h"
#include "platform/okt_memory.h"
#include "platform/okt_text.h"
#include "string_test_support.h"
#include "toolkit/counted_string.h"

namespace {

// The separator is a process global read once; each test fixes it and puts it back.
class NumberText : public testing::Test {
  protected:
    void SetUp() override { saved_ = g_decimalChar; }
    void TearDown() override { g_decimalChar = saved_; }

  private:
    char saved_ = 0;
};

struct PctCase {
    int16_t value;
    bool percent;
    const char* want;
};

// The number is padded to three characters and the percent sign comes on top of that, so 50 with
// percent gives " 50%", four in all. Three is a minimum: -123 and 1234 keep all their digits and
// take four, -1234 takes five.
TEST_F(NumberText, Pct4IsRightAlignedInThreeCharacters)
{
    const PctCase cases[] = {
        {7, false, "  7"},     {-7, false, " -7"},    {50, true, " 50%"},      {5, false, "  5"},
        {42, false, " 42"},    {-5, false, " -5"},    {-42, false, "-42"},     {123, false, "123"},
        {-123, false, "-123"}, {1234, false, "1234"}, {-1234, false, "-1234"}, {0, true, "  0%"},
    };
    for (const PctCase& c : cases) {
        CountedString text;
        short_to_pstr_pct4(c.value, text, c.percent);
        EXPECT_EQ(counted_text(text), c.want) << c.value;
    }
}

TEST_F(NumberText, PctIsTheNaturalText)
{
    const PctCase cases[] = {
        {-12345, true, "-12345%"}, {5, false, "5"}, {-42, false, "-42"},
        {12345, false, "12345"},   {0, true, "0%"},
    };
    for (const PctCase& c : cases) {
        CountedString text;
        short_to_pstr_pct(c.value, text, c.percent);
        EXPECT_EQ(counted_text(text), c.want) << c.value;
    }
}

TEST_F(NumberText, FloatingItemTextsUseTheSeparatorWithoutLeadingBlanks)
{
    g_decimalChar = ',';
    CountedString text;
    format_item_text_fixed1(3.24, text);
    EXPECT_EQ(counted_text(text), "3,2");
    format_item_text_float_w10(2.5, 3, text);
    EXPECT_EQ(counted_text(text), "2,500");
    format_item_text_float_w7(-0.75, 2, text);
    EXPECT_EQ(counted_text(text), "-0,75");
    // Eleven characters in a field of ten.
    format_item_text_float_w10(12345678.25, 2, text);
    EXPECT_EQ(counted_text(text), "12345678,25"); // wider than the field: no blanks to remove
}

TEST_F(NumberText, IntegerItemTexts)
{
    g_decimalChar = ',';
    CountedString text;
    // The smallest 16-bit value, whose magnitude 32768 does not fit in 16 bits, so negating it in
    // that type would go wrong.
    format_item_text_short(-32768, text);
    EXPECT_EQ(counted_text(text), "-32768");
    format_item_text_long(2147483647, text);
    EXPECT_EQ(counted_text(text), "2147483647");
}

TEST_F(NumberText, SetItemTextReplacesTheItemsText)
{
    g_decimalChar = ',';
    OktHandle item = OktNewHandle(0);
    ASSERT_NE(item, nullptr);
    CountedString read;

    set_item_text_fixed1(item, 3.24);
    OktGetDialogItemText(item, read);
    EXPECT_EQ(counted_text(read), "3,2");
    set_item_text_float_w10(item, 0.125, 3);
    OktGetDialogItemText(item, read);
    EXPECT_EQ(counted_text(read), "0,125");
    // Shorter than the "0,125" set earlier, so a leftover tail would show. With zero decimals the
    // separator goes too.
    set_item_text_float_w7(item, 10, 0);
    OktGetDialogItemText(item, read);
    EXPECT_EQ(counted_text(read), "10");
    set_item_text_short(item, -7);
    OktGetDialogItemText(item, read);
    EXPECT_EQ(counted_text(read), "-7");
    set_item_text_long(item, 100000);
    OktGetDialogItemText(item, read);
    EXPECT_EQ(counted_text(read), "100000");
    OktDisposeHandle(item);
}

TEST_F(NumberText, SeparatorIsReadFromTheIntlResourceOnFirstUse)
{
    // Zero stands for "not read yet" and makes the conversion below load the separator.
    g_decimalChar = 0;
    char text[] = "1.5";
    decimal_point_to_locale(text);
    const OktHandle intl = OktGetIntlResource(0);
    ASSERT_NE(intl, nullptr);
    // Compared with the resource's own first byte, not a fixed character, so the test holds under
    // any locale.
    EXPECT_EQ(g_decimalChar, (*intl)[0]);
    EXPECT_EQ(text[1], g_decimalChar);
}

TEST_F(NumberText, DecimalPointToAndFromLocale)
{
    g_decimalChar = ',';
    // All points are converted, not just the first, and a comma already there stays.
    char text[] = "1.5.2,0";
    decimal_point_to_locale(text);
    EXPECT_STREQ(text, "1,5,2,0");
    char back[] = "1,5.2";
    decimal_point_from_locale(back);
    EXPECT_STREQ(back, "1.5.2");
}

TEST_F(NumberText, StripTrailingZeros)
{
    g_decimalChar = '.';
    // Stripping stops at the separator, so "10.0" keeps the zero of its 10. A separator left at
    // the end goes as well, except in ".0", where nothing stands before it.
    const std::pair<const char*, const char*> cases[] = {
        {"2.500", "2.5"}, {"3.000", "3"}, {"10.0", "10"}, {".0", "."}, {"2.05", "2.05"}, {"7", "7"},
    };
    for (auto [in, want] : cases) {
        // The text is edited in place, so the literal needs a writable copy.
        char text[16];
        std::strcpy(text, in);
        strip_trailing_zeros(text);
        EXPECT_STREQ(text, want) << in;
    }
}

} // namespace
