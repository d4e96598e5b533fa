// The "new", "new_3" and "save_as_eps" script commands: their token bytes,
// their text forms both ways and the lines the parser refuses.
#include <string>

#include <gtest/gtest.h>

#include "fileio/eps_options.h"
#include "raster/picture.h"
#include "script/recording.h"
#include "shell/file_script_commands.h"
#include "shell/filecmds_services.h"
#include "shell/front_document.h"
#include "shell/new_document_settings.h"
#include "tests/script/recorder_fixture.h"
#include "tests/support/silent_alerts.h"
#include "toolkit/circular_list.h"

namespace file_script_commands_test {
namespace {

using recorder_test::Bytes;
using recorder_test::hex;

class FileScriptCommands : public recorder_test::RecorderTest {
  protected:
    void SetUp() override
    {
        RecorderTest::SetUp();
        // Each handler is called with the register operation and must answer 1, so that parse_line
        // and print_tokens know the three commands before a test uses them.
        for (ScriptHandler handler : {script_cmd_new, script_cmd_new_3, script_cmd_save_as_eps})
            ASSERT_EQ(handler(kScriptOpRegister, nullptr, nullptr, ScriptContext{}, 0), 1);
    }
};

struct TokenCase {
    const char* name;
    const char* line;   // as the printer writes it
    const char* stored; // the token's bytes, in hex
};

class FileScriptTokens : public FileScriptCommands, public testing::WithParamInterface<TokenCase> {};

// 72.0 as an extended real: exponent 16383 + 6 twice, then the mantissa 1.125.
#define EXT_72 "4005 4005 9000 0000 0000 0000 "

// One table row serves both directions: the line must parse to exactly these bytes, and the same
// bytes must print back as that line, with its spacing and closing newline.
TEST_P(FileScriptTokens, ParseGivesTheBytesAndPrintGivesTheLine)
{
    const Bytes stored = hex(GetParam().stored);
    std::string line = GetParam().line;
    line.pop_back(); // the parser reads up to the line's end
    EXPECT_EQ(parse_line(line), stored);
    EXPECT_EQ(print_tokens(stored), GetParam().line);
}

// A token opens with its code, a zero word and a 32-bit length that counts these eight bytes too.
// For new: 8 + 4 for width and height + 12 for the resolution + 6 for the units + 4 for the colour
// = 34, or 0x22. The new_3 rows add movie, frames and a four-byte name field, giving 42 or 0x2A. A
// name is a length byte and its characters, padded to an even size: "abc" fills four bytes, "ab"
// needs a zero after it.
INSTANTIATE_TEST_SUITE_P(
    Tokens, FileScriptTokens,
    testing::Values(
        TokenCase{
            "New",
            "new width 640 height 480 resolution   72.00000 width_unit 2 height_unit 2 resolution_unit 1 "
            "paper_color red 255 green 238 blue 221\n",
            "0013 0000 00000022 0280 01E0 " EXT_72 "0002 0002 0001 00FFEEDD"},
        TokenCase{"New3OddName",
                  "new_3 \"abc\" width 640 height 480 resolution   72.00000 width_unit 1 height_unit 1 "
                  "resolution_unit 1 paper_color red 0 green 0 blue 255 movie 1 frames 12\n",
                  "008B 0000 0000002A 0280 01E0 " EXT_72 "0001 0001 0001 000000FF 0001 000C 03616263"},
        TokenCase{"New3EvenNameCarriesAPadByte",
                  "new_3 \"ab\" width 640 height 480 resolution   72.00000 width_unit 1 height_unit 1 "
                  "resolution_unit 1 paper_color red 0 green 0 blue 255 movie 0 frames 1\n",
                  "008B 0000 0000002A 0280 01E0 " EXT_72 "0001 0001 0001 000000FF 0000 0001 02616200"},
        TokenCase{"SaveAsEps", "save_as_eps \"C::Art:a.eps\" type 7 flags 3 flags2 65 spot_type -2\n",
                  "00AB 0000 0000001E 0C433A3A4172743A612E657073 00 0007 0003 0041 FFFE"}),
    [](const testing::TestParamInfo<TokenCase>& case_info) { return std::string(case_info.param.name); });

struct RefusedLine {
    const char* name;
    const char* line;
};

class FileScriptRefusals : public FileScriptCommands, public testing::WithParamInterface<RefusedLine> {};

TEST_P(FileScriptRefusals, WriteNothing)
{
    EXPECT_TRUE(parse_line(GetParam().line).empty());
}

// The common end of a new line, from height_unit on; rows that need a bad value in this part spell
// it out instead.
#define NEW_TAIL " height_unit 2 resolution_unit 1 paper_color red 1 green 2 blue 3"

// Each row has one thing wrong in an otherwise ordinary line, so a row that is accepted points to
// the check that failed. Some values lie just past a limit: 32768 is one above the largest signed
// 16-bit number, and 256 one above what a colour byte holds.
INSTANTIATE_TEST_SUITE_P(
    Lines, FileScriptRefusals,
    testing::Values(
        RefusedLine{"WidthZero", "new width 0 height 480 resolution 72 width_unit 2" NEW_TAIL},
        RefusedLine{"HeightAboveRange", "new width 10 height 32768 resolution 72 width_unit 2" NEW_TAIL},
        RefusedLine{"ResolutionBelowOne", "new width 10 height 10 resolution 0.5 width_unit 2" NEW_TAIL},
        RefusedLine{"UnitEight", "new width 10 height 10 resolution 72 width_unit 8" NEW_TAIL},
        RefusedLine{"ResolutionUnitThree", "new width 10 height 10 resolution 72 width_unit 2 height_unit 2 "
                                           "resolution_unit 3 paper_color red 1 green 2 blue 3"},
        RefusedLine{"RedAbove255", "new width 10 height 10 resolution 72 width_unit 2 height_unit 2 "
                                   "resolution_unit 1 paper_color red 256 green 2 blue 3"},
        RefusedLine{"TextAfterTheLastValue",
                    "new width 10 height 10 resolution 72 width_unit 2" NEW_TAIL " x"},
        RefusedLine{"MovieTwo", "new_3 \"a\" width 1 height 1 resolution 72 width_unit 1 height_unit 1 "
                                "resolution_unit 1 paper_color red 0 green 0 blue 0 movie 2 frames 1"},
        RefusedLine{"EpsFlagsBeyondRange", "save_as_eps \"a\" type 1 flags -32768 flags2 0 spot_type 0"}),
    [](const testing::TestParamInfo<RefusedLine>& case_info) { return std::string(case_info.param.name); });

TEST_F(FileScriptCommands, ANameIsPrintedAsItStandsNeverAsAFormat)
{
    // The name bytes 25 73 25 are %s%, which a printf-style call would act on if the name were
    // passed as its format. The 14 characters compared reach just past the closing quote.
    const std::string printed = print_tokens(
        hex("008B 0000 0000002A 0280 01E0 " EXT_72 "0001 0001 0001 00000000 0000 0001 03257325"));
    EXPECT_EQ(printed.substr(0, 14), "new_3 \"%s%\" wi");
}

TEST_F(FileScriptCommands, ATokenWhoseNameRunsPastItsLengthIsRefused)
{
    // The name's length byte says 9, but the token holds 3 characters.
    const std::string printed = print_tokens(
        hex("008B 0000 0000002A 0280 01E0 " EXT_72 "0001 0001 0001 00000000 0000 0001 09616263"));
    // Only the command's name is looked for, so the printer stays free to write something else for
    // a bad token.
    EXPECT_EQ(printed.find("new_3"), std::string::npos);
}

// What the recorders write, collected from a recording target.
class FileRecorders : public FileScriptCommands {
  protected:
    void SetUp() override
    {
        FileScriptCommands::SetUp();
        recording_state() = RecordingState{};
        target_ = session_open(kSessionNetworkStream, 0, 0, nullptr);
        ASSERT_NE(target_, nullptr);
        target_->stream = &sink_;
        target_->flags = 0x0042;
        // The list is circular: the entry before its head is the last one, so the target joins at
        // the end. TearDown must unlink it before freeing it, or the list would keep a link into
        // freed memory.
        list_insert_after(session_list()->previous, &target_->links);
        g_front_document = &document_;
    }
    void TearDown() override
    {
        g_front_document = nullptr;
        list_unlink(&target_->links);
        session_free(target_);
        new_document_settings() = NewDocumentSettings{};
        eps_options() = EpsOptions{};
        recording_state() = RecordingState{};
        FileScriptCommands::TearDown();
    }

    recorder_test::ByteSink sink_;
    Session* target_ = nullptr;
    DocumentRecord document_;
};

TEST_F(FileRecorders, NewDocumentRecordsTheSettingsAndTheFrontDocumentsName)
{
    // Only the name is set here. The size of 640 by 480, the white paper and the one frame
    // expected below come from the new-document settings as they stand.
    std::memcpy(document_.file_name, "\x03pic", 4);
    record_new_document();
    // 75.0 is 1.171875 x 2^6.
    EXPECT_EQ(
        sink_.got,
        hex("008B 0000 0000002A 0280 01E0 4005 4005 9600 0000 0000 0000 0002 0002 0001 00FFFFFF 0000 0001 "
            "03706963"));
}

TEST_F(FileRecorders, SaveAsEpsRecordsTheColonPathAndTheWritersOptions)
{
    eps_options().flags[0] = 1;
    // Flags 0 and 6 become the bits of their index, 0x41, and with bits 4 and 5 the expected word
    // is 0x71. In the path each backslash turns into a colon, so C:\Art\a.eps is stored as
    // C::Art:a.eps.
    eps_options().flags[6] = 1;
    eps_options().spot_type = -2;
    record_save_as_eps("C:\\Art\\a.eps", 7, 3);
    // Bits 4 and 5 are the composite in colour, on by default.
    EXPECT_EQ(sink_.got, hex("00AB 0000 0000001E 0C433A3A4172743A612E657073 00 0007 0003 0071 FFFE"));
}

} // namespace
} // namespace file_script_commands_test
