/*
 * Checks the toolkit's text helpers: comparison and case change, caret parameters, the decimal
 * separator, edits of numbers inside text, and an 8-bit hash. The editing functions change their
 * string argument in place, so those tests build a string, call the function and compare the bytes
 * through a common conversion. The separator test alone touches process-wide state, which it saves
 * first and puts back at the end.
 */
#include "toolkit/string_functions.h"

#include <gtest/gtest.h>

#include <string>

#include "toolkit/growable_array.h"
#include "toolkit/string_functions_testing.h"

namespace {

// Copies by length and not up to a terminator, so a stray NUL inside the result would make a
// comparison fail.
std::string as_text(const TQZString& s)
{
    return std::string(s.Text(), s.ByteLength());
}

// Only the sign of the result is checked. A string that is a prefix of the other sorts first.
TEST(StringFunctions, CompareNoCase)
{
    EXPECT_LT(string_compare_nocase(TQZString15("abc"), TQZString15("ABD")), 0);
    EXPECT_EQ(string_compare_nocase(TQZString15("Hello"), TQZString15("hELLO")), 0);
    EXPECT_GT(string_compare_nocase(TQZString15("b"), TQZString15("A")), 0);
    EXPECT_LT(string_compare_nocase(TQZString15("ab"), TQZString15("abc")), 0);
}

TEST(StringFunctions, UpperAndLower)
{
    TQZString31 s("Mixed Case \xE9");
    string_to_upper(s);
    EXPECT_EQ(as_text(s), "MIXED CASE \xC9");
    string_to_lower(s);
    EXPECT_EQ(as_text(s), "mixed case \xE9");
}

// Only the number asked for is replaced: ^2 survives a call for 1. The form without a number
// replaces ^0.
TEST(StringFunctions, ReplaceCaretParamReplacesEveryOccurrence)
{
    TQZString63 s("a^1b^1c^2");
    replace_caret_param_n(s, TQZString15("xy"), 1);
    EXPECT_EQ(as_text(s), "axybxyc^2");

    TQZString63 zero("File ^0 not found (^0)");
    replace_caret_param(zero, TQZString15("x.rif"));
    EXPECT_EQ(as_text(zero), "File x.rif not found (x.rif)");

    TQZString63 empty("[^3]");
    replace_caret_param_n(empty, TQZString15(""), 3);
    EXPECT_EQ(as_text(empty), "[]");
}

// The search has to go on behind the inserted text; starting again at its beginning would find the
// new ^1.
TEST(StringFunctions, ReplacementHoldingThePatternIsNotExpandedAgain)
{
    TQZDynamicString s("<^1>");
    replace_caret_param_n(s, TQZString15("(^1)"), 1);
    EXPECT_EQ(as_text(s), "<(^1)>");
}

// The list index is the parameter number, and a null entry leaves its parameter in the text, so ^1
// stays.
TEST(StringFunctions, ReplaceCaretParamsUsesTheList)
{
    TQZString15 first("one"), third("three");
    GrowableArray<TQZString*> list;
    ASSERT_TRUE(list.Append(&first));
    ASSERT_TRUE(list.Append(nullptr));
    ASSERT_TRUE(list.Append(&third));
    TQZString63 s("^2, ^0 and ^1");
    replace_caret_params(s, list);
    EXPECT_EQ(as_text(s), "three, one and ^1");
}

TEST(StringFunctions, DecimalSeparatorReadAndCached)
{
    const char saved = g_localeDecimal;
    set_decimal_separator_for_testing(',');
    EXPECT_EQ(read_decimal_separator(), ',');
    // Zero marks the cache as unread, so the next locale_decimal_char reads the separator again.
    g_localeDecimal = 0;
    EXPECT_EQ(locale_decimal_char(), ',');
    set_decimal_separator_for_testing(';');
    EXPECT_EQ(read_decimal_separator(), ';');
    EXPECT_EQ(locale_decimal_char(), ',') << "read once, then cached";
    set_decimal_separator_for_testing(0);
    g_localeDecimal = saved;
}

// The last run of digits counts up, and a carry crosses the decimal point: 1.9 becomes 2.0. Text
// never grows, so 99, which would need a third digit, stays as it is.
TEST(StringFunctions, IncrementDecimalText)
{
    const std::pair<const char*, const char*> cases[] = {
        {"0", "1"},   {"1.9", "2.0"}, {"a19", "a20"}, {"x09y", "x10y"}, {"Copy 9 of 199", "Copy 9 of 200"},
        {"99", "99"}, {"abc", "abc"},
    };
    for (auto [in, want] : cases) {
        TQZString31 s(in);
        increment_decimal_text(s);
        EXPECT_EQ(as_text(s), want) << in;
    }
}

// Zeros go only from the end of a fraction, and a separator left bare goes too. A lone comma
// counts as the decimal separator, so 3,000 becomes 3, while 10 has no fraction and keeps its
// zero.
TEST(StringFunctions, StripDecimalZeros)
{
    const std::pair<const char*, const char*> cases[] = {
        {"2.500", "2.5"}, {"3,000", "3"},          {"10", "10"}, {"0.05", "0.05"}, {"1.0", "1"},
        {"100.", "100"},  {"1,234.50", "1,234.5"},
    };
    for (auto [in, want] : cases) {
        TQZString31 s(in);
        strip_decimal_zeros(s);
        EXPECT_EQ(as_text(s), want) << in;
    }
}

// The rotation makes byte order count: "BA" would give 0x42 ^ 0x82 = 0xC0, not 0xC5.
TEST(StringFunctions, Hash8)
{
    // Each byte rotated left by its index mod 8 within 8 bits, then xor-ed:
    // "AB": 0x41 ^ (0x42 << 1) = 0x41 ^ 0x84 = 0xC5.
    // "\x81\x81": 0x81 ^ ((0x102 | 0x1) & 0xFF) = 0x81 ^ 0x03 = 0x82.
    // 9 x "\x01": 0x01 ^ 0x02 ^ 0x04 ^ ... ^ 0x80 (= 0xFF), then index 8 adds 0x01 again: 0xFE.
    EXPECT_EQ(string_hash8(TQZString15("")), 0x00);
    EXPECT_EQ(string_hash8(TQZString15("A")), 0x41);
    EXPECT_EQ(string_hash8(TQZString15("AB")), 0xC5);
    EXPECT_EQ(string_hash8(TQZString15("\x81\x81")), 0x82);
    EXPECT_EQ(string_hash8(TQZString15("\x01\x01\x01\x01\x01\x01\x01\x01\x01")), 0xFE);
}

} // namespace
