/*
 * Compiles resource source text and compares the bytes, or the whole error message, with what is
 * written out here. Cases held in strings go through compile_ok, which expects success, or
 * compile_error, which also checks that a failed compile leaves the model alone. The RescompFiles
 * cases write sources into a temporary folder and pass their paths to compile_resource_files,
 * which brings in reading, joining and duplicates across files. The RescompOutput cases start from
 * the other end: they parse resource files the build has already made, so those must be in
 * LUMARTI_RUNTIME_DIR before the tests run.
 */
#include "tools/rescomp/rescomp_source.h"

#include "platform/okt_resfile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "tests/support/temp_folder.h"
#include "tests/tools/rescomp_test_support.h"

namespace {

using namespace rescomp_test;

TEST(RescompSource, ItemsCompileToTheirBigEndianBytes)
{
    // Two layers of escapes meet here. The quote, the backslash and \x01 in the 'abcd' string
    // reach the resource compiler still escaped, and it must decode them; \xC3\xA9 and
    // \xE2\x80\xA6 are decoded by C++ and arrive as raw UTF-8 bytes.
    const OktResFileModel m = compile_ok(
        "# comment line\n"
        "resource 'STR#' 16031 \"Interface font\" {\n"
        "    string \"geneva\"   # trailing comment\n"
        "    string \"\"\n"
        "}\n"
        "resource 'abcd' -2 { int8 -1 int16 0x1234 int32 -2 hex { 0aFF 10 } string \"\\\"q\\\\\\x01\" }\n"
        "resource 'STR ' 4097 { string \"Caf\xC3\xA9 \xE2\x80\xA6\" }\n");
    // ASSERT rather than EXPECT, since the lines below index items and would read past a shorter
    // vector.
    ASSERT_EQ(m.items.size(), 3u);

    const OktResItem& list = m.items[0];
    EXPECT_EQ(list.type, 0x53545223u); // 'STR#'
    EXPECT_EQ(list.id, 16031);
    EXPECT_TRUE(list.named);
    EXPECT_EQ(list.name, "Interface font");
    // A 16-bit count of 2, then each string behind its length byte: 6 and "geneva", then a lone 0
    // for the empty string, which still counts as an entry.
    EXPECT_EQ(list.data, (Bytes{0, 2, 6, 'g', 'e', 'n', 'e', 'v', 'a', 0}));

    const OktResItem& mixed = m.items[1];
    EXPECT_EQ(mixed.type, 0x61626364u);
    EXPECT_EQ(mixed.id, -2);
    EXPECT_FALSE(mixed.named);
    // In source order: int8 -1 is FF, int16 is 12 34, int32 -2 is FF FF FF FE, and the hex digits
    // give 0A FF 10 whatever their grouping. The string follows with length 4, counted after its
    // escapes are decoded. Nothing is padded between items.
    EXPECT_EQ(mixed.data,
              (Bytes{0xFF, 0x12, 0x34, 0xFF, 0xFF, 0xFF, 0xFE, 0x0A, 0xFF, 0x10, 4, '"', 'q', '\\', 0x01}));

    // UTF-8 becomes Mac Roman: e-acute is 0x8E, the ellipsis 0xC9.
    EXPECT_EQ(m.items[2].data, (Bytes{6, 'C', 'a', 'f', 0x8E, ' ', 0xC9}));
}

TEST(RescompSource, NumberedStringsLeaveTheSkippedEntriesEmpty)
{
    const OktResFileModel m = compile_ok("resource 'STR#' 1 {\n"
                                         "    string \"a\"\n"
                                         "    string 4 \"d\"\n"
                                         "    string \"e\"\n"
                                         "}\n");
    ASSERT_EQ(m.items.size(), 1u);
    // The index 4 moves "d" to the fourth place, so entries 2 and 3 become zero length bytes, and
    // the unnumbered "e" carries on as entry 5. The count of 5 includes the skipped entries.
    EXPECT_EQ(m.items[0].data, (Bytes{0, 5, 1, 'a', 0, 0, 1, 'd', 1, 'e'}));
}

// One source that must fail, with the message it must give.
struct ErrorCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores. For a null text it also selects the source in long_error_source.
    const char* name;
    // Null when long_error_source builds the source instead.
    const char* text;
    const char* want; // the whole message, file and line included
};

// The line number in each message is part of the contract. A missing '}' is reported where the
// text ends, a duplicate at its second definition, and an incomplete 'CURS' at the line its
// resource starts on, not at its closing brace. In messages, awkward type bytes are written as \x
// escapes, and a tab used as a pixel is left out of the text.
const ErrorCase kErrors[] = {
    {"no_mac_roman_form", "resource 'STR ' 1 {\n string \"x\xE3\x81\x82\"\n}\n",
     "t.rtext:2: character U+3042 has no Mac Roman form"},
    {"unclosed_text", "\n\nresource 'STR ' 1 { string \"abc\n}\n",
     "t.rtext:3: quoted text not closed on its line"},
    {"non_string_in_list", "resource 'STR#' 1 {\n string \"a\"\n int8 1\n}\n",
     "t.rtext:3: a 'STR#' list holds only strings"},
    {"falling_string_index", "resource 'STR#' 1 {\n string 3 \"c\"\n string 3 \"d\"\n}\n",
     "t.rtext:3: string indices must rise"},
    {"id_out_of_range", "resource 'abcd' 40000 { }\n", "t.rtext:1: '40000' is out of range"},
    {"int8_out_of_range", "resource 'abcd' 1 {\n int8 256 }\n", "t.rtext:2: '256' is out of range"},
    {"short_type", "resource 'abc' 1 { }\n", "t.rtext:1: a four-character type such as 'STR#' was expected"},
    {"odd_hex", "resource 'abcd' 1 { hex {\n 0A\n 123 } }\n",
     "t.rtext:3: hexadecimal bytes come in pairs of digits"},
    {"bad_hex", "resource 'abcd' 1 { hex { 0G } }\n", "t.rtext:1: '0G' is not hexadecimal"},
    {"unknown_item", "resource 'abcd' 1 {\n\n float 1 }\n", "t.rtext:3: unknown item 'float'"},
    {"duplicate", "resource 'abcd' 1 { }\nresource 'abcd' 1 { }\n",
     "t.rtext:2: resource 'abcd' 1 is defined twice; first at t.rtext:1"},
    {"duplicate_odd_type", "resource '\\x01\\'b\\\\' -3 { }\n\nresource '\\x01\\'b\\\\' -3 { }\n",
     "t.rtext:3: resource '\\x01\\x27b\\x5C' -3 is defined twice; first at t.rtext:1"},
    {"missing_close", "resource 'abcd' 1 {\n int8 1\n", "t.rtext:3: '}' was expected"},
    {"long_string", nullptr, "t.rtext:1: a string holds at most 255 characters"},
    {"malformed_utf8", "resource 'STR ' 1 { string \"\xC3\x28\" }\n", "t.rtext:1: malformed UTF-8"},
    {"stray_character", "resource 'abcd' 1 { ; }\n", "t.rtext:1: unexpected character ';'"},
    {"two_signs", "resource 'abcd' 1 {\n int8 -+5 }\n", "t.rtext:2: '-+5' is not a number"},
    {"sign_after_0x", "resource 'abcd' 1 {\n\n int16 0x+5 }\n", "t.rtext:3: '0x+5' is not a number"},
    {"minus_after_0x", "resource 'abcd' 1 { int32 0x-5 }\n", "t.rtext:1: '0x-5' is not a number"},
    {"doubled_sign", "resource 'abcd' --1 { }\n", "t.rtext:1: '--1' is not a number"},
    {"bare_0x", "resource 'abcd' 1 { int8 0x }\n", "t.rtext:1: '0x' is not a number"},
    {"bare_sign", "resource 'abcd' 1 { int8 - }\n", "t.rtext:1: '-' is not a number"},
    {"hex_digit_in_decimal", "resource 'abcd' 1 { int8 1a }\n", "t.rtext:1: '1a' is not a number"},
    {"huge_number", "resource 'abcd' 1 { int32 99999999999999999999999 }\n",
     "t.rtext:1: '99999999999999999999999' is out of range"},
    {"short_pattern_row", "resource 'PAT#' 1 { pattern {\n \"#.#.#.#.\"\n \"#.#.#.#\"\n } }\n",
     "t.rtext:3: a row of 8 pixels was expected"},
    {"unknown_pattern_pixel", "resource 'PAT#' 1 { pattern {\n \"#.#.o.#.\"\n } }\n",
     "t.rtext:2: a pixel is one of \".#\", not 'o'"},
    {"tab_in_a_row", "resource 'PAT#' 1 { pattern {\n \"#.#\t#.#.\"\n } }\n",
     "t.rtext:2: a pixel is one of \".#\""},
    {"too_few_pattern_rows", "resource 'PAT#' 1 { pattern {\n \"########\"\n\n } }\n",
     "t.rtext:4: too few rows: a picture has 8 rows of 8 pixels"},
    {"too_many_pattern_rows", nullptr, "t.rtext:10: too many rows: a picture has 8 rows of 8 pixels"},
    {"non_pattern_in_list", "resource 'PAT#' 1 {\n int8 1 }\n",
     "t.rtext:2: a 'PAT#' list holds only patterns"},
    {"pattern_outside_a_list", "resource 'abcd' 1 {\n pattern { } }\n", "t.rtext:2: unknown item 'pattern'"},
    {"unknown_cursor_pixel", "resource 'CURS' 1 { hotspot 0 0 image {\n \"#o.x............\"\n } }\n",
     "t.rtext:2: a pixel is one of \".#o\", not 'x'"},
    {"hot_spot_off_the_image", "resource 'CURS' 1 {\n hotspot 3 16 }\n", "t.rtext:2: '16' is out of range"},
    {"cursor_without_hot_spot", nullptr, "t.rtext:1: a 'CURS' resource needs an image and a hotspot"},
    {"cursor_without_image", "resource 'CURS' 1 {\n hotspot 0 0\n}\n",
     "t.rtext:1: a 'CURS' resource needs an image and a hotspot"},
    {"second_hot_spot", "resource 'CURS' 1 {\n hotspot 0 0\n hotspot 1 1 }\n",
     "t.rtext:3: a 'CURS' resource holds one image and one hotspot"},
    {"bytes_in_a_cursor", "resource 'CURS' 1 {\n hex { 00 } }\n",
     "t.rtext:2: a 'CURS' resource holds one image and one hotspot"},
    {"cursor_not_closed", "resource 'CURS' 1 {\n hotspot 0 0\n", "t.rtext:3: '}' was expected"},
};

// Sources too long to write out in the table.
std::string long_error_source(const std::string& name)
{
    // One character more than the 255 that a string's single length byte can count.
    if (name == "long_string")
        return "resource 'STR ' 1 { string \"" + std::string(256, 'a') + "\" }\n";
    std::string rows;
    const int side = name == "too_many_pattern_rows" ? 8 : 16;
    for (int k = 0; k < side + (name == "too_many_pattern_rows"); ++k)
        rows += " \"" + std::string(size_t(side), '.') + "\"\n";
    if (name == "too_many_pattern_rows")
        return "resource 'PAT#' 1 { pattern {\n" + rows + "} }\n";
    // The image is complete here, so the missing hotspot is the one thing left to report. Any name
    // not handled above also ends up here; a new case with a null text needs its own branch.
    return "resource 'CURS' 1 { image {\n" + rows + "} }\n";
}

class RescompErrors : public testing::TestWithParam<ErrorCase> {};

TEST_P(RescompErrors, ReportFileAndLineAndLeaveTheModel)
{
    const ErrorCase& c = GetParam();
    EXPECT_EQ(compile_error(c.text ? c.text : long_error_source(c.name)), c.want);
}

INSTANTIATE_TEST_SUITE_P(Cases, RescompErrors, testing::ValuesIn(kErrors),
                         [](const testing::TestParamInfo<ErrorCase>& p) {
                             // Names each case after its table entry instead of its index, so
                             // adding a row does not rename the others.
                             return std::string(p.param.name);
                         });

TEST(RescompSource, SignedAndHexadecimalNumbers)
{
    // An int8 takes signed and unsigned values alike: -0x80 is stored as 80 and 255 as FF, while
    // the error table has 256 refused. The sign stands before the 0x, and the X and the digits may
    // be of either case.
    const OktResFileModel m =
        compile_ok("resource 'abcd' -0x10 { int8 +5 int8 -0x80 int16 0XfFfF int32 -2147483648 int8 255 }\n");
    ASSERT_EQ(m.items.size(), 1u);
    EXPECT_EQ(m.items[0].id, -16);
    EXPECT_EQ(m.items[0].data, (Bytes{5, 0x80, 0xFF, 0xFF, 0x80, 0, 0, 0, 0xFF}));
}

TEST(RescompSource, CursorsAndPatternsAreDrawnAsPictures)
{
    std::string cursor = "resource 'CURS' 7 \"probe\" {\n    image {\n"
                         "        \"#o.............#\"\n";
    // Fourteen blank rows between the two drawn ones make up the 16 a cursor needs.
    for (int row = 1; row < 15; ++row)
        cursor += "        \"................\"\n";
    cursor += "        \"oooooooo########\"\n    }\n    hotspot 2 15\n}\n";
    const OktResFileModel m =
        compile_ok(cursor + "resource 'PAT#' 9 {\n"
                            "    pattern { \"#.......\" \".#......\" \"..#.....\" \"...#....\"\n"
                            "              \"....#...\" \".....#..\" \"......#.\" \".......#\" }\n"
                            "    pattern { \"........\" \"........\" \"........\" \"........\"\n"
                            "              \"........\" \"........\" \"........\" \"#######.\" }\n"
                            "}\n");
    ASSERT_EQ(m.items.size(), 2u);
    // 32 bytes of data, 32 of mask, then two 16-bit hot spot coordinates. Each row takes two bytes
    // with the leftmost pixel in the highest bit, so row r of the data starts at 2 x r and of the
    // mask at 32 + 2 x r.
    Bytes want(68, 0);
    // '#' sets both the data and the mask bit, 'o' the mask bit alone, and '.' neither. Row 0 has
    // '#' in columns 0 and 15, giving 80 01; the 'o' in column 1 turns the mask's first byte into
    // C0.
    want[0] = 0x80, want[1] = 0x01;          // data row 0: the two black pixels
    want[30] = 0x00, want[31] = 0xFF;        // data row 15: the black half
    want[32] = 0xC0, want[33] = 0x01;        // mask row 0: black and white pixels
    want[62] = 0xFF, want[63] = 0xFF;        // mask row 15
    // The coordinates are big-endian, so these small values fall in the second byte of each pair,
    // at 65 and 67.
    want[65] = 2, want[67] = 15;             // hot spot v 2, h 15
    EXPECT_EQ(m.items[0].type, 0x43555253u); // 'CURS'
    EXPECT_EQ(m.items[0].name, "probe");
    EXPECT_EQ(m.items[0].data, want);
    EXPECT_EQ(m.items[1].type, 0x50415423u); // 'PAT#'
    // A count of 2, then eight bytes a pattern, one per row. The diagonal steps from 80 down to
    // 01; the second pattern is blank down to its last row, where seven black pixels give FE. Rows
    // are counted by quoted strings, not by source lines.
    EXPECT_EQ(m.items[1].data, (Bytes{0, 2, 0x80, 0x40, 0x20, 0x10, 8, 4, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0xFE}));
}

class RescompFiles : public TempFolderTest {};

TEST_F(RescompFiles, AFolderOrAMissingFileIsNoSource)
{
    OktResFileModel model;
    // A marker value: it must still be there after the failed calls, which shows that the model
    // was not reset.
    model.file_ref = 77;
    std::string error;
    EXPECT_FALSE(compile_resource_files({dir_}, model, error));
    EXPECT_EQ(error, dir_ + ": cannot be read: " + std::strerror(EISDIR));
    Put("ok.rtext", "resource 'abcd' 3 { int8 1 }\n");
    // The first source is good, yet its resource must not reach the model when the second cannot
    // be read: the result is all or nothing.
    EXPECT_FALSE(compile_resource_files({Path("ok.rtext"), Path("none.rtext")}, model, error));
    EXPECT_EQ(error, Path("none.rtext") + ": cannot be read: " + std::strerror(ENOENT));
    EXPECT_EQ(model.file_ref, 77);
    EXPECT_TRUE(model.items.empty());
}

TEST_F(RescompFiles, SourcesCompileIntoOneFileWithTheirNamesInErrors)
{
    Put("a.rtext", "resource 'abcd' 3 { int8 1 }\n");
    Put("b.rtext", "\nresource 'abcd' 4 { int8 2 }\nresource 'STR ' 3 { string \"x\" }\n");
    OktResFileModel model;
    std::string error;
    ASSERT_TRUE(compile_resource_files({Path("a.rtext"), Path("b.rtext")}, model, error)) << error;
    // Items keep the order of the paths and, within a source, the order of the text. 'abcd' 3 and
    // 'STR ' 3 can stand together because a duplicate needs both type and id to match.
    ASSERT_EQ(model.items.size(), 3u);
    EXPECT_EQ(model.items[0].data, Bytes{1});
    EXPECT_EQ(model.items[1].data, Bytes{2});
    EXPECT_EQ(model.items[2].data, (Bytes{1, 'x'}));

    Put("bad.rtext", "resource 'abcd' 5 {\n int8 -+5 }\n");
    // The successful compile above filled the model, so it is set back to a known state that the
    // failing calls below must leave as it is.
    model.file_ref = 77;
    model.items.clear();
    EXPECT_FALSE(compile_resource_files({Path("a.rtext"), Path("bad.rtext")}, model, error));
    // The line is counted from the start of bad.rtext, not over the joined sources.
    EXPECT_EQ(error, Path("bad.rtext") + ":2: '-+5' is not a number");
    Put("again.rtext", "# the same id as a.rtext\n\nresource 'abcd' 3 { int8 9 }\n");
    EXPECT_FALSE(
        compile_resource_files({Path("a.rtext"), Path("b.rtext"), Path("again.rtext")}, model, error));
    EXPECT_EQ(error, Path("again.rtext") + ":3: resource 'abcd' 3 is defined twice; first at " +
                         Path("a.rtext") + ":1");
    EXPECT_EQ(model.file_ref, 77);
    EXPECT_TRUE(model.items.empty());
}

// The runtime files the build compiled from resources/.
Bytes read_runtime_file(const char* name)
{
    // Opened as binary so that no byte is translated. A file that cannot be opened yields empty
    // bytes here without a failure of its own.
    std::ifstream in(std::string(LUMARTI_RUNTIME_DIR) + "/" + name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    const std::string text = s.str();
    return Bytes(text.begin(), text.end());
}

TEST(RescompOutput, ProgramResourcesHoldTheTablesAsSpecified)
{
    const Bytes bytes = read_runtime_file("Lumarti8.rsr");
    OktResFileModel m;
    ASSERT_EQ(OktParseResFile(bytes.data(), bytes.size(), m), OktResFileStatus::Ok);
    // These point into m.items, so m must not change while they are in use.
    const OktResItem* translit = nullptr;
    const OktResItem* undo = nullptr;
    for (const OktResItem& item : m.items) {
        if (item.type == 0x5452534Cu && item.id == 10000) // 'TRSL'
            translit = &item;
        if (item.type == 0x554E5052u && item.id == 0) // 'UNPR'
            undo = &item;
    }
    ASSERT_NE(undo, nullptr);
    EXPECT_EQ(undo->data, Bytes{5});
    ASSERT_NE(translit, nullptr);
    // Two maps of 256 bytes, then two groups of four. In the first map character 0x41, row 4 and
    // column 1, is expected at 16 x 1 + 4 = 20, and in the second at 256 + 20 = 276.
    ASSERT_EQ(translit->data.size(), 512u + 4 + 4);
    // Transposed identity: the entry of character 16 x row + column sits at 16 x column + row.
    for (int map = 0; map < 2; ++map)
        for (int c = 0; c < 256; ++c)
            EXPECT_EQ(translit->data[size_t(256 * map + 16 * (c % 16) + c / 16)], c);
    EXPECT_EQ(Bytes(translit->data.begin() + 512, translit->data.end()),
              (Bytes{3, 0x1B, 0x1B, 0, 3, 0x1B, 0x1B, 0}));
}

TEST(RescompOutput, LayerResourcesHoldTheCursorsTheAlertIconsAndTheGreyPatternFirst)
{
    const Bytes bytes = read_runtime_file("OKTPORT.RSR");
    OktResFileModel m;
    ASSERT_EQ(OktParseResFile(bytes.data(), bytes.size(), m), OktResFileStatus::Ok);
    for (int16_t id = 0; id <= 4; ++id) {
        const OktResItem* cursor = find_item(m, 0x43555253u, id); // 'CURS'
        // Ends the test on a missing cursor, before the null pointer is used below.
        ASSERT_NE(cursor, nullptr) << id;
        // The same 68 bytes as a compiled 'CURS': data, mask and hot spot.
        EXPECT_EQ(cursor->data.size(), 68u) << id;
    }
    for (int16_t id = 0; id <= 2; ++id) {
        const OktResItem* icon = find_item(m, 0x49434F4Eu, id); // 'ICON': stop, note, caution
        ASSERT_NE(icon, nullptr) << id;
        // 32 rows of 32 one-bit pixels, 4 bytes a row.
        EXPECT_EQ(icon->data.size(), 128u) << id;
    }
    const OktResItem* patterns = find_item(m, 0x50415423u, 1); // 'PAT#'
    ASSERT_NE(patterns, nullptr);
    // AA and 55 are alternate bits, shifted by one pixel from row to row, which makes a
    // checkerboard.
    const Bytes grey{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
    // The count of 3 comes first, so the whole list is 2 + 3 x 8 = 26 bytes. Comparing it whole
    // fixes the order of the patterns as well as their contents.
    Bytes want{0, 3};
    want.insert(want.end(), grey.begin(), grey.end());
    want.insert(want.end(), 8, 0xFF); // black
    want.insert(want.end(), 8, 0x00); // white
    EXPECT_EQ(patterns->data, want);
}

} // namespace
