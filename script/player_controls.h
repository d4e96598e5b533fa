// script/player_controls.h: the play, pause, single-step and stop controls
// and the main loop's playback step.
//
// While playing is set the main loop calls playback_idle_step once per null
// event: one token per pass keeps the application responsive. Single step
// runs tokens until one whose registration flags lack 0x0100 has run, then
// pauses. User-interface thread only.
#pragma once
#include <cstdint>

// The named states the palette buttons show.
constexpr int kStateScriptPaused = 292;
constexpr int kStateScriptPlaying = 293;
constexpr int kStateScriptRecording = 294;
constexpr int kStateScriptSingleStep = 295;
constexpr int kStateCurrentScript = 136;

// The counted name of the script the selector shows (at most 255 characters).
uint8_t* current_script_name();

// One step of the current player, then what follows from it: the end of the
// playback, or the pause after a single step. The player that replays the
// collaboration is never closed: playing stops until the next token has
// arrived whole (the collaboration layer sets playing again when data
// comes), and a script that ends on top of it clears the play state.
void playback_idle_step();

// Controls; `on` is true when the control is switched on.
void play_command(bool on);
void pause_command(bool on);
void single_step_command(bool on);
void stop_command(bool on);

// Opens the script named by current_script_name in the script library; true
// when it started.
bool start_current_script();
void pause_playback();
void show_playing_state();
void clear_record_play_state();
// Closes any playback and makes `name` (counted) the current script name.
void select_script_by_name(const uint8_t* name);
