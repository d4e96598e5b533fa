// script/player.cpp: the stack of players and the player step.
#include "script/player.h"

#include <new>

#include "brush/stroke_driver.h"
#include "fileio/clipboard.h"
#include "layers/selection_commands.h"
#include "layers/selection_state.h"
#include "mosaic/clone_movie.h"
#include "palettes/drop_down_list.h"
#include "platform/okt_events.h"
#include "platform/okt_memory.h"
#include "platform/okt_time.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "raster/tile_store.h"
#include "script/playback_services.h"
#include "script/recording.h"
#include "script/script_icons.h"
#include "script/script_list.h"
#include "script/script_registry.h"
#include "script/session.h"
#include "script/session_file.h"
#include "shell/alerts.h"
#include "shell/filecmds_services.h"
#include "shell/front_document.h"
#include "shell/window_object.h"

namespace {

PlaybackState g_playback;

int stacked_players()
{
    int depth = 0;
    for (const ScriptPlayer* p = g_playback.current_player; p != nullptr; p = p->previous)
        ++depth;
    return depth;
}

void set_current_player(ScriptPlayer* player)
{
    g_playback.current_player = player;
    recording_state().current_player_session = player ? player->session : nullptr;
}

// Whether the picture lacks what the registration flags ask for; the flags
// are tested in this order, and the first one missing decides.
enum class TokenNeed : uint8_t { Met, Skip, StopNoPicture };

TokenNeed check_token_needs(uint16_t flags, DocumentRecord* picture)
{
    if ((flags & kTokenNeedsPicture) && picture == nullptr)
        return TokenNeed::StopNoPicture;
    // The remaining checks look into the picture; without one there is
    // nothing they could find.
    const FloaterRecord* floater = picture ? picture->current_floater : nullptr;
    uint8_t rectangular = 0;
    const bool selection = doc_has_selection(picture, &rectangular);
    if ((flags & kTokenNeedsFloater) && floater == nullptr)
        return TokenNeed::Skip;
    if ((flags & kTokenNeedsSelection) && !selection && floater == nullptr)
        return TokenNeed::Skip;
    if ((flags & kTokenNeedsShapedSelection) && (!selection || rectangular))
        return TokenNeed::Skip;
    if ((flags & kTokenNeedsClipboard) && !clipboard_holds_picture())
        return TokenNeed::Skip;
    if ((flags & kTokenNeedsUndo) && (picture == nullptr || list_is_empty(&picture->undo_list)))
        return TokenNeed::Skip;
    if ((flags & kTokenNeedsWaterColor) && (floater == nullptr || floater->type != kFloaterWaterColor))
        return TokenNeed::Skip;
    return TokenNeed::Met;
}

bool is_stroke_token(int16_t id)
{
    switch (id) {
    case 2:
    case 3:
    case 53:
    case 295:
    case 296:
        return true;
    default:
        return false;
    }
}

// Movie mode at the start of a script: the picture's rectangular selection
// maps the recorded coordinates, and the front movie takes the script frame
// by frame. False, after alert 173 when there is no picture, when it cannot.
bool start_on_movie(ScriptPlayer* player)
{
    DocumentRecord* picture = player->picture;
    if (picture == nullptr) {
        alert_message(kAlertNeedsPicture);
        return false;
    }
    uint8_t rectangular = 0;
    if (doc_has_selection(picture, &rectangular) && rectangular)
        player->map_to_selection = 1;
    return apply_to_movie_frames(true);
}

// Movie mode before a token: once the frame interval has passed the movie
// moves on by one frame. `stepped` tells whether it did; false when the move
// failed.
bool step_movie(ScriptPlayer* player, bool& stepped)
{
    stepped = false;
    if (!g_playback.movie_mode || !document_has_frame_stack(player->picture))
        return true;
    const uint32_t now = OktTickCount();
    if (now - player->frame_tick < g_playback.frame_interval)
        return true;
    if (!step_movie_frame(0))
        return false;
    if (player->map_to_selection)
        set_rectangular_selection_to_canvas(player->picture);
    player->frame_tick = now;
    stepped = true;
    return true;
}

// The tile cache's idle hook runs when the free memory leaves the window
// around the tile store's minimum.
void keep_memory_window()
{
    const int64_t free_bytes = OktFreeMem();
    const int64_t minimum = min_free_memory();
    if (free_bytes > minimum + 300000 || free_bytes < minimum - 100000)
        tile_cache_idle();
}

// Synchronous playback redraws the windows between tokens. A window that
// comes twice in a row was not redrawn by its object (or has none): the rest
// waits for the event loop.
void process_pending_updates()
{
    const OktWindowRecord* previous = nullptr;
    OktEventRecord event;
    while (OktGetNextEvent(kOktUpdateMask, &event)) {
        OktWindowRecord* window = OktWindowFromHWND(event.message);
        if (window == nullptr || window == previous)
            break;
        previous = window;
        if (window_object_from_window(window) != nullptr)
            redraw_window_object(window);
    }
}

// A session-file script played on a picture takes its icon from the picture
// when it has none yet, or only the all-white one.
void give_script_an_icon(Session* session)
{
    SessionFile* file = session->session_file;
    if (front_document() == nullptr || session->kind != kSessionFileEntry || file == nullptr ||
        session->entry < 0)
        return;
    SessionIcon icon;
    if (session_file_read_entry(file, session->entry, &icon)) {
        for (uint32_t pixel : icon.pixels)
            if (pixel != kScriptIconWhite)
                return;
    }
    uint8_t name[32];
    session_file_copy_entry_name(file, session->entry, name);
    if (store_session_icon(session, name) && session_file_flush(file))
        refresh_script_selector();
}

uint8_t execute(ScriptHandler handler, ScriptPlayer* player, ScriptToken& header)
{
    return handler(kScriptOpExecute, player->session, &header, ScriptContext{nullptr, player}, 0);
}

// Tokens 5 and 6: the extended id's handler runs, and the picture is not
// taken again afterwards.
bool step_extended(ScriptPlayer* player, ScriptToken& header)
{
    const ScriptExtendedEntry* entry = script_extended_entry(header.aux & 0xFF);
    if (check_extended_token(header) != ScriptTokenStatus::Ok || entry == nullptr ||
        entry->handler == nullptr) {
        (void)session_skip_payload(player->session, header);
        return false;
    }
    return execute(entry->handler, player, header) != 0;
}

} // namespace

PlaybackState& playback_state()
{
    return g_playback;
}

bool plays_collaboration_reader(const ScriptPlayer* player)
{
    const Session* reader = net_recording_state().reader_session;
    return player != nullptr && reader != nullptr && player->session == reader;
}

bool session_is_from_other_site(const Session* session)
{
    return session != nullptr &&
           (session->kind == kSessionNetworkStream || session == net_recording_state().reader_session);
}

bool player_push(Session* session, int16_t type)
{
    if (session == nullptr)
        return false;
    if (stacked_players() >= kPlayerStackLimit) {
        session_close(session);
        session_free(session);
        alert_message(kAlertPlaybackTooDeep);
        g_playback.abort = 1;
        return false;
    }
    auto* player = new (std::nothrow) ScriptPlayer;
    if (player == nullptr) {
        session_close(session);
        session_free(session);
        return false;
    }
    player->picture = front_document();
    player->type = type;
    player->session = session;
    player->previous = g_playback.current_player;
    set_current_player(player);
    g_playback.abort = 0;
    g_playback.playing = 1;
    player->saved_playback_running = recording_state().playback_running;
    recording_state().playback_running = 1;
    player->frame_tick = OktTickCount();
    return true;
}

bool player_open(int16_t script_id, int16_t type)
{
    Session* session = session_open(session_library_files().kind, script_id, type, nullptr);
    if (session == nullptr || !player_push(session, type))
        return false;
    if (g_playback.movie_mode && !start_on_movie(g_playback.current_player)) {
        player_close(true);
        return false;
    }
    return true;
}

bool player_step(ScriptPlayer* player, bool process_updates)
{
    if (player == nullptr)
        return false;
    bool frame_stepped = false;
    if (!step_movie(player, frame_stepped))
        return false;
    keep_memory_window();
    if (process_updates) {
        process_pending_updates();
        if (g_playback.user_abort)
            return false;
    }
    Session* session = player->session;
    ScriptToken header;
    const int16_t read = session_get_bytes(session, &header, sizeof header, kItemHeader);
    if (read == kSessionNoMoreData && player == g_playback.current_player && player->previous != nullptr)
        return player_close(false);
    if (read != kSessionReadDone)
        return false; // the end of the bottom script, or a damaged header (shown by the reader)
    if (frame_stepped && is_stroke_token(header.id))
        prepare_stroke_undo(1);

    const ScriptTokenEntry* entry = script_token_entry(header.id);
    switch (check_token_needs(entry->registration_flags, player->picture)) {
    case TokenNeed::StopNoPicture:
        alert_message(kAlertNeedsPicture);
        g_playback.abort = 1;
        return false;
    case TokenNeed::Skip:
        return session_skip_payload(session, header);
    case TokenNeed::Met:
        break;
    }
    g_playback.no_step_token = (entry->registration_flags & kTokenNoSingleStep) ? 1 : 0;

    if (header.id == kScriptParam32Token || header.id == kScriptParam16Token)
        return step_extended(player, header);
    if ((entry->runtime_flags & kTokenRunSwitchesDocuments) &&
        (player->type == kPlayerMovieFrames || g_playback.movie_mode)) {
        alert_message(player->type == kPlayerMovieFrames ? kAlertDocumentOnMovieFrames
                                                         : kAlertDocumentInMovieMode);
        g_playback.abort = 1;
        return false;
    }
    if ((entry->runtime_flags & kTokenRunOutsideEffect) && session_is_from_other_site(session))
        return session_skip_payload(session, header); // refused: never run for another site
    if (header.id == kCloseToken && g_playback.user_abort)
        return false;
    if (entry->handler == nullptr) {
        (void)session_skip_payload(session, header);
        return false;
    }
    if (!execute(entry->handler, player, header))
        return false;
    script_list_follow_playback();
    if ((entry->runtime_flags & kTokenRunSwitchesDocuments) && (entry->runtime_flags & kTokenRunNewPicture))
        player->map_to_selection = 0;
    player->picture = front_document();
    return true;
}

bool player_close(bool close_all)
{
    ScriptPlayer* current = g_playback.current_player;
    if (g_playback.closing || current == nullptr || plays_collaboration_reader(current))
        return true;
    set_menu_bar_enabled(true);
    g_playback.closing = 1;
    give_script_an_icon(current->session);
    const bool result = !g_playback.abort;
    do {
        ScriptPlayer* player = g_playback.current_player;
        session_close(player->session);
        recording_state().playback_running = player->saved_playback_running;
        if (g_playback.movie_mode)
            store_movie_frame();
        set_current_player(player->previous);
        if (g_playback.current_player == nullptr) {
            g_playback.abort = 0;
            g_playback.playing = 0;
        }
        session_free(player->session);
        delete player;
    } while ((g_playback.abort || close_all) && g_playback.current_player != nullptr &&
             !plays_collaboration_reader(g_playback.current_player));
    g_playback.closing = 0;
    return result;
}

bool play_script(int16_t script_id, int16_t type)
{
    ScriptPlayer* saved = g_playback.current_player;
    set_current_player(nullptr);
    bool result = false;
    if (player_open(script_id, type)) {
        while (player_step(g_playback.current_player, true)) {
        }
        result = player_close(true);
    }
    set_current_player(saved);
    return result;
}
