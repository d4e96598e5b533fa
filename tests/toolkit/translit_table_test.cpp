/*
 * Builds small 'TRSL' resources in memory, installs them and checks how characters and strings are
 * converted. install_translit_table turns the bytes into one global table, which
 * transliterate_char and the string methods then consult; false selects map 0 and true map 1. A
 * map entry is a plain character or one of two marks, drop or replace, and replace leads on to the
 * list of the same number. Because the table is global, the fixture removes it after each test.
 */
#include "toolkit/translit_table.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "toolkit/qz_string.h"

namespace {

using Map = std::array<uint8_t, 256>;

Map identity()
{
    Map map;
    for (int c = 0; c < 256; ++c)
        map[c] = uint8_t(c);
    return map;
}

// A 'TRSL' resource: both maps stored transposed (the entry for 16 x row +
// column at 16 x column + row), then the two counted replacement lists.
std::vector<uint8_t> make_resource(const Map& map0, const Map& map1, const std::string& list0,
                                   const std::string& list1)
{
    // The two maps take 256 bytes each, and the lists are appended behind them.
    std::vector<uint8_t> bytes(512);
    for (int c = 0; c < 256; ++c) {
        // The row is the high four bits and the column the low four. 'b' is 0x62, row 6 and column
        // 2, so its entry goes to 16 x 2 + 6 = 38, and to 294 for map 1.
        const int row = c / 16, column = c % 16;
        bytes[16 * column + row] = map0[c];
        bytes[256 + 16 * column + row] = map1[c];
    }
    for (const std::string* list : {&list0, &list1}) {
        // The length is one byte, so a list can hold at most 255 bytes; an empty list still takes
        // this byte.
        bytes.push_back(uint8_t(list->size()));
        bytes.insert(bytes.end(), list->begin(), list->end());
    }
    return bytes;
}

// Map 0 (stored to native): "b" -> "B", 0x12 -> "x", 0x7F dropped, "~" -> "<t>".
// Map 1 (native to stored): 0xA9 -> "(c)", 0xC6 -> "AE", 0xD7 marked for a
// replacement the list lacks, "#" dropped.
std::vector<uint8_t> sample_resource()
{
    Map map0 = identity(), map1 = identity();
    map0['b'] = 'B';
    map0[0x12] = 'x';
    map0[0x7F] = kTranslitDrop;
    map0['~'] = kTranslitReplace;
    map1[0xA9] = kTranslitReplace;
    map1[0xC6] = kTranslitReplace;
    map1[0xD7] = kTranslitReplace;
    map1['#'] = kTranslitDrop;
    // Entries end in NUL, so the lengths are given explicitly; without them the strings would stop
    // at the first NUL. An entry is the character followed by its replacement.
    const std::string list0("~<t>\0", 5);
    const std::string list1("\xA9(c)\0\xC6"
                            "AE\0",
                            9);
    return make_resource(map0, map1, list0, list1);
}

std::string as_std_string(const TQZString& s)
{
    return std::string(s.Text(), s.ByteLength());
}

class TranslitTableTest : public testing::Test {
  protected:
    void TearDown() override { remove_translit_table(); }
    void install_sample()
    {
        const std::vector<uint8_t> bytes = sample_resource();
        ASSERT_TRUE(install_translit_table(bytes.data(), uint32_t(bytes.size())));
    }
};

TEST_F(TranslitTableTest, WithoutATableCharactersPassThrough)
{
    remove_translit_table();
    EXPECT_EQ(current_translit_table(), nullptr);
    // The sample table would change both 0xA9 and '#', so their passing unchanged shows that no
    // table is in use.
    EXPECT_EQ(transliterate_char(0xA9, true), 0xA9);
    TQZString31 s("a\xA9#");
    s.Transliterate(true);
    EXPECT_EQ(as_std_string(s), "a\xA9#");
}

TEST_F(TranslitTableTest, MapsAreReadTransposed)
{
    install_sample();
    ASSERT_NE(current_translit_table(), nullptr);
    // 0x12 is stored at 16 x 2 + 1 = 33; read untransposed it would land on 0x21.
    EXPECT_EQ(sample_resource()[33], 'x');
    EXPECT_EQ(transliterate_char(0x12, false), 'x');
    EXPECT_EQ(transliterate_char(0x21, false), 0x21);
    EXPECT_EQ(transliterate_char('b', false), 'B');
    EXPECT_EQ(transliterate_char('b', true), 'b');
    // transliterate_char returns the marks as they are; dropping or replacing is left to the
    // caller.
    EXPECT_EQ(transliterate_char(0x7F, false), kTranslitDrop);
    EXPECT_EQ(transliterate_char(0xA9, true), kTranslitReplace);
}

TEST_F(TranslitTableTest, ReplacementListsAreCopiedAndSearched)
{
    install_sample();
    const TranslitTable* table = current_translit_table();
    ASSERT_NE(table->list[0], nullptr);
    // The copied list keeps its length byte at index 0.
    EXPECT_EQ(table->list[1][0], 9);
    EXPECT_EQ(table->Replacement(1, 0xA9), "(c)");
    EXPECT_EQ(table->Replacement(1, 0xC6), "AE");
    // 0xD7 is marked for replacement but has no entry, which gives an empty text, not an error.
    EXPECT_EQ(table->Replacement(1, 0xD7), "");
    EXPECT_EQ(table->Replacement(0, '~'), "<t>");
}

TEST_F(TranslitTableTest, EmptyListIsNotCopied)
{
    const std::vector<uint8_t> bytes = make_resource(identity(), identity(), "", "");
    // Two maps and two zero length bytes make 514, the smallest size that is accepted.
    ASSERT_EQ(bytes.size(), 514u);
    ASSERT_TRUE(install_translit_table(bytes.data(), uint32_t(bytes.size())));
    EXPECT_EQ(current_translit_table()->list[0], nullptr);
    EXPECT_EQ(current_translit_table()->list[1], nullptr);
}

TEST_F(TranslitTableTest, TextToStoredForm)
{
    install_sample();
    // The literal is split because 'b' is a hex digit and would otherwise join the \xA9 escape.
    const TQZString31 native("a\xA9"
                             "b#\xD7\xC6");
    TQZString31 stored;
    native.ToStoredForm(stored);
    EXPECT_EQ(as_std_string(stored), "a(c)bAE") << "0xD7 has no replacement and # maps to 0: both dropped";
    EXPECT_EQ(stored.CharCount(), 7u);
    EXPECT_EQ(as_std_string(native), "a\xA9"
                                     "b#\xD7\xC6")
        << "the source is unchanged";

    TQZString31 in_place("\xA9!");
    // Source and destination are the same string, and the text grows from 2 bytes to 4, so the '!'
    // must not be overwritten before it is read.
    in_place.ToStoredForm(in_place);
    EXPECT_EQ(as_std_string(in_place), "(c)!");
}

TEST_F(TranslitTableTest, ReplacementThatDoesNotFitIsDropped)
{
    install_sample();
    // 13 digits and "(c)" need 16 bytes where 15 fit. The replacement is left out whole; no part
    // of it is stored.
    TQZString15 fits("1234567890123\xA9"); // 14 bytes become 16
    fits.Transliterate(true);
    EXPECT_EQ(as_std_string(fits), "1234567890123");
    TQZString15 exact("123456789012\xA9"); // 13 bytes become exactly 15
    exact.Transliterate(true);
    EXPECT_EQ(as_std_string(exact), "123456789012(c)");

    TQZDynamicString grows("\xA9");
    grows.Transliterate(true);
    EXPECT_EQ(as_std_string(grows), "(c)");
    // The dynamic string starts with one byte and grows to take all three.
    EXPECT_EQ(grows.Capacity(), 3u);
}

struct StoredCase {
    const char* stored;
    const char* native;
};
// A leading '@' marks a text with variants, and the part after "@W" is taken up to the next '@' or
// the end; without such a part the result is empty. In "a@Wb" the '@' does not lead, so it stays
// as text. Map 0 is applied to what was picked, so "b" becomes "B".
const StoredCase kStoredCases[] = {
    {"@Mmac@Wwin@", "win"},
    {"@Mmac@Wwin", "win"},
    {"@abc", ""},
    {"abc", "aBc"},
    {"@Wb\x12~@x", "Bx<t>"},
    {"a@Wb", "a@WB"},
    {"\x7F"
     "b",
     "B"},
};

TEST_F(TranslitTableTest, FromStoredForm)
{
    install_sample();
    for (const StoredCase& c : kStoredCases) {
        TQZString31 s(c.stored);
        s.FromStoredForm();
        EXPECT_EQ(as_std_string(s), c.native) << c.stored;
    }
}

TEST_F(TranslitTableTest, FromStoredFormWithoutATableOnlyPicksTheVariant)
{
    TQZString31 s("@Mmac@Wwin@");
    s.FromStoredForm();
    EXPECT_EQ(as_std_string(s), "win");
}

TEST_F(TranslitTableTest, DamagedResourcesAreRefused)
{
    install_sample();
    const TranslitTable* before = current_translit_table();
    // The good resource has 512 + 3 + 3 = 518 bytes. Cutting 3 removes list 1 with its length
    // byte, and cutting 1 leaves a length of 2 with one byte behind it.
    const std::vector<uint8_t> good = make_resource(identity(), identity(), "ab", "cd");
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"shorter than 514 bytes", std::vector<uint8_t>(good.begin(), good.begin() + 513)});
    cases.push_back({"list 1 length byte missing", std::vector<uint8_t>(good.begin(), good.end() - 3)});
    cases.push_back({"list 1 runs past the end", std::vector<uint8_t>(good.begin(), good.end() - 1)});
    std::vector<uint8_t> long_list0 = good;
    // Byte 512 is the length of list 0; 200 is far more than the bytes that follow.
    long_list0[512] = 200;
    cases.push_back({"list 0 runs past the end", long_list0});
    for (const Case& c : cases) {
        EXPECT_FALSE(install_translit_table(c.bytes.data(), uint32_t(c.bytes.size()))) << c.name;
        // A refused resource must leave the table installed before in place, at the same address.
        EXPECT_EQ(current_translit_table(), before) << c.name;
    }
    EXPECT_FALSE(install_translit_table(nullptr, 600));
    // The undamaged bytes are accepted, so the refusals above come from the damage alone.
    EXPECT_TRUE(install_translit_table(good.data(), uint32_t(good.size())));
}

TEST_F(TranslitTableTest, UnterminatedEntryEndsTheList)
{
    Map map1 = identity();
    map1[0xA9] = kTranslitReplace;
    // The list's only entry has no closing NUL, so it counts as absent and the marked character is
    // dropped from the string.
    const std::vector<uint8_t> bytes = make_resource(identity(), map1, "", "\xA9(c)");
    ASSERT_TRUE(install_translit_table(bytes.data(), uint32_t(bytes.size())));
    EXPECT_EQ(current_translit_table()->Replacement(1, 0xA9), "");
    TQZString31 s("x\xA9y");
    s.Transliterate(true);
    EXPECT_EQ(as_std_string(s), "xy");
}

} // namespace
