// The document file script commands: their token bytes, their text forms
// both ways, what the parser refuses, their registration, the recorders, and
// the refusal of file-touching tokens that come from another site.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "fileio/document_commands.h"
#include "fileio/document_script_commands.h"
#include "fileio/file_routing.h"
#include "platform/okt_files.h"
#include "platform/okt_memory.h"
#include "platform/okt_stdfile.h"
#include "raster/picture.h"
#include "script/player.h"
#include "script/recording.h"
#include "shell/alerts.h"
#include "shell/front_document.h"
#include "tests/script/recorder_fixture.h"
#include "tests/support/silent_alerts.h"
#include "tests/support/temp_folder.h"
#include "toolkit/circular_list.h"
#include "toolkit/recorded_paths.h"

namespace document_commands_script_test {
namespace {

using recorder_test::Bytes;
using recorder_test::hex;

using DocumentScriptCommands = recorder_test::RecorderTest;

// One token in both of its forms. The spaces in the hex only separate the fields for the reader.
struct TokenCase {
    const char* name;
    const char* line;   // as the printer writes it
    const char* stored; // the token's bytes, in hex
};

class DocumentScriptTokens : public DocumentScriptCommands, public testing::WithParamInterface<TokenCase> {};

// Each row is checked in both directions. The print check goes back to GetParam().line because the
// local copy has lost its newline, which the printer does write.
TEST_P(DocumentScriptTokens, ParseGivesTheBytesAndPrintGivesTheLine)
{
    const Bytes stored = hex(GetParam().stored);
    std::string line = GetParam().line;
    line.pop_back(); // the parser reads up to the line's end
    EXPECT_EQ(parse_line(line), stored);
    EXPECT_EQ(print_tokens(stored), GetParam().line);
}

// A token is a 16-bit id, a second 16-bit word and a 32-bit length that counts the whole token,
// all big-endian, followed by the arguments. A path is a count byte and its characters, padded
// with a zero byte when that makes an odd number. The first row has 8 header bytes, 2 for the
// choice, 1 + 12 for the path and 1 of padding: 24, or 0x18. A bare close is the header alone, so
// its length is 8.
INSTANTIATE_TEST_SUITE_P(
    Tokens, DocumentScriptTokens,
    testing::Values(TokenCase{"OpenWithPathChoice", "lumarti5_open convert_paths 1 \"C::Art:a.rif\"\n",
                              "0037 0001 00000018 0001 0C433A3A4172743A612E726966 00"},
                    TokenCase{"CloneOpenOddName", "clone_open \"abc\"\n", "0038 0000 0000000C 03616263"},
                    TokenCase{"CloneOpenEvenNameCarriesAPadByte", "clone_open \"ab\"\n",
                              "0038 0000 0000000C 02616200"},
                    TokenCase{"Close", "close\n", "0039 0000 00000008"},
                    TokenCase{"Clone", "clone\n", "003A 0000 00000008"},
                    TokenCase{"Save", "save\n", "008C 0000 00000008"},
                    TokenCase{"SaveAs", "save_as \"a.rif\" type 1 flags 2\n",
                              "008D 0000 00000012 05612E726966 0001 0002"},
                    TokenCase{"SaveAsOddPath", "save_as \"C::b.tif\" type 2 flags -1\n",
                              "008D 0000 00000016 08433A3A622E746966 00 0002 FFFF"},
                    TokenCase{"Revert", "revert\n", "00E6 0000 00000008"}),
    [](const testing::TestParamInfo<TokenCase>& param_info) { return std::string(param_info.param.name); });

// The short spelling still writes the choice word, as 0. The length is 8 + 2 + 4 = 14, or 0x0E,
// where the path's 4 bytes are the count, two letters and a pad byte.
TEST_F(DocumentScriptCommands, OpenTakesOnlyThePathAndMeansChoiceZero)
{
    EXPECT_EQ(parse_line("open \"ab\""), hex("0037 0001 0000000E 0000 02616200"));
}

// Here the second word is 0 and the path follows the header directly, giving 8 + 4 = 12 bytes. The
// printer has to tell this layout from the one whose second word is 1, or it would take the count
// byte and first letter for the choice.
TEST_F(DocumentScriptCommands, AnOlderOpenTokenWithoutTheChoicePrintsChoiceZero)
{
    EXPECT_EQ(print_tokens(hex("0037 0000 0000000C 02616200")), "lumarti5_open convert_paths 0 \"ab\"\n");
}

// The length 0x12 leaves 10 bytes after the header. A count byte of 9 claims all of them (1 + 9),
// so nothing remains for the type and flags words. Only the absence of save_as is checked, not
// what is printed in its place.
TEST_F(DocumentScriptCommands, ATokenWhosePathRunsPastItsLengthIsNotPrinted)
{
    EXPECT_EQ(print_tokens(hex("008D 0000 00000012 09612E726966 0001 0002")).find("save_as"),
              std::string::npos);
}

struct RefusedLine {
    const char* name;
    const char* line;
};

class DocumentScriptRefusals : public DocumentScriptCommands,
                               public testing::WithParamInterface<RefusedLine> {};

// A refused line must leave no bytes at all, not even a header, since a partial token would spoil
// the stream for whatever follows it.
TEST_P(DocumentScriptRefusals, WriteNothing)
{
    EXPECT_TRUE(parse_line(GetParam().line).empty());
}

// The rows cover a choice on either side of the accepted range, a missing argument, text after a
// command that takes none, and a name without quotes.
INSTANTIATE_TEST_SUITE_P(
    Lines, DocumentScriptRefusals,
    testing::Values(RefusedLine{"PathChoiceThree", "lumarti5_open convert_paths 3 \"a\""},
                    RefusedLine{"PathChoiceNegative", "lumarti5_open convert_paths -1 \"a\""},
                    RefusedLine{"OpenWithoutPath", "open"},
                    RefusedLine{"SaveAsWithoutFlags", "save_as \"a\" type 1"},
                    RefusedLine{"CloseWithText", "close now"},
                    RefusedLine{"CloneOpenUnquoted", "clone_open abc"}),
    [](const testing::TestParamInfo<RefusedLine>& param_info) { return std::string(param_info.param.name); });

// The three tokens with a runtime value of 0 (save, save_as and revert) are the same three that
// the tests further down expect to be refused from a network stream session. A change to either
// side should be checked against the other.
TEST_F(DocumentScriptCommands, RegistrationAndRunTimeFlags)
{
    struct Expected {
        int16_t id;
        uint16_t registration;
        uint16_t runtime;
    };
    for (const Expected& e :
         {Expected{kTokenOpen, 0x0201, 1}, Expected{kTokenCloneOpen, 0x0202, 1},
          Expected{kTokenClose, 0x0002, 1}, Expected{kTokenClone, 0x0002, 1}, Expected{kTokenSave, 0x0002, 0},
          Expected{kTokenSaveAs, 0x0002, 0}, Expected{kTokenRevert, 0x0002, 0}}) {
        const ScriptTokenEntry* entry = script_token_entry(e.id);
        // Fatal, because the entry is dereferenced right after. The id streamed into the later
        // checks tells which row failed.
        ASSERT_NE(entry, nullptr);
        EXPECT_NE(entry->handler, nullptr) << e.id;
        EXPECT_EQ(entry->registration_flags, e.registration) << e.id;
        EXPECT_EQ(entry->runtime_flags, e.runtime) << e.id;
    }
}

// What the recorders write, collected from a recording target.
class DocumentRecorders : public DocumentScriptCommands {
  protected:
    // The recorders take no target argument; they find it through the session list, so the session
    // has to be linked there before anything is recorded. Inserting after the head's previous link
    // puts it at the end of the circular list.
    void SetUp() override
    {
        DocumentScriptCommands::SetUp();
        recording_state() = RecordingState{};
        target_ = session_open(kSessionNetworkStream, 0, 0, nullptr);
        ASSERT_NE(target_, nullptr);
        target_->stream = &sink_;
        target_->flags = 0x0042;
        list_insert_after(session_list()->previous, &target_->links);
    }
    // The session is unlinked before it is freed, so that the list never points at freed memory.
    // The recording state and the path choice are shared by the whole program and would carry over
    // into the next test.
    void TearDown() override
    {
        list_unlink(&target_->links);
        session_free(target_);
        recording_state() = RecordingState{};
        open_path_choice() = 0;
        DocumentScriptCommands::TearDown();
    }

    recorder_test::ByteSink sink_;
    Session* target_ = nullptr;
};

// The drive's colon stays and each backslash becomes a colon, so C:\Art\a.rif is stored as
// C::Art:a.rif. The open token takes its choice, 2, from open_path_choice() and not from an
// argument. Both tokens land in one sink, so their order is checked too.
TEST_F(DocumentRecorders, OpenAndSaveAsRecordTheColonPath)
{
    open_path_choice() = 2;
    record_open_token("C:\\Art\\a.rif");
    record_save_as_token("C:\\b.tif", kFileKindTiff, 3);
    EXPECT_EQ(sink_.got, hex("0037 0001 00000018 0002 0C433A3A4172743A612E726966 00"
                             "008D 0000 00000016 08433A3A622E746966 00 0002 0003"));
}

TEST_F(DocumentRecorders, BareTokensAndCloneOpen)
{
    record_close_token();
    record_clone_token();
    record_save_token();
    record_revert_token();
    // The literal is split because a hex escape takes every hex digit that follows it: in one
    // piece, a, b and c would be read as part of \x03.
    record_clone_open_token(reinterpret_cast<const uint8_t*>("\x03"
                                                             "abc"));
    EXPECT_EQ(sink_.got, hex("0039 0000 00000008 003A 0000 00000008 008C 0000 00000008 00E6 0000 00000008 "
                             "0038 0000 0000000C 03616263"));
}

// A stored path has a single count byte, so 255 characters is the most it can hold. At 256 the
// whole token is dropped; it is not written with a shortened path.
TEST_F(DocumentRecorders, APathTooLongForATokenIsNotRecorded)
{
    record_open_token(std::string(256, 'a').c_str());
    EXPECT_TRUE(sink_.got.empty());
}

// Playing a save_as token: from a script it renames the front document
// before the save (the format is not available, so Save As follows and is
// cancelled); from another site it is refused and nothing changes.
class UntrustedDocumentTokens : public DocumentScriptCommands {
  protected:
    // Points program_folder at a temporary folder and makes an 8 by 8 document named orig the
    // front one. The queued cancel answers the file dialog that a save_as token leads to.
    void SetUp() override
    {
        DocumentScriptCommands::SetUp();
        saved_folder_ = program_folder;
        // The file exists only so that its path can be turned into a reply, whose vRefNum then
        // gives the volume and directory id that program_folder needs.
        ASSERT_TRUE(write_file_bytes(folder_.path() + "/probe", "x", 1));
        OktFileReply reply;
        ASSERT_EQ(OktPathToFileReply((folder_.path() + "/probe").c_str(), &reply), kOktNoErr);
        ASSERT_EQ(OktGetWDInfo(reply.vRefNum, &program_folder.volume, &program_folder.dirID, nullptr),
                  kOktNoErr);
        // Five bytes: the count and the four letters.
        std::memcpy(document_.file_name, "\x04orig", 5);
        document_.height = document_.width = 8;
        // The document is a bare record, so its list heads must be set up by hand before any code
        // walks them.
        list_init(&document_.floaters);
        list_init(&document_.mosaic_tiles);
        g_front_document = &document_;
        // Clearing first makes the cancel the next answer, whatever an earlier test left in the
        // queue.
        OktStdFileClearQueue();
        OktStdFileQueueCancel();
    }
    // g_front_document points into this fixture and must not outlive it. The real program folder
    // is put back for later tests.
    void TearDown() override
    {
        OktStdFileClearQueue();
        g_front_document = nullptr;
        program_folder = saved_folder_;
        DocumentScriptCommands::TearDown();
    }

    std::string front_name() const
    {
        return std::string(reinterpret_cast<const char*>(document_.file_name + 1), document_.file_name[0]);
    }

    // Plays the stored bytes as one complete chunk. The session kind is the only thing that tells
    // a script from another site, so a test can play the same bytes both ways. The function
    // returns void because ASSERT_TRUE needs that; a failure there ends this helper but not the
    // calling test.
    void play(const Bytes& stored, int16_t kind)
    {
        auto* session = new Session;
        session->kind = kind;
        session->buffer = OktNewHandle(int32_t(stored.size()));
        std::memcpy(*session->buffer, stored.data(), stored.size());
        session->cursor = reinterpret_cast<uint8_t*>(*session->buffer);
        session->available = int32_t(stored.size());
        // The last-chunk flag says that no more data will come after these bytes. The other flag
        // marks the handle as the session's own, and accordingly it is not disposed of here.
        session->flags = kSessionLastChunk | kSessionOwnsBuffer;
        ASSERT_TRUE(player_push(session, kPlayerScript));
        // The loop has no body because player_step does the work, until it returns false.
        while (player_step(playback_state().current_player, false)) {
        }
        player_close(true);
    }

    TempFolder folder_;
    ProgramFolder saved_folder_;
    DocumentRecord document_;
};

// save_as "a.pct" type 3 flags 0
const char* const kSaveAsPict = "008D 0000 00000012 05612E706374 0003 0000";

// save_format still has its initial 0, which shows that the token was stopped before it touched
// the record, not merely before the save.
TEST_F(UntrustedDocumentTokens, SaveAsFromAnotherSiteIsRefused)
{
    play(hex(kSaveAsPict), kSessionNetworkStream);
    EXPECT_EQ(front_name(), "orig");
    EXPECT_EQ(document_.save_format, 0);
}

// The token sets the name and the format before the save starts, so both stay changed although the
// dialog that follows is cancelled.
TEST_F(UntrustedDocumentTokens, SaveAsFromAScriptRuns)
{
    play(hex(kSaveAsPict), kSessionResourceChunks);
    EXPECT_EQ(front_name(), "a.pct");
    EXPECT_EQ(document_.save_format, kFileKindPict);
}

// The session kind is the one that is accepted above, so the refusal comes from the path alone.
TEST_F(UntrustedDocumentTokens, ASaveAsPathLeavingTheAllowedFolderIsRefused)
{
    // save_as "..:a.pct" type 3 flags 0: a parent step out of the folder.
    play(hex("008D 0000 00000016 082E2E3A612E706374 00 0003 0000"), kSessionResourceChunks);
    EXPECT_EQ(front_name(), "orig");
}

// The extension is the native one even though the type is 3, the PICT kind. The flags value 2 ends
// up as a save_option of 1.
TEST_F(UntrustedDocumentTokens, ASaveAsNameWithoutExtensionGetsTheNativeOne)
{
    // save_as "pic" type 3 flags 2: the name becomes pic.RIF, rows raw.
    play(hex("008D 0000 00000010 03706963 0003 0002"), kSessionResourceChunks);
    EXPECT_EQ(front_name(), "pic.RIF");
    EXPECT_EQ(document_.save_option, 1);
}

// save and revert: from a script they reach the file (the save asks for a
// name, given one of an unknown kind: alert 139; the revert finds no file:
// alert 347); from another site nothing happens.
struct BareCase {
    const char* name;
    const char* stored;
    int16_t alert;
};

class UntrustedBareTokens : public UntrustedDocumentTokens, public testing::WithParamInterface<BareCase> {
  protected:
    // The base class queued a cancel; it is replaced by a reply so that save gets past the dialog
    // and fails on the extension. The document's folder is the temporary one, which holds no file
    // named orig for revert to read.
    void SetUp() override
    {
        UntrustedDocumentTokens::SetUp();
        OktStdFileClearQueue();
        OktStdFileQueueReply(folder_.path() + "/picture.xyz");
        document_.file_volume = program_folder.volume;
        document_.file_parent = program_folder.dirID;
        // Only tested against null by the save command.
        g_front_document_window = reinterpret_cast<OktWindowRecord*>(&document_);
    }
    void TearDown() override
    {
        g_front_document_window = nullptr;
        UntrustedDocumentTokens::TearDown();
    }
    // Only the alert numbers, in the order shown, so that a whole run compares with a single
    // vector.
    std::vector<int16_t> alerts() const
    {
        std::vector<int16_t> out;
        for (const AlertLogEntry& entry : alert_log())
            out.push_back(entry.index);
        return out;
    }
};

// The refused run goes first. The log must still be empty after it, so the one alert found at the
// end can only come from the script run. For save, the queued reply also has to be left unused for
// that second run.
TEST_P(UntrustedBareTokens, RunFromAScriptOnly)
{
    play(hex(GetParam().stored), kSessionNetworkStream);
    EXPECT_TRUE(alerts().empty());
    play(hex(GetParam().stored), kSessionResourceChunks);
    EXPECT_EQ(alerts(), std::vector<int16_t>{GetParam().alert});
}

INSTANTIATE_TEST_SUITE_P(Tokens, UntrustedBareTokens,
                         testing::Values(BareCase{"Save", "008C 0000 00000008", kAlertUnknownExtension},
                                         BareCase{"Revert", "00E6 0000 00000008", kAlertCannotReadFile}),
                         [](const testing::TestParamInfo<BareCase>& param_info) {
                             return std::string(param_info.param.name);
                         });

} // namespace
} // namespace document_commands_script_test
