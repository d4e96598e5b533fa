// script/player_controls.cpp: the playback state machine behind the controls.
#include "script/player_controls.h"

#include <cstring>

#include "brush/stroke_tokens.h"
#include "script/playback_services.h"
#include "script/player.h"
#include "script/recording.h"
#include "script/recording_control.h"
#include "script/recording_state_services.h"
#include "script/script_library_scripts.h"
#include "script/script_token.h"
#include "script/session.h"
#include "script/session_file.h"
#include "script/state_binding.h"
#include "shell/menu_state.h"
#include "toolkit/be_io.h"

namespace {

// Drives script playback from the palette's controls and from a step that runs one token at a
// time. The playing, paused and single_step flags of playback_state are the shared state: the
// commands change them, and playback_idle_step runs a token through player_step, then decides
// whether to go on, pause or clear them. The palette's states are set separately from the flags,
// so both have to be changed together. A start looks the script up by the counted name held here,
// which must be filled first.
uint8_t g_current_script_name[256] = {};

void show_state(int id, bool on)
{
    set_state_flag(id, on ? 1 : 0, true);
}

// Whether the next token of the collaboration reader has arrived whole: its
// header is read where the reader stands, without consuming it, and its
// length compared with the bytes the reader has left.
bool next_collaboration_token_complete()
{
    const Session* reader = net_recording_state().reader_session;
    if (reader->file_stream == nullptr)
        return false;
    uint8_t stored[kScriptTokenHeaderSize];
    // A header that has not arrived whole counts as an incomplete token.
    if (!session_file_read_direct(reader->file_stream, stored, sizeof stored))
        return false;
    // The big-endian length sits at offset 4, after id and aux, and counts the header too. A token
    // with 8 payload bytes stores 16, and since the header was not consumed, 16 bytes must still
    // be left.
    return load_be32(stored + 4) <= uint32_t(session_bytes_remaining(reader->file_stream));
}

// Leaves single_step and the palette's states to the callers.
void resume_playing()
{
    PlaybackState& state = playback_state();
    set_menu_bar_enabled(false);
    state.paused = 0;
    state.playing = 1;
}

} // namespace

uint8_t* current_script_name()
{
    return g_current_script_name;
}

bool start_current_script()
{
    const int16_t id = find_script_by_name(g_current_script_name);
    if (id < 0 || !player_open(id, kPlayerScript)) {
        // Puts the state back, so the palette does not show playing when no script was found or
        // opened.
        show_state(kStateScriptPlaying, false);
        return false;
    }
    set_menu_bar_enabled(false);
    return true;
}

void playback_idle_step()
{
    PlaybackState& state = playback_state();
    // Taken before the step, because the step can change the current player: false here and true
    // afterwards means that a script on top of the collaboration player has ended.
    const bool was_replaying = plays_collaboration_reader(state.current_player);
    const bool more = player_step(state.current_player, false);
    if (plays_collaboration_reader(state.current_player)) {
        // The collaboration player is never closed: it waits for data. Play
        // on only while a whole token is there; the collaboration layer sets
        // playing again when more arrives.
        if (!was_replaying)
            clear_record_play_state();
        else if (!next_collaboration_token_complete())
            state.playing = 0;
        return;
    }
    if (!more)
        player_close(true);
    // A token with no_step_token set does not count as a step, so one press of single step may run
    // several tokens before the pause.
    if (state.current_player == nullptr)
        clear_record_play_state();
    else if (state.single_step && !state.no_step_token)
        pause_playback();
}

void play_command(bool on)
{
    if (!on)
        return;
    PlaybackState& state = playback_state();
    if (state.paused) {
        resume_playing();
        show_state(kStateScriptPaused, false);
    } else if (start_current_script()) {
        state.single_step = 0;
        state.paused = 0;
    }
}

// Switching on while playing pauses; switching on otherwise just turns the paused state off again;
// switching off while paused resumes.
void pause_command(bool on)
{
    PlaybackState& state = playback_state();
    if (on && state.playing) {
        set_menu_bar_enabled(true);
        state.paused = 1;
        state.playing = 0;
        state.single_step = 0;
        show_state(kStateScriptPlaying, false);
    } else if (on) {
        show_state(kStateScriptPaused, false);
    } else if (state.paused) {
        resume_playing();
        show_state(kStateScriptPlaying, true);
    }
}

void single_step_command(bool on)
{
    if (!on)
        return;
    PlaybackState& state = playback_state();
    if (state.playing || state.paused) {
        set_menu_bar_enabled(false);
        state.playing = 1;
        // playback_idle_step reads this after the next token and pauses there.
        state.single_step = 1;
        state.paused = 0;
        show_state(kStateScriptPaused, false);
        show_state(kStateScriptPlaying, false);
    } else if (start_current_script()) {
        state.paused = 0;
        state.single_step = 1;
    } else {
        show_state(kStateScriptSingleStep, false);
    }
}

void stop_command(bool on)
{
    // A user recording is ended first, and then playback is left alone.
    if (!on || stop_recording_command())
        return;
    PlaybackState& state = playback_state();
    if (!(state.playing || state.paused))
        return;
    // Needs the current player, so it must come before player_close.
    finish_stroke_record(playback_state().current_player);
    player_close(true);
    clear_record_play_state();
}

void pause_playback()
{
    PlaybackState& state = playback_state();
    state.paused = 1;
    state.playing = 0;
    // resume_playing does not clear this, so a later Play would stop again after one token.
    state.single_step = 0;
    show_state(kStateScriptPlaying, false);
    show_state(kStateScriptSingleStep, false);
    show_state(kStateScriptPaused, true);
    set_menu_bar_enabled(true);
}

void show_playing_state()
{
    PlaybackState& state = playback_state();
    state.single_step = 0;
    state.paused = 0;
    show_state(kStateScriptPlaying, true);
    show_state(kStateScriptPaused, false);
    show_state(kStateScriptSingleStep, false);
}

// Resets flags and palette but closes no player: stop_command does that first, while the
// collaboration player stays on the stack.
void clear_record_play_state()
{
    PlaybackState& state = playback_state();
    state.playing = 0;
    state.single_step = 0;
    state.paused = 0;
    show_state(kStateScriptPlaying, false);
    show_state(kStateScriptPaused, false);
    show_state(kStateScriptSingleStep, false);
    update_menus();
}

void select_script_by_name(const uint8_t* name)
{
    PlaybackState& state = playback_state();
    if (state.playing || state.paused) {
        player_close(true);
        clear_record_play_state();
    }
    // The length byte is copied too: a name of 5 characters takes 6 bytes, and one of 255 fills
    // the 256-byte buffer exactly.
    std::memcpy(g_current_script_name, name, size_t(name[0]) + 1);
    set_state_text(kStateCurrentScript, g_current_script_name, true);
}
