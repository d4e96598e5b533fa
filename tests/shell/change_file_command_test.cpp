// The "change_file" script command: its registration, stored bytes, text
// form both ways, playback and description.
#include "shell/change_file_command.h"

#include <gtest/gtest.h>

#include <vector>

#include "raster/picture.h"
#include "script/text_form_describe.h"
#include "shell/document_window.h"
#include "shell/front_document.h"
#include "tests/script/recorder_fixture.h"

namespace change_file_command_test {
namespace {

using namespace recorder_test;

class ChangeFileTest : public recorder_test::RecordingTest {
  protected:
    // Runs the first stored token through its handler with operation `op`.
    bool run(const Bytes& bytes, ScriptOp op)
    {
        Session* s = reading(bytes);
        ScriptToken header;
        EXPECT_EQ(session_get_bytes(s, &header, sizeof header, kItemHeader), kSessionReadDone);
        const ScriptTokenEntry* entry = script_token_entry(header.id);
        const bool ok = entry != nullptr && entry->handler != nullptr &&
                        entry->handler(op, s, &header, ScriptContext{}, 0) != 0;
        session_close(s);
        session_free(s);
        return ok;
    }
};

TEST_F(ChangeFileTest, RegistersTokenFiftyNineWithItsFlags)
{
    const ScriptTokenEntry* entry = script_token_entry(kChangeFileToken);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->handler, script_change_file);
    EXPECT_EQ(entry->registration_flags, kTokenNeedsPicture);
    EXPECT_EQ(entry->runtime_flags, kTokenRunSwitchesDocuments);
}

class ChangeFileText : public ChangeFileTest, public testing::WithParamInterface<TextCase> {};

// The name is a counted string padded to an even length; the line printed
// from the bytes parses back to the same bytes.
TEST_P(ChangeFileText, ParsePrintAndParseAgainGiveTheSameBytes)
{
    expect_text_round_trip(GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Names, ChangeFileText,
    testing::Values(TextCase{"EvenLength", "change_file \"My Pic\"", "003B 0000 00000010 06 4D7920506963 00",
                             "change_file \"My Pic\"\n"},
                    TextCase{"OddLength", "change_file \"Sky\"", "003B 0000 0000000C 03 536B79",
                             "change_file \"Sky\"\n"},
                    TextCase{"Empty", "change_file \"\"", "003B 0000 0000000A 00 00", "change_file \"\"\n"}),
    text_case_name);

TEST_F(ChangeFileTest, ParseRefusesAnUnquotedName)
{
    EXPECT_TRUE(parse_line("change_file Sky").empty());
    EXPECT_TRUE(parse_line("change_file").empty());
}

// A name that matches no open document changes nothing and is recorded again.
TEST_F(ChangeFileTest, UnknownNameIsRecordedAgain)
{
    const Bytes stored = hex("003B 0000 0000000C 03 536B79");
    ASSERT_TRUE(run(stored, kScriptOpExecute));
    EXPECT_EQ(g_front_document, nullptr);
    EXPECT_EQ(recorded_.got, stored);
}

// The first open document of that name (compared without case) comes to the
// front, and the command is recorded once, with the name it was given.
TEST_F(ChangeFileTest, MatchingDocumentComesToTheFrontAndIsRecordedOnce)
{
    DocumentRecord alpha, beta;
    for (DocumentRecord* document : {&alpha, &beta}) {
        // The menus read the undo lists when the front document changes.
        list_init(&document->undo_list);
        list_init(&document->redo_list);
        list_init(&document->floaters);
        list_insert_after(open_documents.previous, document);
    }
    alpha.file_name[0] = 5;
    std::memcpy(alpha.file_name + 1, "Alpha", 5);
    beta.file_name[0] = 4;
    std::memcpy(beta.file_name + 1, "Beta", 4);
    set_front_document(&alpha, nullptr);
    const Bytes stored = hex("003B 0000 0000000E 04 62657461 00"); // "beta"
    const bool ran = run(stored, kScriptOpExecute);
    list_unlink(&alpha);
    list_unlink(&beta);
    const DocumentRecord* front = front_document();
    set_front_document(nullptr, nullptr);
    ASSERT_TRUE(ran);
    EXPECT_EQ(front, &beta);
    EXPECT_EQ(recorded_.got, stored);
}

TEST_F(ChangeFileTest, DamagedPayloadsAreRefused)
{
    // The string runs past the token; the token carries bytes after the string.
    EXPECT_FALSE(run(hex("003B 0000 0000000A 05 41"), kScriptOpExecute));
    EXPECT_FALSE(run(hex("003B 0000 0000000E 03 536B79 0000"), kScriptOpExecute));
    EXPECT_TRUE(recorded_.got.empty());
    EXPECT_EQ(print_tokens(hex("003B 0000 0000000A 05 41")), "");
}

std::vector<ParamDescriptor> g_described;

TEST_F(ChangeFileTest, DescribesOneRawBytesParameter)
{
    g_described.clear();
    describe_walk() = DescribeWalk{};
    describe_walk().row = [](const ParamDescriptor& d, int32_t) { g_described.push_back(d); };
    describe_walk().opened[0] = 1;
    ASSERT_TRUE(run(hex("003B 0000 00000010 06 4D7920506963 00"), kScriptOpDescribe));
    describe_walk() = DescribeWalk{};
    ASSERT_EQ(g_described.size(), 1u);
    EXPECT_EQ(g_described[0].kind, kDescribeBytes);
    EXPECT_EQ(g_described[0].size, 8);
    EXPECT_EQ(g_described[0].position & 0xFFFF, 8); // just after the header
}

} // namespace
} // namespace change_file_command_test
