/*
 * Pins down text handling in the Windows-1252 character set, where accented letters are single
 * bytes above 0x7F, along with two system settings.
 */
#include "platform/plat_system.h"

#include <cstring>

#include <gtest/gtest.h>

TEST(PlatSystem, CaseMapsCoverWindows1252Letters)
{
    struct Pair {
        uint8_t lower, upper;
    };
    // The distance between the cases varies: 0x20 for E9/C9, 0x10 for 9A/8A and 0x60 for FF/9F, so
    // one fixed offset cannot serve.
    const Pair pairs[] = {{'a', 'A'},   {'z', 'Z'},   {0xE9, 0xC9}, {0xFE, 0xDE},
                          {0x9A, 0x8A}, {0x9C, 0x8C}, {0x9E, 0x8E}, {0xFF, 0x9F}};
    for (const Pair& p : pairs) {
        EXPECT_EQ(plat_char_upper(p.lower), p.upper) << int(p.lower);
        EXPECT_EQ(plat_char_lower(p.upper), p.lower) << int(p.upper);
    }
    // F7 and D7 are the division and multiplication signs, 0x20 apart like a letter pair; DF and
    // B5 are letters with no capital in this set.
    const uint8_t unchanged[] = {'1', '@', 0xF7, 0xD7, 0xDF, 0xB5};
    for (uint8_t c : unchanged) {
        EXPECT_EQ(plat_char_upper(c), c) << int(c);
        EXPECT_EQ(plat_char_lower(c), c) << int(c);
    }
}

TEST(PlatSystem, TextCaseInPlace)
{
    char text[] = "Hello, W\xe9rld";
    plat_text_upper(text);
    EXPECT_STREQ(text, "HELLO, W\xc9RLD");
    plat_text_lower(text);
    EXPECT_STREQ(text, "hello, w\xe9rld");
}

TEST(PlatSystem, CompareIgnoresCase)
{
    EXPECT_EQ(plat_compare_nocase("Brush", "bRUSH"), 0);
    // Raw bytes would order these the other way, as 'B' (0x42) is below 'a' (0x61).
    EXPECT_LT(plat_compare_nocase("apple", "Banana"), 0);
    EXPECT_GT(plat_compare_nocase("b", "A"), 0);
    EXPECT_LT(plat_compare_nocase("ab", "abc"), 0);
    EXPECT_EQ(plat_compare_nocase("\xe9t\xe9", "\xc9T\xc9"), 0);
}

TEST(PlatSystem, NeverJapaneseAndHasADecimalSeparator)
{
    EXPECT_FALSE(plat_is_japanese_system());
    const char sep = plat_decimal_separator();
    EXPECT_TRUE(sep == '.' || sep == ',');
}
