// Starting scripts of the session-file library: by a key, in movie mode, and
// the main loop's replay of the collaboration from the reader that follows
// the automatic recording; the script options dialog driven through the
// headless backend.
#include "script/playback_commands.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/okt_backend.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_headless.h"
#include "platform/okt_input.h"
#include "platform/okt_resources.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "script/playback_library.h"
#include "script/player.h"
#include "script/player_controls.h"
#include "script/recording.h"
#include "script/recording_control.h"
#include "script/script_icons.h"
#include "script/script_library.h"
#include "script/script_manager_dialog.h"
#include "script/script_options_dialog.h"
#include "script/script_registry.h"
#include "script/script_token.h"
#include "script/session.h"
#include "script/session_file.h"
#include "shell/alerts.h"
#include "shell/front_document.h"
#include "tests/platform/window_test_support.h"
#include "tests/raster/tile_store_fixture.h"
#include "tests/script/script_library_fixture.h"
#include "tests/support/default_folder.h"
#include "tests/support/open_resource_files.h"

// The helpers' names are common ones: a namespace of the file's own keeps
// them apart from its neighbours' in a unity build.
namespace playback_commands_test {
namespace {

// Filled by play_marker, a plain function with no fixture to write into, so the list sits at file
// scope and PlaybackCommands::SetUp empties it before each test. Its size tells how many tokens
// have run so far, which is how the tests tell a played token from one that is still waiting.
std::vector<int16_t> g_played; // ids of the tokens the marker handler ran

// Stands in for a real command under the id that SetUp finds free. Running it leaves only a trace
// in g_played, so a test can store any number of these tokens without needing a picture or a
// brush.
uint8_t play_marker(ScriptOp op, Session* session, ScriptToken* header, ScriptContext, int16_t)
{
    // The other operations succeed without touching the session or the list, so only a real
    // execution counts.
    if (op != kScriptOpExecute)
        return 1;
    // The session must end up at the next header, or the following step would read payload bytes
    // as a token. A token whose payload cannot be skipped fails here and is not recorded.
    if (!session_skip_payload(session, *header))
        return 0;
    g_played.push_back(header->id);
    return 1;
}

// The input a user gives while the code under test waits.
using IdleSteps = window_test::Script;

// Builds a step rather than posting at once: the press and release are queued only when the
// waiting code reaches that step.
std::function<void()> key_press(uint8_t keycode, uint8_t character)
{
    // The codes are copied, because the step runs after this function has returned.
    return [=] {
        OktHeadlessPostKey(keycode, character, 0, true);
        OktHeadlessPostKey(keycode, character, 0, false);
    };
}

// Gives each test a fresh script library in a temporary folder, a headless screen and one free
// token id. The playback, recording and library states are process-wide, so SetUp resets them and
// TearDown has to leave no player, session or file behind for the next test.
class PlaybackCommands : public DefaultFolderTest {
  protected:
    void SetUp() override
    {
        // The handlers come first because the search for a free marker id below reads the registry
        // they fill.
        ASSERT_TRUE(script_init_handlers());
        DefaultFolderTest::SetUp();
        OktSetBackend(OktMakeHeadlessBackend(OktPoint{400, 640}));
        OktHeadlessResetEvents();
        OktHeadlessResetWindows();
        ASSERT_TRUE(session_file_create(Counted("Scripts"), volume_, dir_));
        file_ = session_file_open(Counted("Scripts"), volume_, dir_, kOktPermReadWrite);
        ASSERT_NE(file_, nullptr);
        // store_script passes no file to session_create and then renames the new entry in file_,
        // so the library has to name this same file.
        session_library_files() = {kSessionFileEntry, -1, -1, file_};
        session_list_reset();
        recording_state() = RecordingState{};
        net_recording_state() = NetRecordingState{};
        playback_state() = PlaybackState{};
        g_front_document = nullptr;
        clear_alert_log();
        g_played.clear();
        // Takes the first id from 300 up that has no handler and is not reserved; 0 means none was
        // found yet and keeps the loop going. Which id is free depends on the registry, so tests
        // compare with marker_ and never with a number.
        for (int16_t id = 300; id < kScriptTokenIdCount && marker_ == 0; ++id) {
            const ScriptTokenEntry* e = script_token_entry(id);
            if (e->handler == nullptr && !(e->registration_flags & kTokenReserved))
                marker_ = id;
        }
        ASSERT_NE(marker_, 0);
        register_script_token(marker_, play_marker, 0);
    }
    void TearDown() override
    {
        // Comes before the loop: the playback does not close a player whose session is still the
        // collaboration's reader, and the loop ends only when each call takes one player off.
        net_recording_state() = NetRecordingState{};
        while (playback_state().current_player)
            player_close(true);
        playback_state() = PlaybackState{};
        // Sessions a test left open are written and freed while their file is still open; the
        // files are closed after them.
        for (Session* s : made_) {
            session_flush(s);
            session_close(s);
            session_free(s);
        }
        session_library_files() = {};
        // Closing a file takes it off the list, so the front is always the next one to close.
        while (!open_session_files().empty())
            session_file_close(open_session_files().front());
        // The headless queues are emptied while their backend is still installed; removing it
        // comes last.
        OktHeadlessResetWindows();
        OktHeadlessResetEvents();
        OktSetBackend(nullptr);
    }

    // A token of the marker, `length` bytes long, into a session.
    void put_marker(Session* s, int32_t length = 8)
    {
        // The length counts the 8-byte header too. The default of 8 is a header alone, and 10
        // leaves 10 - 8 = 2 payload bytes; less than 8 would make the unsigned payload size wrap.
        const ScriptToken header{marker_, 0, length};
        ASSERT_TRUE(session_put_bytes(s, &header, sizeof header, kItemHeader));
        const std::vector<uint8_t> payload(size_t(length - 8), 0x5A);
        if (!payload.empty()) {
            ASSERT_TRUE(session_put_bytes(s, payload.data(), int32_t(payload.size()), kItemBytes));
        }
    }
    // A stored script of `tokens` markers; its entry index.
    int16_t store_script(const char* name, int tokens = 1)
    {
        // Writes the markers, flushes, and names the entry only afterwards, through the file. The
        // session is freed here, so it does not belong in made_.
        Session* s = session_create(kSessionFileEntry, kPlayerScript);
        EXPECT_NE(s, nullptr);
        // A function that returns a value cannot use ASSERT_NE, so the failure is recorded above
        // and the helper leaves by hand with -1.
        if (s == nullptr)
            return -1;
        for (int i = 0; i < tokens; ++i)
            put_marker(s);
        // Read now, because the session is gone by the time the entry is renamed and returned.
        const int16_t entry = s->entry;
        session_flush(s);
        session_free(s);
        session_file_rename_entry(file_, entry, Counted(name));
        return entry;
    }
    // Looks only at the top player; -1 stands for no player at all.
    static int16_t playing_entry()
    {
        const ScriptPlayer* p = playback_state().current_player;
        return p ? p->session->entry : int16_t(-1);
    }

    SessionFile* file_ = nullptr;
    int16_t marker_ = 0;
    // Sessions that stay open for the whole test, for TearDown to flush, close and free. A session
    // handed to a player does not go in here.
    std::vector<Session*> made_;
};

// The same, with the localized library open for the dialogs.
class WithDialogs : public PlaybackCommands {
  protected:
    void SetUp() override
    {
        PlaybackCommands::SetUp();
        // A missing library fails the test here, but TearDown still runs, which is why it checks
        // library_ before closing.
        library_ = OktOpenResFile(LUMARTI_RUNTIME_DIR "/LumartiIntl.rsr", kOktResReadOnly);
        ASSERT_GT(library_, 0) << OktResError();
    }
    void TearDown() override
    {
        if (library_ > 0)
            OktCloseResFile(library_);
        PlaybackCommands::TearDown();
    }
    // Clicks item `item` of the front dialog.
    static std::function<void()> click_item(int16_t item)
    {
        // The dialog does not exist yet when the step is built, so its window and the item's box
        // are looked up when the step runs. The box is relative to the window's content, hence the
        // added origin; 4 more pixels move the click off the item's edge.
        return [item] {
            auto* dialog = static_cast<OktDialogRecord*>(OktFrontWindow());
            OktRect box{};
            OktGetDialogItem(dialog, item, nullptr, nullptr, &box);
            const int16_t h = int16_t(dialog->contentRect.left + box.left + 4);
            const int16_t v = int16_t(dialog->contentRect.top + box.top + 4);
            OktHeadlessPostMouse(h, v, 1, true);
            OktHeadlessPostMouse(h, v, 1, false);
        };
    }
    int16_t library_ = 0;
};

// ---- Keys

struct KeyCase {
    const char* name;
    uint8_t keycode, character;
    int expected; // index into the stored scripts, -1: none starts
};

// A key belongs to a name that ends in a backslash and that character, in either case. For 'a'
// both index 1 and index 2 qualify and the lower one wins. "Fill" has no backslash, and "Paper\"
// has nothing after it, so not even the backslash key may start it.
const char* const kKeyScripts[] = {"Fill", "Fill\\A", "Blur\\a", "Tone\\B", "\\C", "Paper\\"};

const KeyCase kKeyCases[] = {
    {"LowerCaseLetterTakesTheFirstInIndexOrder", kOktKeyA, 'a', 1},
    {"UpperCaseLetter", kOktKeyA, 'A', 1},
    {"SecondScript", kOktKeyB, 'b', 3},
    {"NameOfBackslashAndKeyAlone", kOktKeyC, 'c', 4},
    {"NoScriptEndsInTheKey", kOktKeyX, 'x', -1},
    {"BackslashAloneMatchesNothing", kOktKeyBackslash, '\\', -1},
};

class ScriptKeys : public PlaybackCommands, public testing::WithParamInterface<KeyCase> {};

TEST_P(ScriptKeys, KeyStartsTheMatchingScriptOrBeepsOnce)
{
    // Holds the entry index of each stored name in the order of kKeyScripts, so that an expected
    // position can be turned into a library entry.
    std::vector<int16_t> entries;
    for (const char* name : kKeyScripts)
        entries.push_back(store_script(name));
    const KeyCase& c = GetParam();
    const int32_t beeps = OktHeadlessBeepCount();
    {
        // The input lives only as long as the call that waits for it, and is gone before the
        // checks.
        IdleSteps input({key_press(c.keycode, c.character)});
        play_script_by_key();
    }
    // With no match there is exactly one beep and the play state stays untouched.
    if (c.expected < 0) {
        EXPECT_EQ(OktHeadlessBeepCount(), beeps + 1);
        EXPECT_EQ(playback_state().current_player, nullptr);
        EXPECT_EQ(playback_state().playing, 0);
        return;
    }
    EXPECT_EQ(OktHeadlessBeepCount(), beeps);
    EXPECT_EQ(playing_entry(), entries[size_t(c.expected)]);
    EXPECT_EQ(playback_state().playing, 1);
    // The script holds a single marker, so one idle step must run exactly one token.
    playback_idle_step();
    EXPECT_EQ(g_played, (std::vector<int16_t>{marker_}));
}

// Each case's name becomes part of the test's name, so it has to be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Library, ScriptKeys, testing::ValuesIn(kKeyCases),
                         [](const testing::TestParamInfo<KeyCase>& param_info) {
                             return param_info.param.name;
                         });

TEST_F(PlaybackCommands, AKeyStopsThePlayingScriptBeforeItsOwnStarts)
{
    // None of its three tokens has run when the key arrives, so it is certainly still playing.
    const int16_t running = store_script("Long", 3);
    const int16_t keyed = store_script("Short\\S");
    ASSERT_TRUE(player_open(running, kPlayerScript));
    {
        IdleSteps input({key_press(kOktKeyS, 's')});
        play_script_by_key();
    }
    EXPECT_EQ(playing_entry(), keyed);
    // No player lies beneath the new one: the running script was closed, not merely covered.
    EXPECT_EQ(playback_state().current_player->previous, nullptr);
}

// ---- Synchronous playback between tokens

TEST_F(PlaybackCommands, WindowsNobodyRedrawsDoNotHoldUpTheNextToken)
{
    // Two windows wait for their first update; no window object answers it.
    static const uint8_t kTitle[] = "\x05Title";
    // The spans 20 to 220 and 260 to 460 do not meet, so neither window hides the other and both
    // keep an update pending.
    const OktRect first{60, 20, 160, 220}, second{80, 260, 200, 460};
    ASSERT_NE(OktNewCWindow(nullptr, &first, kTitle, true, kOktDocumentProc, kOktInFront, true, 0), nullptr);
    ASSERT_NE(OktNewCWindow(nullptr, &second, kTitle, true, kOktDocumentProc, kOktInFront, true, 0), nullptr);
    ASSERT_TRUE(player_open(store_script("Two", 2), kPlayerScript));
    // Two tokens give two successful steps; the third finds the end of the script and answers
    // false. Both markers must have run although the windows were never redrawn.
    EXPECT_TRUE(player_step(playback_state().current_player, true));
    EXPECT_TRUE(player_step(playback_state().current_player, true));
    EXPECT_FALSE(player_step(playback_state().current_player, true));
    EXPECT_EQ(g_played, (std::vector<int16_t>{marker_, marker_}));
}

// ---- Movie mode

TEST_F(PlaybackCommands, MovieModeWithoutAPictureRefusesToStart)
{
    const int16_t entry = store_script("Frames");
    // SetUp left no front document, so turning the mode on is all it takes to be refused. The
    // refusal must come before any player or running flag is set.
    playback_state().movie_mode = 1;
    EXPECT_FALSE(player_open(entry, kPlayerScript));
    ASSERT_EQ(alert_log().size(), 1u);
    EXPECT_EQ(alert_log()[0].index, kAlertNeedsPicture);
    EXPECT_EQ(playback_state().current_player, nullptr);
    EXPECT_EQ(playback_state().playing, 0);
    EXPECT_EQ(recording_state().playback_running, 0);

    // Out of movie mode the same script starts.
    playback_state().movie_mode = 0;
    // The same entry opens now, so the refusal left the stored script usable.
    EXPECT_TRUE(player_open(entry, kPlayerScript));
}

// ---- Stop

TEST_F(WithDialogs, StopEndsTheUserRecordingFirstAndThePlaybackNext)
{
    // Playback and recording are both active from here on, so each stop has a choice of what to
    // end.
    ASSERT_TRUE(player_open(store_script("Long", 2), kPlayerScript));
    user_recording().session = start_recording(false);
    ASSERT_NE(user_recording().session, nullptr);
    user_recording().recording = 1;
    {
        // The empty first step lets one wait pass before Escape answers the question for a name.
        IdleSteps input({[] {}, key_press(kOktKeyEscape, kOktCharEscape)}); // no name: not kept
        stop_command(true);
    }
    EXPECT_EQ(user_recording().recording, 0);
    EXPECT_EQ(user_recording().session, nullptr);
    // The first stop went no further than the recording; the player is still there and still
    // playing.
    EXPECT_NE(playback_state().current_player, nullptr);
    EXPECT_EQ(playback_state().playing, 1);

    // With no recording left, the same call now ends the player, and it needs no input.
    stop_command(true);
    EXPECT_EQ(playback_state().current_player, nullptr);
    EXPECT_EQ(playback_state().playing, 0);
}

// ---- The script's icon when it closes

enum class IconBefore : uint8_t { None, AllWhite, Own };

struct IconCase {
    const char* name;
    IconBefore before;
    bool picture;
    bool takes_picture; // the entry's icon is the picture's afterwards
};

// An all-white icon counts as no icon, so it is replaced like a missing one, while any other icon
// survives. Without a front picture there is nothing to take, and the entry stays without an icon.
const IconCase kIconCases[] = {
    {"NoIconTakesThePicture", IconBefore::None, true, true},
    {"AllWhiteIconTakesThePicture", IconBefore::AllWhite, true, true},
    {"OwnIconIsKept", IconBefore::Own, true, false},
    {"NoPictureLeavesNoIcon", IconBefore::None, false, false},
};

// A session-file library beside a started tile cache and a 32 x 128 front
// picture of one colour.
class ScriptIconOnClose : public TileStoreTest, public testing::WithParamInterface<IconCase> {
  protected:
    // Repeats the library setup of PlaybackCommands because this fixture builds on the tile cache
    // instead. The cache has to be started before the picture is made.
    void SetUp() override
    {
        TileStoreTest::SetUp();
        ASSERT_TRUE(script_init_handlers());
        ASSERT_TRUE(scope_.ok());
        ASSERT_TRUE(session_file_create(Counted("Scripts"), scope_.volume(), scope_.dir()));
        file_ = session_file_open(Counted("Scripts"), scope_.volume(), scope_.dir(), kOktPermReadWrite);
        ASSERT_NE(file_, nullptr);
        session_library_files() = {kSessionFileEntry, -1, -1, file_};
        session_list_reset();
        playback_state() = PlaybackState{};
        document_ = picture_new_default(32, 128, nullptr, 0x80336699, 0);
        ASSERT_NE(document_, nullptr);
    }
    void TearDown() override
    {
        // Players close first, while the picture and the library file they may use still exist.
        // The front pointer is then cleared before the picture is released, and the tile cache
        // goes last.
        while (playback_state().current_player)
            player_close(true);
        session_library_files() = {};
        while (!open_session_files().empty())
            session_file_close(open_session_files().front());
        g_front_document = nullptr;
        picture_release(document_);
        TileStoreTest::TearDown();
    }

    // Must stay declared before scope_, whose initializer reads this folder's path; members are
    // built in declaration order and destroyed in reverse.
    TempFolder library_folder_;
    DefaultFolderScope scope_{library_folder_.path()};
    SessionFile* file_ = nullptr;
    DocumentRecord* document_ = nullptr;
};

// Runs an empty script to its end and closes its player, then reads the entry's icon back from the
// file. The icon the entry had beforehand and the presence of a front picture are the only things
// that vary.
TEST_P(ScriptIconOnClose, PictureBecomesTheIconOnlyWhereThereIsNone)
{
    const IconCase& c = GetParam();
    Session* s = session_create(kSessionFileEntry, kPlayerScript);
    ASSERT_NE(s, nullptr);
    session_flush(s); // an empty script: it ends at once
    const int16_t entry = s->entry;
    session_free(s);
    // Every pixel gets its own index as its value, so a single changed or shifted pixel shows up
    // in the final comparison.
    SessionIcon own;
    for (size_t i = 0; i < own.pixels.size(); ++i)
        own.pixels[i] = uint32_t(i);
    // For None the entry is never prepared, which leaves it without any icon rather than with a
    // blank one.
    if (c.before != IconBefore::None) {
        SessionIcon before = own;
        if (c.before == IconBefore::AllWhite)
            make_blank_script_icon(&before);
        ASSERT_TRUE(session_file_prepare_entry(file_, entry, before));
    }
    g_front_document = c.picture ? document_ : nullptr;

    ASSERT_TRUE(player_open(entry, kPlayerScript));
    while (player_step(playback_state().current_player, false)) {
    }
    player_close(true);

    SessionIcon after;
    const bool has_icon = session_file_read_entry(file_, entry, &after);
    EXPECT_EQ(has_icon, c.before != IconBefore::None || c.takes_picture);
    if (c.takes_picture) {
        // The picture's 0x80336699 loses its top byte in the icon. The picture is four times as
        // wide as it is high and cannot fill a square, so pixel 63 * 64, the first of the last
        // row, stays white.
        EXPECT_EQ(after.pixels[0], 0x00336699u); // the picture's colour in the top rows
        EXPECT_EQ(after.pixels[63 * 64], kScriptIconWhite);
    } else if (c.before == IconBefore::Own) {
        EXPECT_EQ(after.pixels, own.pixels);
    }
}

INSTANTIATE_TEST_SUITE_P(Entries, ScriptIconOnClose, testing::ValuesIn(kIconCases),
                         [](const testing::TestParamInfo<IconCase>& param_info) {
                             return param_info.param.name;
                         });

// ---- The collaboration replay

class CollaborationReplay : public PlaybackCommands {
  protected:
    // Sets up both ends of a live recording: writer_ is what the tests append to, and a player on
    // the reader sits at the bottom of the player stack. The writer must be marked automatic
    // before the reader opens, because the reader names no entry.
    void SetUp() override
    {
        PlaybackCommands::SetUp();
        writer_ = session_create(kSessionFileEntry, kPlayerScript);
        ASSERT_NE(writer_, nullptr);
        // Only the writer is left to the base TearDown; the reader belongs to the player it is
        // pushed with.
        made_.push_back(writer_);
        session_mark_automatic(writer_);
        Session* reader = session_open(kSessionFileEntry, -1, -1, nullptr);
        ASSERT_NE(reader, nullptr);
        // This pointer is how playback recognises the collaboration's player and leaves it open
        // when its data runs out.
        net_recording_state().reader_session = reader;
        ASSERT_TRUE(player_push(reader, kPlayerScript));
        collaboration_player_ = playback_state().current_player;
    }
    void TearDown() override
    {
        // The collaboration layer owns its player: it is never closed by the
        // playback, so the test takes it down itself.
        ScriptPlayer* p = playback_state().current_player;
        // If a test failed with another player on top, this is skipped and the base TearDown
        // clears the state and closes the whole stack.
        if (p == collaboration_player_) {
            net_recording_state().reader_session = nullptr;
            player_close(true);
        }
        PlaybackCommands::TearDown();
    }
    // The header of a 12-byte marker now, its payload later.
    void put_marker_header_only()
    {
        // Announces 12 bytes but delivers only the 8 of the header, so the reader sees a token
        // that is 4 bytes short.
        const ScriptToken header{marker_, 0, 12};
        ASSERT_TRUE(session_put_bytes(writer_, &header, sizeof header, kItemHeader));
    }
    void put_marker_payload()
    {
        // Exactly the 4 bytes still owed; any other count would put the next header in the wrong
        // place.
        const uint8_t payload[4] = {1, 2, 3, 4};
        ASSERT_TRUE(session_put_bytes(writer_, payload, 4, kItemBytes));
    }

    Session* writer_ = nullptr;
    ScriptPlayer* collaboration_player_ = nullptr;
};

// After each step playback looks ahead and clears `playing` unless a complete token is waiting.
// Nothing here flushes the writer: the reader sees bytes as soon as they are put.
TEST_F(CollaborationReplay, PlaysOnlyWhileTheNextTokenHasArrivedWhole)
{
    PlaybackState& state = playback_state();
    put_marker(writer_);
    put_marker_header_only();
    playback_idle_step(); // the first token runs; the second is not all there
    EXPECT_EQ(g_played.size(), 1u);
    EXPECT_EQ(state.playing, 0);
    EXPECT_EQ(state.current_player, collaboration_player_);

    // The rest arrives, with one more token behind it.
    put_marker_payload();
    put_marker(writer_, 10);
    // The last step cleared the flag, and nothing in this test sets it again when data arrives, so
    // it is set by hand.
    state.playing = 1;
    playback_idle_step();
    EXPECT_EQ(g_played.size(), 2u);
    EXPECT_EQ(state.playing, 1); // the third token is whole
    playback_idle_step();
    EXPECT_EQ(g_played.size(), 3u);
    EXPECT_EQ(state.playing, 0); // nothing more yet

    // With no data at all the step fails, and the player still waits.
    state.playing = 1;
    // An ordinary script would be popped at this point. The collaboration's player stays, and
    // playback still counts as running, because more data may come.
    playback_idle_step();
    EXPECT_EQ(g_played.size(), 3u);
    EXPECT_EQ(state.playing, 0);
    EXPECT_EQ(state.current_player, collaboration_player_);
    EXPECT_EQ(recording_state().playback_running, 1);
}

// Pushes a one-token script over the collaboration's player and lets it end. Two idle steps are
// needed: one runs the token, the next finds the end and pops the player.
TEST_F(CollaborationReplay, AScriptEndingOnTopOfItClearsThePlayState)
{
    const int16_t entry = store_script("Nested");
    Session* nested = session_open(kSessionFileEntry, entry, kPlayerScript, nullptr);
    ASSERT_TRUE(player_push(nested, kPlayerScript));
    // Gives the collaboration something ready to play, so the final count of 1 proves that the
    // step which pops the script does not go on into it.
    put_marker(writer_);
    PlaybackState& state = playback_state();
    state.single_step = 1;
    playback_idle_step(); // the nested script's token
    EXPECT_EQ(g_played.size(), 1u);
    EXPECT_NE(state.current_player, collaboration_player_);
    EXPECT_EQ(state.paused, 1); // a single step ends after it
    // Undoes the pause so that the next step can run, but leaves single_step set: it must be
    // cleared by the script's end, not by the test.
    state.playing = 1;
    state.paused = 0;
    playback_idle_step(); // its end pops it
    EXPECT_EQ(state.current_player, collaboration_player_);
    EXPECT_EQ(state.playing, 0);
    EXPECT_EQ(state.single_step, 0);
    EXPECT_EQ(g_played.size(), 1u); // the collaboration's token waits
}

// ---- The script options dialog

struct OptionsCase {
    const char* name;
    std::vector<std::pair<uint8_t, uint8_t>> typed; // key code, character
    bool accepted;
    uint32_t frame_interval; // ticks after the dialog
};

// A tenth of a second is 6 ticks, so 1 gives 6 and 1000 gives 6000, the two ends of the accepted
// range. The first key replaces the number shown, and one Backspace empties the field. A refused
// entry leaves the default interval.
const OptionsCase kOptionsCases[] = {
    {"OneTenthIsTheLeast", {{kOktKey1, '1'}}, true, 6},
    {"ThousandTenthsIsTheMost",
     {{kOktKey1, '1'}, {kOktKey0, '0'}, {kOktKey0, '0'}, {kOktKey0, '0'}},
     true,
     6000},
    {"ZeroIsRefused", {{kOktKey0, '0'}}, false, kDefaultFrameInterval},
    {"ThousandAndOneIsRefused",
     {{kOktKey1, '1'}, {kOktKey0, '0'}, {kOktKey0, '0'}, {kOktKey1, '1'}},
     false,
     kDefaultFrameInterval},
    {"SignIsRefused", {{kOktKeyMinus, '-'}, {kOktKey5, '5'}}, false, kDefaultFrameInterval},
    {"EmptyIsRefused", {{kOktKeyBackspace, 8}}, false, kDefaultFrameInterval},
};

class ScriptOptions : public WithDialogs, public testing::WithParamInterface<OptionsCase> {};

TEST_P(ScriptOptions, FrameIntervalAcceptsOneToAThousandTenths)
{
    const OptionsCase& c = GetParam();
    // Both boxes are clicked before the number is typed, so a refused number also shows that the
    // clicks are not applied on their own.
    std::vector<std::function<void()>> steps{click_item(kScriptOptionsRecordState),
                                             click_item(kScriptOptionsMovieMode)};
    for (const auto& [keycode, character] : c.typed)
        steps.push_back(key_press(keycode, character));
    steps.push_back(key_press(kOktKeyReturn, '\r'));
    // A refused Return leaves the dialog waiting; without the Escape the call would not come back.
    if (!c.accepted) // the dialog stays: the user gives up
        steps.push_back(key_press(kOktKeyEscape, 0x1B));
    {
        IdleSteps input(std::move(steps));
        script_options_dialog();
    }
    EXPECT_EQ(OktFrontWindow(), nullptr); // the dialog is gone
    EXPECT_EQ(playback_state().frame_interval, c.frame_interval);
    // The clicks flip both options from their defaults, movie mode from 0 to 1 and the initial
    // state from 1 to 0, and only an accepted dialog stores them.
    EXPECT_EQ(playback_state().movie_mode, c.accepted ? 1 : 0);
    EXPECT_EQ(recording_state().record_initial_state, c.accepted ? 0 : 1);
    if (c.accepted) {
        EXPECT_TRUE(alert_log().empty());
    } else {
        ASSERT_EQ(alert_log().size(), 1u);
        EXPECT_EQ(alert_log()[0].index, kAlertValueOutOfRange);
    }
}

INSTANTIATE_TEST_SUITE_P(Interval, ScriptOptions, testing::ValuesIn(kOptionsCases),
                         [](const testing::TestParamInfo<OptionsCase>& param_info) {
                             return param_info.param.name;
                         });

TEST_F(PlaybackCommands, OptionsDialogThatCannotOpenSaysSoAndChangesNothing)
{
    // No input is queued, because the call must return without ever waiting for the user.
    script_options_dialog(); // the localized library is not open
    ASSERT_EQ(alert_log().size(), 1u);
    EXPECT_EQ(alert_log()[0].index, kAlertDialogNotOpened);
    EXPECT_EQ(playback_state().frame_interval, kDefaultFrameInterval);
}

TEST_F(WithDialogs, ShowsTheStoredIntervalInTenths)
{
    // 90 ticks at 6 to the tenth are 15 tenths, a whole number, so showing the value and storing
    // it again loses nothing.
    playback_state().frame_interval = 90;
    std::string shown;
    {
        // The field is read while the dialog is up, since it is gone after the call. Its text is
        // counted: the first byte is the length and the characters follow. Capturing `shown` by
        // reference works because it outlives the input.
        IdleSteps input({[&] {
                             auto* dialog = static_cast<OktDialogRecord*>(OktFrontWindow());
                             OktHandle text = nullptr;
                             OktGetDialogItem(dialog, kScriptOptionsInterval, nullptr, &text, nullptr);
                             uint8_t counted[256];
                             OktGetDialogItemText(text, counted);
                             shown.assign(reinterpret_cast<const char*>(counted + 1), counted[0]);
                         },
                         key_press(kOktKeyReturn, '\r')});
        script_options_dialog();
    }
    EXPECT_EQ(shown, "15");
    EXPECT_EQ(playback_state().frame_interval, 90u); // OK keeps what was shown
}

} // namespace
} // namespace playback_commands_test

namespace playback_commands_test {
namespace {

using ResourceLibraryKeys = script_library_test::LibraryTest;

// Asks the search directly, over a library of the other kind. "Tone\k" matches 'k' letter for
// letter, yet "Blur\K" wins for both cases because it comes first. 'P' only begins a name, which
// is not enough.
TEST_F(ResourceLibraryKeys, FirstChunksAreSearchedInIndexOrder)
{
    open_resource_library();
    const int16_t plain = write_script("Plain", 100);
    const int16_t first = write_script("Blur\\K", 100);
    const int16_t second = write_script("Tone\\k", 100);
    ASSERT_GE(plain, 0);
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    EXPECT_EQ(find_script_by_key('k'), first);
    EXPECT_EQ(find_script_by_key('K'), first);
    EXPECT_EQ(find_script_by_key('P'), -1);
    EXPECT_EQ(find_script_by_key('\\'), -1);
}

} // namespace
} // namespace playback_commands_test

namespace playback_commands_test {
namespace {

// The scripts dialog on a headless screen, with the program's resources.
class ChosenScript : public script_library_test::LibraryTest {
  protected:
    // The resource folder is set before the standard resources are opened and unset again in
    // TearDown, so tests that follow in the same process do not inherit it.
    void SetUp() override
    {
        LibraryTest::SetUp();
        OktSetBackend(OktMakeHeadlessBackend(OktPoint{400, 640}));
        OktHeadlessResetEvents();
        OktHeadlessResetWindows();
        setenv("LUMARTI_RESOURCE_DIR", LUMARTI_RUNTIME_DIR, 1);
        ASSERT_EQ(OktOpenStandardResources(), kOktNoErr);
        playback_state() = PlaybackState{};
    }
    void TearDown() override
    {
        // Players go before the library their sessions read from, then any resource file still
        // open is closed, and the backend is removed last.
        while (playback_state().current_player)
            player_close(true);
        playback_state() = PlaybackState{};
        LibraryTest::TearDown();
        close_open_resource_files();
        unsetenv("LUMARTI_RESOURCE_DIR");
        OktHeadlessResetWindows();
        OktHeadlessResetEvents();
        OktSetBackend(nullptr);
    }
    static OktDialogRecord* front() { return static_cast<OktDialogRecord*>(OktFrontWindow()); }
    // A click on row `row` of the dialog's list.
    static void click_row(int row)
    {
        // Must run while the dialog is in front. The click lands 8 pixels below the top of the
        // list for row 0 and one row height lower for each further row, which is right only while
        // the list is not scrolled.
        OktRect box{};
        OktGetDialogItem(front(), kManagerList, nullptr, nullptr, &box);
        const int16_t h = int16_t(front()->contentRect.left + box.left + 20);
        const int16_t v = int16_t(front()->contentRect.top + box.top + 1 + kManagerRowHeight * row + 7);
        OktHeadlessPostMouse(h, v, 1, true);
        OktHeadlessPostMouse(h, v, 1, false);
    }
    static std::string front_title()
    {
        uint8_t title[256];
        OktGetWTitle(front(), title);
        return std::string(reinterpret_cast<const char*>(title + 1), title[0]);
    }
};

TEST_F(ChosenScript, ThePickedScriptReplacesThePlayingOne)
{
    open_session_library();
    // Apple comes first both by name and by order of writing, so row 0 is Apple whichever of the
    // two the list follows.
    const int16_t apple = write_script("Apple", 0);
    const int16_t zebra = write_script("Zebra", 0);
    ASSERT_TRUE(player_open(zebra, kPlayerScript));
    std::string title;
    {
        // The title is fetched between opening and picking, while the dialog still exists.
        IdleSteps input(
            {[] {}, [&] { title = front_title(); }, [] { click_row(0); }, key_press(kOktKeyReturn, '\r')});
        play_chosen_script();
    }
    EXPECT_EQ(title, "Play Script");
    const ScriptPlayer* player = playback_state().current_player;
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->session->entry, apple);
    // Zebra's player was closed rather than left underneath to resume when Apple ends.
    EXPECT_EQ(player->previous, nullptr);
    EXPECT_EQ(playback_state().playing, 1);
    EXPECT_EQ(playback_state().paused, 0);
}

TEST_F(ChosenScript, CancelPlaysNothing)
{
    open_session_library();
    ASSERT_GE(write_script("Apple", 0), 0);
    {
        // The row is selected before Escape, so a script is there to be played and only the cancel
        // keeps it from starting.
        IdleSteps input({[] {}, [] { click_row(0); }, key_press(kOktKeyEscape, kOktCharEscape)});
        play_chosen_script();
    }
    EXPECT_EQ(playback_state().current_player, nullptr);
    EXPECT_EQ(playback_state().playing, 0);
}

} // namespace
} // namespace playback_commands_test
