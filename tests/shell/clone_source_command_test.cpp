// set_clone_source (token 76): its text form both ways, what playing it
// changes (an open document only, never a file, nothing for a peer while a
// clone point is set), and what choosing a source from the menu records.
#include "shell/clone_source_command.h"

#include <gtest/gtest.h>

#include <cstring>

#include "mosaic/clone_source.h"
#include "raster/picture.h"
#include "shell/document_window.h"
#include "tests/script/recorder_fixture.h"

namespace {

using namespace recorder_test;

// "my pic.rif": ten characters, padded to twelve bytes.
constexpr const char* kMyPicToken = "004C 0000 00000014 0A 6D7920706963 2E726966 00";

// The fixture holds two named documents that start out closed. A test opens the ones it needs with
// open(), and the order of those calls is the order in which a name is searched for. play() feeds
// a stored token straight to the command's handler, while set_clone_source() takes the route of
// the menu.
class SetCloneSourceTest : public RecordingTest {
  protected:
    void SetUp() override
    {
        RecordingTest::SetUp();
        name(mine_, "my pic.rif");
        name(other_, "other.rif");
    }
    void TearDown() override
    {
        for (DocumentRecord* document : opened_)
            list_unlink(document);
        // These are globals of the whole program. A source or clone point left behind would reach
        // the next test, and DamagedPayloadsAreRefused, for one, expects to start with no source.
        g_clone_source = nullptr;
        clone_state_flags = 0;
        clone_point_set = 0;
        net_recording_state().reader_session = nullptr;
        RecordingTest::TearDown();
    }
    static void name(DocumentRecord& document, const char* text)
    {
        // The name is stored with its length in front and no terminating zero: "my pic.rif"
        // becomes the byte 10 and then ten characters. A longer text must still fit both one
        // length byte and the field.
        document.file_name[0] = uint8_t(std::strlen(text));
        std::memcpy(document.file_name + 1, text, document.file_name[0]);
    }
    void open(DocumentRecord& document)
    {
        // The node before the head of a circular list is its tail, so each document goes last and
        // the list keeps the order of the open() calls.
        list_insert_after(open_documents.previous, &document);
        opened_.push_back(&document);
    }
    // Plays the one token of `stored` from a session of the collaboration
    // reader when `from_peer`.
    bool play(const Bytes& stored, bool from_peer = false)
    {
        Session* s = reading(stored);
        if (from_peer)
            net_recording_state().reader_session = s;
        ScriptToken header;
        // Reading the header first leaves the session at the payload, which is where the handler
        // is given it.
        EXPECT_EQ(session_get_bytes(s, &header, sizeof header, kItemHeader), kSessionReadDone);
        // The result tells whether the token was accepted, not whether the source changed: a name
        // that is not open also gives true.
        const bool ok = script_cmd_set_clone_source(kScriptOpExecute, s, &header, ScriptContext{}, 0) != 0;
        // The mark goes before the session is freed, so the reader state does not keep a pointer
        // to it and later plays are not taken for a peer's.
        net_recording_state().reader_session = nullptr;
        session_close(s);
        session_free(s);
        return ok;
    }

    DocumentRecord mine_;
    DocumentRecord other_;
    std::vector<DocumentRecord*> opened_;
};

class SetCloneSourceText : public SetCloneSourceTest, public testing::WithParamInterface<TextCase> {};

TEST_P(SetCloneSourceText, ParsePrintAndParseAgainGiveTheSameBytes)
{
    expect_text_round_trip(GetParam());
}

// The payload is a length byte, the characters and a zero byte if the sum is odd; the token's
// length adds 8 bytes of header. "my pic.rif" takes 1 + 10 + 1 = 12, so 20 (14 hex); "Sky" takes 1
// + 3 = 4 without padding, so 12 (0C); the empty name takes 1 + 1 = 2, so 10 (0A).
INSTANTIATE_TEST_SUITE_P(Names, SetCloneSourceText,
                         testing::Values(TextCase{"WithABlank", "set_clone_source \"my pic.rif\"",
                                                  kMyPicToken, "set_clone_source \"my pic.rif\"\n"},
                                         TextCase{"OddLength", "set_clone_source \"Sky\"",
                                                  "004C 0000 0000000C 03 536B79",
                                                  "set_clone_source \"Sky\"\n"},
                                         TextCase{"Empty", "set_clone_source \"\"",
                                                  "004C 0000 0000000A 00 00", "set_clone_source \"\"\n"}),
                         text_case_name);

TEST_F(SetCloneSourceTest, RegistersTokenSeventySixNeedingAPicture)
{
    const ScriptTokenEntry* entry = script_token_entry(kTokenSetCloneSource);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->handler, script_cmd_set_clone_source);
    EXPECT_EQ(entry->registration_flags, kTokenNeedsPicture);
}

TEST_F(SetCloneSourceTest, ChoosingFromTheMenuRecordsTheSourceName)
{
    open(mine_);
    // Set beforehand so that the test can see the choice clear it.
    clone_point_set = 1;
    set_clone_source(&mine_);
    EXPECT_EQ(clone_source_document(), &mine_);
    EXPECT_EQ(clone_state_flags & kCloneSourceChosen, kCloneSourceChosen);
    EXPECT_EQ(clone_point_set, 0);
    EXPECT_EQ(recorded_.got, hex(kMyPicToken));
}

TEST_F(SetCloneSourceTest, NullChangesNothingAndRecordsNothing)
{
    open(mine_);
    set_clone_source(&mine_);
    // The first choice recorded a token of its own; without this the last check could not tell it
    // from one recorded for null.
    recorded_.got.clear();
    set_clone_source(nullptr);
    EXPECT_EQ(clone_source_document(), &mine_);
    EXPECT_TRUE(recorded_.got.empty());
}

// Playing takes the first open document of that name, exactly as written,
// and records nothing.
TEST_F(SetCloneSourceTest, PlayingChoosesTheOpenDocumentOfThatName)
{
    DocumentRecord twin;
    name(twin, "my pic.rif");
    DocumentRecord other_case;
    name(other_case, "My Pic.rif");
    // The order is what tests the match: ignoring case would find other_case first, and taking the
    // last match would find twin.
    open(other_case);
    open(other_);
    open(mine_);
    open(twin);
    ASSERT_TRUE(play(hex(kMyPicToken)));
    EXPECT_EQ(clone_source_document(), &mine_);
    EXPECT_TRUE(recorded_.got.empty());
}

TEST_F(SetCloneSourceTest, AClosedNameChangesNothing)
{
    open(other_);
    set_clone_source(&other_);
    ASSERT_TRUE(play(hex(kMyPicToken)));
    EXPECT_EQ(clone_source_document(), &other_);
}

// A peer's choice does not undo a clone point this site has set; without one
// it is taken as any other.
TEST_F(SetCloneSourceTest, PeerIsIgnoredWhileAClonePointIsSet)
{
    open(mine_);
    open(other_);
    set_clone_source(&other_);
    // This has to follow set_clone_source, which clears the clone point.
    clone_point_set = 1;
    ASSERT_TRUE(play(hex(kMyPicToken), true));
    EXPECT_EQ(clone_source_document(), &other_);
    ASSERT_TRUE(play(hex(kMyPicToken), false));
    EXPECT_EQ(clone_source_document(), &mine_);

    // Choosing again also clears the clone point, so the same token from a peer now takes effect.
    set_clone_source(&other_);
    ASSERT_TRUE(play(hex(kMyPicToken), true));
    EXPECT_EQ(clone_source_document(), &mine_);
}

TEST_F(SetCloneSourceTest, DamagedPayloadsAreRefused)
{
    open(mine_);
    // The length byte promises five characters, but the payload of 10 - 8 = 2 bytes holds only
    // one.
    EXPECT_FALSE(play(hex("004C 0000 0000000A 05 41")));
    // Three characters need 4 bytes, but the length of 14 leaves 6: two bytes too many are refused
    // as well as too few.
    EXPECT_FALSE(play(hex("004C 0000 0000000E 03 536B79 0000")));
    EXPECT_EQ(clone_source_document(), nullptr);
}

} // namespace
