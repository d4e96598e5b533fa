/*
 * Checks the conversions between counted and zero-terminated strings, between Mac Roman and
 * Windows-1252 text and between numbers and decimal text, then the script queries that tell which
 * part of a character a byte is. Each test fills small local buffers, calls the function and
 * compares the bytes it leaves. Several conversions run in place, so there the output of one call
 * is the input of the next and the order of the calls matters.
 */
#include "platform/okt_text.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

namespace {

// Takes the length from the first byte, so the text needs no terminator after it.
std::string counted(const uint8_t* s)
{
    return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
}

TEST(OktText, PascalAndCConvertBothWaysInPlace)
{
    uint8_t buf[300];
    // The text gets no terminator, so OktPascalToC has to stop at the count: the bytes after "abc"
    // are uninitialised.
    buf[0] = 3;
    std::memcpy(buf + 1, "abc", 3);
    char c[300];
    OktPascalToC(buf, c);
    EXPECT_STREQ(c, "abc");
    // In place the text slides down over its count, {3, a, b, c} becoming {a, b, c, 0}, and the
    // way back slides it up again. Source and destination overlap by all but one byte, so the copy
    // must cope with overlap.
    OktPascalToC(buf, reinterpret_cast<char*>(buf)); // in place
    EXPECT_STREQ(reinterpret_cast<char*>(buf), "abc");
    OktCToPascal(reinterpret_cast<char*>(buf), buf); // and back
    EXPECT_EQ(counted(buf), "abc");
}

TEST(OktText, CToPascalTruncatesAt255)
{
    const std::string longText(300, 'x');
    // The largest counted string: one count byte and 255 characters. A count of 300 does not fit
    // in a byte and would wrap to 44, hence the cut.
    uint8_t out[256];
    OktCToPascal(longText.c_str(), out);
    EXPECT_EQ(out[0], 255);
    char buf[301];
    std::strcpy(buf, longText.c_str());
    OktCToCounted(buf);
    // Where char is signed, the count byte 255 reads as -1 without the cast.
    EXPECT_EQ(uint8_t(buf[0]), 255);
    EXPECT_EQ(buf[255], 'x');
}

struct NumCase {
    int32_t value;
    const char* text;
};
// INT32_MIN is here because its magnitude does not fit in an int32_t, so a conversion that simply
// negates the value first would overflow.
const NumCase kNumbers[] = {
    {0, "0"}, {7, "7"}, {-42, "-42"}, {2147483647, "2147483647"}, {INT32_MIN, "-2147483648"},
};

// Worked from the two code tables: Mac Roman 0xD2/0xD3 are the curly double
// quotes (Windows-1252 0x93/0x94), 0xC9 the ellipsis (0x85), 0xA1 the degree
// sign (0xB0), 0x8E e acute (0xE9); Mac Roman 0xB9 (pi) has no Windows-1252
// form, nor Windows-1252 0xA4 (the currency sign) a Mac Roman one.
TEST(OktText, TheTwoCharacterSetsConvertInPlaceOneByteForOne)
{
    struct Case {
        const char* name;
        std::string mac, win;
        bool both_ways;
    };
    // A hex escape runs on through every hex digit after it, so the character following one here
    // must not be a hex digit; x, r and the space are not.
    const Case cases[] = {
        {"ascii", "Save as", "Save as", true},
        {"quotes_ellipsis_degree", "\xD2x\xD3\xC9 30\xA1", "\x93x\x94\x85 30\xB0", true},
        {"accent", "caf\x8E", "caf\xE9", true},
        {"pi_has_no_system_form", "\xB9r", "?r", false},
    };
    for (const Case& c : cases) {
        uint8_t counted[256];
        counted[0] = uint8_t(c.mac.size());
        std::memcpy(counted + 1, c.mac.data(), c.mac.size());
        OktMacToWinText(counted);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(counted + 1), counted[0]), c.win) << c.name;
        if (!c.both_ways)
            continue;
        OktWinToMacText(counted);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(counted + 1), counted[0]), c.mac) << c.name;
    }
    uint8_t currency[] = {2, 0xA4, 'x'};
    OktWinToMacText(currency);
    EXPECT_EQ(currency[1], '?');
    EXPECT_EQ(currency[2], 'x');
}

TEST(OktText, NumToStringAndBack)
{
    for (const NumCase& c : kNumbers) {
        uint8_t s[256];
        OktNumToString(c.value, s);
        EXPECT_EQ(counted(s), c.text);
        // Starts at a value that is not in the table, so a call that stores nothing fails in every
        // case.
        int32_t back = 1;
        OktStringToNum(s, &back);
        EXPECT_EQ(back, c.value) << c.text;
    }
}

TEST(OktText, StringToNumTakesAPlusSignAndWraps)
{
    const uint8_t plus[] = {3, '+', '1', '2'};
    const uint8_t big[] = {10, '4', '2', '9', '4', '9', '6', '7', '2', '9', '7'}; // 2^32 + 1
    const uint8_t empty[] = {0};
    // v is carried from call to call, and each expected result differs from the one before it: -1,
    // 12, 1, 0. The wrapped value is 4294967297 - 4294967296 = 1.
    int32_t v = -1;
    OktStringToNum(plus, &v);
    EXPECT_EQ(v, 12);
    OktStringToNum(big, &v);
    EXPECT_EQ(v, 1);
    OktStringToNum(empty, &v);
    EXPECT_EQ(v, 0);
}

TEST(OktText, IntlResourceHoldsTheDecimalSeparator)
{
    OktHandle intl = OktGetIntlResource(0);
    ASSERT_NE(intl, nullptr);
    const char sep = (*intl)[0];
    EXPECT_TRUE(sep == '.' || sep == ',') << int(sep);
    // Since every call returns the same handle, a caller must not dispose of it.
    EXPECT_EQ(OktGetIntlResource(0), intl); // one block for the run
    EXPECT_EQ(OktGetIntlResource(1), nullptr);
}

TEST(OktText, SystemAndKeyboardScriptsAreRoman)
{
    EXPECT_EQ(OktGetScriptManagerVariable(kOktSysScriptVar), 0);
    EXPECT_EQ(OktGetScriptManagerVariable(kOktKeyScriptVar), 0);
    // In the Japanese script these two bytes form one character; in Roman each stands alone, so
    // both offsets give 0.
    const uint8_t text[] = {0x82, 0xA0};
    for (int16_t script : {kOktRomanScript, kOktSystemScript, kOktKeyboardScript}) {
        EXPECT_EQ(OktCharacterByteType(text, 0, script), 0) << script;
        EXPECT_EQ(OktCharacterByteType(text, 1, script), 0) << script;
    }
}

TEST(OktText, JapaneseByteTypesWalkFromTheStart)
{
    struct Case {
        const char* name;
        const char* text;
        // The type is -1 for the first byte of a two-byte character, 1 for its second byte and 0
        // for a single byte or a negative offset.
        int16_t offset, type;
    };
    const Case cases[] = {
        {"ascii", "a", 0, 0},
        {"lead_0x81", "\x81\x40", 0, -1},
        {"trail_of_0x81", "\x81\x40", 1, 1},
        {"lead_0x9F", "\x9F\x40", 0, -1},
        {"lead_0xE0", "\xE0\x40", 0, -1},
        {"lead_0xFC", "\xFC\x40", 0, -1},
        {"single_0x80", "\x80", 0, 0},
        {"single_0xA0", "\xA0", 0, 0},
        {"single_0xDF", "\xDF", 0, 0},
        {"single_0xFD", "\xFD", 0, 0},
        {"after_a_character", "a\x82\xA0", 1, -1},
        {"trail_in_the_lead_range", "\x82\x81\x82\x81", 3, 1},
        {"lead_after_such_a_trail", "\x82\x81\x82\x81", 2, -1},
        {"single_after_two_characters", "\x82\x81\x82\x81z", 4, 0},
        {"lead_at_the_end", "ab\x82", 2, -1},
        {"negative_offset", "\x82\xA0", -1, 0},
    };
    // 0x81 can be a lead or a trail, so the byte alone does not settle its type. In 82 81 82 81
    // the walk pairs offsets 0-1 and 2-3, which makes offset 3 a trail.
    for (const Case& c : cases)
        EXPECT_EQ(OktCharacterByteType(c.text, c.offset, kOktJapaneseScript), c.type) << c.name;
}

} // namespace
