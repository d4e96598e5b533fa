// Naming and storing a finished recording through dialog 58 on the headless
// backend, the Record command and the recording half of Stop, and what a
// recording starts with.
#include "script/recording_control.h"

#include "layers/floater_attributes.h"
#include "platform/okt_resfile.h"
#include "script/brush_look.h"
#include "script/script_library_scripts.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/okt_alerts.h"
#include "platform/okt_controls.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_headless.h"
#include "platform/okt_input.h"
#include "platform/okt_resources.h"
#include "raster/engine_random.h"
#include "script/player.h"
#include "script/player_controls.h"
#include "script/recording.h"
#include "script/recording_auto.h"
#include "script/recording_state_services.h"
#include "script/script_registry.h"
#include "script/script_token.h"
#include "script/session.h"
#include "script/session_file.h"
#include "script/state_binding.h"
#include "shell/alerts.h"
#include "shell/general_prefs.h"
#include "shell/menu_state.h"
#include "shell/toolbox.h"
#include "tests/platform/window_test_support.h"
#include "tests/script/state_binding_fakes.h"
#include "tests/support/default_folder.h"
#include "tests/support/open_resource_files.h"
#include "tests/support/silent_alerts.h"
#include "toolkit/random.h"

namespace {

using window_test::kScreen;
using window_test::Script;

using Bytes = std::vector<uint8_t>;

// Drives the naming of recordings and brush looks from start to stored result by posting keys to
// modal dialogs. A test sets up a Script of steps first and then makes the call that opens the
// dialog; the steps run while that call waits, and type names or answer alerts. Afterwards the
// test looks up the stored entry or chunk and compares its token ids. The library description, the
// recording state and the alert log are shared globals, so the fixture sets them before each test,
// and a test that points the library elsewhere puts it back before closing its file.
void press_key(uint8_t keycode, uint8_t character)
{
    OktHeadlessPostKey(keycode, character, 0, true);
    OktHeadlessPostKey(keycode, character, 0, false);
}
// Posts the same key code for every letter and varies the character alone, which is enough because
// the name field takes its text from the character.
void type(const std::string& text)
{
    for (char c : text)
        press_key(kOktKeyA, uint8_t(c));
}
void press_return()
{
    press_key(kOktKeyReturn, kOktCharReturn);
}
void press_escape()
{
    press_key(kOktKeyEscape, kOktCharEscape);
}
// One press removes a whole selection, so erase(1) clears a selected preset but takes a single
// letter off a name that was typed.
void erase(int n)
{
    for (int i = 0; i < n; ++i)
        press_key(kOktKeyBackspace, kOktCharBackspace);
}

// The cast holds only while a dialog is the front window, so this and the item helpers below
// belong inside Script steps.
OktDialogRecord* front_dialog()
{
    return static_cast<OktDialogRecord*>(OktFrontWindow());
}
OktHandle item(int16_t n)
{
    OktHandle handle = nullptr;
    int16_t kind = 0;
    OktGetDialogItem(front_dialog(), n, &kind, &handle, nullptr);
    return handle;
}
// Item 3 is the name field. Its text comes as a counted string: for "Sky" text[0] is 3 and the
// letters start at text[1].
std::string name_field()
{
    uint8_t text[256];
    OktGetDialogItemText(item(3), text);
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}
// Item 1 is the OK button; for a control the item handle is the control record itself, hence the
// cast.
uint8_t ok_hilite()
{
    return reinterpret_cast<OktControl*>(item(1))->hilite;
}
std::string counted(const uint8_t* text)
{
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

// A session-file script library on the headless backend, with the program's
// resources (dialog 58, alert 83, string list 1) in the chain.
class RecordingControl : public DefaultFolderTest {
  protected:
    void SetUp() override
    {
        DefaultFolderTest::SetUp();
        OktSetBackend(OktMakeHeadlessBackend(kScreen));
        OktHeadlessResetEvents();
        OktHeadlessResetWindows();
        OktHeadlessResetAlertStage();
        // Set before the standard resources are opened, and taken out of the environment again in
        // TearDown so that it does not reach later tests.
        setenv("LUMARTI_RESOURCE_DIR", LUMARTI_RUNTIME_DIR, 1);
        ASSERT_EQ(OktOpenStandardResources(), kOktNoErr);
        ASSERT_TRUE(script_init_handlers());
        ASSERT_TRUE(session_file_create(Counted("Scripts"), volume_, dir_));
        file_ = session_file_open(Counted("Scripts"), volume_, dir_, kOktPermReadWrite);
        ASSERT_NE(file_, nullptr);
        // With this kind a new recording becomes an entry of file_; tests of resource libraries
        // replace the whole description.
        session_library_files() = {kSessionFileEntry, -1, -1, file_};
        recording_state() = RecordingState{};
        user_recording() = UserRecording{};
        clear_alert_log();
    }
    void TearDown() override
    {
        // The hook goes first, so that no leftover step can run while the rest is taken down.
        OktHeadlessSetIdleHook(nullptr);
        // Sessions and the library description let go of the file before it is closed below. The
        // close needs file_ to be open, so a test that closes the file has to open it again.
        session_list_reset();
        session_library_files() = {};
        session_file_close(file_);
        close_open_resource_files();
        unsetenv("LUMARTI_RESOURCE_DIR");
        OktHeadlessResetWindows();
        OktHeadlessResetEvents();
        OktSetPort(nullptr);
        OktSetBackend(nullptr);
        clear_alert_log();
    }
    // A finished script in the library under `name`; its entry.
    int16_t stored_script(const uint8_t* name)
    {
        Session* s = session_create(kSessionFileEntry, 1);
        EXPECT_NE(s, nullptr);
        EXPECT_TRUE(session_put_token(s, 35));
        session_flush(s);
        // The entry number is read before the session is freed; the entry itself stays in the file
        // and can be renamed without a session.
        const int16_t entry = s->entry;
        session_free(s);
        session_file_rename_entry(file_, entry, name);
        return entry;
    }
    // An empty resource file in the folder, open for writing.
    int16_t resource_library()
    {
        Bytes empty;
        EXPECT_EQ(OktSerializeResFile(OktResFileModel{}, empty), OktResFileStatus::Ok);
        EXPECT_TRUE(write_file_bytes(root_ + "/library.rsr", empty.data(), empty.size()));
        const int16_t ref = OktOpenResFile((root_ + "/library.rsr").c_str(), kOktResReadWrite);
        EXPECT_GT(ref, 0);
        return ref;
    }
    // A stored chunk chain of `type` named `name`; its first id.
    static int16_t stored_chunks(int16_t type, OktResType first, const uint8_t* name)
    {
        Session* s = session_create(kSessionResourceChunks, type);
        EXPECT_NE(s, nullptr);
        EXPECT_TRUE(session_put_token(s, 35));
        session_flush(s);
        const int16_t id = s->first_chunk_id;
        session_free(s);
        // OktGet1Resource searches the current resource file, so the library must be the current
        // one when this helper is called.
        OktSetResInfo(OktGet1Resource(first, id), id, name);
        return id;
    }
    static int16_t count_in(int16_t ref, OktResType type)
    {
        // OktCount1Resources counts in the current file alone, so ref is made current for the
        // count and the former file is put back for the caller.
        const int16_t saved = OktCurResFile();
        OktUseResFile(ref);
        const int16_t n = OktCount1Resources(type);
        OktUseResFile(saved);
        return n;
    }
    // Reads a stored script back as its token ids, leaving out the payloads. For
    // kSessionResourceChunks the argument entry is the first chunk id instead. If the session
    // can't be opened, the test is marked as failed and the list is empty.
    std::vector<int16_t> token_ids(int16_t entry, int16_t kind = kSessionFileEntry, int16_t type = 1)
    {
        std::vector<int16_t> ids;
        Session* r = session_open(kind, entry, type, nullptr);
        EXPECT_NE(r, nullptr);
        ScriptToken h;
        while (r != nullptr && session_get_bytes(r, &h, sizeof h, kItemHeader) == kSessionReadDone) {
            ids.push_back(h.id);
            EXPECT_TRUE(session_skip_payload(r, h));
        }
        if (r != nullptr) {
            session_close(r);
            session_free(r);
        }
        return ids;
    }

    SessionFile* file_ = nullptr;
};

TEST_F(RecordingControl, TheNameDialogDimsOkWhileEmptyAndRefusesLongNames)
{
    std::vector<std::string> seen;
    bool menus_off = false;
    Script script({
        [&] {
            seen.push_back(name_field());
            // Sampled inside the step, because the menus are enabled again by the time
            // ask_script_name returns.
            menus_off = menus_disabled_for_modal();
            EXPECT_EQ(ok_hilite(), kOktControlActive);
            erase(1); // the preset text is selected: one key clears it
        },
        [&] {
            seen.push_back(name_field());
            EXPECT_EQ(ok_hilite(), kOktControlInactive);
            type(std::string(16, 'a')); // in halves: the event queue holds 64 events
        },
        [&] {
            // A key press is two events, so 16 letters and Return make 34. All 32 letters with
            // Return would make 66, more than the 64 the queue holds.
            type(std::string(16, 'a'));
            press_return();
        },
        [&] {
            // Alert 335 was shown, and the dialog stayed with the name.
            seen.push_back(name_field());
            // Takes the name from 32 letters to 31, the longest that is accepted, so this Return
            // closes the dialog.
            erase(1);
            press_return();
        },
    });
    uint8_t name[256] = {};
    ASSERT_TRUE(ask_script_name(name));
    EXPECT_EQ(counted(name), std::string(31, 'a'));
    EXPECT_EQ(seen, (std::vector<std::string>{"Untitled", "", std::string(32, 'a')}));
    // No LiveAlerts here: the alert is logged and needs no key of its own, which is why no step
    // answers it.
    ASSERT_EQ(alert_log().size(), 1u);
    EXPECT_EQ(alert_log()[0].index, 335);
    EXPECT_TRUE(menus_off);
    EXPECT_FALSE(menus_disabled_for_modal());
}

TEST_F(RecordingControl, ReplacingAScriptAsksFirstAndCancelAsksForAnotherName)
{
    const LiveAlerts live_alerts; // the user answers the replace alert
    const int16_t old_entry = stored_script(Counted("Sky"));
    // False leaves out the initial state, so the token list checked below is just header, command
    // and end.
    Session* s = start_recording(false);
    ASSERT_NE(s, nullptr);
    // Noted before stop_recording, after which s is not used again.
    const int16_t entry = s->entry;
    record_token(35);
    Script script({
        [] {
            type("Sky");
            press_return();
        },
        [] { press_escape(); }, // alert 83: Cancel goes back to the name
        [] {
            type("Sky");
            press_return();
        },
        [] { press_return(); }, // alert 83: Replace
    });
    stop_recording(s);
    // All four steps must have run: name, Cancel, name again, Replace. A lower count would mean
    // that one of the two alerts never came up.
    EXPECT_EQ(Script::played(), 4u);
    // The name now leads to the new entry, and the count of 1 shows that the old one was deleted
    // rather than left without a name.
    EXPECT_EQ(session_file_find_entry(file_, Counted("Sky")), entry);
    EXPECT_EQ(session_file_used_count(file_), 1);
    EXPECT_NE(entry, old_entry);
    // Token 35 is the recorded command; the closing 12 is added by stop_recording.
    EXPECT_EQ(token_ids(entry), (std::vector<int16_t>{263, 13, 11, 35, 12}));
    EXPECT_TRUE(alert_log().empty());
}

TEST_F(RecordingControl, CancellingTheNameDeletesTheRecording)
{
    (void)stored_script(Counted("Kept"));
    Session* s = start_recording(false);
    ASSERT_NE(s, nullptr);
    // The recording has its entry from the start, before it has a name, so cancelling must delete
    // something that already exists.
    ASSERT_EQ(session_file_used_count(file_), 2);
    Script script({[] { press_escape(); }});
    stop_recording(s);
    EXPECT_EQ(session_file_used_count(file_), 1);
    EXPECT_GE(session_file_find_entry(file_, Counted("Kept")), 0);
}

TEST_F(RecordingControl, RecordAndStopDriveTheRecordingState)
{
    std::vector<std::string> log;
    LoggingControl button(log, "rec");
    bind_state_object(true, kStateScriptRecording, &button);
    // With no recording running the command reports false, so its caller can tell that there was
    // nothing to stop.
    EXPECT_FALSE(stop_recording_command());

    toggle_recording();
    ASSERT_EQ(user_recording().recording, 1);
    ASSERT_NE(user_recording().session, nullptr);
    record_token(35);
    Script script({[] {
        erase(1);
        type("Walk");
        press_return();
    }});
    EXPECT_TRUE(stop_recording_command());
    EXPECT_EQ(user_recording().recording, 0);
    EXPECT_EQ(user_recording().session, nullptr);
    // The menu item must read as the start command again once the recording has ended.
    EXPECT_EQ(counted(script_menu_first_item()), "Record");
    const int16_t entry = session_file_find_entry(file_, Counted("Walk"));
    ASSERT_GE(entry, 0);
    // Checks the last token alone: 12 shows that the recording was properly ended before it was
    // stored.
    EXPECT_EQ(token_ids(entry).back(), 12);
    // One change to on and one to off: a repeated notice would add a line and fail the compare.
    EXPECT_EQ(log, (std::vector<std::string>{"rec flag 1 now", "rec flag 0 now"}));
    // button is a local, so it is unbound before it goes out of scope; otherwise the binding would
    // keep a dangling pointer.
    bind_state_object(false, kStateScriptRecording, &button);
}

TEST_F(RecordingControl, TheRecordCommandAgainEndsTheRecording)
{
    toggle_recording();
    ASSERT_EQ(user_recording().recording, 1);
    Script script({[] { press_escape(); }});
    // The second toggle takes the same way through the name dialog as Stop, and Escape there
    // leaves the library empty.
    toggle_recording();
    EXPECT_EQ(user_recording().recording, 0);
    EXPECT_EQ(session_file_used_count(file_), 0);
}

// With the initial state the random states, the tool and preserve
// transparency follow the header, each as its own token.
TEST_F(RecordingControl, TheInitialStateFollowsTheHeader)
{
    // Values that are easy to find in the bytes: 777 is 0x0309 and 4242 is 0x1092, both in the
    // payload of token 105 below. The tool 3 and the transparency 1 end tokens 42 and 6 (x127).
    g_randomState = 777;
    g_randomSeeded = 1;
    brush_random_set_seed(4242);
    current_tool = 3;
    set_preserve_transparency(1);
    Session* s = start_recording(true);
    ASSERT_NE(s, nullptr);
    const int16_t entry = s->entry;
    // Flushed and freed without stop_recording, so no name is asked for and the token list below
    // has no closing 12.
    session_flush(s);
    session_free(s);
    // Put back before reading, so the 1 and the 3 found below can come from the stored bytes
    // alone, and later tests start from 0.
    set_preserve_transparency(0);
    current_tool = 0;
    Session* r = session_open(kSessionFileEntry, entry, 1, nullptr);
    ASSERT_NE(r, nullptr);
    Bytes all(4096);
    int32_t size = 0;
    // Reads byte by byte until the session has no more or the buffer is full, so size is the exact
    // length stored if that is below 4096.
    while (size < int32_t(all.size()) &&
           session_get_bytes(r, &all[size_t(size)], 1, kItemBytes) == kSessionReadDone)
        ++size;
    session_close(r);
    session_free(r);
    // 263 (10), 13 (8 + the artist), 11 (22), then the state (the current
    // variant, no library open: three empty names; the paper settings; the
    // nozzle's brush grid option), the wind direction and the two colours
    // (black and white at start).
    const Bytes tail = {0x00, 0x69, 0, 0,    0, 0, 0, 16, 0, 0,    0x03, 0x09, 0, 0, 0x10, 0x92, // 105
                        0x00, 0x04, 0, 0,    0, 0, 0, 14, 0, 0,    0,    0,    0, 0,             // 4
                        0x00, 0x06, 0, 0x04, 0, 0, 0, 10, 0, 0,                                  // 6, x4
                        0x00, 0x06, 0, 0x97, 0, 0, 0, 10, 0, 0,                                  // 6, x151
                        0x00, 0x05, 0, 0x07, 0, 0, 0, 12, 0, 1,    0,    0,                      // 5, x7
                        0x00, 0x05, 0, 0x7D, 0, 0, 0, 12, 0, 0,    0x80, 0,                      // 5, x125
                        0x00, 0x05, 0, 0x7C, 0, 0, 0, 12, 0, 1,    0,    0,                      // 5, x124
                        0x00, 0x06, 0, 0x37, 0, 0, 0, 10, 0, 0,                                  // 6, x55
                        0x00, 0x2A, 0, 0,    0, 0, 0, 10, 0, 3,                                  // 42
                        0x00, 0x06, 0, 0x7F, 0, 0, 0, 10, 0, 1,                                  // 6, x127
                        0x01, 0x40, 0, 0,    0, 0, 0, 12, 0, 0,    0,    0,                      // 320, wind
                        0x00, 0x07, 0, 1,    0, 0, 0, 12, 0, 0,    0,    0,                      // 7 primary
                        0x00, 0x07, 0, 0,    0, 0, 0, 12, 0, 0xFF, 0xFF, 0xFF}; // 7 secondary
    // The compare below counts back from the end, because the artist in token 13 makes the start
    // vary in length. A shorter script would put its first iterator before the buffer, so the test
    // must stop here. In tail the length field includes the 8 header bytes: token 105 says 16 for
    // 8 bytes of payload.
    ASSERT_GE(size, int32_t(tail.size()));
    EXPECT_EQ(Bytes(all.begin() + (size - int32_t(tail.size())), all.begin() + size), tail);
    EXPECT_EQ(token_ids(entry),
              (std::vector<int16_t>{263, 13, 11, 105, 4, 6, 6, 5, 5, 5, 6, 42, 6, 320, 7, 7}));
}

TEST_F(RecordingControl, InAResourceLibraryTheFirstChunkIsNamedAndGetsItsIcon)
{
    const int16_t ref = resource_library();
    // start_recording follows the library kind, so the same calls as before now write chunks into
    // ref.
    session_library_files() = {kSessionResourceChunks, ref, -1, nullptr};
    const int16_t old_id = stored_chunks(kPlayerScript, OktFourCC("RECS"), Counted("Sky"));
    Session* s = start_recording(false);
    ASSERT_NE(s, nullptr);
    Script script({[] {
                       type("Sky");
                       press_return();
                   },
                   [] { press_return(); }}); // alert 83: Replace
    stop_recording(s);
    const int16_t id = find_named_chunk(ref, OktFourCC("RECS"), Counted("Sky"));
    EXPECT_GE(id, 0);
    EXPECT_NE(id, old_id);
    // One chunk in all: the old script's was removed, and this short recording fits into its first
    // chunk.
    EXPECT_EQ(count_in(ref, OktFourCC("RECS")), 1);
    EXPECT_EQ(count_in(ref, OktFourCC("SESP")), 1);
    // Nothing was recorded in between, so the end token follows the header directly.
    EXPECT_EQ(token_ids(id, kSessionResourceChunks), (std::vector<int16_t>{263, 13, 11, 12}));
    // The library goes back to the session file first, so that it never refers to a closed
    // resource file.
    session_library_files() = {kSessionFileEntry, -1, -1, file_};
    OktCloseResFile(ref);
}

TEST_F(RecordingControl, QuittingNamesTheUserRecordingBeforeTheFilesClose)
{
    toggle_recording();
    ASSERT_EQ(user_recording().recording, 1);
    record_token(35);
    Script script({[] {
        type("Last");
        press_return();
    }});
    // Opens the name dialog itself, so the Script has to be in place before this call. The
    // recording can be stored under its name because the session file is closed after that.
    close_script_system();
    EXPECT_EQ(user_recording().recording, 0);
    EXPECT_TRUE(open_session_files().empty());
    // Opening the file again checks what was really written, and also gives TearDown an open file
    // to close.
    file_ = session_file_open(Counted("Scripts"), volume_, dir_, kOktPermReadWrite);
    ASSERT_NE(file_, nullptr);
    const int16_t entry = session_file_find_entry(file_, Counted("Last"));
    ASSERT_GE(entry, 0);
    // token_ids opens entries through the library, which must therefore hold the new file_
    // pointer.
    session_library_files() = {kSessionFileEntry, -1, -1, file_};
    // The Record command starts with the initial state (on by default).
    EXPECT_EQ(token_ids(entry),
              (std::vector<int16_t>{263, 13, 11, 105, 4, 6, 6, 5, 5, 5, 6, 42, 6, 320, 7, 7, 35, 12}));
}

// A look is version mark, version and the current state, stored under a
// name; a look of that name is replaced only after alert 95 agrees.
TEST_F(RecordingControl, ABrushLookIsCapturedAndReplacesAnotherOnlyWhenAgreed)
{
    const LiveAlerts live_alerts; // the user answers the replace alert
    const int16_t ref = resource_library();
    // Looks have a library field of their own; the kind stays at session-file entries, and the
    // check after the capture makes sure that it was not changed for good.
    session_library_files().brush_look_library = ref;
    (void)stored_chunks(kPlayerBrushLook, OktFourCC("BLKS"), Counted("Soft"));
    Script script({[] {
                       type("Soft");
                       press_return();
                   },
                   [] { press_escape(); }, // alert 95: another name
                   [] {
                       type("Soft");
                       press_return();
                   },
                   [] { press_return(); }}); // alert 95: Replace
    uint8_t name[256] = {};
    int16_t id = -1;
    ASSERT_TRUE(capture_brush_look(name, &id));
    EXPECT_EQ(Script::played(), 4u);
    EXPECT_EQ(counted(name), "Soft");
    // The id handed back must be the one that the name now leads to, not that of the look it
    // replaced.
    EXPECT_EQ(find_named_chunk(ref, OktFourCC("BLKS"), Counted("Soft")), id);
    EXPECT_EQ(count_in(ref, OktFourCC("BLKS")), 1);
    // Unlike a recording, a look has no random states (105), no colours (7) and no end token (12).
    EXPECT_EQ(token_ids(id, kSessionResourceChunks, kPlayerBrushLook),
              (std::vector<int16_t>{132, 263, 4, 6, 6, 5, 5, 5, 6, 42, 6, 320}));
    EXPECT_EQ(session_library_files().kind, kSessionFileEntry);

    // The four steps above are used up, so a second Script serves this capture. Cancelling returns
    // false and must leave the count at 1, with no unnamed look behind.
    Script cancel({[] { press_escape(); }});
    EXPECT_FALSE(capture_brush_look(name, &id));
    EXPECT_EQ(count_in(ref, OktFourCC("BLKS")), 1);
    // Cleared before the file closes, for the same reason as in the resource library test.
    session_library_files().brush_look_library = -1;
    OktCloseResFile(ref);
}

} // namespace
