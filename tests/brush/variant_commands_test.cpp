// The script commands of variant selection: "variant", "variant_body" and
// "restore_current_variant", byte for byte and line for line, and their
// refusals of damaged tokens.
#include "brush/variant_selection.h"

#include <string>

#include <gtest/gtest.h>

#include "platform/okt_memory.h"
#include "script/player.h"
#include "script/script_registry.h"
#include "script/session.h"
#include "script/text_form_import.h"
#include "tests/brush/brush_library_fixture.h"
#include "tests/script/recorder_fixture.h"

namespace {

using recorder_test::Bytes;
using recorder_test::hex;
using recorder_test::TextCase;

using VariantScript = recorder_test::RecorderTest;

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

// ---- Executing "variant" against libraries on disk

namespace {

// A reading session over stored tokens, as a library script hands them.
class StoredTokens {
  public:
    explicit StoredTokens(const Bytes& bytes)
    {
        session_ = new Session;
        session_->kind = kSessionResourceChunks;
        session_->buffer = OktNewHandle(int32_t(bytes.size()));
        std::memcpy(*session_->buffer, bytes.data(), bytes.size());
        session_->cursor = reinterpret_cast<uint8_t*>(*session_->buffer);
        session_->available = int32_t(bytes.size());
        session_->flags = kSessionLastChunk | kSessionOwnsBuffer;
    }
    ~StoredTokens() { session_free(session_); }
    // Runs the first token's handler with `player`.
    uint8_t execute(ScriptPlayer* player)
    {
        ScriptToken header;
        uint8_t stored[8];
        EXPECT_EQ(session_get_bytes(session_, stored, 8, kItemBytes), kSessionReadDone);
        EXPECT_EQ(load_script_token(stored, &header), ScriptTokenStatus::Ok);
        return script_variant(kScriptOpExecute, session_, &header, ScriptContext{nullptr, player}, 0);
    }

  private:
    Session* session_ = nullptr;
};

Bytes variant_token(const std::string& library, const std::string& category, const std::string& variant)
{
    Bytes payload;
    for (const std::string* name : {&library, &category, &variant}) {
        payload.push_back(uint8_t(name->size()));
        payload.insert(payload.end(), name->begin(), name->end());
        if (payload.size() % 2)
            payload.push_back(0);
    }
    const uint32_t length = uint32_t(8 + payload.size());
    Bytes token = {
        0, 4, 0, 0, uint8_t(length >> 24), uint8_t(length >> 16), uint8_t(length >> 8), uint8_t(length)};
    token.insert(token.end(), payload.begin(), payload.end());
    return token;
}

class VariantOnDisk : public BrushLibraryTest {
  protected:
    void TearDown() override
    {
        playback_state() = PlaybackState{};
        BrushLibraryTest::TearDown();
    }
    // The library the command opened for the variant (the selectors, which
    // would then show it, are not part of this test).
    std::string library_opened_for(const Bytes& token, int16_t script_version)
    {
        ScriptPlayer player;
        player.script_version = script_version;
        StoredTokens(token).execute(&player);
        return text(current_library_name);
    }
};

} // namespace

TEST_F(VariantOnDisk, OldScriptsLookInTheOlderLibrariesFirst)
{
    for (const char* library : {"Mine", "Ver 5", "Ver 4"})
        File(std::string(library) + "/Pens/Fine.xml");
    const Bytes token = variant_token("Mine", "Pens", "Fine");
    EXPECT_EQ(library_opened_for(token, 6), "Ver 5");
    UseLibrary("");
    // Version 7 scripts name their library.
    EXPECT_EQ(library_opened_for(token, 7), "Mine");
    UseLibrary("");
    // "Ver 6" comes before "Ver 5".
    File("Ver 6/Pens/Fine.xml");
    EXPECT_EQ(library_opened_for(token, 6), "Ver 6");
}

TEST_F(VariantOnDisk, AMissingLibraryStopsTheScriptWithoutOpeningAnything)
{
    File("Mine/Pens/Fine.xml");
    UseLibrary("Mine");
    EXPECT_EQ(library_opened_for(variant_token("Gone", "Pens", "Fine"), 7), "Mine");
    EXPECT_EQ(playback_state().abort, 1);
}
