// Playing recorded tokens: the real undo and redo handlers on a real picture,
// the checks before each token, nesting and its limit, refusal of damaged
// tokens and of outside effects from another site.
#include "script/player.h"
#include "script/player_controls.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/okt_headless.h"
#include "platform/okt_input.h"
#include "platform/okt_memory.h"
#include "script/recording.h"
#include "script/script_registry.h"
#include "shell/alerts.h"
#include "tests/raster/undo/undo_fixture.h"
#include "toolkit/be_io.h"

namespace {

using Bytes = std::vector<uint8_t>;

// One stored token: big-endian header, then `length - 8` payload bytes.
void put_token(Bytes& out, int16_t id, uint16_t aux, int32_t length)
{
    uint8_t header[8];
    store_be16(header, uint16_t(id));
    store_be16(header + 2, aux);
    store_be32(header + 4, uint32_t(length));
    out.insert(out.end(), header, header + 8);
    // The stored length counts the header, so the payload has `length - 8` bytes and each byte
    // holds its own offset in the token: length 12 adds 8, 9, 10, 11. A length of 8 or less adds
    // nothing, which lets a case write a header that claims 4 bytes.
    for (int32_t i = 8; i < length; ++i)
        out.push_back(uint8_t(i));
}

// A reading session over stored bytes: kind 0 plays as a local script, kind 3
// as tokens received from another site.
Session* reader_over(const Bytes& stored, int16_t kind)
{
    // Nothing here frees the session: the callers pass it straight to `player_push`, so a new use
    // must hand it on in the same way.
    auto* session = new Session;
    session->kind = kind;
    session->buffer = OktNewHandle(int32_t(stored.size()));
    std::memcpy(*session->buffer, stored.data(), stored.size());
    // The whole script is one chunk, with the cursor on its first byte and every byte available.
    // The cursor points into the handle's block, so it holds good just as long as that block stays
    // where it is.
    session->cursor = reinterpret_cast<uint8_t*>(*session->buffer);
    session->available = int32_t(stored.size());
    session->flags = kSessionLastChunk | kSessionOwnsBuffer;
    return session;
}

// Global because the handlers are registered as plain functions and cannot reach the fixture.
// SetUp empties it once, so a case that plays several scripts clears it between them.
std::vector<int16_t> g_ran; // ids of the tokens the test handlers executed
// SetUp leaves this as it is, so a case that uses it clears it first. `run_nested` copies it anew
// at each execution.
Bytes g_nested;             // what the nesting token plays

uint8_t run_marker(ScriptOp op, Session* session, ScriptToken* header, ScriptContext, int16_t)
{
    // Any other operation is answered with 1 and leaves the session unread, so a token enters
    // `g_ran` through execution alone.
    if (op != kScriptOpExecute)
        return 1;
    // One byte more than the payload keeps the vector from being empty for a header-only token:
    // length 8 gives one unused byte, length 12 gives five with four used.
    std::vector<uint8_t> payload(size_t(header->length - 8) + 1);
    // The payload is read before the id is noted. A token cut off inside its payload therefore
    // returns 0 and leaves no trace in `g_ran`, as the truncation case expects.
    if (session_get_payload(session, *header, payload.data()) != kSessionReadDone)
        return 0;
    g_ran.push_back(header->id);
    return 1;
}

// Pushes a second player from inside the running step, so when that step returns the current
// player is no longer the one that was stepped. It reads no payload, so its tokens are written
// with length 8.
uint8_t run_nested(ScriptOp op, Session*, ScriptToken* header, ScriptContext, int16_t)
{
    if (op != kScriptOpExecute)
        return 1;
    g_ran.push_back(header->id);
    // A refused push becomes a failed handler. That is how the depth limit reaches `player_step`
    // and ends the stepping.
    return player_push(reader_over(g_nested, kSessionResourceChunks), kPlayerScript) ? 1 : 0;
}

int player_depth()
{
    // Counts from the top player down through `previous`, so an empty stack gives 0.
    int depth = 0;
    for (const ScriptPlayer* p = playback_state().current_player; p; p = p->previous)
        ++depth;
    return depth;
}

// Adds a fresh handler table, a clear playback state and a marker token to the document and
// recorder of the undo fixture. Cases build bytes with `put_token`, push them as a session, step
// the player and compare `g_ran` with the step results.
class PlayerTest : public UndoTest {
  protected:
    void SetUp() override
    {
        // Start-up empties the session list: it goes before the recorder is attached.
        ASSERT_TRUE(script_init_handlers());
        UndoTest::SetUp();
        playback_state() = PlaybackState{};
        g_ran.clear();
        // Ids without a handler, for the tokens the tests register.
        for (int16_t id = 300; id < kScriptTokenIdCount && free_.size() < 6; ++id) {
            // Ids are picked from the live table, not fixed, so a test handler never replaces a
            // real one here. An id must be both without a handler and not reserved; the search
            // stops at six.
            const ScriptTokenEntry* e = script_token_entry(id);
            if (e->handler == nullptr && !(e->registration_flags & kTokenReserved))
                free_.push_back(id);
        }
        // The cases index `free_` without a check of their own. A fatal failure in SetUp keeps the
        // case body from running, so a short list cannot be read past its end.
        ASSERT_EQ(free_.size(), 6u);
        // The first free id belongs to the marker; cases take theirs from `free_[1]` onwards.
        marker_ = free_[0];
        // Registered without flags, the marker asks for no picture, floater or selection. Placed
        // after another token, it shows whether playback got that far.
        register_script_token(marker_, run_marker, 0);
        // A damaged header shows its stop alert even in silent mode: answer it.
        OktHeadlessSetIdleHook([] {
            OktHeadlessPostKey(kOktKeyReturn, '\r', 0, true);
            OktHeadlessPostKey(kOktKeyReturn, '\r', 0, false);
            return kOktIdleContinue;
        });
    }
    void TearDown() override
    {
        // The hook goes before the events are reset, as it would otherwise be able to post new
        // keys into the emptied queue.
        OktHeadlessSetIdleHook(nullptr);
        OktHeadlessResetEvents();
        // The players must be closed before the state is overwritten below, since the assignment
        // replaces the pointer through which the stack is reached.
        while (playback_state().current_player)
            player_close(true);
        // A case that stops the player leaves its abort flag up: the cases
        // after these play from a clear state.
        playback_state() = PlaybackState{};
        // A case may have put the address of a local record here, and a failed ASSERT leaves the
        // case before its own clean-up. The base fixture must not meet that pointer.
        document_->current_floater = nullptr;
        UndoTest::TearDown();
    }
    // Plays `stored` to its end (or its first refusal) and returns the
    // result of every step.
    std::vector<bool> play(const Bytes& stored, int16_t kind = kSessionResourceChunks,
                           int16_t type = kPlayerScript)
    {
        // An EXPECT, because the ASSERT macros return without a value and so do not compile in a
        // function that returns one.
        EXPECT_TRUE(player_push(reader_over(stored, kind), type));
        std::vector<bool> steps;
        while (true) {
            // The current player is fetched again on every pass, as a step can push or pop one. A
            // skipped token also gives true, and false stands for both the end and a refusal, so
            // callers check `g_ran` as well. The player is left open for the case or TearDown to
            // close.
            const bool more = player_step(playback_state().current_player, false);
            steps.push_back(more);
            if (!more)
                break;
        }
        return steps;
    }

    std::vector<int16_t> free_;
    int16_t marker_ = 0;
};

TEST_F(PlayerTest, RecordedUndoAndRedoPlayBackOnTheRealPicture)
{
    const OktRect canvas{0, 0, kHeight, kWidth};
    const OktRect stroke{10, 20, 300, 400};
    paint(&document_->color_plane, canvas, 1);
    const auto before = read_plane(&document_->color_plane, kHeight, kWidth);
    // The area is announced before the paint, while the plane still holds the old colours, and the
    // step is closed after it. Painting first would leave undo nothing older to bring back.
    ASSERT_TRUE(undo_begin_canvas_area(document_, &stroke, 7));
    paint(&document_->color_plane, stroke, 2);
    undo_close_step();
    const auto after = read_plane(&document_->color_plane, kHeight, kWidth);
    // Undo and redo by hand put two tokens on record and leave the picture as in `after`, with the
    // step ready to be undone again. The played undo needs that state.
    ASSERT_TRUE(undo_perform(0));
    ASSERT_TRUE(redo_perform());

    // What the recording got, played back token by token.
    const std::vector<int16_t> recorded = recorded_tokens();
    ASSERT_EQ(recorded, (std::vector<int16_t>{kUndoToken, kRedoToken}));
    Bytes script;
    for (int16_t id : recorded)
        put_token(script, id, 0, 8);
    // Emptied so that the comparison at the end of the case sees just what the playback itself
    // recorded.
    clear_recorded_tokens();

    ASSERT_TRUE(player_push(reader_over(script, kSessionResourceChunks), kPlayerScript));
    EXPECT_EQ(recording_state().playback_running, 1);
    ASSERT_TRUE(player_step(playback_state().current_player, false));
    EXPECT_EQ(read_plane(&document_->color_plane, kHeight, kWidth), before);
    ASSERT_TRUE(player_step(playback_state().current_player, false));
    EXPECT_EQ(read_plane(&document_->color_plane, kHeight, kWidth), after);
    EXPECT_FALSE(player_step(playback_state().current_player, false)); // the end
    EXPECT_TRUE(player_close(true));
    EXPECT_EQ(playback_state().current_player, nullptr);
    EXPECT_EQ(recording_state().playback_running, 0);
    EXPECT_EQ(playback_state().playing, 0);
    // Played while recording, the commands are recorded again.
    EXPECT_EQ(recorded_tokens(), recorded);
}

TEST_F(PlayerTest, UndoWithAnEmptyUndoListIsSkipped)
{
    Bytes script;
    put_token(script, kUndoToken, 0, 8);
    put_token(script, marker_, 0, 8);
    // The skipped undo still counts as a successful step: true for the undo, true for the marker,
    // false for the end. It is not recorded either.
    EXPECT_EQ(play(script), (std::vector<bool>{true, true, false}));
    EXPECT_EQ(g_ran, (std::vector<int16_t>{marker_}));
    EXPECT_TRUE(recorded_tokens().empty());
}

// The checks before a token: what the picture has, and what becomes of a
// token whose registration flags ask for more.
struct NeedCase {
    const char* name;
    uint16_t flags;
    bool picture;
    int16_t floater_type; // -1: no current floater
    // Traced and Rectangle both set `has_selection`; they differ in whether `marquee_traced` or
    // `rect_selection` goes with it.
    enum Selection { None, Traced, Rectangle } selection;
    enum { Runs, Skipped, Stops } outcome;
};

// Some rows supply a near miss on purpose. FloaterMissing has a traced selection and
// ShapedSelectionMissing has a floater, to show that neither replaces the other, while
// `kTokenNeedsSelection` accepts both. PictureCheckedFirst lacks two things, and stopping must win
// over skipping.
const NeedCase kNeedCases[] = {
    {"PictureMissing", kTokenNeedsPicture, false, -1, NeedCase::None, NeedCase::Stops},
    {"PicturePresent", kTokenNeedsPicture, true, -1, NeedCase::None, NeedCase::Runs},
    {"NoPictureNeeded", 0, false, -1, NeedCase::None, NeedCase::Runs},
    {"FloaterMissing", kTokenNeedsFloater, true, -1, NeedCase::Traced, NeedCase::Skipped},
    {"FloaterPresent", kTokenNeedsFloater, true, kFloaterImage, NeedCase::None, NeedCase::Runs},
    {"SelectionOrFloaterMissing", kTokenNeedsSelection, true, -1, NeedCase::None, NeedCase::Skipped},
    {"SelectionPresent", kTokenNeedsSelection, true, -1, NeedCase::Traced, NeedCase::Runs},
    {"FloaterStandsForSelection", kTokenNeedsSelection, true, kFloaterImage, NeedCase::None, NeedCase::Runs},
    {"ShapedSelectionMissing", kTokenNeedsShapedSelection, true, kFloaterImage, NeedCase::None,
     NeedCase::Skipped},
    {"ShapedSelectionPresent", kTokenNeedsShapedSelection, true, -1, NeedCase::Traced, NeedCase::Runs},
    {"RectangleIsNoShapedSelection", kTokenNeedsShapedSelection, true, -1, NeedCase::Rectangle,
     NeedCase::Skipped},
    {"ClipboardEmpty", kTokenNeedsClipboard, true, -1, NeedCase::Traced, NeedCase::Skipped},
    {"UndoListEmpty", kTokenNeedsUndo, true, -1, NeedCase::None, NeedCase::Skipped},
    {"WaterColourMissing", kTokenNeedsWaterColor, true, -1, NeedCase::None, NeedCase::Skipped},
    {"FloaterNotWaterColour", kTokenNeedsWaterColor, true, kFloaterImage, NeedCase::None, NeedCase::Skipped},
    {"WaterColourPresent", kTokenNeedsWaterColor, true, kFloaterWaterColor, NeedCase::None, NeedCase::Runs},
    {"PictureCheckedFirst", kTokenNeedsPicture | kTokenNeedsFloater, false, -1, NeedCase::None,
     NeedCase::Stops},
};

class PlayerNeeds : public PlayerTest, public ::testing::WithParamInterface<NeedCase> {};

TEST_P(PlayerNeeds, TokenRunsIsSkippedOrStops)
{
    const NeedCase& c = GetParam();
    const int16_t id = free_[1];
    register_script_token(id, run_marker, c.flags);
    // The record lives on this function's stack, so the document's pointer to it has to be cleared
    // before the case returns.
    FloaterRecord layer;
    if (c.floater_type >= 0) {
        layer.type = c.floater_type;
        document_->current_floater = &layer;
    }
    document_->has_selection = c.selection != NeedCase::None ? 1 : 0;
    document_->marquee_traced = c.selection == NeedCase::Traced ? 1 : 0;
    document_->rect_selection = c.selection == NeedCase::Rectangle ? 1 : 0;
    // Just the global front pointer is dropped. `document_` still reaches the record, which the
    // clean-up below relies on.
    if (!c.picture)
        g_front_document = nullptr;

    Bytes script;
    // Four payload bytes make a wrong skip visible. Moving on by the header alone would read the
    // next id from bytes 8 and 9, which is 0x0809 or 2057, and the marker would not run.
    put_token(script, id, 0, 12);
    put_token(script, marker_, 0, 8);
    const std::vector<bool> steps = play(script);
    switch (c.outcome) {
    case NeedCase::Runs:
        EXPECT_EQ(steps, (std::vector<bool>{true, true, false}));
        EXPECT_EQ(g_ran, (std::vector<int16_t>{id, marker_}));
        break;
    case NeedCase::Skipped: // read past whole: the next token runs
        EXPECT_EQ(steps, (std::vector<bool>{true, true, false}));
        EXPECT_EQ(g_ran, (std::vector<int16_t>{marker_}));
        break;
    case NeedCase::Stops:
        EXPECT_EQ(steps, (std::vector<bool>{false}));
        EXPECT_TRUE(g_ran.empty());
        // Fatal, because the next check reads element 0 of the log.
        ASSERT_EQ(alert_log().size(), 1u);
        EXPECT_EQ(alert_log()[0].index, kAlertNeedsPicture);
        EXPECT_EQ(playback_state().abort, 1);
        EXPECT_FALSE(player_close(false));
        break;
    }
    document_->current_floater = nullptr;
    document_->has_selection = document_->marquee_traced = document_->rect_selection = 0;
}

INSTANTIATE_TEST_SUITE_P(Checks, PlayerNeeds, ::testing::ValuesIn(kNeedCases),
                         [](const ::testing::TestParamInfo<NeedCase>& param_info) {
                             // The text becomes part of the test's name, so it must be unique in
                             // the table and free of spaces and punctuation.
                             return param_info.param.name;
                         });

// Tokens refused before anything runs: each stops the playback and the
// token after it never runs.
struct RefusedCase {
    const char* name;
    Bytes stored;
};

Bytes refused_token(int16_t id, uint16_t aux, int32_t length, size_t keep)
{
    Bytes out;
    put_token(out, id, aux, length);
    // `keep` sets the stored size apart from the claimed length, and can also lengthen the bytes.
    // OddLength claims 9 but stores 10, the last one a zero, so the marker after it starts at an
    // even offset.
    out.resize(keep);
    return out;
}

class PlayerRefuses : public PlayerTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(PlayerRefuses, DamagedOrUnknownTokensStopCleanly)
{
    Bytes script = GetParam().stored;
    put_token(script, marker_, 0, 8);
    EXPECT_EQ(play(script), (std::vector<bool>{false}));
    EXPECT_TRUE(g_ran.empty());
    // A refused token is expected to close with true, whereas the cases that find `abort` set
    // expect false.
    EXPECT_TRUE(player_close(true));
    EXPECT_EQ(playback_state().current_player, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Tokens, PlayerRefuses,
    ::testing::Values(RefusedCase{"OddLength", refused_token(35, 0, 9, 10)},
                      RefusedCase{"LengthBelowHeader", refused_token(35, 0, 4, 8)},
                      RefusedCase{"IdPastTable", refused_token(400, 0, 8, 8)},
                      RefusedCase{"Unregistered", refused_token(333, 0, 10, 10)},
                      RefusedCase{"ExtendedIdUnregistered", refused_token(5, 165, 12, 12)},
                      RefusedCase{"ExtendedWrongLength", refused_token(6, 165, 12, 12)}),
    [](const ::testing::TestParamInfo<RefusedCase>& param_info) { return param_info.param.name; });

TEST_F(PlayerTest, TruncatedTokensEndThePlaybackWithoutRunning)
{
    const int16_t id = free_[1];
    register_script_token(id, run_marker, 0);
    // Of the 16 bytes, 3 and 7 break off in the header, 9 leaves one payload byte and 15 leaves
    // seven of eight.
    for (size_t keep : {3, 7, 9, 15}) { // inside the header, inside the payload
        Bytes script;
        put_token(script, id, 0, 16);
        script.resize(keep);
        g_ran.clear();
        EXPECT_EQ(play(script), (std::vector<bool>{false})) << keep;
        EXPECT_TRUE(g_ran.empty()) << keep;
        // Without this the next pass would push on top of the old player. The end of a nested
        // script gives true, so the expected single false would no longer hold.
        player_close(true);
    }
}

TEST_F(PlayerTest, NestedScriptEndsAndTheOuterGoesOn)
{
    const int16_t nest = free_[1];
    register_script_token(nest, run_nested, 0);
    g_nested.clear();
    put_token(g_nested, marker_, 1, 10);
    Bytes outer;
    put_token(outer, nest, 0, 8);
    put_token(outer, marker_, 2, 8);

    ASSERT_TRUE(player_push(reader_over(outer, kSessionResourceChunks), kPlayerScript));
    // Kept because `current_player` moves to the nested script; the pointer later proves that the
    // same outer player comes back.
    ScriptPlayer* bottom = playback_state().current_player;
    EXPECT_TRUE(player_step(bottom, false)); // pushes the nested script
    EXPECT_EQ(player_depth(), 2);
    EXPECT_EQ(recording_state().current_player_session, playback_state().current_player->session);
    EXPECT_TRUE(player_step(playback_state().current_player, false)); // its marker
    // The end of a nested script is a successful step, unlike the end of the bottom one, so a loop
    // on the step result carries on into the outer script.
    EXPECT_TRUE(player_step(playback_state().current_player, false)); // its end pops it
    EXPECT_EQ(playback_state().current_player, bottom);
    EXPECT_EQ(recording_state().playback_running, 1);
    EXPECT_TRUE(player_step(bottom, false));
    EXPECT_FALSE(player_step(bottom, false));
    EXPECT_EQ(g_ran, (std::vector<int16_t>{nest, marker_, marker_}));
    EXPECT_TRUE(player_close(true));
    EXPECT_EQ(recording_state().playback_running, 0);
}

TEST_F(PlayerTest, AScriptPlayingItselfStopsAtTwelvePlayers)
{
    const int16_t nest = free_[1];
    register_script_token(nest, run_nested, 0);
    g_nested.clear();
    // The script holds its own token, so every execution pushes another copy of it. Nothing but
    // the stack limit ends the loop below.
    put_token(g_nested, nest, 0, 8);
    ASSERT_TRUE(player_push(reader_over(g_nested, kSessionResourceChunks), kPlayerScript));
    int steps = 0;
    while (player_step(playback_state().current_player, false))
        ++steps;
    // The first push makes depth 1 and each good step adds one. With a limit of twelve, eleven
    // steps reach it and the next step fails without adding a player.
    EXPECT_EQ(steps, kPlayerStackLimit - 1);
    EXPECT_EQ(player_depth(), kPlayerStackLimit);
    ASSERT_EQ(alert_log().size(), 1u);
    EXPECT_EQ(alert_log()[0].index, kAlertPlaybackTooDeep);
    // The abort closes the whole stack, even when asked to close one.
    EXPECT_FALSE(player_close(false));
    EXPECT_EQ(playback_state().current_player, nullptr);
    EXPECT_EQ(playback_state().abort, 0);
    EXPECT_EQ(recording_state().playback_running, 0);
}

TEST_F(PlayerTest, OutsideEffectsFromAnotherSiteAreRefused)
{
    const int16_t opens = free_[1];
    register_script_token(opens, run_marker, 0);
    set_script_token_flags(opens, kTokenRunOutsideEffect);
    Bytes script;
    put_token(script, opens, 0, 14);
    put_token(script, marker_, 0, 8);

    EXPECT_EQ(play(script, kSessionNetworkStream), (std::vector<bool>{true, true, false}));
    EXPECT_EQ(g_ran, (std::vector<int16_t>{marker_}));
    player_close(true);

    g_ran.clear();
    // The same bytes and flags now run both tokens, so the refusal above hangs on the session kind
    // alone.
    EXPECT_EQ(play(script, kSessionResourceChunks), (std::vector<bool>{true, true, false}));
    EXPECT_EQ(g_ran, (std::vector<int16_t>{opens, marker_}));
}

TEST_F(PlayerTest, RunTimeFlagsOfDocumentCommands)
{
    const int16_t new_picture = free_[1], switches = free_[2];
    register_script_token(new_picture, run_marker, 0);
    set_script_token_flags(new_picture, kTokenRunSwitchesDocuments | kTokenRunNewPicture);
    register_script_token(switches, run_marker, 0);
    set_script_token_flags(switches, kTokenRunSwitchesDocuments);

    Bytes script;
    put_token(script, switches, 0, 8);
    put_token(script, new_picture, 0, 8);
    ASSERT_TRUE(player_push(reader_over(script, kSessionResourceChunks), kPlayerScript));
    ScriptPlayer* player = playback_state().current_player;
    // Set by hand to watch which command clears it: switching documents leaves it at 1, a new
    // picture sets it to 0.
    player->map_to_selection = 1;
    EXPECT_TRUE(player_step(player, false));
    EXPECT_EQ(player->map_to_selection, 1);
    EXPECT_TRUE(player_step(player, false));
    EXPECT_EQ(player->map_to_selection, 0);
    player_close(true);

    // On the frames of a movie a document command aborts with alert 307.
    g_ran.clear();
    EXPECT_EQ(play(script, kSessionResourceChunks, kPlayerMovieFrames), (std::vector<bool>{false}));
    EXPECT_TRUE(g_ran.empty());
    ASSERT_EQ(alert_log().size(), 1u);
    EXPECT_EQ(alert_log()[0].index, kAlertDocumentOnMovieFrames);
    EXPECT_FALSE(player_close(false));
}

TEST_F(PlayerTest, MovieModeRefusesDocumentCommands)
{
    const int16_t switches = free_[1];
    register_script_token(switches, run_marker, 0);
    set_script_token_flags(switches, kTokenRunSwitchesDocuments);
    Bytes script;
    // The leading marker shows that movie mode lets ordinary tokens through; the expected steps
    // are therefore true, then false at the document command.
    put_token(script, marker_, 0, 8);
    put_token(script, switches, 0, 8);
    put_token(script, marker_, 0, 8);
    playback_state().movie_mode = 1;

    // Type 3 answers with its own alert, even in movie mode.
    for (const auto& [type, alert] : {std::pair{kPlayerScript, kAlertDocumentInMovieMode},
                                      std::pair{kPlayerMovieFrames, kAlertDocumentOnMovieFrames}}) {
        g_ran.clear();
        // Cleared on each pass, or the second one would find two alerts where it expects one.
        clear_alert_log();
        EXPECT_EQ(play(script, kSessionResourceChunks, type), (std::vector<bool>{true, false})) << type;
        EXPECT_EQ(g_ran, (std::vector<int16_t>{marker_})) << type;
        ASSERT_EQ(alert_log().size(), 1u) << type;
        EXPECT_EQ(alert_log()[0].index, alert) << type;
        EXPECT_EQ(playback_state().abort, 1) << type;
        EXPECT_FALSE(player_close(false)) << type;
        EXPECT_EQ(playback_state().current_player, nullptr) << type;
    }
}

TEST_F(PlayerTest, NoStepFlagAndUserAbortBeforeClose)
{
    const int16_t no_step = free_[1];
    register_script_token(no_step, run_marker, kTokenNoSingleStep);
    // The test handler stands in for the close command, so that running it would show in `g_ran`
    // instead of closing anything.
    register_script_token(kCloseToken, run_marker, 0);
    Bytes script;
    put_token(script, no_step, 0, 8);
    put_token(script, marker_, 0, 8);
    put_token(script, kCloseToken, 0, 8);
    ASSERT_TRUE(player_push(reader_over(script, kSessionResourceChunks), kPlayerScript));
    ScriptPlayer* player = playback_state().current_player;
    EXPECT_TRUE(player_step(player, false));
    // The flag follows the token just run: 1 after the no-step token, back to 0 after the marker.
    EXPECT_EQ(playback_state().no_step_token, 1);
    EXPECT_TRUE(player_step(player, false));
    EXPECT_EQ(playback_state().no_step_token, 0);
    // Raised between two steps, so the next step has to notice it before it runs the close token.
    playback_state().user_abort = 1;
    EXPECT_FALSE(player_step(player, false));
    EXPECT_EQ(g_ran, (std::vector<int16_t>{no_step, marker_}));
}

TEST_F(PlayerTest, SingleStepRunsAWholeNoStepRunThenPausesAndStopEndsIt)
{
    const int16_t no_step = free_[1];
    register_script_token(no_step, run_marker, kTokenNoSingleStep);
    Bytes script;
    put_token(script, no_step, 0, 8);
    put_token(script, no_step, 0, 8);
    put_token(script, marker_, 0, 8);
    put_token(script, marker_, 0, 8);
    put_token(script, marker_, 0, 8);
    ASSERT_TRUE(player_push(reader_over(script, kSessionResourceChunks), kPlayerScript));
    PlaybackState& state = playback_state();
    ASSERT_EQ(state.playing, 1);
    single_step_command(true);
    EXPECT_EQ(state.single_step, 1);
    // Ten passes are more than the five tokens need; the bound keeps a pause that never comes from
    // hanging the test.
    for (int pass = 0; pass < 10 && state.playing; ++pass)
        playback_idle_step();
    // The two no-step tokens do not pause, so the stepping goes on to the first marker and halts
    // there with two markers left.
    EXPECT_EQ(g_ran, (std::vector<int16_t>{no_step, no_step, marker_}));
    EXPECT_EQ(state.paused, 1);
    EXPECT_EQ(state.playing, 0);
    EXPECT_EQ(state.single_step, 0);

    // Pause switched off plays on; a second pause stops the stepping again.
    pause_command(false);
    EXPECT_EQ(state.playing, 1);
    EXPECT_EQ(state.paused, 0);
    // One idle step runs the fourth token. The fifth is still waiting when the stop comes, and the
    // count stays at 4.
    playback_idle_step();
    pause_command(true);
    EXPECT_EQ(state.paused, 1);
    EXPECT_EQ(state.playing, 0);
    EXPECT_EQ(g_ran.size(), 4u);

    stop_command(true);
    EXPECT_EQ(state.current_player, nullptr);
    EXPECT_EQ(state.paused, 0);
    EXPECT_EQ(recording_state().playback_running, 0);
    EXPECT_EQ(g_ran.size(), 4u);
}

TEST_F(PlayerTest, TheEndOfTheScriptClearsThePlayState)
{
    Bytes script;
    put_token(script, marker_, 0, 8);
    ASSERT_TRUE(player_push(reader_over(script, kSessionResourceChunks), kPlayerScript));
    playback_idle_step();
    EXPECT_EQ(playback_state().playing, 1);
    // The second idle step meets the end and also closes the player, which the cases that call
    // `player_step` directly do themselves.
    playback_idle_step();
    EXPECT_EQ(playback_state().current_player, nullptr);
    EXPECT_EQ(playback_state().playing, 0);
}

TEST_F(PlayerTest, AMissingCurrentScriptDoesNotStart)
{
    // An empty library makes sure that no script can answer to the name selected next.
    session_library_files() = SessionLibraryFiles{};
    select_script_by_name(reinterpret_cast<const uint8_t*>("\x07Missing"));
    // Eight bytes are the length byte 7 and the seven letters. The name stays selected although no
    // such script exists, and both commands below must then leave the playback state untouched.
    EXPECT_EQ(std::memcmp(current_script_name(), "\x07Missing", 8), 0);
    play_command(true);
    single_step_command(true);
    EXPECT_EQ(playback_state().current_player, nullptr);
    EXPECT_EQ(playback_state().playing, 0);
    EXPECT_EQ(playback_state().single_step, 0);
}

} // namespace
