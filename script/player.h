// script/player.h: playing recorded sessions token by token.
//
// Players form a stack: a script played from inside another one is pushed on
// top, and the outer one goes on when it ends. Before each token the player
// checks what the token needs (a picture, a floater, a selection, the
// clipboard, an undo step, a water-colour layer) from its registration
// flags: a missing picture stops the playback with alert 173, anything else
// missing skips the token. A damaged header, a token without handler and a
// failing handler end the playback. Tokens that come from another site and
// would open, save, delete or run something are refused (read past, not
// run). In movie mode scripts play over the frames of the front movie: the
// movie moves on by one frame whenever the frame interval has passed, and
// commands that open, close or switch documents are refused (alert 404).
// Synchronous playback redraws pending window updates between tokens.
// User-interface thread only.
#pragma once
#include <cstdint>

#include "toolkit/fixed_mapping.h"

struct DocumentRecord;
struct Session;

// Player types.
enum : int16_t {
    kPlayerScript = 1,
    kPlayerBrushLook = 2,
    kPlayerMovieFrames = 3,
};

// Alerts (string list 1) the player shows.
constexpr int16_t kAlertNeedsPicture = 173;
constexpr int16_t kAlertDocumentOnMovieFrames = 307;
constexpr int16_t kAlertDocumentInMovieMode = 404;
constexpr int16_t kAlertPlaybackTooDeep = 557;

// Players that may be on the stack at once; one more shows alert 557 and
// ends the whole playback.
constexpr int kPlayerStackLimit = 12;

// A run-time flag bit (set_script_token_flags) of tokens that open, save,
// delete or run something: such a token is refused when it comes from
// another site.
constexpr uint16_t kTokenRunOutsideEffect = 0x0010;

// Tokens whose handler the player itself calls with special care.
constexpr int16_t kCloseToken = 57;

// The frame interval of movie mode when none was set: one second.
constexpr uint32_t kDefaultFrameInterval = 60;

struct ScriptPlayer {
    ScriptPlayer* previous = nullptr;
    FixedMapping mapping;
    uint32_t frame_tick = 0;
    DocumentRecord* picture = nullptr;
    Session* session = nullptr;
    int16_t type = kPlayerScript;
    uint8_t versioned = 0;
    uint8_t map_to_selection = 0;
    uint8_t stroke_pending = 0;
    uint8_t skip_stroke = 0;
    uint8_t saved_playback_running = 0;
    int16_t script_version = 0;
    uint8_t in_stroke = 0;
};

// The application-wide playback state.
struct PlaybackState {
    ScriptPlayer* current_player = nullptr;
    uint8_t playing = 0;
    uint8_t paused = 0;
    uint8_t single_step = 0;
    uint8_t no_step_token = 0; // bit 0x0100 of the last token's registration flags
    uint8_t abort = 0;
    uint8_t closing = 0;
    uint8_t user_abort = 0; // the user asked to abort (Escape or Command-period)
    // Scripts play over the frames of the front movie, moving to the next
    // frame each time the frame interval (ticks) has passed.
    uint8_t movie_mode = 0;
    uint32_t frame_interval = kDefaultFrameInterval;
};
PlaybackState& playback_state();

// Opens script `script_id` of the script library and pushes a player for it.
// In movie mode the front movie is prepared for it as well: without a picture
// (alert 173) or when the movie cannot be prepared, every player closes and
// the result is false.
bool player_open(int16_t script_id, int16_t type);
// Pushes a player for a session already open for reading (nested scripts,
// sessions from outside); the player owns the session from here on, also
// when this fails. The 13th player shows alert 557 and sets the abort flag.
bool player_push(Session* session, int16_t type);
// Runs the next token; true while playing goes on.
bool player_step(ScriptPlayer* player, bool process_updates);
// Closes the current player, or with `close_all` (or after an abort) the
// whole stack; false when the playback ended by an abort.
bool player_close(bool close_all);
// Plays a script to its end on a stack of its own.
bool play_script(int16_t script_id, int16_t type);

// True when the session holds tokens from another site: the collaboration
// stream or the reader that follows the automatic recording.
bool session_is_from_other_site(const Session* session);
// True when the player replays the collaboration: it plays the reader that
// follows the automatic recording. Such a player is never closed.
bool plays_collaboration_reader(const ScriptPlayer* player);
