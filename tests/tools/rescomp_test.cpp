#include "tools/rescomp/rescomp_source.h"

#include "platform/okt_resfile.h"
#include "tools/rescomp/mac_roman.h"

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

namespace {

using Bytes = std::vector<uint8_t>;

OktResFileModel compile_ok(const std::string& text)
{
    OktResFileModel model;
    std::string error;
    EXPECT_TRUE(compile_resource_source(text, "t.rtext", model, error)) << error;
    return model;
}

TEST(RescompSource, ItemsCompileToTheirBigEndianBytes)
{
    const OktResFileModel m = compile_ok(
        "# comment line\n"
        "resource 'STR#' 16031 \"Interface font\" {\n"
        "    string \"geneva\"   # trailing comment\n"
        "    string \"\"\n"
        "}\n"
        "resource 'abcd' -2 { int8 -1 int16 0x1234 int32 -2 hex { 0aFF 10 } string \"\\\"q\\\\\\x01\" }\n"
        "resource 'STR ' 4097 { string \"Caf\xC3\xA9 \xE2\x80\xA6\" }\n");
    ASSERT_EQ(m.items.size(), 3u);

    const OktResItem& list = m.items[0];
    EXPECT_EQ(list.type, 0x53545223u); // 'STR#'
    EXPECT_EQ(list.id, 16031);
    EXPECT_TRUE(list.named);
    EXPECT_EQ(list.name, "Interface font");
    EXPECT_EQ(list.data, (Bytes{0, 2, 6, 'g', 'e', 'n', 'e', 'v', 'a', 0}));

    const OktResItem& mixed = m.items[1];
    EXPECT_EQ(mixed.type, 0x61626364u);
    EXPECT_EQ(mixed.id, -2);
    EXPECT_FALSE(mixed.named);
    EXPECT_EQ(mixed.data,
              (Bytes{0xFF, 0x12, 0x34, 0xFF, 0xFF, 0xFF, 0xFE, 0x0A, 0xFF, 0x10, 4, '"', 'q', '\\', 0x01}));

    // UTF-8 becomes Mac Roman: e-acute is 0x8E, the ellipsis 0xC9.
    EXPECT_EQ(m.items[2].data, (Bytes{6, 'C', 'a', 'f', 0x8E, ' ', 0xC9}));
}

TEST(RescompSource, MacRomanTableRoundsKnownCharacters)
{
    struct Case {
        char32_t cp;
        uint8_t byte;
    };
    const Case cases[] = {{U'A', 0x41},      {U'\u00C4', 0x80}, {U'\u2020', 0xA0}, {U'\u20AC', 0xDB},
                          {U'\uF8FF', 0xF0}, {U'\u02C7', 0xFF}, {U'\u00A0', 0xCA}};
    for (const Case& c : cases) {
        uint8_t out = 0;
        EXPECT_TRUE(mac_roman_from_unicode(c.cp, out)) << unsigned(c.cp);
        EXPECT_EQ(out, c.byte) << unsigned(c.cp);
    }
    uint8_t out = 0;
    EXPECT_FALSE(mac_roman_from_unicode(U'\u00A4', out)); // currency sign: not in the set
    EXPECT_FALSE(mac_roman_from_unicode(U'\u3042', out));
}

struct ErrorCase {
    const char* name;
    const char* text;
    const char* want; // the whole message, file and line included
};

const ErrorCase kErrors[] = {
    {"no_mac_roman_form", "resource 'STR ' 1 {\n string \"x\xE3\x81\x82\"\n}\n",
     "t.rtext:2: character U+3042 has no Mac Roman form"},
    {"unclosed_text", "\n\nresource 'STR ' 1 { string \"abc\n}\n",
     "t.rtext:3: quoted text not closed on its line"},
    {"non_string_in_list", "resource 'STR#' 1 {\n string \"a\"\n int8 1\n}\n",
     "t.rtext:3: a 'STR#' list holds only strings"},
    {"id_out_of_range", "resource 'abcd' 40000 { }\n", "t.rtext:1: '40000' is out of range"},
    {"int8_out_of_range", "resource 'abcd' 1 {\n int8 256 }\n", "t.rtext:2: '256' is out of range"},
    {"short_type", "resource 'abc' 1 { }\n", "t.rtext:1: a four-character type such as 'STR#' was expected"},
    {"odd_hex", "resource 'abcd' 1 { hex {\n 0A\n 123 } }\n",
     "t.rtext:3: hexadecimal bytes come in pairs of digits"},
    {"bad_hex", "resource 'abcd' 1 { hex { 0G } }\n", "t.rtext:1: '0G' is not hexadecimal"},
    {"unknown_item", "resource 'abcd' 1 {\n\n float 1 }\n", "t.rtext:3: unknown item 'float'"},
    {"duplicate", "resource 'abcd' 1 { }\nresource 'abcd' 1 { }\n",
     "t.rtext:2: resource 1 of this type is defined twice"},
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
};

class RescompErrors : public testing::TestWithParam<ErrorCase> {};

TEST_P(RescompErrors, ReportFileAndLineAndLeaveTheModel)
{
    const ErrorCase& c = GetParam();
    const std::string text =
        c.text ? c.text : "resource 'STR ' 1 { string \"" + std::string(256, 'a') + "\" }\n";
    OktResFileModel model;
    model.file_ref = 77;
    std::string error;
    EXPECT_FALSE(compile_resource_source(text, "t.rtext", model, error));
    EXPECT_EQ(error, c.want);
    EXPECT_EQ(model.file_ref, 77);
    EXPECT_TRUE(model.items.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, RescompErrors, testing::ValuesIn(kErrors),
                         [](const testing::TestParamInfo<ErrorCase>& p) {
                             return std::string(p.param.name);
                         });

TEST(RescompSource, SignedAndHexadecimalNumbers)
{
    const OktResFileModel m =
        compile_ok("resource 'abcd' -0x10 { int8 +5 int8 -0x80 int16 0XfFfF int32 -2147483648 int8 255 }\n");
    ASSERT_EQ(m.items.size(), 1u);
    EXPECT_EQ(m.items[0].id, -16);
    EXPECT_EQ(m.items[0].data, (Bytes{5, 0x80, 0xFF, 0xFF, 0x80, 0, 0, 0, 0xFF}));
}

class RescompFiles : public TempFolderTest {};

TEST_F(RescompFiles, AFolderOrAMissingFileIsNoSource)
{
    OktResFileModel model;
    model.file_ref = 77;
    std::string error;
    EXPECT_FALSE(compile_resource_file(dir_, model, error));
    EXPECT_EQ(error, dir_ + ": cannot be read: " + std::strerror(EISDIR));
    EXPECT_FALSE(compile_resource_file(Path("none.rtext"), model, error));
    EXPECT_EQ(error, Path("none.rtext") + ": cannot be read: " + std::strerror(ENOENT));
    EXPECT_EQ(model.file_ref, 77);
    EXPECT_TRUE(model.items.empty());
}

TEST_F(RescompFiles, ASourceFileCompilesWithItsNameInErrors)
{
    Put("ok.rtext", "resource 'abcd' 3 { int8 1 }\n");
    OktResFileModel model;
    std::string error;
    ASSERT_TRUE(compile_resource_file(Path("ok.rtext"), model, error)) << error;
    ASSERT_EQ(model.items.size(), 1u);
    EXPECT_EQ(model.items[0].data, Bytes{1});
    Put("bad.rtext", "resource 'abcd' 3 {\n int8 -+5 }\n");
    EXPECT_FALSE(compile_resource_file(Path("bad.rtext"), model, error));
    EXPECT_EQ(error, Path("bad.rtext") + ":2: '-+5' is not a number");
}

// The runtime files the build compiled from resources/.
Bytes read_runtime_file(const char* name)
{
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
    ASSERT_EQ(translit->data.size(), 512u + 4 + 4);
    // Transposed identity: the entry of character 16 x row + column sits at 16 x column + row.
    for (int map = 0; map < 2; ++map)
        for (int c = 0; c < 256; ++c)
            EXPECT_EQ(translit->data[size_t(256 * map + 16 * (c % 16) + c / 16)], c);
    EXPECT_EQ(Bytes(translit->data.begin() + 512, translit->data.end()),
              (Bytes{3, 0x1B, 0x1B, 0, 3, 0x1B, 0x1B, 0}));
}

} // namespace
