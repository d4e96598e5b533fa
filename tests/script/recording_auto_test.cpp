// The automatic recording in the session file, and the purge of old ones.
#include "script/recording_auto.h"

#include "script/recording.h"
#include "script/script_token.h"
#include "script/session.h"
#include "script/session_file.h"

#include "shell/alerts.h"

#include "tests/support/default_folder.h"

namespace {

// Runs the automatic recording against a session file made for the test: it is opened, given one
// command, ended by closing the script system, then read back token by token. The fixture leaves
// the library kind at resource chunks and merely hands over the session file, so a recording that
// lands in an entry has picked that file by itself. The purge is tested on entries made by hand,
// with the current time passed in.
class AutoRecording : public DefaultFolderTest {
  protected:
    void SetUp() override
    {
        DefaultFolderTest::SetUp();
        ASSERT_TRUE(session_file_create(Counted("Scripts"), volume_, dir_));
        open_file();
        session_list_reset();
        recording_state() = RecordingState{};
        net_recording_state() = NetRecordingState{};
        clear_alert_log();
    }
    void TearDown() override
    {
        close_script_system();
        session_library_files() = {};
    }
    void open_file()
    {
        file_ = session_file_open(Counted("Scripts"), volume_, dir_, kOktPermReadWrite);
        ASSERT_NE(file_, nullptr);
        session_library_files() = {kSessionResourceChunks, -1, -1, file_};
    }

    SessionFile* file_ = nullptr;
};

TEST_F(AutoRecording, RecordsEveryCommandUntilTheScriptSystemCloses)
{
    open_auto_record_session();
    Session* s = auto_record_session();
    ASSERT_NE(s, nullptr);
    // The masked compare demands all of the bits 0x0400, 0x0040 and 0x0002; a plain truth test
    // would pass with one of them.
    EXPECT_EQ(s->flags & 0x0442, 0x0442);
    // Copied now, because the session is gone once the script system closes.
    const int16_t entry = s->entry;
    EXPECT_TRUE(session_file_entry_flags(file_, entry) & kEntryAutomaticRecording);
    uint8_t name[32];
    session_file_copy_entry_name(file_, entry, name);
    EXPECT_GT(name[0], 0);
    // The library itself stays what it was.
    EXPECT_EQ(session_library_files().kind, kSessionResourceChunks);

    record_param16(55, 1); // no user recording: the command still lands here
    close_script_system();
    EXPECT_EQ(auto_record_session(), nullptr);
    EXPECT_TRUE(open_session_files().empty());

    // close_script_system closed the session file, so file_ is stale until this call replaces it
    // and points the library at the new one.
    open_file();
    Session* r = session_open(kSessionFileEntry, entry, 1, nullptr);
    ASSERT_TRUE(r);
    std::vector<int16_t> ids;
    ScriptToken h;
    while (session_get_bytes(r, &h, sizeof h, kItemHeader) == kSessionReadDone) {
        ids.push_back(h.id);
        // Without the skip the next header would be read out of this token's payload.
        ASSERT_TRUE(session_skip_payload(r, h));
    }
    // The initial state (on by default): the random states (105), the tool
    // (42) and preserve transparency (6) before the command.
    EXPECT_EQ(ids, (std::vector<int16_t>{263, 13, 11, 105, 4, 6, 6, 5, 5, 5, 6, 42, 6, 320, 7, 7, 6, 12}));
    EXPECT_FALSE(session_file_entry_flags(file_, entry) & kEntryOpenForWriting);
    session_close(r);
    session_free(r);
}

TEST_F(AutoRecording, WithoutASessionFileTheRunGoesOnWithoutIt)
{
    session_library_files().session_file = nullptr;
    open_auto_record_session();
    EXPECT_EQ(auto_record_session(), nullptr);
    ASSERT_EQ(alert_log().size(), 1u);
    EXPECT_EQ(alert_log()[0].index, 11);
}

TEST_F(AutoRecording, PurgeDeletesOnlyAutomaticEntriesOlderThanTheKeptDays)
{
    Session* automatic = session_create(kSessionFileEntry, 1);
    Session* named = session_create(kSessionFileEntry, 1);
    ASSERT_TRUE(automatic && named);
    const int16_t a = automatic->entry, b = named->entry;
    // The two entries are made together and hardly differ in age, so this flag is what tells them
    // apart for the purge.
    session_file_set_entry_flags(file_, a, kEntryAutomaticRecording);
    session_flush(automatic);
    session_flush(named);
    session_free(automatic);
    session_free(named);
    const uint32_t made = session_file_entry_time(file_, a);
    ASSERT_GT(made, 0u);
    const uint32_t hour = 3600;

    struct Case {
        uint32_t now;
        int16_t keep_days;
        int16_t used_after;
    };
    // The cases share the same two entries, so the one that deletes comes last. With one day kept,
    // 23 hours is too young and 25 hours is past the 24; with two days kept, 47 hours is still
    // short of 48.
    for (const Case& c : {Case{made + 23 * hour, 1, 2}, Case{made + 23 * hour, 0, 2},
                          Case{made + 47 * hour, 2, 2}, Case{made + 25 * hour, 1, 1}}) {
        purge_auto_recordings(file_, c.now, c.keep_days);
        EXPECT_EQ(session_file_used_count(file_), c.used_after)
            << c.now - made << " s, " << c.keep_days << " days";
    }
    EXPECT_EQ(session_file_nth_used_entry(file_, 0), b); // the named one is never purged
}

} // namespace
