// script/recording_control.h: starting, ending and naming the user's
// recording, and what quitting does to recordings and playbacks.
//
// A finished recording is named through dialog 58 and stored in the open
// script library: as a 'RECS' chunk chain of a resource file, or as a named
// entry of the session file, with its icon. A name taken by another script
// asks (stop alert 83) before that script is replaced; the script open in the
// script list palette cannot be replaced (alert 583). User-interface thread
// only.
#pragma once
#include <cstdint>

struct Session;

// The longest script name (characters); dialog 58 refuses 32 and more.
constexpr int kScriptNameMax = 31;

// The user's recording: on while the Record command is on.
struct UserRecording {
    uint8_t recording = 0;
    Session* session = nullptr;
};
UserRecording& user_recording();

// Dialog 58: asks for a script name, preset with string 6 of string list 1.
// True with the counted name (at most 31 characters) in `name` (256 bytes);
// false when cancelled. The menu bar is disabled while the dialog is up.
bool ask_script_name(uint8_t* name);

// Ends `session` with token 12 and stores it: the automatic recording as it
// is; any other under a name asked for (cancel deletes what was stored).
// The record is freed in every case.
void stop_recording(Session* session);

// The Record command: starts the user's recording, or ends and names it.
void toggle_recording();

// The recording half of the Stop control: when the user is recording, ends
// and names the recording, sets the script menu's first item back to
// "Record" and turns the recording state off; true when it did. The Stop
// control goes on to the playback half only when this answers false.
bool stop_recording_command();

// The first half of closing the script system at quit: a user's recording is
// ended and named, otherwise a playback is closed. The automatic recording
// and the session files close after it (close_script_system).
void close_user_recording_and_playback();
