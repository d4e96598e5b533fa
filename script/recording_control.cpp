// script/recording_control.cpp: ending, naming and storing the user's
// recording; the Record command and the recording half of Stop.
#include "script/recording_control.h"

#include "brush/stroke_tokens.h"
#include "palettes/drop_down_list.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_menus.h"
#include "platform/okt_resources.h"
#include "script/header_token_ids.h"
#include "script/player.h"
#include "script/player_controls.h"
#include "script/recording.h"
#include "script/recording_name_dialog.h"
#include "script/recording_state_services.h"
#include "script/script_icons.h"
#include "script/script_library_scripts.h"
#include "script/script_token.h"
#include "script/session.h"
#include "script/session_file.h"
#include "script/state_binding.h"
#include "shell/alerts.h"
#include "shell/dialog_files.h"

namespace {

// Starts and ends the user's recording and finishes any recording handed to stop_recording. There
// the end time is written and the storage flushed; an automatic recording is then simply freed,
// while a user's recording is named and stored, or deleted if no name is given. user_recording
// holds the session in between, and the commands empty it before stop_recording frees the session.
constexpr int16_t kRecordMenuText = 337;

// Token 12 with now, then the storage is ended.
void end_with_time(Session* session)
{
    const auto now = recording_time_record();
    const ScriptToken header{kTokenEndTime, 0, kScriptTokenHeaderSize + int32_t(sizeof now)};
    // The time follows only a stored header; the flush below runs in either case.
    if (session_put_bytes(session, &header, sizeof header, kItemHeader))
        (void)session_put_bytes(session, now.data(), int32_t(sizeof now), kItemWords16);
    session_flush(session);
}

// Stores the named recording where it was written, with its icon.
void store_named(Session* session, const uint8_t* name)
{
    (void)name_library_script(session, name);
    (void)store_session_icon(session, name);
    (void)write_library_index(*session);
}

void show_recording_state(bool on)
{
    set_state_flag(kStateScriptRecording, on ? 1 : 0, true);
}

} // namespace

UserRecording& user_recording()
{
    static UserRecording recording;
    return recording;
}

// Takes over the session and frees it on each path, so the caller must not use the pointer
// afterwards. Null is ignored.
void stop_recording(Session* session)
{
    if (session == nullptr)
        return;
    end_with_time(session);
    if (session->flags & kSessionAutoRecording) {
        // Its last block may not have reached the file: the user hears of it.
        if (session->write_failed)
            alert_message(kAlertRecordingStopped);
        if (session->session_file != nullptr)
            (void)session_file_flush(session->session_file);
        session_free(session);
        return;
    }
    uint8_t name[256];
    // The recording's own number in its library: the first chunk id for resource chunks, otherwise
    // the entry index.
    const int16_t own = session->kind == kSessionResourceChunks ? session->first_chunk_id : session->entry;
    int16_t replaced = -1;
    if (ask_free_name(NamedKind::script, own, name, &replaced)) {
        // The script being replaced goes first, so its name is free when store_named gives it to
        // the new one; -1 means nothing is replaced.
        if (replaced >= 0)
            (void)delete_script(replaced);
        store_named(session, name);
    } else {
        session_delete_storage(session);
    }
    flush_volume(0);
    session_free(session);
}

void toggle_recording()
{
    UserRecording& user = user_recording();
    if (user.recording) {
        Session* session = user.session;
        // Emptied before the name is asked, so nobody finds a session here that is about to be
        // freed.
        user = UserRecording{};
        stop_recording(session);
        refresh_script_selector();
        show_recording_state(false);
        return;
    }
    user.session = start_recording(recording_state().record_initial_state != 0);
    // After a failed start this is false, and the button is switched back off.
    user.recording = user.session != nullptr;
    show_recording_state(user.recording);
}

bool stop_recording_command()
{
    UserRecording& user = user_recording();
    if (!user.recording)
        return false;
    // Comes before the session is ended, while it can still take the stroke's tokens.
    finish_stroke_record(playback_state().current_player);
    Session* session = user.session;
    user = UserRecording{};
    stop_recording(session);
    uint8_t record[256];
    OktGetIndString(record, 1, kRecordMenuText);
    set_script_menu_first_item(record);
    refresh_script_selector();
    show_recording_state(false);
    return true;
}

void close_user_recording_and_playback()
{
    // Ending a recording is enough here; playback is closed only when there was none.
    if (stop_recording_command())
        return;
    const PlaybackState& state = playback_state();
    if (state.playing || state.paused) {
        finish_stroke_record(playback_state().current_player);
        player_close(true);
        clear_record_play_state();
    }
}
