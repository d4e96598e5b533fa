// script/recording.h: every recorded command goes, once, into every session
// that records at that moment: the user's script, the automatic recording,
// and the collaboration stream while this site holds the painting floor.
//
// Features call the writers below (each a thin wrapper around record_item);
// a compound command brackets its nested operations with suppress_recording
// and set_recording_suppressed so that only its own token is recorded.
// A recording whose storage refuses a write is stopped (it leaves the
// recording targets) and the user is told, instead of losing the rest of it
// silently. User-interface thread only.
#pragma once
#include <array>
#include <cstdint>

#include "platform/okt_types.h"

struct Session;
enum ScriptItemKind : int16_t;

// The alert (string list 1) shown when a recording is stopped because its
// storage refused a write.
constexpr int16_t kAlertRecordingStopped = 700;
// The script version the recorder writes into token 263.
constexpr int16_t kRecorderScriptVersion = 8;

// What the recorder reads of the collaboration layer, which keeps it current.
struct NetRecordingState {
    bool streams_recording = false; // this site holds the floor
    bool other_site_holds_floor = false;
    Session* stream_session = nullptr; // kind 3, while this site holds the floor
    Session* reader_session = nullptr; // follows the automatic recording
};
NetRecordingState& net_recording_state();

// The application-wide recording state.
struct RecordingState {
    uint8_t recording_suppressed = 0;
    uint8_t playback_running = 0;
    // The session the current player plays; null when no player is current.
    const Session* current_player_session = nullptr;
    uint8_t artist_name[256] = {}; // counted string, recorded by token 13 (the shell's artist_name)
    uint8_t record_initial_state = 1;
};
RecordingState& recording_state();

// The fan-out: the item into every recording target (flags 0x0002 and
// 0x0040) of the session list, in list order, unless recording is suppressed,
// another site holds the floor, or a playback streams to the collaboration
// (then the collaboration stream alone gets it, and tokens replayed from the
// collaboration get nowhere).
void record_item(const void* data, int32_t n, ScriptItemKind item_kind);
// The bare header {id, aux, 8}.
void record_token_aux(int16_t id, uint16_t aux);
void record_token(int16_t id);
void record_param32(int16_t extended_id, int32_t value);
void record_param16(int16_t extended_id, int16_t value);
// Header {id, 0, 8 + padded length} and the counted string padded to even.
void record_pstring_token(int16_t id, const uint8_t* counted);
// Token 105: the global random state, then the brush engines' seed.
void record_start_random(int32_t brush_seed);
void record_script_version(int16_t version);
// Token 54 into `session`, or into every recording session when it is null.
void record_reference_rectangle(Session* session, const OktRect& rectangle);

// Sets recording_suppressed and returns its former value.
uint8_t suppress_recording();
void set_recording_suppressed(uint8_t value);

// The date-time record of tokens 11 and 12 for now: year, month, day, hour,
// minute, second, day of week (all zero when the clock cannot be read).
std::array<int16_t, 7> recording_time_record();

// A new recording in the open script library (resource chunks or the session
// file, as the library is), marked as a recording target and opened with
// tokens 263 (version 8), 13 (the artist name), 11 (now), 54 (the selection's
// bounds, when the front picture has a rectangular selection) and, with
// `record_initial_state`, 105 (the random states), the current state
// (record_current_state) and the two colours. Null when no session can be
// made (or its first tokens cannot be stored: then the user is told).
[[nodiscard]] Session* start_recording(bool record_initial_state);

// Writes the current art materials and tool state into `session`, in the
// order their owners record them: brush variant changes, paper and its
// settings, the libraries, the nozzle, the brush grid, the tool, the fill
// options, preserve transparency, pick up underlying colour (only when on)
// and the wind direction.
void record_current_state(Session* session);
// The same into every recording session, after a brush look was applied.
void rerecord_current_state();
