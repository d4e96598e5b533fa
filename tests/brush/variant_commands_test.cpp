// The script commands of variant selection: "variant", "variant_body" and
// "restore_current_variant", byte for byte and line for line, and their
// refusals of damaged tokens.
#include "brush/variant_selection.h"

#include <string>

#include <gtest/gtest.h>

#include "script/script_registry.h"
#include "script/text_form_import.h"
#include "tests/script/recorder_fixture.h"

namespace {

using recorder_test::Bytes;
using recorder_test::hex;
using recorder_test::TextCase;

class VariantScript : public recorder_test::RecorderTest {
  protected:
    // The bytes the import makes of a whole text.
    Bytes import_text(const std::string& text)
    {
        const std::string path = dir_ / "script.txt";
        EXPECT_TRUE(write_file_bytes(path, text));
        recorder_test::ByteSink sink;
        Session* s = session_open(kSessionNetworkStream, 0, 0, nullptr);
        s->stream = &sink;
        const bool ok = session_import_text(s, path.c_str());
        session_free(s);
        return ok ? sink.got : Bytes{};
    }
    // Runs `op` on the one token of `stored`.
    uint8_t run(ScriptOp op, const Bytes& stored)
    {
        Session* s = reading(stored);
        ScriptToken header;
        EXPECT_EQ(load_script_token(stored.data(), &header), ScriptTokenStatus::Ok);
        uint8_t skipped[8];
        EXPECT_EQ(session_get_bytes(s, skipped, 8, kItemBytes), kSessionReadDone);
        const ScriptTokenEntry* entry = script_token_entry(header.id);
        const uint8_t result = entry->handler(op, s, &header, ScriptContext{}, 0);
        session_close(s);
        session_free(s);
        return result;
    }
};

const TextCase kVariantTextCases[] = {
    // 16, 7 and 2 characters: 18, 8 and 4 bytes padded, 38 with the header.
    {"variant", "variant \"Lumarti8 Brushes\" \"Pencils\" \"2B\"",
     "0004 0000 00000026 10 4C756D61727469382042727573686573 00 07 50656E63696C73 02 3242 00",
     "variant \"Lumarti8 Brushes\" \"Pencils\" \"2B\"\n"},
    {"variant_empty_names", "variant \"\" \"\" \"\"", "0004 0000 0000000E 0000 0000 0000",
     "variant \"\" \"\" \"\"\n"},
    {"restore_current_variant", "restore_current_variant", "013F 0000 00000008", "restore_current_variant\n"},
    // Size 0: the strings size and the strings, no data lines.
    {"variant_body_empty", "variant_body \"L\" \"C\" \"V\" size 0", "00A4 0000 00000010 0006 014C 0143 0156",
     "variant_body \"L\" \"C\" \"V\" size 0\n"},
};
class VariantText : public VariantScript, public testing::WithParamInterface<TextCase> {};
TEST_P(VariantText, ParsesToTheTokenAndPrintsBack)
{
    expect_text_round_trip(GetParam());
}
INSTANTIATE_TEST_SUITE_P(Lines, VariantText, testing::ValuesIn(kVariantTextCases),
                         recorder_test::text_case_name);

TEST_F(VariantScript, RegistersTheThreeTokensWithTheirFlags)
{
    for (auto [id, flags, handler] : {std::tuple<int16_t, uint16_t, ScriptHandler>{4, 0x0201, script_variant},
                                      {164, 0x0001, script_variant_body},
                                      {319, 0x0001, script_restore_current_variant}}) {
        const ScriptTokenEntry* entry = script_token_entry(id);
        ASSERT_NE(entry, nullptr) << id;
        EXPECT_EQ(entry->handler, handler) << id;
        EXPECT_EQ(entry->registration_flags, flags) << id;
    }
}

// 70 bytes 00 to 45: a full line of 64 and a line of 6.
std::string body_lines()
{
    std::string first = "  hex_data  ", second = "  hex_data  ";
    char pair[3];
    for (int i = 0; i < 70; ++i) {
        std::snprintf(pair, sizeof pair, "%2.2X", i);
        (i < 64 ? first : second) += pair;
    }
    return first + "\n" + second + "\n";
}
Bytes body_token()
{
    // {164, 0, 10 + 6 + 70}, strings size 6, the strings, the data.
    Bytes token = hex("00A4 0000 00000056 0006 014C 0143 0156");
    for (int i = 0; i < 70; ++i)
        token.push_back(uint8_t(i));
    return token;
}

TEST_F(VariantScript, ABodyPrintsSixtyFourBytesALine)
{
    EXPECT_EQ(print_tokens(body_token()), "variant_body \"L\" \"C\" \"V\" size 70\n" + body_lines());
}

TEST_F(VariantScript, ABodyReadsBackFromItsLinesWhateverTheBlanks)
{
    EXPECT_EQ(import_text("variant_body \"L\" \"C\" \"V\" size 70\n" + body_lines()), body_token());
    // Blanks between the pairs and a different split of the lines.
    std::string spaced = "variant_body \"L\" \"C\" \"V\" size 70\n";
    for (int i = 0; i < 70; ++i) {
        char pair[4];
        std::snprintf(pair, sizeof pair, "%2.2X ", i);
        spaced += (i % 10 == 0 ? std::string(i ? "\n" : "") + "hex_data " : std::string()) + pair;
    }
    EXPECT_EQ(import_text(spaced + "\n"), body_token());
}

TEST_F(VariantScript, ABodyWithBadDataIsRefused)
{
    const std::string header = "variant_body \"L\" \"C\" \"V\" size 2\n";
    for (const char* lines : {"  hex_data  0G\n",        // not a hex pair
                              "  hex_data  00\n",        // a byte short, and the file ends
                              "  data  0001\n",          // not a data line
                              "  hex_data  000102\n"}) { // more than the size on the last line
        EXPECT_TRUE(import_text(header + lines).empty()) << lines;
    }
}

TEST_F(VariantScript, DamagedTokensAreRefusedBeforeTheirNamesAreUsed)
{
    const char* damaged[] = {
        // A strings size past length - 10.
        "00A4 0000 00000010 0007 014C 0143 0156",
        // A string leaving the strings' part (its length 5 runs into the data).
        "00A4 0000 00000012 0006 014C 0143 0556 0000",
        // No room for the strings size.
        "00A4 0000 00000008",
        // "variant": the third string runs past the token, or bytes are left over.
        "0004 0000 0000000E 014C 0143 0556",
        "0004 0000 00000010 014C 0143 0156 0000",
    };
    for (const char* stored : damaged)
        for (ScriptOp op : {kScriptOpPrintText, kScriptOpDescribe})
            EXPECT_EQ(run(op, hex(stored)), 0) << stored << " op " << op;
}

} // namespace
