// Sessions kept as entries of the session file: written across the block
// boundary, read back, followed live, positioned and deleted.
#include "script/session.h"

#include "script/script_token.h"
#include "script/session_file.h"

#include "tests/support/default_folder.h"

namespace {

// Runs sessions against a real session file that each test gets fresh and empty in the default
// folder. SetUp creates and opens that file and registers it in the global
// session_library_files(), which is where session_create and session_open find it. Tests pass each
// new session through keep(), and TearDown finishes those sessions before it closes the file under
// them. The token helpers write and check numbered 16-byte tokens, so a lost, repeated or
// misplaced token shows up as a wrong number.
class EntrySessions : public DefaultFolderTest {
  protected:
    void SetUp() override
    {
        DefaultFolderTest::SetUp();
        ASSERT_TRUE(session_file_create(Counted("Scripts"), volume_, dir_));
        file_ = session_file_open(Counted("Scripts"), volume_, dir_, kOktPermReadWrite);
        ASSERT_NE(file_, nullptr);
        session_library_files() = {kSessionFileEntry, -1, -1, file_};
        session_list_reset();
    }
    void TearDown() override
    {
        // Sessions go first because flushing still needs the open file. The loop over the open
        // files ends only because closing a file takes it off that list.
        for (Session* s : made_) {
            session_flush(s);
            session_close(s);
            session_free(s);
        }
        session_library_files() = {};
        while (!open_session_files().empty())
            session_file_close(open_session_files().front());
    }
    Session* keep(Session* s)
    {
        // A null session is passed on but not stored, so the caller can still assert on it.
        if (s)
            made_.push_back(s);
        return s;
    }

    SessionFile* file_ = nullptr;
    // In order of creation, so a writer is flushed before the reader that follows it.
    std::vector<Session*> made_;
};

// A point-sized token (header and two 32-bit values), numbered by `i`.
void put_numbered_token(Session* s, int32_t i)
{
    // The 16 is the whole token: 8 bytes of header and 8 of values.
    const ScriptToken header{2, 0, 16};
    const int32_t values[2] = {i, -i};
    ASSERT_TRUE(session_put_bytes(s, &header, sizeof header, kItemHeader));
    ASSERT_TRUE(session_put_bytes(s, values, sizeof values, kItemInt32));
}

void expect_numbered_token(Session* s, int32_t i)
{
    ScriptToken header;
    int32_t values[2] = {};
    // A fatal assertion leaves only this helper; the calling loop goes on, and `i` in the message
    // tells which token failed.
    ASSERT_EQ(session_get_bytes(s, &header, sizeof header, kItemHeader), kSessionReadDone) << i;
    ASSERT_EQ(session_get_bytes(s, values, sizeof values, kItemInt32), kSessionReadDone) << i;
    ASSERT_EQ(header, (ScriptToken{2, 0, 16}));
    ASSERT_EQ(values[0], i);
    ASSERT_EQ(values[1], -i);
}

TEST_F(EntrySessions, WrittenAcrossTheBlockBoundaryAndReadBack)
{
    Session* w = keep(session_create(kSessionFileEntry, 1));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->flags, 0x0016);
    const int32_t tokens = 5000; // 80000 bytes: two blocks
    for (int32_t i = 0; i < tokens; ++i)
        put_numbered_token(w, i);
    EXPECT_EQ(session_tell(w), tokens * 16);
    // Noted now so that the entry can be looked up in the file after the flush.
    const int16_t entry = w->entry;
    EXPECT_TRUE(session_file_entry_flags(file_, entry) & kEntryOpenForWriting);
    session_flush(w);
    EXPECT_FALSE(session_file_entry_flags(file_, entry) & kEntryOpenForWriting);
    EXPECT_EQ(session_file_entry_size(file_, entry), tokens * 16);

    Session* r = keep(session_open(kSessionFileEntry, entry, 1, nullptr));
    ASSERT_TRUE(r);
    for (int32_t i = 0; i < tokens; ++i)
        expect_numbered_token(r, i);
    ScriptToken header;
    // Reading exactly at the end reports the end of data, not an error.
    EXPECT_EQ(session_get_bytes(r, &header, sizeof header, kItemHeader), kSessionNoMoreData);

    // Back to token 4096, the first one of the second block.
    ASSERT_TRUE(session_seek(r, 4096 * 16));
    expect_numbered_token(r, 4096);
    ASSERT_TRUE(session_seek(r, 16));
    expect_numbered_token(r, 1);
}

TEST_F(EntrySessions, AReaderFollowsTheAutomaticRecordingFromWhereItStands)
{
    EXPECT_EQ(session_open(kSessionFileEntry, -1, -1, nullptr), nullptr); // nothing to follow yet
    Session* w = keep(session_create(kSessionFileEntry, 1));
    ASSERT_TRUE(w);
    session_mark_automatic(w);
    // Written before the reader opens, so the reader must not see it.
    put_numbered_token(w, 1);
    Session* r = keep(session_open(kSessionFileEntry, -1, -1, nullptr));
    ASSERT_TRUE(r);
    ScriptToken header;
    EXPECT_EQ(session_get_bytes(r, &header, sizeof header, kItemHeader), kSessionNoMoreData);
    // Token 4199 ends at byte 67184, so the reader has to follow across the boundary at 65536.
    for (int32_t i = 2; i < 4200; ++i)
        put_numbered_token(w, i);
    for (int32_t i = 2; i < 4200; ++i)
        expect_numbered_token(r, i);
}

TEST_F(EntrySessions, DeletingStorageFreesTheEntry)
{
    Session* w = keep(session_create(kSessionFileEntry, 1));
    ASSERT_TRUE(w);
    put_numbered_token(w, 7);
    session_flush(w);
    ASSERT_EQ(session_file_used_count(file_), 1);
    session_delete_storage(w);
    EXPECT_EQ(session_file_used_count(file_), 0);
}

TEST_F(EntrySessions, FileItemsGoOnlyIntoSessionFileSessions)
{
    Session* w = keep(session_create(kSessionFileEntry, 1));
    Session* stream = keep(session_open(kSessionNetworkStream, 0, 0, nullptr));
    ASSERT_TRUE(w && stream);
    const int16_t value = 0x0102;
    EXPECT_FALSE(session_file_put_item(stream, &value, 2, kItemWords16));
    ASSERT_TRUE(session_file_put_item(w, &value, 2, kItemWords16));
    const int16_t entry = w->entry;
    session_flush(w);
    Session* r = keep(session_open(kSessionFileEntry, entry, 1, nullptr));
    ASSERT_TRUE(r);
    uint8_t stored[2];
    // Read back as plain bytes, the word shows its stored order: high byte first, whatever the
    // host's own order.
    ASSERT_EQ(session_get_bytes(r, stored, 2, kItemBytes), kSessionReadDone);
    EXPECT_EQ(stored[0], 0x01);
    EXPECT_EQ(stored[1], 0x02);
}

TEST_F(EntrySessions, NoSessionFileNoEntrySession)
{
    // Only the registration is cleared; the file stays on the open list, where TearDown finds it.
    session_library_files().session_file = nullptr;
    EXPECT_EQ(session_create(kSessionFileEntry, 1), nullptr);
    EXPECT_EQ(session_open(kSessionFileEntry, 0, 1, nullptr), nullptr);
}

} // namespace
