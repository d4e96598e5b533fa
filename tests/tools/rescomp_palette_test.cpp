// 'P3PA' palettes from named fields: the header, group, state and object
// records at their stored offsets, every class's payload size and defaults,
// the stored order, and the faults reported with their lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/temp_folder.h"
#include "tests/tools/rescomp_test_support.h"

namespace {

using namespace rescomp_test;

// Compiles small resource texts and compares the stored bytes with expectations laid out by hand
// at fixed offsets. StoredBytes builds the expectations: header() starts one with the values a
// palette has before a field is written, and tests lay the fields they set over it, so a stray
// byte elsewhere fails the comparison too. palette() leads from source text to stored bytes. Three
// tables drive the parameterized suites for class sizes, payload defaults and error messages. The
// last tests turn to pictures, masks and patterns, first from hex pixels, then from BMP files in a
// temporary folder.
constexpr uint32_t kP3PA = 0x50335041;

// Expected bytes, written field by field at the stored offsets.
struct StoredBytes {
    // The constructor fixes the size and the setters index straight into it, so the caller keeps
    // offset plus width within that size.
    Bytes b;
    // Bytes start at zero, so a test states only the non-zero fields, while gaps and unused string
    // space are still compared.
    explicit StoredBytes(size_t n) : b(n, 0) {}
    // Setters return the object itself so that calls can be chained. A later call on the same
    // offset wins, which lets a test lay a change over a default.
    StoredBytes& u8(size_t at, uint8_t v)
    {
        b[at] = v;
        return *this;
    }
    // Splitting by shifts stores the high byte first whatever the host's byte order: 0x1234
    // becomes 12 34. Negative numbers arrive as two's complement, -1 as FF FF.
    StoredBytes& be16(size_t at, uint16_t v)
    {
        b[at] = uint8_t(v >> 8), b[at + 1] = uint8_t(v);
        return *this;
    }
    // The high half goes to the offset and the low half two bytes on, so 0x01020304 becomes 01 02
    // 03 04.
    StoredBytes& be32(size_t at, uint32_t v) { return be16(at, uint16_t(v >> 16)).be16(at + 2, uint16_t(v)); }
    // The order is top, left, bottom, right, two bytes each. The parameters are signed so that a
    // negative edge can be passed as the source has it; -8 is stored as FF F8.
    StoredBytes& rect(size_t at, int16_t t, int16_t l, int16_t bo, int16_t r)
    {
        return be16(at, uint16_t(t))
            .be16(at + 2, uint16_t(l))
            .be16(at + 4, uint16_t(bo))
            .be16(at + 6, uint16_t(r));
    }
    // A length byte, then the characters without a terminator: "ab" becomes 02 61 62. The rest of
    // the field keeps what it held, and the length has to fit one byte.
    StoredBytes& counted(size_t at, const std::string& s)
    {
        b[at] = uint8_t(s.size());
        std::copy(s.begin(), s.end(), b.begin() + long(at) + 1);
        return *this;
    }
};

// A palette header as a compiled palette without any field written has it.
StoredBytes header(int16_t number, size_t total)
{
    // The total covers the records after the header as well; they stay zero until the test fills
    // them in.
    StoredBytes e(total);
    e.be16(8, uint16_t(number)).be16(144, 0xFFFF);
    return e;
}

// The id must repeat the one written in the text, since it selects the resource to return.
Bytes palette(const std::string& text, int16_t id)
{
    return data_of(compile_ok(text), kP3PA, id);
}

// These 146 bytes are the base of the other size sums, such as 146 + 76 for one object without a
// payload.
TEST(RescompPalette, EmptyPaletteIsItsHeaderAlone)
{
    EXPECT_EQ(palette("resource 'P3PA' 5 { }\n", 5), header(5, 146).b);
}

// Wide values such as 0x01020304 use a different digit in each byte, so a wrong byte order or a
// shifted offset shows in the comparison.
TEST(RescompPalette, HeaderFieldsLieAtTheirOffsets)
{
    const Bytes got = palette("resource 'P3PA' 8 \"Tools\" {\n"
                              "  modified 1 shown 1 closed 1 palette_flags 0x01020304 current_state 2\n"
                              "  width 120 closed_height 20 height 300 reserved_126 0x0A0B0C0D\n"
                              "  reserved_138 hex { 01 02 03 04 05 06 }\n"
                              "}\n",
                              8);
    StoredBytes e = header(8, 146);
    // The three flags are single bytes at 10, 13 and 14, not words. The name has its length byte
    // at 66 and its characters from 67 on.
    e.u8(10, 1).u8(13, 1).u8(14, 1).be32(18, 0x01020304).be16(56, 2).counted(66, "Tools");
    e.be32(126, 0x0A0B0C0D).be16(132, 120).be16(134, 20).be16(136, 300);
    // Bytes 138 to 143 take the values 1 to 6 and end right before the 0xFFFF word at 144 that
    // header() has set.
    for (uint8_t k = 0; k < 6; ++k)
        e.u8(138 + k, k + 1);
    EXPECT_EQ(got, e.b);
}

// Every class of the stored type table, in table order, with its code and
// payload size: one object of it makes a palette of 146 + 76 + that size.
struct ClassCase {
    // Serves as the class keyword in the compiled source and as the test's name, for which gtest
    // accepts only letters, digits and underscores.
    const char* name;
    int16_t type;
    // Bytes after the 76-byte object record. It is 0 for the dividers and rails, whose palette is
    // then 222 bytes long.
    size_t payload;
};

class RescompPaletteClasses : public testing::TestWithParam<ClassCase> {};

// The palette holds a single object with only its id given, so the record starts right at 146,
// with the id at 146 and the type at 148. For check_box_object the expected size is 146 + 76 + 202
// = 424.
TEST_P(RescompPaletteClasses, WriteTheirCodeAndPayloadSize)
{
    const ClassCase& c = GetParam();
    const Bytes got = palette(std::string("resource 'P3PA' 1 { object ") + c.name + " { id 7 } }\n", 1);
    // Fatal on a mismatch, because the indexing below relies on at least 150 bytes being there.
    ASSERT_EQ(got.size(), 146 + 76 + c.payload);
    // The count is a word at 34, and its low byte is enough for a count of one.
    EXPECT_EQ(got[35], 1); // object count
    EXPECT_EQ(got[147], 7);
    // The shift binds tighter than the or, so high and low byte are joined first to last: hex 00
    // 17 gives 23.
    EXPECT_EQ(got[148] << 8 | got[149], c.type);
}

// The codes have gaps: 10, 14 to 16 and 28 have no row. The class names become test names, so they
// have to stay unique.
INSTANTIATE_TEST_SUITE_P(
    Table, RescompPaletteClasses,
    testing::Values(ClassCase{"masked_24_bit_object", 1, 274}, ClassCase{"rect_rb_icon_object", 2, 140},
                    ClassCase{"shaped_shadow_object", 3, 2}, ClassCase{"vertical_divider_object", 4, 0},
                    ClassCase{"horiz_divider_object", 5, 0}, ClassCase{"button_2_state_object", 6, 214},
                    ClassCase{"rect_program_object", 7, 264}, ClassCase{"slider_object", 8, 222},
                    ClassCase{"popup_object", 9, 220}, ClassCase{"text_object", 11, 140},
                    ClassCase{"push_btn_object", 12, 206}, ClassCase{"vertical_rail_object", 13, 0},
                    ClassCase{"mini_btn_object", 17, 198}, ClassCase{"rect_flat_color_object", 18, 138},
                    ClassCase{"rect_picture_object", 19, 130}, ClassCase{"quickdraw_rect_object", 20, 258},
                    ClassCase{"scroll_bar_object", 21, 132}, ClassCase{"narrow_slider_object", 22, 208},
                    ClassCase{"check_box_object", 23, 202}, ClassCase{"radio_btn_object", 24, 138},
                    ClassCase{"horizontal_rail_object", 25, 0}, ClassCase{"menu_bar_object", 26, 28},
                    ClassCase{"edit_text_object", 27, 200}, ClassCase{"rect_picture_menu_object", 29, 132},
                    ClassCase{"rect_rb_icon_X_object", 30, 142}),
    [](const testing::TestParamInfo<ClassCase>& p) { return std::string(p.param.name); });

// Pins the object record and one payload completely, including the parts the source leaves out.
TEST(RescompPalette, ObjectHeaderAndPayloadLieAtTheirOffsets)
{
    const Bytes got = palette("resource 'P3PA' 2 {\n"
                              " object check_box_object { id 12 flags 0x08010000 link_key 3\n"
                              "  bounds {10, 6, 30, 106} extra_hit_rect {1, 2, 3, 4} aux_rect {5, 6, 7, -8}\n"
                              "  name \"Grid\" checked 1 pressed 1 label_text \"L\"\n"
                              "  command_name \"Show Grid\" state_name \"Grid On\" }\n"
                              "}\n",
                              2);
    StoredBytes e = header(2, 146 + 76 + 202);
    e.be16(34, 1);
    // The object starts right behind the header and its payload 76 bytes later; the offsets below
    // are relative to these two.
    const size_t o = 146, p = o + 76;
    // The word at o + 8 stays zero, because this object belongs to the palette itself and not to a
    // state.
    e.be16(o, 12).be16(o + 2, 23).be32(o + 4, 0x08010000).be16(o + 10, 3);
    e.rect(o + 12, 10, 6, 30, 106).rect(o + 20, 10, 6, 30, 106); // the draw rect defaults to the bounds
    // The name begins at 44 and the record ends at 76, which leaves a length byte and 31
    // characters, the limit the error cases check.
    e.rect(o + 28, 1, 2, 3, 4).rect(o + 36, 5, 6, 7, -8).counted(o + 44, "Grid");
    // The source sets only the bytes at p and p + 2. The words 0xFFFF, 0xFFFF and 9 are defaults.
    e.u8(p, 1).u8(p + 2, 1).be16(p + 4, 0xFFFF).be16(p + 6, 0xFFFF).be16(p + 8, 9);
    // The strings lie 64 bytes apart, each a length byte with room for 63 characters. The last
    // ends at 138 + 64 = 202, the payload's size.
    e.counted(p + 10, "L").counted(p + 74, "Show Grid").counted(p + 138, "Grid On");
    EXPECT_EQ(got, e.b);
}

// The values a payload field has when the source leaves it out.
struct DefaultCase {
    const char* name;
    const char* object; // the object's source, inside a palette 762 wide
    size_t at;          // offset in the payload
    // In bytes, at most 4, as the value is gathered in 32 bits. A width of 4 can cover two
    // adjacent words: 0xFFFF0009 is a word of 0xFFFF followed by one of 9.
    size_t width;
    uint32_t value;
};

class RescompPaletteDefaults : public testing::TestWithParam<DefaultCase> {};

// The payload starts at 146 + 76 = 222, since no group precedes the object. The palette's width
// comes after the object in the text, yet menu_bar_spacing expects 762 from it, so that default
// cannot be settled before the width is known.
TEST_P(RescompPaletteDefaults, AreTheCompilers)
{
    const DefaultCase& c = GetParam();
    const Bytes got = palette("resource 'P3PA' 3 { " + std::string(c.object) + " width 762 }\n", 3);
    // Stops the test on shorter output, so the loop below stays inside the bytes.
    ASSERT_GE(got.size(), 222 + c.at + c.width);
    uint32_t v = 0;
    // Folds the bytes high first: for slider_step, 00 00 02 8F becomes 0x28F.
    for (size_t k = 0; k < c.width; ++k)
        v = v << 8 | got[222 + c.at + k];
    EXPECT_EQ(v, c.value);
}

// Slider values are 16.16 fixed point, so the maximum 0x10000 is 1.0 and the step 0x28F, 655 /
// 65536, is about 0.01. The offsets count from the start of the payload, so a field inserted ahead
// of a row's field moves that row too.
INSTANTIATE_TEST_SUITE_P(
    Fields, RescompPaletteDefaults,
    testing::Values(
        DefaultCase{"slider_word_4", "object slider_object { id 1 }", 4, 2, 0xFFFF},
        DefaultCase{"slider_minimum", "object slider_object { id 1 }", 10, 4, 0},
        DefaultCase{"slider_maximum", "object slider_object { id 1 }", 14, 4, 0x10000},
        DefaultCase{"slider_step", "object slider_object { id 1 }", 18, 4, 0x28F},
        DefaultCase{"slider_font", "object slider_object { id 1 }", 22, 2, 0xFFFF},
        DefaultCase{"slider_size", "object slider_object { id 1 }", 24, 2, 9},
        DefaultCase{"slider_kind", "object slider_object { id 1 }", 26, 2, 0xFFFF},
        DefaultCase{"text_word_2", "object text_object { id 1 }", 2, 2, 1},
        DefaultCase{"text_word_4", "object text_object { id 1 }", 4, 2, 9},
        DefaultCase{"text_word_6", "object text_object { id 1 }", 6, 2, 0xFFFF},
        DefaultCase{"two_state_picture_f", "object button_2_state_object { id 1 }", 10, 2, 0xFFFF},
        DefaultCase{"two_state_word_18", "object button_2_state_object { id 1 }", 18, 2, 1},
        DefaultCase{"push_pictures", "object push_btn_object { id 1 }", 0, 4, 0xFFFFFFFF},
        DefaultCase{"push_word_3", "object push_btn_object { id 1 }", 12, 2, 9},
        DefaultCase{"radio_words", "object radio_btn_object { id 1 }", 6, 4, 0xFFFF0009},
        DefaultCase{"icon_words", "object rect_rb_icon_object { id 1 }", 8, 4, 0x0000FFFF},
        DefaultCase{"icon_x_second_picture", "object rect_rb_icon_X_object { id 1 }", 140, 2, 0xFFFF},
        DefaultCase{"masked_pictures", "object masked_24_bit_object { id 1 }", 0, 4, 0xFFFFFFFF},
        DefaultCase{"masked_word_14", "object masked_24_bit_object { id 1 }", 12, 4, 0xFFFFFFFF},
        DefaultCase{"popup_items", "object popup_object { id 1 }", 0, 4, 0xFFFFFFFF},
        DefaultCase{"popup_enabled", "object popup_object { id 1 }", 22, 4, 0x0100FFFF},
        DefaultCase{"edit_font_and_size", "object edit_text_object { id 1 }", 0, 4, 0xFFFF0009},
        DefaultCase{"menu_bar_margin", "object menu_bar_object { id 1 }", 0, 2, 8},
        DefaultCase{"menu_bar_spacing", "object menu_bar_object { id 1 }", 2, 2, 762},
        DefaultCase{"menu_bar_count", "object menu_bar_object { id 1 }", 4, 2, 1},
        DefaultCase{"menu_bar_colour", "object menu_bar_object { id 1 }", 16, 4, 0x00FFFFFF},
        DefaultCase{"menu_bar_font_size", "object menu_bar_object { id 1 }", 24, 4, 0xFFFF0009},
        DefaultCase{"shadow_mask", "object shaped_shadow_object { id 1 }", 0, 2, 0xFFFF}),
    [](const testing::TestParamInfo<DefaultCase>& p) { return std::string(p.param.name); });

// Flag 0x1000 is stored but changes neither the type code nor the payload length, and a written
// step replaces the default 0x28F.
TEST(RescompPalette, SliderWithTheEditFlagKeepsTypeEightAndItsPayload)
{
    const Bytes got =
        palette("resource 'P3PA' 1 { object slider_object { id 2 flags 0x1000 step 0x10000 } }\n", 1);
    ASSERT_EQ(got.size(), 146 + 76 + 222u);
    EXPECT_EQ(got[149], 8);
    // The flags begin at 146 + 4 = 150 and are stored as 00 00 10 00, which puts the set byte at
    // 152.
    EXPECT_EQ(got[152], 0x10);
    EXPECT_EQ(got[222 + 19], 1); // step 1.0: 00 01 00 00 at payload offset 18
}

// The palette's groups come first, then its objects, then the state followed by its own group and
// object, although the source begins with the state. The sizes add up to 726 and place the records
// after the header at 146, 300, 376, 496 and 650.
TEST(RescompPalette, WritesGroupsObjectsThenStatesWhateverTheSourceOrder)
{
    const Bytes got =
        palette("resource 'P3PA' 3 \"Controls\" {\n"
                " state 2 {\n"
                "  object horiz_divider_object { id 21 bounds {0, 0, 36, 2} }\n"
                "  group { group_number 4 }\n"
                "  name \"Brush\" width 762 height 36 closed_height 36 closed 1\n"
                " }\n"
                " object vertical_rail_object { id 1 }\n"
                " group { selected_index 0 first_member_id 10 member_count 3 group_flags 0x8001\n"
                "         group_number -1 command_name \"Set Tool\" }\n"
                " width 762 height 36\n"
                "}\n",
                3);
    StoredBytes e = header(3, 146 + 154 + 76 + 120 + 154 + 76);
    // The words at 34, 44 and 54 count objects, states and groups. They cover the palette's own
    // records only; the state's group and object are counted in the state record, so each count
    // here is 1.
    e.be16(34, 1).be16(44, 1).be16(54, 1).counted(66, "Controls").be16(132, 762).be16(136, 36);
    const size_t g = 146; // the palette's group
    // The written selected_index 0 replaces a default of 0xFFFF, which the state's group below
    // still has. A group_number of -1 is stored as FF FF.
    e.be16(g + 8, 0).be16(g + 10, 10).be16(g + 12, 3).be16(g + 14, 0x8001).be16(g + 24, 0xFFFF);
    e.counted(g + 26, "Set Tool");
    e.be16(g + 154, 1).be16(g + 154 + 2, 13); // the palette's object
    const size_t s = g + 154 + 76;            // the state record
    // The state's number is at 8, and the words at 18 and 32 hold the counts for its one object
    // and one group.
    e.be16(s + 8, 2).be16(s + 18, 1).be16(s + 32, 1).counted(s + 38, "Brush");
    e.be16(s + 104, 762).be16(s + 106, 36).be16(s + 108, 36).u8(s + 116, 1);
    const size_t sg = s + 120; // the state's group
    // The source gives only group_number here, so the rest are a group's defaults: 0xFFFF for the
    // index at 8 and the first member at 10, 0 for the member count at 12 and 1 for the flags at
    // 14.
    e.be16(sg + 8, 0xFFFF).be16(sg + 10, 0xFFFF).be16(sg + 14, 1).be16(sg + 24, 4);
    const size_t so = sg + 154; // the state's object, of state 2
    // The word at 8 names the owning state, 2. The draw rect at 20 repeats the bounds because the
    // source gives none.
    e.be16(so, 21).be16(so + 2, 5).be16(so + 8, 2).rect(so + 12, 0, 0, 36, 2).rect(so + 20, 0, 0, 36, 2);
    EXPECT_EQ(got, e.b);
}

// Written counts go into the header as they are and add no records, so the size stays 222. The
// patch lands on top of the named fields: offset 190 is 146 + 44, the name's length byte, which
// turns from 02 to 46 while the characters stay.
TEST(RescompPalette, CountsAndPatchesOverrideWhatTheSourceHolds)
{
    const Bytes got = palette("resource 'P3PA' 0 {\n"
                              " object_count -1 group_count 2 state_count 0x7FFF\n"
                              " object vertical_divider_object { id 1 name \"ab\" type_code 10 }\n"
                              " patch 190 hex { 46 }\n"
                              "}\n",
                              0);
    StoredBytes e = header(0, 146 + 76);
    e.be16(34, 0xFFFF).be16(44, 0x7FFF).be16(54, 2);
    // type_code 10 replaces the class's own code 4. The u8 call has to follow counted(), whose
    // length byte it overwrites.
    e.be16(146, 1).be16(148, 10).counted(190, "ab").u8(190, 0x46);
    EXPECT_EQ(got, e.b);
}

// A patch may start at 146 because, being empty, it also ends there. Two bytes at 145 would end at
// 147 and are refused, as patch_past_the_end shows.
TEST(RescompPalette, AnEmptyPatchChangesNothingAnywhereUpToTheEnd)
{
    const Bytes plain = palette("resource 'P3PA' 0 { }\n", 0);
    // Ties the offset 146 used below to the actual end of the palette.
    ASSERT_EQ(plain.size(), 146u);
    for (const char* offset : {"0", "70", "146"})
        EXPECT_EQ(palette(std::string("resource 'P3PA' 0 {\n patch ") + offset + " hex { } }\n", 0), plain)
            << offset;
}

struct PaletteError {
    const char* name;
    // An owned string, because some texts are put together at run time from letters().
    std::string text;
    std::string want;
};

// Yields names one character too long: 32, 64 and 60 against limits of 31, 63 and 59.
std::string letters(size_t n)
{
    return std::string(n, 'x');
}

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid.
const std::vector<PaletteError>& error_cases()
{
    static const std::vector<PaletteError> cases = {
        {"object_name_of_32",
         "resource 'P3PA' 1 {\n object horiz_divider_object { id 1\n name \"" + letters(32) + "\" } }\n",
         "t.rtext:3: 'name' holds at most 31 characters, not 32"},
        {"command_name_of_64",
         "resource 'P3PA' 1 { object check_box_object { id 1\n command_name \"" + letters(64) + "\" } }\n",
         "t.rtext:2: 'command_name' holds at most 63 characters, not 64"},
        {"state_name_of_64", "resource 'P3PA' 1 { state 1 {\n name \"" + letters(64) + "\" } }\n",
         "t.rtext:2: 'name' holds at most 63 characters, not 64"},
        {"palette_name_of_60", "\nresource 'P3PA' 1 \"" + letters(60) + "\" { }\n",
         "t.rtext:2: a palette name holds at most 59 characters, not 60"},
        {"unknown_class", "resource 'P3PA' 1 {\n object check_box { id 1 } }\n",
         "t.rtext:2: an object class such as check_box_object was expected"},
        {"unknown_object_field", "resource 'P3PA' 1 { object check_box_object { id 1\n colour 3 } }\n",
         "t.rtext:2: unknown field 'colour' in a check_box_object"},
        {"unknown_palette_field", "resource 'P3PA' 1 {\n wdth 3 }\n",
         "t.rtext:2: unknown field 'wdth' in a palette"},
        {"state_in_a_state", "resource 'P3PA' 1 { state 1 {\n state 2 { } } }\n",
         "t.rtext:2: unknown field 'state' in a state"},
        {"field_twice", "resource 'P3PA' 1 { width 3\n width 4 }\n", "t.rtext:2: 'width' is written twice"},
        {"object_without_id", "resource 'P3PA' 1 {\n object check_box_object { checked 1 } }\n",
         "t.rtext:2: a check_box_object needs an id"},
        {"id_twice_across_levels",
         "resource 'P3PA' 1 { object horiz_divider_object { id 4 }\n state 1 {\n object vertical_rail_object "
         "{ id 4 } } }\n",
         "t.rtext:3: object id 4 is used twice in one palette"},
        {"byte_out_of_range", "resource 'P3PA' 1 { object check_box_object { id 1\n checked 256 } }\n",
         "t.rtext:2: '256' is out of range"},
        {"raw_of_the_wrong_size", "resource 'P3PA' 1 {\n reserved_138 hex { 00 } }\n",
         "t.rtext:2: 'reserved_138' holds 6 bytes, not 1"},
        {"missing_picture", "resource 'P3PA' 1 { object mini_btn_object { id 1\n picture 300 } }\n",
         "t.rtext:2: 'P3PC' 300 is not defined in this file"},
        {"missing_mask", "resource 'P3PA' 1 { object shaped_shadow_object { id 1\n mask 9 } }\n",
         "t.rtext:2: 'P3P8' 9 is not defined in this file"},
        {"patch_past_the_end", "resource 'P3PA' 1 {\n patch 145 hex { 01 02 } }\n",
         "t.rtext:2: a patch runs past the palette's 146 bytes"},
        {"patch_without_bytes", "resource 'P3PA' 1 { patch 0\n 46 }\n",
         "t.rtext:2: a patch's bytes are written as hex { ... }"},
        {"object_without_its_block", "resource 'P3PA' 1 { object check_box_object\n id 1 }\n",
         "t.rtext:2: '{' after the object class was expected"},
        {"group_with_an_object_field", "resource 'P3PA' 1 { group {\n id 3 } }\n",
         "t.rtext:2: a group field or '}' was expected"},
        // Pictures, masks and patterns.
        {"picture_without_pixels", "\nresource 'P3PC' 1 { }\n",
         "t.rtext:2: a picture needs a bmp file or bounds and hex pixels"},
        {"picture_short_of_its_area", "resource 'P3PC' 1 { bounds {0, 0, 2, 3}\n hex { 0102030405 } }\n",
         "t.rtext:2: a picture of 3 x 2 pixels holds at least 6 bytes, not 5"},
        {"picture_turned_inside_out", "resource 'P3BB' 1 { bounds {0, 4, 2, 3}\n hex { } }\n",
         "t.rtext:2: a picture's bounds have right >= left and bottom >= top"},
        {"mask_of_the_wrong_size", "resource 'P3P8' 1 { bounds {0, 0, 1, 2}\n hex { 010203 } }\n",
         "t.rtext:2: a mask of 2 x 1 pixels holds 2 bytes, not 3"},
        {"pattern_without_kind", "\nresource 'P3BP' 1 { }\n", "t.rtext:2: a pattern needs its kind"},
        {"pattern_of_the_wrong_size", "resource 'P3BP' 1 { kind 0 size 1 2\n hex { 01020304 } }\n",
         "t.rtext:2: a pattern of kind 0, 1 x 2 pixels, holds 8 bytes, not 4"},
        {"eight_bit_pattern_from_a_bmp", "resource 'P3BP' 1 { kind 3\n bmp \"p.bmp\" }\n",
         "t.rtext:2: a pattern of kind 3 holds 8-bit pixels, written as hex"},
    };
    return cases;
}

class RescompPaletteErrors : public testing::TestWithParam<PaletteError> {};

TEST_P(RescompPaletteErrors, ReportFileAndLine)
{
    // Compared in full, so rewording a message means changing its row as well.
    EXPECT_EQ(compile_error(GetParam().text), GetParam().want);
}

INSTANTIATE_TEST_SUITE_P(Cases, RescompPaletteErrors, testing::ValuesIn(error_cases()),
                         [](const testing::TestParamInfo<PaletteError>& p) {
                             return std::string(p.param.name);
                         });

// Only a minimum of one byte a pixel is enforced, here 6. Longer data passes unchanged, and the
// odd length 11 gets no pad byte.
TEST(RescompPalettePictures, HexPixelsKeepTheirLengthForTheReaderToSize)
{
    // 3 x 2 pixels: 12 bytes (16-bit), 11 (8-bit, one fewer), 6 (8-bit).
    for (const size_t n : {12u, 11u, 6u}) {
        std::string hex;
        // Two digits make a byte, so the text holds one unbroken run of 2n digits.
        for (size_t k = 0; k < n; ++k)
            hex += "AB";
        const Bytes got = data_of(
            compile_ok("resource 'P3PC' 2 { bounds {0, 0, 2, 3} hex { " + hex + " } }\n"), 0x50335043, 2);
        // Eight bytes of bounds precede the pixels and no length is stored, so a reader has to
        // derive it from the resource's size.
        StoredBytes e(8 + n);
        e.rect(0, 0, 0, 2, 3);
        std::fill(e.b.begin() + 8, e.b.end(), 0xAB);
        EXPECT_EQ(got, e.b) << n;
    }
}

TEST(RescompPalettePictures, PatternOfKindThreeHoldsOneByteAPixel)
{
    const Bytes got =
        data_of(compile_ok("resource 'P3BP' 1 { kind 3 values 0x01020304 -1 size 2 2 hex { 0A0B0C0D } }\n"),
                0x50334250, 1);
    // The head takes 14 bytes: the kind in the first, a second byte that is 0 here, two 32-bit
    // values with -1 as FF FF FF FF, and two 16-bit sizes. Four pixels of one byte each bring the
    // total to 18.
    const Bytes want = {3, 0, 1, 2, 3, 4, 0xFF, 0xFF, 0xFF, 0xFF, 0, 2, 0, 2, 0x0A, 0x0B, 0x0C, 0x0D};
    EXPECT_EQ(got, want);
}

class RescompPaletteBmp : public TempFolderTest {};

// The same two colours go through five resource types. Pictures store transparency, the inverse of
// alpha, in the byte before red: alpha FF becomes 00, and 00 becomes FF. The mask keeps the alpha
// itself. Pixels from a 24-bit file, which has no alpha, get 00.
TEST_F(RescompPaletteBmp, PixelsCarryTheirTransparency)
{
    // Two pixels: opaque 0x102030 and clear 0x405060 (alpha 0xFF and 0x00).
    ASSERT_TRUE(
        write_file_bytes(Path("a.bmp"), make_bmp(2, 1, 32, false, {0x102030, 0x405060}, {0xFF, 0x00})));
    ASSERT_TRUE(write_file_bytes(Path("o.bmp"), make_bmp(2, 1, 24, true, {0x102030, 0x405060})));
    Put("p.rtext", "resource 'P3PC' 1 { bmp \"a.bmp\" }\n"
                   "resource 'P3BB' 4 { bmp \"a.bmp\" }\n"
                   "resource 'P3BS' 5 { bmp \"o.bmp\" }\n"
                   "resource 'P3P8' 6 { bmp \"a.bmp\" }\n"
                   "resource 'P3BP' 0 { kind 0 values 7 8 bmp \"o.bmp\" }\n");
    OktResFileModel m;
    std::string error;
    ASSERT_TRUE(compile_resource_files({Path("p.rtext")}, m, error)) << error;
    // Bounds derived from the image size: top 0, left 0, bottom 1, right 2.
    const Bytes rect = {0, 0, 0, 0, 0, 1, 0, 2};
    Bytes alpha = rect, opaque = rect, mask = rect;
    alpha.insert(alpha.end(), {0x00, 0x10, 0x20, 0x30, 0xFF, 0x40, 0x50, 0x60});
    opaque.insert(opaque.end(), {0x00, 0x10, 0x20, 0x30, 0x00, 0x40, 0x50, 0x60});
    mask.insert(mask.end(), {0xFF, 0x00});
    EXPECT_EQ(data_of(m, 0x50335043, 1), alpha);
    EXPECT_EQ(data_of(m, 0x50334242, 4), alpha);
    EXPECT_EQ(data_of(m, 0x50334253, 5), opaque);
    EXPECT_EQ(data_of(m, 0x50335038, 6), mask);
    // The values 7 and 8 take 32 bits each, followed by height 1 and width 2. The second byte is 1
    // here, against 0 in the kind 3 pattern above.
    Bytes pattern = {0, 1, 0, 0, 0, 7, 0, 0, 0, 8, 0, 1, 0, 2};
    // The pixels equal those of the opaque picture; its first 8 bytes are skipped because a
    // pattern has no bounds.
    pattern.insert(pattern.end(), opaque.begin() + 8, opaque.end());
    EXPECT_EQ(data_of(m, 0x50334250, 0), pattern);
}

TEST_F(RescompPaletteBmp, MaskNeedsAnAlphaChannel)
{
    ASSERT_TRUE(write_file_bytes(Path("o.bmp"), make_bmp(1, 1, 24, false, {0x102030})));
    Put("p.rtext", "resource 'P3P8' 6 {\n bmp \"o.bmp\"\n}\n");
    OktResFileModel m;
    std::string error;
    EXPECT_FALSE(compile_resource_files({Path("p.rtext")}, m, error));
    EXPECT_EQ(error, Path("p.rtext") + ":3: a mask is made from the alpha of a 32-bit BMP file");
}

} // namespace
