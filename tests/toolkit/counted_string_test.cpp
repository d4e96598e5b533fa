/*
 * Tests strings that keep their length in byte 0 and their characters from byte 1, along with
 * helpers for NUL-terminated text. The counted half covers copying, clipping, appending, comparing
 * and converting, where one length byte limits a string to 255 characters. The other half covers
 * searching, trimming, number conversion and edits made in the caller's own buffer. Filler bytes
 * and returned pointers show how far a call wrote.
 */
#include "toolkit/counted_string.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "string_test_support.h"

namespace {

TEST(CountedStringCopy, EmptyCopiesOnlyTheLengthByte)
{
    // The old length 9 must be replaced, while the 0xAA filler reveals any character byte written.
    uint8_t destination[4] = {9, 0xAA, 0xAA, 0xAA};
    const uint8_t empty[1] = {0};
    EXPECT_EQ(pstr_copy(destination, empty), destination);
    EXPECT_EQ(destination[0], 0);
    EXPECT_EQ(destination[1], 0xAA);
}

TEST(CountedStringCopy, CopyLenReturnsLengthPlusOne)
{
    CountedString destination;
    // Five characters plus the length byte give 6.
    EXPECT_EQ(pstr_copy_len(destination, counted("hello").data()), 6);
    EXPECT_EQ(counted_text(destination), "hello");
}

struct ClipCase {
    const char* name;
    void (*copy)(uint8_t*, const uint8_t*);
    // The largest number of characters this form keeps, not counting the length byte.
    int most;
};
const ClipCase kClipCases[] = {
    {"str31", pstr_copy_to_str31, 31},
    {"str32", pstr_copy_to_str32, 32},
    {"str32_block", pstr_copy_to_str32_block, 32},
    {"str63", pstr_copy_to_str63, 63},
};
// Failure messages name the case instead of dumping its bytes.
void PrintTo(const ClipCase& c, std::ostream* out)
{
    *out << c.name;
}

class CountedStringClip : public testing::TestWithParam<ClipCase> {};

TEST_P(CountedStringClip, KeepsTheFirstCharactersAndStoresTheClippedLength)
{
    const ClipCase& c = GetParam();
    std::string source;
    for (int i = 0; i < 70; ++i)
        source += char('A' + i % 26);
    CountedString destination;
    std::memset(destination, 0xAA, sizeof destination);
    // Forty characters exceed the limits of 31 and 32 but fit in 63, so both the clipped and the
    // whole copy are exercised.
    c.copy(destination, counted(source.substr(0, 40)).data());
    const int kept = std::min(40, c.most);
    EXPECT_EQ(counted_text(destination), source.substr(0, size_t(kept)));
    // Characters occupy indexes 1 to kept, so kept + 1 is the first byte that must stay untouched:
    // index 32 when 31 are kept.
    EXPECT_EQ(destination[kept + 1], 0xAA) << "nothing written past the kept characters";

    c.copy(destination, counted("short").data());
    EXPECT_EQ(counted_text(destination), "short");
}

INSTANTIATE_TEST_SUITE_P(CountedStringForms, CountedStringClip, testing::ValuesIn(kClipCases),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

TEST(CountedStringAppend, AddsTheLengths)
{
    auto destination = counted("abc");
    pstr_append(destination.data(), counted("de").data());
    EXPECT_EQ(counted_text(destination.data()), "abcde");
}

TEST(CountedStringAppend, SumAbove255IsClippedAt255)
{
    // 200 + 100 would be 300, which a length byte cannot hold, so only 55 of the second string's
    // characters are added.
    auto destination = counted(std::string(200, 'a'));
    pstr_append(destination.data(), counted(std::string(100, 'b')).data());
    EXPECT_EQ(counted_text(destination.data()), std::string(200, 'a') + std::string(55, 'b'));
}

TEST(CountedStringAppend, Max254StoresASumOf255As254)
{
    auto destination = counted(std::string(200, 'a'));
    // 200 + 55 makes 255, and the stored length becomes 254. The bytes are still copied in full,
    // so 'z' sits at index 255, just outside the counted text.
    pstr_append_max254(destination.data(), counted(std::string(54, 'b') + "z").data());
    EXPECT_EQ(destination[0], 254);
    EXPECT_EQ(destination[255], 'z') << "the last appended character stays in the buffer";

    auto below = counted("abc");
    pstr_append_max254(below.data(), counted("d").data());
    EXPECT_EQ(counted_text(below.data()), "abcd");
}

TEST(CountedStringEqual, ComparesLengthsAndBytes)
{
    EXPECT_TRUE(pstr_equal(counted("abc").data(), counted("abc").data()));
    EXPECT_TRUE(pstr_equal(counted("").data(), counted("").data()));
    EXPECT_FALSE(pstr_equal(counted("abc").data(), counted("abC").data()));
    EXPECT_FALSE(pstr_equal(counted("abc").data(), counted("abcd").data()));
}

TEST(CountedStringConvert, CToCountedAndBack)
{
    CountedString p;
    cstr_to_pstr("hello", p);
    EXPECT_EQ(counted_text(p), "hello");

    char c[256];
    EXPECT_EQ(pstr_to_cstr(p, c), c);
    EXPECT_STREQ(c, "hello");
}

TEST(CountedStringConvert, LongCTextIsClippedAt255)
{
    const std::string text(300, 'x');
    CountedString p;
    cstr_to_pstr(text.c_str(), p);
    EXPECT_EQ(p[0], 255);

    // The text and its NUL take 301 bytes, and one more leaves space for the shift by a length
    // byte.
    char buffer[302];
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    EXPECT_EQ(cstr_to_pstr_in_place(buffer)[0], 255);
}

TEST(CountedStringConvert, InPlaceShiftsRight)
{
    // The length takes over index 0, so the characters move from indexes 0-2 to 1-3 and the
    // returned pointer equals the buffer's start.
    char buffer[8] = "abc";
    const uint8_t* p = cstr_to_pstr_in_place(buffer);
    EXPECT_EQ(p, reinterpret_cast<uint8_t*>(buffer));
    EXPECT_EQ(counted_text(p), "abc");
}

TEST(CStringHelpers, CopyReturnsTheCopiedNul)
{
    char destination[8];
    // Returning the position of the NUL lets a caller continue writing there without measuring the
    // text again.
    char* end = cstr_copy(destination, "abc");
    EXPECT_EQ(end, destination + 3);
    EXPECT_EQ(*end, '\0');
    EXPECT_STREQ(destination, "abc");
}

TEST(CStringHelpers, BytesEqual)
{
    EXPECT_TRUE(bytes_equal("abc", "abd", 2));
    EXPECT_FALSE(bytes_equal("abc", "abd", 3));
    // A count of zero or less compares nothing, so different texts count as equal.
    EXPECT_TRUE(bytes_equal("abc", "xyz", 0));
    EXPECT_TRUE(bytes_equal("abc", "xyz", -4));
}

TEST(CStringHelpers, AsciiCaseTouchesOnlyLettersWithinN)
{
    // The characters '@', '`' and '{' directly adjoin the ASCII letter ranges, and 0xE9 lies
    // outside ASCII, so a range check that is off by one would change them. With n = 6 the final
    // 'z' at index 6 stays lowercase.
    char text[] = "aZ\xE9{@`z";
    ascii_upper_in_place(text, 6);
    EXPECT_STREQ(text, "AZ\xE9{@`z");
    ascii_lower_in_place(text, 7);
    EXPECT_STREQ(text, "az\xE9{@`z");
}

TEST(CStringHelpers, FindCharGivesOffsetOrLength)
{
    EXPECT_EQ(cstr_find_char("hello", 'l'), 2);
    // A miss gives the length 5, the index of the NUL, so a caller must compare with the length
    // and not with -1.
    EXPECT_EQ(cstr_find_char("hello", 'z'), 5);
    EXPECT_EQ(cstr_find_char("", 'z'), 0);
}

TEST(CStringHelpers, TrimLeadingSpacesOnlyBlanks)
{
    char text[] = "   \tx ";
    // The text is moved to the front of the buffer, so the pointer stays the same. The tab ends
    // the trimming, and the trailing space is kept.
    EXPECT_EQ(trim_leading_spaces(text), text);
    EXPECT_STREQ(text, "\tx ");
    char none[] = "x";
    EXPECT_STREQ(trim_leading_spaces(none), "x");
}

struct ToIntCase {
    const char* text;
    int16_t want;
};
// Characters that are not digits are skipped rather than ending the number, so "12x3" gives 123. A
// minus counts at the start of the text but not after another character, as "a-5" and "7-3" show.
const ToIntCase kToIntCases[] = {
    {"-1a2", -12}, {"", 0},     {"12x3", 123},     {"a-5", 5},
    {"-", 0},      {"7-3", 73}, {"40000", -25536}, // 40000 wraps in 16 bits: 40000 - 65536
};

TEST(CStringHelpers, ToIntTakesEveryDigit)
{
    for (const ToIntCase& c : kToIntCases)
        EXPECT_EQ(cstr_to_int(c.text), c.want) << c.text;
}

TEST(CStringHelpers, ShortToCString)
{
    // -32768 needs its own case because its positive counterpart does not fit in 16 bits, and 1230
    // checks that a final zero is kept.
    const std::pair<int16_t, const char*> cases[] = {{0, "0"},       {7, "7"},         {-5, "-5"},
                                                     {1230, "1230"}, {32767, "32767"}, {-32768, "-32768"}};
    for (auto [value, want] : cases) {
        // The longest result, "-32768", needs seven bytes with its NUL.
        char buffer[8];
        char* end = short_to_cstr(buffer, value);
        EXPECT_STREQ(buffer, want);
        EXPECT_EQ(end, buffer + std::strlen(want));
    }
}

TEST(CStringHelpers, OverwriteStopsAtTheShorterText)
{
    char text[] = "abcdef";
    // The NUL of "XY" is not copied, so the tail "cdef" survives. In the opposite case below, the
    // destination's own length stops the copy and the text never grows.
    cstr_overwrite(text, "XY");
    EXPECT_STREQ(text, "XYcdef");
    char short_text[] = "ab";
    cstr_overwrite(short_text, "WXYZ");
    EXPECT_STREQ(short_text, "WX");
}

TEST(CStringHelpers, PrependInsertsAtTheFront)
{
    // The array is larger than its text because prepending shifts the old characters right within
    // the same buffer.
    char text[32] = "world";
    cstr_prepend(text, "hello ");
    EXPECT_STREQ(text, "hello world");
    char text_n[32] = "world";
    cstr_prepend_n(text_n, "hello ", 3);
    EXPECT_STREQ(text_n, "helworld");
    // The count 10 is only an upper limit: copying ends with the three characters of "zzz".
    cstr_prepend_n(text_n, "zzz", 10);
    EXPECT_STREQ(text_n, "zzzhelworld");
}

} // namespace
