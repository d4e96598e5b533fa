// The tables behind the X input: characters of keysyms in the system set,
// and the file paths of a dropped URI list. No display needed.
#include <X11/keysym.h>

#include <gtest/gtest.h>

#include "platform/backend/x11_dnd.h"
#include "platform/backend/x11_keys.h"

namespace {

struct CharacterCase {
    // The name becomes the suffix of the test's name, so it must be unique in the table and hold
    // only letters, digits and underscores, as GoogleTest demands.
    const char* name;
    KeySym sym;
    uint8_t character;
};

// A character of 0 means the key types nothing in the set. Keysyms of the form 0x01000000 plus a
// code point are Unicode ones: 0x01002026 is U+2026, the ellipsis, expected at 0x85, while U+0100
// has no place.
const CharacterCase kCharacterCases[] = {
    {"AsciiLetter", XK_q, 'q'},
    {"Latin1Eacute", XK_eacute, 0xE9},
    {"Latin1Section", XK_section, 0xA7},
    {"EuroSign", XK_EuroSign, 0x80},
    {"UnicodeEllipsis", 0x01002026, 0x85},
    {"LegacyScaron", XK_scaron, 0x9A},
    {"LegacyOE", XK_OE, 0x8C},
    {"CyrillicHasNone", XK_Cyrillic_a, 0},
    {"UnicodeOutsideTheSet", 0x01000100, 0},
    {"KeypadDigit", XK_KP_7, '7'},
    {"F15IsAFunctionKey", XK_F15, 16},
    {"ShiftTypesNothing", XK_Shift_L, 0},
};

class X11KeyCharacter : public ::testing::TestWithParam<CharacterCase> {};

TEST_P(X11KeyCharacter, IsTheSystemSetByte)
{
    EXPECT_EQ(OktX11KeyCharacter(GetParam().sym), GetParam().character);
}

INSTANTIATE_TEST_SUITE_P(Table, X11KeyCharacter, ::testing::ValuesIn(kCharacterCases),
                         [](const ::testing::TestParamInfo<CharacterCase>& p) {
                             return std::string(p.param.name);
                         });

TEST(X11KeyNumber, CapitalsShareTheirLettersKeyAndUnknownKeysHaveNone)
{
    // Number 0 is a real key, the one of the letter A, so a key without a number has to give -1
    // and callers cannot test for zero.
    EXPECT_EQ(OktX11KeyNumber(XK_A), 0);
    EXPECT_EQ(OktX11KeyNumber(XK_z), 6);
    EXPECT_EQ(OktX11KeyNumber(XK_Shift_R), 60); // the right shift has its own number
    EXPECT_EQ(OktX11KeyNumber(XK_F13), -1);
    EXPECT_EQ(OktX11KeyNumber(XK_eacute), -1);
    // Five state masks go in and three bits come out: 0x0800 + 0x0200 + 0x0100.
    EXPECT_EQ(OktX11Modifiers(ShiftMask | ControlMask | Mod1Mask | LockMask | Button1Mask), 0x0B00);
}

struct UriCase {
    const char* name;
    std::string_view list;
    // The paths are in the order of the list; an empty vector means that no line names a local
    // file.
    std::vector<std::string> paths;
};

// A line that is refused drops only itself, as RawNul and MixedList show. RawNul gives its length,
// 32 = 18 + 14 bytes, because a view made from the bare literal would end at the NUL.
const UriCase kUriCases[] = {
    {"EmptyHost", "file:///data/a%20b.png\r\n", {"/data/a b.png"}},
    {"Localhost", "file://localhost/data/x\r\n", {"/data/x"}},
    {"ThisHost", "file://painter/data/x\r\n", {"/data/x"}},
    {"OtherHost", "file://elsewhere/data/x\r\n", {}},
    {"NoAuthority", "file:/data/x", {"/data/x"}},
    {"SchemeInCapitals", "FILE:///data/X", {"/data/X"}},
    {"Utf8Escapes", "file:///data/%C3%A9t%c3%A9.txt", {"/data/\xC3\xA9t\xC3\xA9.txt"}},
    {"OtherSchemes", "http://example.org/a.png\r\nsmb://server/share/b\r\n", {}},
    {"Comments", "# dragged from somewhere\r\nfile:///data/c\r\n", {"/data/c"}},
    {"LineFeedsOnly", "file:///data/a\nfile:///data/b\n", {"/data/a", "/data/b"}},
    {"CutEscape", "file:///data/a%2", {}},
    {"BadEscape", "file:///data/a%zz", {}},
    {"EncodedNul", "file:///data/a%00b", {}},
    {"RawNul", std::string_view("file:///data/a\0b\r\nfile:///data/c", 32), {"/data/c"}},
    {"RawControlCharacter", "file:///data/a\x01b", {}},
    {"HostWithoutPath", "file://localhost", {}},
    {"Relative", "file:data/a", {}},
    {"MixedList",
     "http://x/y\r\nfile:///data/one\r\nfile://elsewhere/two\r\nfile:///data/three",
     {"/data/one", "/data/three"}},
};

class X11UriList : public ::testing::TestWithParam<UriCase> {};

TEST_P(X11UriList, GivesTheLocalFilePaths)
{
    EXPECT_EQ(OktX11FilePathsOfUriList(GetParam().list, "painter"), GetParam().paths);
}

INSTANTIATE_TEST_SUITE_P(Table, X11UriList, ::testing::ValuesIn(kUriCases),
                         [](const ::testing::TestParamInfo<UriCase>& p) {
                             return std::string(p.param.name);
                         });

} // namespace
