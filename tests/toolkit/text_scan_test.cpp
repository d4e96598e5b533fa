// Character classes and the text scanners.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "toolkit/mb_chars.h"
#include "toolkit/text_scan.h"

namespace {

// The whole table, written out from the class list: 0 blank, 1 letters and
// '_', 2 digits, 49 other printables, NUL and CR, and the single characters.
std::string golden_table()
{
    // The order of the steps matters: every printable first gets 49, then the digits, letters and
    // single characters overwrite their own entries.
    std::string t(256, char(0));
    for (int c = 33; c <= 126; ++c)
        t[c] = 49;
    for (int c = '0'; c <= '9'; ++c)
        t[c] = 2;
    // In ASCII a small letter is its capital plus 32, so one loop fills both ranges.
    for (int c = 'A'; c <= 'Z'; ++c)
        t[c] = t[c + 32] = 1;
    t[0] = t['\r'] = 49;
    t['_'] = 1;
    const char singles[] = "+=-*/()%[]&|><;,\"'";
    const int classes[] = {3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 22, 26, 47, 48, 50, 51};
    // The bound comes from classes, because singles also holds a terminating NUL and is one
    // element longer. The arrays pair by position: '+' gets 3 and the single quote gets 51.
    for (std::size_t i = 0; i < std::size(classes); ++i)
        t[static_cast<unsigned char>(singles[i])] = char(classes[i]);
    return t;
}

// Collects the class of each of the 256 byte values, so a single string comparison covers the
// whole table.
std::string built_table()
{
    std::string t(256, char(0));
    for (int c = 0; c < 256; ++c)
        t[c] = char(char_class(static_cast<unsigned char>(c)));
    return t;
}

// The table depends on g_isJapanese, and both are global. The flag is therefore set before each
// build, and TearDown restores it before building again, so that flag and table agree for later
// tests.
class TextScan : public testing::Test {
  protected:
    void SetUp() override
    {
        saved_ = g_isJapanese;
        g_isJapanese = 0;
        ASSERT_TRUE(build_char_class_table());
    }
    void TearDown() override
    {
        g_isJapanese = saved_;
        build_char_class_table();
    }
    int8_t saved_ = -1;
};

TEST_F(TextScan, ClassTableMatchesGolden)
{
    EXPECT_EQ(built_table(), golden_table());
    EXPECT_EQ(char_class(127), 0);
    EXPECT_EQ(char_class(200), 0);
    // LF is a blank while CR has class 49, which is why scan_skip_blanks passes LF and
    // scan_to_line_end stops on CR.
    EXPECT_EQ(char_class('\n'), 0);
    EXPECT_EQ(char_class(' '), 0);
}

TEST_F(TextScan, JapaneseSystemMakesHighBytesOther)
{
    g_isJapanese = 1;
    ASSERT_TRUE(build_char_class_table());
    std::string want = golden_table();
    // The range starts at 127, so that code changes from blank to 49 along with the bytes from 128
    // up.
    for (int c = 127; c < 256; ++c)
        want[c] = 49;
    EXPECT_EQ(built_table(), want);
}

TEST_F(TextScan, SkipBlanksAndLineEnd)
{
    // The space, the tab, 0x01, 0x7F and 0xC8 all have class 0, so five bytes are skipped before
    // the 'x'.
    const char* text = " \t\x01\x7f\xC8x\r\ny";
    const char* cursor = text;
    EXPECT_EQ(scan_skip_blanks(&cursor), 'x');
    EXPECT_EQ(cursor - text, 5);
    EXPECT_TRUE(scan_to_line_end(&cursor));
    EXPECT_EQ(*cursor, '\r');
    // scan_to_line_end stops on the CR without consuming it, so the caller has to step over it.
    ++cursor;
    EXPECT_EQ(scan_skip_blanks(&cursor), 'y'); // LF is a blank
    // False means the text ended before a CR was found; the cursor is still moved to the NUL.
    EXPECT_FALSE(scan_to_line_end(&cursor));
    EXPECT_EQ(*cursor, '\0');
}

TEST_F(TextScan, Identifiers)
{
    const char* cursor = "abc_1+";
    char buffer[kScanIdentifierMax + 1];
    ASSERT_TRUE(scan_identifier(&cursor, buffer, sizeof buffer, false));
    EXPECT_STREQ(buffer, "abc_1");
    EXPECT_EQ(*cursor, '+');

    // Digits may follow but not lead, and a refusal leaves the cursor where it was.
    const char* digitFirst = "1abc";
    EXPECT_FALSE(scan_identifier(&digitFirst, buffer, sizeof buffer, false));
    EXPECT_EQ(*digitFirst, '1');

    const char* mixed = "Mixed_Case9 rest";
    // The last argument turns letters into capitals; the underscore and the digit stay as they
    // are.
    ASSERT_TRUE(scan_identifier(&mixed, buffer, sizeof buffer, true));
    EXPECT_STREQ(buffer, "MIXED_CASE9");
}

TEST_F(TextScan, LongIdentifierIsCutAt62AndSkipped)
{
    const std::string text = std::string(70, 'q') + ";";
    const char* cursor = text.c_str();
    char buffer[kScanIdentifierMax + 1];
    ASSERT_TRUE(scan_identifier(&cursor, buffer, sizeof buffer, false));
    EXPECT_EQ(std::strlen(buffer), 62u);
    // The cursor passes all 70 letters although only 62 are kept, so the cut tail is not read as
    // another identifier. The same holds below, where the buffer sets the limit.
    EXPECT_EQ(*cursor, ';');

    const char* again = text.c_str();
    char small[5];
    ASSERT_TRUE(scan_identifier(&again, small, sizeof small, false));
    EXPECT_STREQ(small, "qqqq");
    EXPECT_EQ(*again, ';');
}

TEST_F(TextScan, QuotedStrings)
{
    const char* cursor = "\"hello world\" tail";
    char buffer[32];
    ASSERT_TRUE(scan_quoted_string(&cursor, buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "hello world");
    EXPECT_STREQ(cursor, " tail");

    const char* open = "\"no close";
    EXPECT_FALSE(scan_quoted_string(&open, buffer, sizeof buffer));
    // On failure the cursor is back on the opening quote, but the buffer has already been written,
    // so its content must not be taken as a sign of success.
    EXPECT_EQ(*open, '"');
    EXPECT_STREQ(buffer, "no close");

    // A CR ends the string before any closing quote, so the quote on the next line does not count.
    const char* broken = "\"line\r\"next\"";
    EXPECT_FALSE(scan_quoted_string(&broken, buffer, sizeof buffer));
    EXPECT_EQ(*broken, '"');

    const char* longer = "\"abcdefgh\"!";
    char small[4];
    ASSERT_TRUE(scan_quoted_string(&longer, small, sizeof small));
    EXPECT_STREQ(small, "abc");
    EXPECT_EQ(*longer, '!');
}

// One call of scan_integer: value matters only when ok is true, and rest is the text expected at
// the cursor afterwards.
struct IntegerCase {
    const char* text;
    bool ok;
    int32_t value;
    const char* rest;
};

TEST_F(TextScan, Integers)
{
    // A leading 0 selects octal: "017" is 8 + 7 = 15, while "019" stops at the 9 with value 1.
    // 4294967297 is 2^32 + 1 and wraps to 1. A sign without digits is refused and not consumed.
    const IntegerCase cases[] = {
        {"0x1F", true, 31, ""},    {"017", true, 15, ""},    {"019", true, 1, "9"},
        {"-42", true, -42, ""},    {"x12", false, 0, "x12"}, {"0", true, 0, ""},
        {"0XfFg", true, 255, "g"}, {"-0x10", true, -16, ""}, {"4294967297", true, 1, ""},
        {"-", false, 0, "-"},      {"12ab", true, 12, "ab"},
    };
    for (const IntegerCase& c : cases) {
        const char* cursor = c.text;
        // No case expects -999, so finding it again shows that a failed scan wrote nothing.
        int32_t value = -999;
        EXPECT_EQ(scan_integer(&cursor, &value), c.ok) << c.text;
        if (c.ok)
            EXPECT_EQ(value, c.value) << c.text;
        else
            EXPECT_EQ(value, -999) << c.text;
        EXPECT_STREQ(cursor, c.rest) << c.text;
    }
}

TEST_F(TextScan, Shorts)
{
    const char* cursor = "-123;";
    int16_t value = 0;
    ASSERT_TRUE(scan_short(&cursor, &value));
    EXPECT_EQ(value, -123);
    EXPECT_EQ(*cursor, ';');
    // 65537 is 2^16 + 1, and only the low 16 bits are kept.
    const char* wide = "65537";
    ASSERT_TRUE(scan_short(&wide, &value));
    EXPECT_EQ(value, 1);
    const char* none = "-x";
    EXPECT_FALSE(scan_short(&none, &value));
}

TEST_F(TextScan, HexBytes)
{
    struct Case {
        const char* text;
        bool ok;
        uint8_t value;
    };
    // Letters beyond 'f' are accepted and go on counting, so 'g' is 16, yet it leaves 0x70 as it
    // is instead of carrying to 0x80. A bad second character refuses the pair and moves nothing.
    const Case cases[] = {
        {"7f", true, 0x7F}, {"7g", true, 0x70}, {"7#", false, 0},
        {"FF", true, 0xFF}, {"z0", true, 0x30}, // z = 35: (35 << 4) kept to 8 bits is 0x30
    };
    for (const Case& c : cases) {
        const char* cursor = c.text;
        uint8_t value = 0xEE;
        EXPECT_EQ(scan_hex_byte(&cursor, &value), c.ok) << c.text;
        EXPECT_EQ(value, c.ok ? c.value : 0xEE) << c.text;
        EXPECT_EQ(cursor - c.text, c.ok ? 2 : 0) << c.text;
    }
}

TEST_F(TextScan, FixedDecimals)
{
    struct Case {
        const char* text;
        int32_t value;
        const char* rest;
    };
    // Values have 16 fraction bits, so 1.5 is 1.5 x 65536 = 0x18000. Only four decimals count: all
    // six digits of 2.123456 would give a fraction of 8090, not 8087.
    const Case cases[] = {
        {"1.5", 0x18000, ""},
        {"-0.25", -0x4000, ""},
        {"2.123456x", (2 << 16) + 8087, "x"}, // 1234 x 65536 / 10000 = 8087.14, truncated
        {".5", 0x8000, ""},
        {"3", 3 << 16, ""},
    };
    for (const Case& c : cases) {
        const char* cursor = c.text;
        int32_t value = 0;
        ASSERT_TRUE(scan_fixed_decimal(&cursor, &value)) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
        EXPECT_STREQ(cursor, c.rest) << c.text;
    }
    const char* bad = "x1";
    int32_t value = 7;
    EXPECT_FALSE(scan_fixed_decimal(&bad, &value));
    EXPECT_EQ(value, 7);
}

TEST_F(TextScan, Doubles)
{
    struct Case {
        const char* text;
        double value;
        int consumed;
    };
    // A lone "-" succeeds as 0 here, unlike in scan_integer, and an 'e' without digits is consumed
    // too. Leading blanks count towards consumed.
    const Case cases[] = {
        {"2.5e2", 250.0, 5}, {"1e-3", 0.001, 4}, {"-.5", -0.5, 3},    {"1.5e", 1.5, 4},
        {"  7,", 7.0, 3},    {"-", 0.0, 1},      {"+3.25x", 3.25, 5},
    };
    for (const Case& c : cases) {
        const char* cursor = c.text;
        double value = -1;
        ASSERT_TRUE(scan_double(&cursor, &value)) << c.text;
        EXPECT_DOUBLE_EQ(value, c.value) << c.text;
        EXPECT_EQ(cursor - c.text, c.consumed) << c.text;
    }
    const char* letters = "abc";
    double value = 9;
    EXPECT_FALSE(scan_double(&letters, &value));
    EXPECT_EQ(value, 9);
    EXPECT_EQ(*letters, 'a');
}

TEST_F(TextScan, LongFractionsAndExponentsBeyondTable)
{
    // The fraction has far more digits than a double can hold, so the final 1 must vanish without
    // disturbing the scale.
    const char* cursor = "1.0000000000000000000000000000000000000001e40";
    double value = 0;
    ASSERT_TRUE(scan_double(&cursor, &value));
    EXPECT_DOUBLE_EQ(value, 1e40);
    const char* tiny = "5e-40";
    ASSERT_TRUE(scan_double(&tiny, &value));
    EXPECT_DOUBLE_EQ(value, 5e-40);
    float f = 0;
    // 0.25 is exact in binary, so plain equality is enough.
    const char* asFloat = "0.25";
    ASSERT_TRUE(scan_float(&asFloat, &f));
    EXPECT_EQ(f, 0.25f);
}

} // namespace
