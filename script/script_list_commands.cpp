// script/script_list_commands.cpp: the script list's commands, which
// script it shows, and following the player.
#include "script/script_list.h"

#include "palettes/drop_down_list.h"
#include "script/command_dispatch.h"
#include "script/player.h"
#include "script/recording_auto.h"
#include "script/recording_name_dialog.h"
#include "script/script_icons.h"
#include "script/script_library_scripts.h"
#include "script/script_list_internal.h"
#include "script/script_manager_dialog.h"
#include "script/session.h"
#include "script/session_file.h"
#include "script/state_binding.h"
#include "shell/dialog_files.h"

namespace {

constexpr int16_t kOpenButtonTitle = 468; // string list 1

// Fits a command without a result to the dispatcher's signature and reports it as handled.
template <void (*Command)()> bool routine(const CommandCall&)
{
    Command();
    return true;
}

// Passes the command's own result on, so a cancelled dialog answers false.
template <bool (*Command)()> bool answer(const CommandCall&)
{
    return Command();
}

// The row the follower marks: the first whose position is at or beyond the player's.
int32_t g_follow_target = 0;
// Doubles as the "not found yet" mark, so it must be -1 before each walk.
int32_t g_follow_row = -1;
// Counts all rows of the walk, which the scrolling needs to recognise the end of the list.
int32_t g_follow_rows = 0;
ParamDescriptor g_follow_found{};

void find_follow_row(const ParamDescriptor& d, int32_t index)
{
    ++g_follow_rows;
    // With commands at 0, 40 and 90 and the player at 50, the row at 90 is taken. The count above
    // goes on after the match, so the walk is not stopped here.
    if (g_follow_row < 0 && is_token_row(d) && d.position >= g_follow_target) {
        g_follow_row = index;
        g_follow_found = d;
    }
}

} // namespace

void script_list_show(int16_t session)
{
    ScriptListState& list = script_list_state();
    list.shown = session;
    list.first_row = 0;
    // This position and the clicked row refer to the script shown before and would mean nothing in
    // the new one.
    list.followed_position = -1;
    list.click_row = -1;
    list.walk_alerted = false;
    // A walk without a callback only checks the script; a negative result means it cannot be
    // shown.
    if (script_list_walk(nullptr, false) < 0) {
        list.shown = -1; // damaged: the walk has said why
    } else {
        script_list_deselect_rows();
    }
    script_list_redraw(true);
}

bool script_list_new()
{
    Session* session = session_create(kSessionFileEntry, 1);
    if (session == nullptr)
        return false;
    session_flush(session);
    uint8_t name[256];
    int16_t replaced = -1;
    if (!ask_free_name(NamedKind::script, session->entry, name, &replaced)) {
        // A cancelled name removes the storage already created, so no nameless entry is left
        // behind.
        session_delete_storage(session);
        session_free(session);
        return false;
    }
    // The script that held the name is deleted only after the user has settled on it; -1 means
    // there was none.
    if (replaced >= 0)
        (void)delete_script(replaced);
    // Kept because the session is freed before the list is shown.
    const int16_t entry = session->entry;
    (void)name_library_script(session, name);
    (void)store_blank_session_icon(session, name);
    (void)write_library_index(*session);
    session_free(session);
    flush_volume(0);
    // A limit left from a script under recording would cut this one short.
    script_list_state().play_limit = 0;
    script_list_show(entry);
    refresh_script_selector();
    return true;
}

bool script_list_open()
{
    const int16_t chosen = script_manager_dialog(kOpenButtonTitle, kManagerTitleOpen);
    if (chosen < 0)
        return false;
    ScriptListState& list = script_list_state();
    list.play_limit = 0;
    // The chosen script may still be under recording. Its buffered bytes are written back so that
    // the list can read them, and the current recording position becomes the limit at which the
    // rows stop.
    if (Session* recording = auto_record_session(); recording != nullptr && recording->entry == chosen) {
        if (recording->file_stream != nullptr)
            (void)session_file_write_back(recording->file_stream);
        list.play_limit = session_tell(recording);
    }
    // The limit has to be set before this call, which already walks the script.
    script_list_show(chosen);
    // Showing resets the entry to -1 for a damaged script, so this reports whether it really
    // opened.
    return list.shown >= 0;
}

void script_list_close()
{
    script_list_state().shown = -1;
    script_list_state().first_row = 0;
    script_list_redraw(true);
}

void script_list_follow(int16_t entry, int32_t position)
{
    ScriptListState& list = script_list_state();
    // A script already shown is not shown again, which would reset its scrolling and selection on
    // each step of the player.
    if (entry != list.shown) {
        list.play_limit = 0;
        script_list_show(entry);
        if (list.shown < 0)
            return;
    }
    g_follow_target = position;
    g_follow_row = -1;
    g_follow_rows = 0;
    // Past the last command nothing matches, and the previous mark and view stay as they are.
    if (script_list_walk(find_follow_row, false) < 0 || g_follow_row < 0)
        return;
    const ParamDescriptor found = g_follow_found;
    std::vector<ParamDescriptor> rows;
    // The old mark is cleared only when the player has reached another command. It is looked up by
    // position in freshly collected rows; if it is no longer there, nothing is cleared.
    if (list.followed_position >= 0 && list.followed_position != found.position &&
        collect_script_rows(&rows)) {
        for (const ParamDescriptor& d : rows)
            if (is_token_row(d) && d.position == list.followed_position)
                write_row_selection({d}, false);
    }
    write_row_selection({found}, true);
    list.followed_position = found.position;
    // The row number and count come from the same walk, so they agree with each other.
    list.first_row =
        script_list_follow_first_row(g_follow_row, g_follow_rows, list.first_row, script_list_visible_rows());
    script_list_redraw(true);
}

void script_list_follow_playback()
{
    // Nothing to follow into while the list is not in a palette.
    if (find_bound_object_kind20(kScriptListState) == nullptr)
        return;
    const ScriptPlayer* player = playback_state().current_player;
    // Only a script kept as a session-file entry can be shown by its entry number.
    if (player == nullptr || player->session == nullptr || player->session->kind != kSessionFileEntry)
        return;
    script_list_follow(player->session->entry, session_tell(player->session));
}

// New and open hand back their own result, since they can be cancelled; the others always count as
// handled.
void bind_script_list_commands()
{
    bind_command_routine("script_list_new", answer<script_list_new>);
    bind_command_routine("script_list_open", answer<script_list_open>);
    bind_command_routine("script_list_close", routine<script_list_close>);
    bind_command_routine("script_list_select_all", routine<script_list_select_all>);
    bind_command_routine("script_list_deselect_all", routine<script_list_deselect_all>);
    bind_command_routine("script_list_copy", routine<script_list_copy>);
    bind_command_routine("script_list_cut", routine<script_list_cut>);
    bind_command_routine("script_list_clear", routine<script_list_clear>);
    bind_command_routine("script_list_paste", routine<script_list_paste>);
}
