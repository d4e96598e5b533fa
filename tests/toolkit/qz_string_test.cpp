/*
 * Checks the string classes by building a string, applying an operation and comparing the
 * resulting bytes, usually along with the character count. The operations common to both forms run
 * as typed tests on a fixed and on a dynamic string, with texts short enough to fit either.
 * Separate tests cover what sets the forms apart: cutting at the capacity on one side, growth and
 * failed allocation on the other. Two-byte characters, allocation failures and decimal separators
 * depend on state outside the strings, so those tests set it through scope objects or a fixture.
 */
#include "toolkit/qz_string.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>

#include "mem_fail_scope.h"
#include "string_test_support.h"
#include "toolkit/counted_string.h"
#include "toolkit/string_functions.h"
#include "toolkit/string_functions_testing.h"

namespace {

std::string str(const TQZString& s)
{
    // Taking the byte length, and not the first NUL, as the end makes zero bytes inside a string
    // part of the comparison.
    return std::string(s.Text(), s.ByteLength());
}

// The operations every form shares, run on a fixed and on the dynamic form.
template <class T> class QZStringForms : public testing::Test {
};
using Forms = testing::Types<TQZString255, TQZDynamicString>;
TYPED_TEST_SUITE(QZStringForms, Forms);

TYPED_TEST(QZStringForms, Construction)
{
    const TypeParam empty;
    EXPECT_EQ(str(empty), "");
    EXPECT_EQ(empty.CharCount(), 0u);
    // Even an empty string has a text that can be read and is terminated, so callers need no null
    // check.
    EXPECT_EQ(empty.Text()[0], '\0');

    const TypeParam from_c("hello");
    EXPECT_EQ(str(from_c), "hello");
    EXPECT_EQ(from_c.CharCount(), 5u);

    // With a length given, the zero in the middle is kept as an ordinary byte and the terminator
    // goes behind the third one.
    const TypeParam from_bytes("a\0b", 3);
    EXPECT_EQ(from_bytes.ByteLength(), 3u);
    EXPECT_EQ(from_bytes.Text()[3], '\0');

    const TQZString31 other("other kind");
    const TypeParam copy(other);
    EXPECT_EQ(str(copy), "other kind");
    // In C++ a constructor that takes the base class does not serve as the copy constructor, so
    // copying from the same type is checked apart from copying another form.
    const TypeParam copy_of_copy(copy);
    EXPECT_EQ(str(copy_of_copy), "other kind");
}

TYPED_TEST(QZStringForms, Substring)
{
    const TQZString31 source("abcde");
    struct Case {
        int32_t start, count;
        const char* want;
    };
    // A count of 0 means up to the end here, so {1, 0} gives bcde. A count that is too large is
    // cut, and a start at or behind the end gives an empty string.
    const Case cases[] = {
        {1, 2, "bc"}, {1, 0, "bcde"}, {3, 10, "de"}, {0, 5, "abcde"}, {4, 1, "e"}, {5, 1, ""}, {7, 1, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(str(TypeParam(source, c.start, c.count)), c.want) << c.start << "," << c.count;
}

TYPED_TEST(QZStringForms, AssignAndAppend)
{
    TypeParam s("abc");
    s.AppendChar('d');
    s.AppendString(TQZString15("ef"));
    EXPECT_EQ(str(s), "abcdef");
    EXPECT_EQ(s.CharCount(), 6u);
    // Source and target are the same object, so the length to append must be the one from before
    // the call, and growing must not lose the source.
    s.AppendString(s);
    EXPECT_EQ(str(s), "abcdefabcdef");
    s = TQZString15("xy");
    EXPECT_EQ(str(s), "xy");
    s = s;
    EXPECT_EQ(str(s), "xy");
    s.AssignPString(counted("counted").data());
    EXPECT_EQ(str(s), "counted");
    s.AssignCString(nullptr);
    EXPECT_EQ(str(s), "counted") << "a null text changes nothing";
    // An empty text is a value and clears the string, in contrast to the null text just before it.
    s.AssignCString("");
    EXPECT_EQ(s.ByteLength(), 0u);
}

TYPED_TEST(QZStringForms, Delete)
{
    TypeParam s("abcde");
    // A start at the length or below zero and a count of 0 are refused with false, and the text
    // stays as it was. A count that is too large is no error and removes up to the end.
    EXPECT_FALSE(s.Delete(5, 1));
    EXPECT_FALSE(s.Delete(-1, 1));
    EXPECT_FALSE(s.Delete(1, 0));
    EXPECT_EQ(str(s), "abcde");
    EXPECT_TRUE(s.Delete(1, 2));
    EXPECT_EQ(str(s), "ade");
    EXPECT_EQ(s.CharCount(), 3u);
    EXPECT_TRUE(s.Delete(0, 100));
    EXPECT_EQ(str(s), "");
    EXPECT_EQ(s.CharCount(), 0u);
}

TYPED_TEST(QZStringForms, TruncateAndKeep)
{
    struct Case {
        int32_t start, count;
        const char* want;
    };
    // A negative start is taken as 0. A count of 0 keeps nothing, unlike the count of 0 in the
    // substring constructor, which means up to the end.
    const Case cases[] = {
        {-1, 2, "ab"}, {1, 2, "bc"}, {3, 10, "de"}, {5, 1, ""}, {0, 0, ""}, {-1, 100, "abcde"},
    };
    for (const Case& c : cases) {
        TypeParam s("abcde");
        s.Keep(c.start, c.count);
        EXPECT_EQ(str(s), c.want) << c.start << "," << c.count;
        EXPECT_EQ(s.CharCount(), std::strlen(c.want));
    }
    TypeParam s("abcde");
    // A limit above the present length changes nothing, as Truncate does not extend the text.
    s.Truncate(9);
    EXPECT_EQ(str(s), "abcde");
    s.Truncate(2);
    EXPECT_EQ(str(s), "ab");
    EXPECT_EQ(s.Text()[2], '\0');
}

TYPED_TEST(QZStringForms, Find)
{
    const TypeParam s("abcdcd");
    struct Case {
        const char* pattern;
        int32_t start;
        uint32_t want;
    };
    // The start itself is searched too. An empty pattern is found right at the start, even at 6,
    // the position behind the last character. From 5 only a d is left, so cd no longer fits.
    const Case cases[] = {
        {"cd", 0, 2},
        {"cd", 3, 4},
        {"cd", 5, kQZStringNotFound},
        {"x", 0, kQZStringNotFound},
        {"", 2, 2},
        {"", 6, 6},
        {"a", 7, kQZStringNotFound},
        {"a", -1, kQZStringNotFound},
        {"abcdcdx", 0, kQZStringNotFound},
    };
    for (const Case& c : cases)
        EXPECT_EQ(s.Find(TQZString15(c.pattern), c.start), c.want) << c.pattern << " from " << c.start;
}

TYPED_TEST(QZStringForms, FindChar)
{
    const TypeParam s("abcabc");
    EXPECT_EQ(s.FindChar('b', 0), 1u);
    EXPECT_EQ(s.FindChar('b', 2), 4u);
    EXPECT_EQ(s.FindChar('z', 0), kQZStringNotFound);
    EXPECT_EQ(s.FindChar('a', 6), kQZStringNotFound) << "start equal to the count";
    EXPECT_EQ(s.FindChar('a', -1), kQZStringNotFound);

    // The reverse search begins at the given index and runs towards 0. A start of 100 is brought
    // back to the last character, but a negative one finds nothing.
    EXPECT_EQ(s.FindCharReverse('b', 5), 4u);
    EXPECT_EQ(s.FindCharReverse('b', 3), 1u);
    EXPECT_EQ(s.FindCharReverse('b', 0), kQZStringNotFound);
    EXPECT_EQ(s.FindCharReverse('c', 100), 5u);
    EXPECT_EQ(s.FindCharReverse('a', -1), kQZStringNotFound);
}

TYPED_TEST(QZStringForms, CharAtAndSetCharAt)
{
    TypeParam s("abc");
    EXPECT_EQ(s.CharAt(1), 'b');
    // A negative index means the first character and does not count from the end: setting X at -2
    // below changes the a. An index behind the end reads as 0 and sets nothing.
    EXPECT_EQ(s.CharAt(-3), 'a');
    EXPECT_EQ(s.CharAt(3), 0);
    s.SetCharAt('X', -2);
    s.SetCharAt('Z', 2);
    s.SetCharAt('Q', 3);
    EXPECT_EQ(str(s), "XbZ");
    // Two characters lie behind index 1, so the count of 5 is cut and gives 2 bytes.
    EXPECT_EQ(s.CharsToBytes(1, 5), 2u);
    EXPECT_EQ(s.CharsToBytes(0, 2), 2u);
}

TYPED_TEST(QZStringForms, Insert)
{
    TypeParam s("abcde");
    s.Insert(TQZString15("XY"), 2);
    EXPECT_EQ(str(s), "abXYcde");
    // The index equal to the length is allowed and appends. Index 9 is one too far for the 8
    // characters now present, and -1 is refused and not taken as 0.
    s.Insert(TQZString15("!"), 7);
    EXPECT_EQ(str(s), "abXYcde!");
    s.Insert(TQZString15("no"), 9);
    s.Insert(TQZString15("no"), -1);
    s.Insert(TQZString15(""), 0);
    EXPECT_EQ(str(s), "abXYcde!");
    EXPECT_EQ(s.CharCount(), 8u);

    // Inserting a string into itself must use the text from before the move: a, then abc, then bc.
    // Reading the source after the tail has shifted would give something else.
    TypeParam self("abc");
    self.Insert(self, 1);
    EXPECT_EQ(str(self), "aabcbc");
}

TYPED_TEST(QZStringForms, ComparisonSlots)
{
    // As bytes, the capital B sorts before the small a, so finding apple less than Banana shows
    // that case is really ignored.
    const TypeParam apple("apple"), upper_apple("APPLE"), banana("Banana");
    const TQZString& a = apple; // through the base, as callers hold them
    EXPECT_TRUE(a.IsLessNoCase(banana));
    EXPECT_FALSE(a.IsLessNoCase(upper_apple));
    EXPECT_TRUE(banana.IsGreaterNoCase(a));
    EXPECT_TRUE(a.IsLessEqualNoCase(upper_apple));
    EXPECT_TRUE(a.IsGreaterEqualNoCase(upper_apple));
    EXPECT_FALSE(a.IsGreaterEqualNoCase(banana));
    EXPECT_FALSE(a.IsEqual(upper_apple));
    EXPECT_TRUE(a.IsNotEqual(upper_apple));
    EXPECT_TRUE(a.IsEqual(TQZString15("apple")));
    EXPECT_TRUE(a.EqualsNoCase(upper_apple));
    // A shared beginning is not enough for equality; the lengths must agree as well.
    EXPECT_FALSE(a.EqualsNoCase(TQZString15("appl")));
}

TEST(QZString, CompareIsUnsignedByteOrder)
{
    struct Case {
        const char *a, *b;
        int want;
    };
    // The result is exactly -1, 0 or 1. The byte 0xE9 counts as 233 and sorts behind a, where a
    // signed char would make it negative and put it first.
    const Case cases[] = {
        {"abc", "abd", -1}, {"abc", "abc", 0}, {"abcd", "abc", 1},
        {"", "a", -1},      {"\xE9", "a", 1},  {"B", "a", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TQZString15(c.a).Compare(TQZString15(c.b)), c.want) << c.a << " " << c.b;
}

TEST(QZString, CaseConversions)
{
    TQZString31 s("hELLO wORLD");
    s.Capitalize();
    EXPECT_EQ(str(s), "Hello world");
    s.ToUpper();
    EXPECT_EQ(str(s), "HELLO WORLD");
    s.ToLower();
    EXPECT_EQ(str(s), "hello world");
    // The first character is lowered along with the rest and then not raised again, so 0xC9
    // becomes 0xE9 in both places.
    TQZString31 accented("\xC9T\xC9");
    accented.Capitalize();
    EXPECT_EQ(str(accented), "\xE9t\xE9")
        << "only a-z is capitalised; the rest follows the system's lower case";
}

TEST(QZString, FixedFormCutsAtItsCapacity)
{
    // The text has 20 bytes, and the first 15 are kept. Appending to a full string is ignored
    // without an error, and a requested length of 40 is cut to 15.
    TQZString15 s("twenty bytes of text");
    EXPECT_EQ(str(s), "twenty bytes of");
    EXPECT_EQ(s.CharCount(), 15u);
    EXPECT_EQ(s.Capacity(), 15u);
    s.AppendChar('!');
    s.AppendString(TQZString15("more"));
    EXPECT_EQ(str(s), "twenty bytes of");
    s.SetByteLength(40);
    EXPECT_EQ(s.ByteLength(), 15u);
}

TEST(QZString, FixedInsertPastTheCapacity)
{
    const std::string base = "0123456789abcdefghijklmnopqrst"; // 30 bytes
    TQZString31 tail_cut(base.c_str());
    // 30 bytes plus 5 make 35, so the last four bytes, qrst, fall off and 31 remain.
    tail_cut.Insert(TQZString15("VWXYZ"), 2);
    EXPECT_EQ(str(tail_cut), "01VWXYZ23456789abcdefghijklmnop");
    EXPECT_EQ(tail_cut.ByteLength(), 31u);
    EXPECT_EQ(tail_cut.CharCount(), 31u);

    TQZString31 insert_cut(base.c_str());
    // Behind index 25 there is room for 6 more bytes. The inserted text takes them all and is
    // itself cut after F.
    insert_cut.Insert(TQZString15("ABCDEFGHIJ"), 25);
    EXPECT_EQ(str(insert_cut), base.substr(0, 25) + "ABCDEF") << "the old tail is dropped";
}

TEST(QZString, FixedFormsMoveBytewise)
{
    alignas(TQZString31) unsigned char moved[sizeof(TQZString31)];
    {
        TQZString31 original("moved text");
        // The copy works because a fixed string does not depend on its own address. The original
        // is zeroed afterwards so that a text still read from the old place would show up.
        std::memcpy(moved, static_cast<void*>(&original), sizeof original);
        std::memset(static_cast<void*>(&original), 0, sizeof original);
        new (&original) TQZString31(); // something valid for its destructor
    }
    // The bytes now hold a string that was not constructed there, and launder gives a pointer to
    // it that does not rest on what the array held before.
    auto* s = std::launder(reinterpret_cast<TQZString31*>(moved));
    EXPECT_EQ(str(*s), "moved text");
    s->AppendString(TQZString15("!"));
    EXPECT_EQ(str(*s), "moved text!");
}

TEST(QZString, ConcatString1023)
{
    EXPECT_EQ(str(concat_string1023(TQZString15("abc"), TQZString15("def"))), "abcdef");
    const TQZDynamicString a(std::string(1000, 'a').c_str()), b(std::string(100, 'b').c_str());
    const TQZString1023 joined = concat_string1023(a, b);
    // All 1000 bytes of the first text fit, which leaves 1023 - 1000 = 23 for the second.
    EXPECT_EQ(str(joined), std::string(1000, 'a') + std::string(23, 'b'));
}

TEST(QZString, CopyOut)
{
    const TQZString31 s("text");
    // CopyToCString is given no size, so the array must have room for the text and its NUL, here 5
    // bytes.
    char c[8];
    s.CopyToCString(c);
    EXPECT_STREQ(c, "text");
    CountedString p;
    s.CopyToPString(p);
    EXPECT_EQ(counted_text(p), "text");

    // The count of a Pascal string is a single byte. The low byte of 300 is 44, so storing the
    // length unchecked would silently give a much shorter text.
    const TQZDynamicString long_text(std::string(300, 'x').c_str());
    CountedString clipped;
    long_text.CopyToPString(clipped);
    EXPECT_EQ(clipped[0], 255) << "cut at 255 bytes, not the low byte of 300";
}

TEST(QZDynamicString, CapacityIsTheLongestTextAskedFor)
{
    TQZDynamicString s("abc");
    EXPECT_EQ(s.Capacity(), 3u);
    s.AppendString(TQZString15("de"));
    EXPECT_EQ(s.Capacity(), 5u);
    // Shortening the text does not lower the capacity. It rises from 3 to 5 and 9, and then to 19
    // when 10 characters go in front of 9.
    s.Truncate(1);
    EXPECT_EQ(s.Capacity(), 5u);
    s.SetByteLength(9);
    EXPECT_EQ(s.Capacity(), 9u);
    EXPECT_EQ(s.ByteLength(), 9u);
    EXPECT_EQ(s.Text()[0], 'a');
    s.Insert(TQZString31("0123456789"), 0);
    EXPECT_EQ(s.Capacity(), 19u);
    EXPECT_EQ(s.ByteLength(), 19u);
}

TEST(QZDynamicString, FailedGrowthLeavesItEmpty)
{
    TQZDynamicString s("abc");
    // The text to append is made before allocations start to fail, so the growth of s is what
    // fails inside the scope.
    const TQZString31 more("defghijk");
    {
        MemFailScope failing(kFailAlmostAlways, 1);
        s.AppendString(more);
    }
    // A failed append loses the old text too. The string is then a proper empty one that can still
    // be read, searched and appended to.
    EXPECT_EQ(s.ByteLength(), 0u);
    EXPECT_EQ(s.CharCount(), 0u);
    EXPECT_EQ(s.Capacity(), 0u);
    EXPECT_EQ(s.Text()[0], '\0');
    EXPECT_EQ(s.Find(TQZString15(""), 0), 0u);
    s.AppendString(more);
    EXPECT_EQ(str(s), "defghijk") << "a later growth may succeed again";
}

TEST(QZDynamicString, FailedInsertChangesNothing)
{
    TQZDynamicString s("abc");
    const TQZString31 more("XYZ");
    {
        MemFailScope failing(kFailAlmostAlways, 1);
        // Insert is stricter than append: when the larger block cannot be had, both text and
        // capacity stay as they were.
        s.Insert(more, 1);
    }
    EXPECT_EQ(str(s), "abc");
    EXPECT_EQ(s.Capacity(), 3u);
}

TEST(QZDynamicString, FailedConstructionIsEmpty)
{
    // The raw storage lets the object be constructed inside the failing scope and examined after
    // it. Its destructor must then be called by hand.
    alignas(TQZDynamicString) unsigned char storage[sizeof(TQZDynamicString)];
    TQZDynamicString* s = nullptr;
    {
        MemFailScope failing(kFailAlmostAlways, 1);
        s = new (storage) TQZDynamicString("abc");
    }
    EXPECT_EQ(s->ByteLength(), 0u);
    EXPECT_EQ(s->Capacity(), 0u);
    EXPECT_EQ(s->Text()[0], '\0');
    s->~TQZDynamicString();
}

// "a", the two-byte character 0x82A0, "b", and 0x8341 whose trail byte is "A".
const char kJapanese[] = "a\x82\xA0"
                         "b\x83\x41";

TEST(QZStringJapanese, CountsAndIndexesCharacters)
{
    const JapaneseSystemScope japanese(true);
    const TQZString31 s(kJapanese);
    // The six bytes make four characters, of 1, 2, 1 and 2 bytes. Indexes and counts are in
    // characters, and a two-byte character is passed as one number with its lead byte on top.
    EXPECT_EQ(s.ByteLength(), 6u);
    EXPECT_EQ(s.CharCount(), 4u);
    EXPECT_EQ(s.CharAt(1), 0x82A0);
    EXPECT_EQ(s.CharAt(3), 0x8341);
    EXPECT_EQ(s.FindChar('A', 0), kQZStringNotFound) << "a trail byte is not a character";
    EXPECT_EQ(s.FindChar(0x8341, 0), 3u);
    EXPECT_EQ(s.FindCharReverse(0x82A0, 3), 1u);
    EXPECT_EQ(s.Find(TQZString15("b"), 0), 2u);
    EXPECT_EQ(s.Find(TQZString15("A"), 0), kQZStringNotFound);
    // Characters 1 and 2 are the two-byte one and b, hence 2 + 1 bytes.
    EXPECT_EQ(s.CharsToBytes(1, 2), 3u);
    // The literal is split because a hex escape takes in all hex digits that follow, and b is one
    // of them.
    EXPECT_EQ(str(TQZString31(s, 1, 2)), "\x82\xA0"
                                         "b");
}

TEST(QZStringJapanese, EditsWholeCharacters)
{
    const JapaneseSystemScope japanese(true);
    TQZString31 s(kJapanese);
    // One character goes, but two bytes. Deleting by byte would leave half a character behind.
    EXPECT_TRUE(s.Delete(1, 1));
    EXPECT_EQ(str(s), "ab\x83\x41");
    EXPECT_EQ(s.CharCount(), 3u);
    s.Insert(TQZString15("\x82\xA0"), 2);
    EXPECT_EQ(str(s), "ab\x82\xA0\x83\x41");
    // Three characters are kept, which is four bytes, as the third has two.
    s.Truncate(3);
    EXPECT_EQ(str(s), "ab\x82\xA0");
    s.Keep(2, 1);
    EXPECT_EQ(str(s), "\x82\xA0");
    EXPECT_EQ(s.CharCount(), 1u);
}

TEST(QZStringJapanese, SetCharAtChangesWidth)
{
    const JapaneseSystemScope japanese(true);
    TQZString31 s("abc");
    // The new character is wider than the b it replaces, so the tail moves up by one byte while
    // the count stays at 3. Putting a z back moves it down again.
    s.SetCharAt(0x82A0, 1);
    EXPECT_EQ(str(s), "a\x82\xA0"
                      "c");
    EXPECT_EQ(s.CharCount(), 3u);
    s.SetCharAt('z', 1);
    EXPECT_EQ(str(s), "azc");
    s.SetCharAt(0x8341, 0);
    EXPECT_EQ(str(s), "\x83\x41zc");

    // All 15 bytes are in use, and replacing a one-byte character with a two-byte one would need
    // 16.
    TQZString15 full("fifteen bytes!!");
    full.SetCharAt(0x82A0, 0);
    EXPECT_EQ(str(full), "fifteen bytes!!") << "a wider character that does not fit changes nothing";
}

TEST(QZStringJapanese, TwoByteCharacterNeedsRoomForBothBytes)
{
    const JapaneseSystemScope japanese(true);
    // One byte is free after these 14. A two-byte character is left out whole and not cut in half,
    // so the one-byte character after it still fits.
    TQZString15 fixed("fourteen bytes");
    fixed.AppendChar(0x82A0);
    EXPECT_EQ(str(fixed), "fourteen bytes");
    EXPECT_EQ(fixed.CharCount(), 14u);
    fixed.AppendChar('!');
    EXPECT_EQ(fixed.CharCount(), 15u);

    TQZDynamicString dynamic("fourteen bytes");
    dynamic.AppendChar(0x82A0);
    // The dynamic form grows to 16 bytes instead, which is 15 characters.
    EXPECT_EQ(str(dynamic), "fourteen bytes\x82\xA0");
    EXPECT_EQ(dynamic.CharCount(), 15u);
}

TEST(QZStringTypeCode, AssignTypeCode)
{
    struct Case {
        uint32_t code;
        bool as_characters;
        std::string want;
    };
    // A code is written as its four bytes, highest first. Small codes, up to 0x21212121 in these
    // cases, appear as decimal numbers, and the next value already gives characters. Zero bytes at
    // the end are dropped. With as_characters set, all four bytes are kept whatever their value.
    const Case cases[] = {
        {0x54455854, false, "TEXT"},
        {5, false, "5"},
        {0x21212121, false, "555819297"},
        {0x21212122, false, "!!!\""},
        {0x41420000, false, "AB"},
        {0x41420000, true, std::string("AB\0\0", 4)},
        {5, true, std::string("\0\0\0\5", 4)},
    };
    for (const Case& c : cases) {
        TQZString15 s;
        s.AssignTypeCode(c.code, c.as_characters);
        EXPECT_EQ(str(s), c.want) << std::hex << c.code;
    }
}

TEST(QZStringTypeCode, AsTypeCode)
{
    // The first four bytes fill the code from the top, and further ones are ignored. A shorter
    // text leaves zeros in the low bytes, so AB gives 0x41420000.
    EXPECT_EQ(TQZString15("TEXT").AsTypeCode(), 0x54455854u);
    EXPECT_EQ(TQZString15("TEXTS").AsTypeCode(), 0x54455854u);
    EXPECT_EQ(TQZString15("AB").AsTypeCode(), 0x41420000u);
    EXPECT_EQ(TQZString15("").AsTypeCode(), 0u);
}

TEST(QZStringInt, AssignAndRead)
{
    // The lowest int has no positive counterpart in 32 bits, so it cannot be formatted by simply
    // negating it.
    const std::pair<int32_t, const char*> assigned[] = {
        {0, "0"}, {-12, "-12"}, {2147483647, "2147483647"}, {INT32_MIN, "-2147483648"}};
    for (auto [value, want] : assigned) {
        TQZString15 s;
        s.AssignInt(value);
        EXPECT_EQ(str(s), want);
    }
    // Commas are skipped wherever they stand between the digits. Leading blanks and a sign are
    // accepted, and the first other character ends the number. A text that starts with one gives
    // 0.
    const std::pair<const char*, int32_t> read[] = {
        {"1,234", 1234}, {"  -56x", -56}, {"", 0}, {"+7", 7}, {"1,2,3", 123}, {"x12", 0}, {"12 34", 12},
    };
    for (auto [text, want] : read)
        EXPECT_EQ(TQZString15(text).AsInt(), want) << text;
}

// Decimal texts with the separators fixed for the test: the one read afresh
// (through the test seam) and the cached one (g_localeDecimal).
class QZStringDecimal : public testing::Test {
  protected:
    // The separators are shared by the whole program, so they are put back after each test, even
    // one that failed, to keep later tests independent of the order.
    void TearDown() override
    {
        set_decimal_separator_for_testing(0);
        g_localeDecimal = saved_;
    }
    void use_separator(char c)
    {
        // Both separators are set together, because some conversions read one and some the other.
        // Setting one alone would make the results depend on the settings of the machine.
        set_decimal_separator_for_testing(c);
        g_localeDecimal = c;
    }

  private:
    // The value is taken while the fixture is constructed, before a test body can change the
    // global. GoogleTest makes a new fixture for each test.
    char saved_ = g_localeDecimal;
};

TEST_F(QZStringDecimal, AssignFloat)
{
    use_separator(',');
    struct Case {
        float value;
        int32_t decimals;
        const char* want;
    };
    // The nearest float to 0.29 lies slightly below it, so cutting the digits would give 0,28;
    // they are rounded instead. A half goes away from zero, as in -2.5 to -3. A result that rounds
    // to zero loses its minus, and 0,050 needs its zeros filled in on both sides.
    const Case cases[] = {
        {0.29f, 2, "0,29"},  {-0.004f, 2, "0,00"}, {-0.3f, 0, "0"},      {-2.5f, 0, "-3"}, {1.5f, 3, "1,500"},
        {0.05f, 3, "0,050"}, {12.345f, 1, "12,3"}, {-7.25f, 2, "-7,25"}, {3.0f, 0, "3"},
    };
    for (const Case& c : cases) {
        TQZString31 s;
        s.AssignFloat(c.value, c.decimals);
        EXPECT_EQ(str(s), c.want) << c.value << " " << c.decimals;
    }
    use_separator('.');
    TQZString31 point;
    point.AssignFloat(0.29f, 2);
    EXPECT_EQ(str(point), "0.29") << "the separator is read afresh";
}

TEST_F(QZStringDecimal, AsFloat)
{
    struct Case {
        char separator;
        const char* text;
        double want;
    };
    // With a comma as separator, the point in 1.5 ends the number. With a point as separator,
    // commas are skipped, even among the decimals of 1.2,5. The tenth decimal is dropped, and a
    // sign alone gives 0.
    const Case cases[] = {
        {',', "1,5", 1.5},    {'.', "1,234.5", 1234.5},
        {',', "1.5", 1.0},    {'.', "-3", -3.0},
        {'.', "", 0.0},       {'.', "-", 0.0},
        {'.', "+2.25", 2.25}, {'.', "0.1234567891", 0.123456789},
        {'.', "0.5x7", 0.5},  {'.', "12abc", 12.0},
        {'.', "1.2,5", 1.25},
    };
    for (const Case& c : cases) {
        use_separator(c.separator);
        EXPECT_DOUBLE_EQ(TQZString31(c.text).AsFloat(), c.want) << c.text << " with " << c.separator;
    }
}

TEST_F(QZStringDecimal, Double2AndAsDouble)
{
    use_separator(',');
    TQZString31 s;
    s.AssignDouble2(3.14159);
    EXPECT_EQ(str(s), "3,14");
    // The minus must survive although the whole part is 0, which has no sign of its own as an
    // integer.
    s.AssignDouble2(-0.5);
    EXPECT_EQ(str(s), "-0,50");
    EXPECT_DOUBLE_EQ(TQZString31("3,5").AsDouble(), 3.5);
    use_separator('.');
    s.AssignDouble2(2);
    EXPECT_EQ(str(s), "2.00");
    EXPECT_DOUBLE_EQ(TQZString31("-1.25").AsDouble(), -1.25);
}

TEST_F(QZStringDecimal, IsNumeric)
{
    // This check is stricter than the conversions: AsFloat takes 12 from 12abc, but here a letter,
    // a leading blank or the other separator makes the whole text not numeric.
    use_separator(',');
    EXPECT_TRUE(TQZString31("-12,5").IsNumeric());
    EXPECT_TRUE(TQZString31("+3").IsNumeric());
    EXPECT_FALSE(TQZString31("12.5").IsNumeric());
    EXPECT_FALSE(TQZString31("12a").IsNumeric());
    EXPECT_FALSE(TQZString31(" 1").IsNumeric());
}

} // namespace
