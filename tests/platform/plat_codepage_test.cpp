/*
 * Pins down the text conversions between the system set (Windows-1252), Mac Roman, Unicode and
 * UTF-8. Single bytes are checked first against a table of known values, then loops over the byte
 * range check properties that no short table can show, such as the exact inverse. The string
 * conversions come next, with their two ways of failing: bytes to UTF-8 refuses the whole text,
 * while UTF-8 to bytes marks what it cannot spell and reports that through a flag. The tests share
 * only the constant table and can run in any order.
 */
#include "platform/plat_codepage.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

struct CodeCase {
    uint8_t byte;
    char32_t want;
};

// Values from the published Windows-1252 code page.
constexpr CodeCase kCodeCases[] = {
    {0x00, 0x0000},
    {0x41, 0x0041},
    {0x7F, 0x007F},
    {0x80, 0x20AC},
    {0x82, 0x201A},
    {0x83, 0x0192},
    {0x84, 0x201E},
    {0x85, 0x2026},
    {0x88, 0x02C6},
    {0x8A, 0x0160},
    {0x8C, 0x0152},
    {0x8E, 0x017D},
    {0x91, 0x2018},
    {0x92, 0x2019},
    {0x93, 0x201C},
    {0x94, 0x201D},
    {0x95, 0x2022},
    {0x96, 0x2013},
    {0x97, 0x2014},
    {0x99, 0x2122},
    {0x9B, 0x203A},
    {0x9C, 0x0153},
    {0x9E, 0x017E},
    {0x9F, 0x0178},
    {0xA0, 0x00A0},
    {0xC9, 0x00C9},
    {0xE9, 0x00E9},
    {0xFF, 0x00FF},
    // The five bytes the code page leaves undefined.
    {0x81, 0xFFFD},
    {0x8D, 0xFFFD},
    {0x8F, 0xFFFD},
    {0x90, 0xFFFD},
    {0x9D, 0xFFFD},
};

} // namespace

TEST(PlatCodepage, SpotValues)
{
    // The byte is printed as an int because a uint8_t would be streamed as a raw character.
    for (const CodeCase& c : kCodeCases)
        EXPECT_EQ(uint32_t(plat_cp1252_to_unicode(c.byte)), uint32_t(c.want)) << int(c.byte);
}

TEST(PlatCodepage, OutsideTheHighControlsIsLatin1)
{
    // The counter is an int because a uint8_t wraps from 255 to 0, so the loop would not end.
    for (int byte = 0; byte < 256; ++byte) {
        if (byte >= 0x80 && byte <= 0x9F)
            continue;
        EXPECT_EQ(uint32_t(plat_cp1252_to_unicode(uint8_t(byte))), uint32_t(byte));
    }
}

TEST(PlatCodepage, HighControlsAreNeverC1Controls)
{
    // Every byte 0x80-0x9F is a printable character or the replacement character.
    for (int byte = 0x80; byte <= 0x9F; ++byte) {
        const char32_t cp = plat_cp1252_to_unicode(uint8_t(byte));
        // A byte passed through as Latin-1 would come back as 0x80 to 0x9F and fail here. The
        // replacement character, 0xFFFD, lies above the limit, so the five undefined bytes pass
        // too.
        EXPECT_TRUE(cp > 0x9F) << byte;
    }
}

TEST(PlatCodepage, UnicodeToSystemIsTheExactInverse)
{
    for (int byte = 0; byte < 256; ++byte) {
        const char32_t cp = plat_cp1252_to_unicode(uint8_t(byte));
        uint8_t back = 0x55;
        // Five bytes share U+FFFD, so it has no single byte to go back to and the reverse call
        // must refuse it.
        if (cp == 0xFFFD) {
            EXPECT_FALSE(plat_unicode_to_cp1252(cp, &back)) << byte;
            EXPECT_EQ(back, 0x55) << "unchanged on failure";
        } else {
            ASSERT_TRUE(plat_unicode_to_cp1252(cp, &back)) << byte;
            EXPECT_EQ(int(back), byte);
        }
    }
    // C1 controls, Latin Extended-A beyond the few the set borrows, CJK, emoji.
    for (char32_t cp : {0x80u, 0x81u, 0x9Fu, 0x100u, 0x151u, 0x4E2Du, 0x1F600u}) {
        uint8_t back = 0x55;
        EXPECT_FALSE(plat_unicode_to_cp1252(cp, &back)) << uint32_t(cp);
        EXPECT_EQ(back, 0x55);
    }
}

TEST(PlatCodepage, SystemToUtf8)
{
    struct Case {
        std::string_view text;
        std::string_view want;
    };
    // 0x80 is U+20AC, whose bits split 0010, 000010 and 101100, giving E2 82 AC. The last case
    // states its length, 3, because a view made from a plain literal would stop at the NUL.
    const Case cases[] = {
        {"", ""},
        {"plain", "plain"},
        {"caf\xE9", "caf\xC3\xA9"},
        {"\x80", "\xE2\x82\xAC"},         // euro sign, three bytes
        {"\x9F\xFF", "\xC5\xB8\xC3\xBF"}, // Y and y with diaeresis
        {std::string_view("a\0b", 3), std::string_view("a\0b", 3)},
    };
    for (const Case& c : cases) {
        // Starting from "old" shows that the result replaces what was there instead of being added
        // to it, even for the empty text.
        std::string out = "old";
        ASSERT_TRUE(plat_system_to_utf8(c.text.data(), c.text.size(), &out)) << c.text;
        EXPECT_EQ(out, c.want);
    }
    // The bad byte stands first, last or alone. In "ab\x8D" two good bytes come before it, and
    // even those must not reach the output.
    for (const char* bad : {"\x81", "ab\x8D", "\x8F", "\x90z", "\x9D"}) {
        std::string out = "old";
        EXPECT_FALSE(plat_system_to_utf8(bad, std::char_traits<char>::length(bad), &out)) << bad;
        EXPECT_EQ(out, "old") << "output written only on success";
    }
}

TEST(PlatCodepage, Utf8ToSystemMarksWhatItCannotSpell)
{
    struct Case {
        std::string_view utf8;
        std::string_view want;
        bool exact;
    };
    // One literal is split before its 'b' because a hex escape takes in each hex digit that
    // follows, and 'b' is one. The 'x' after \xC3 is no hex digit, so that literal can stay whole.
    const Case cases[] = {
        {"", "", true},
        {"caf\xC3\xA9", "caf\xE9", true},
        {"\xE2\x82\xAC 5", "\x80 5", true},
        {"\xE2\x80\x9Cq\xE2\x80\x9D", "\x93q\x94", true},
        {"\xE4\xB8\xAD", "?", false},                // U+4E2D: one '?' for one character
        {"x\xF0\x9F\x98\x80", "x?", false},          // U+1F600, four bytes
        {"\xC2\x81", "?", false},                    // U+0081, a C1 control
        {"\xEF\xBF\xBD", "?", false},                // the replacement character
        {std::string_view("a\0b", 3), "a?b", false}, // NUL would end the text
        // Malformed: each byte becomes '?'.
        {"\xC0\xAF", "??", false},           // overlong "/"
        {"\xE0\x80\xAF", "???", false},      // overlong "/" again
        {"\xED\xA0\x80", "???", false},      // a surrogate
        {"\xF4\x90\x80\x80", "????", false}, // past U+10FFFF
        {"\xF8\x88\x80\x80\x80", "?????", false},
        {"a\x80"
         "b",
         "a?b", false},         // stray continuation byte
        {"\xC3", "?", false},   // cut short at the end
        {"\xC3x", "?x", false}, // cut short by a plain byte
    };
    for (const Case& c : cases) {
        // The flag starts as the opposite of the expected answer, so a call that forgot to set it
        // would fail.
        bool exact = !c.exact;
        EXPECT_EQ(plat_utf8_to_system(c.utf8, &exact), c.want) << c.utf8;
        EXPECT_EQ(exact, c.exact) << c.utf8;
    }
}

TEST(PlatCodepage, EveryDefinedByteRoundTrips)
{
    std::string all;
    // NUL is left out because the way back turns it into '?'. Bytes 1 to 255 less the five
    // undefined ones leave the 250 counted below.
    for (int byte = 1; byte < 256; ++byte) {
        if (plat_cp1252_to_unicode(uint8_t(byte)) != 0xFFFD)
            all.push_back(char(byte));
    }
    ASSERT_EQ(all.size(), 250u);
    std::string utf8;
    ASSERT_TRUE(plat_system_to_utf8(all.data(), all.size(), &utf8));
    bool exact = false;
    EXPECT_EQ(plat_utf8_to_system(utf8, &exact), all);
    EXPECT_TRUE(exact);
}

TEST(PlatCodepage, MacRomanBytesMapToTheirCharactersAndBack)
{
    struct Case {
        char32_t cp;
        uint8_t byte;
    };
    const Case cases[] = {{U'A', 0x41},      {U'\u00C4', 0x80}, {U'\u2020', 0xA0}, {U'\u20AC', 0xDB},
                          {U'\uF8FF', 0xF0}, {U'\u02C7', 0xFF}, {U'\u00A0', 0xCA}, {U'\u2026', 0xC9}};
    for (const Case& c : cases) {
        uint8_t out = 0;
        EXPECT_TRUE(plat_unicode_to_mac_roman(c.cp, &out)) << unsigned(c.cp);
        EXPECT_EQ(out, c.byte) << unsigned(c.cp);
        EXPECT_EQ(plat_mac_roman_to_unicode(c.byte), c.cp) << unsigned(c.byte);
    }
    // The 7 must survive both refusals, which shows that the output is written only on success.
    uint8_t out = 7;
    EXPECT_FALSE(plat_unicode_to_mac_roman(U'\u00A4', &out)); // currency sign: not in the set
    EXPECT_FALSE(plat_unicode_to_mac_roman(U'\u3042', &out));
    EXPECT_EQ(out, 7);
    // Unlike the system set, Mac Roman has no undefined byte. Going there and back for each of the
    // 256 also shows that no two bytes share a character, since one of them would then come back
    // as the other.
    for (int byte = 0; byte < 256; ++byte) {
        ASSERT_TRUE(plat_unicode_to_mac_roman(plat_mac_roman_to_unicode(uint8_t(byte)), &out)) << byte;
        EXPECT_EQ(out, byte);
    }
}
