// brush/brush_looks.cpp: the open look library, capturing a look and playing
// one back, and the look commands.
#include "brush/brush_looks.h"

#include "brush/brush_looks_internal.h"
#include "brush/looks_services.h"
#include "layers/operation_scope.h"
#include "platform/okt_files.h"
#include "platform/okt_memory.h"
#include "platform/okt_resources.h"
#include "raster/picture.h"
#include "script/brush_look.h"
#include "script/command_dispatch.h"
#include "script/library_file_search.h"
#include "script/player.h"
#include "script/script_library.h"
#include "script/session.h"
#include "shell/alerts.h"
#include "shell/app_startup.h"
#include "shell/dialog_files.h"
#include "shell/front_document.h"
#include "shell/main_event_loop.h"
#include "toolkit/counted_string.h"
#include "toolkit/system_services.h"

#include <array>
#include <cstring>

namespace {

// Keeps one resource file as the open look library and moves looks in and out of it. To play a
// look, the selector's cell gives a picture id, the picture gives its name, and the name finds the
// session that is played. The file reference is shared with the script sessions, while name,
// volume and folder are kept here; remember_library sets them together. Resource calls act on the
// current resource file, so functions that read or add looks make the library current first and
// put the earlier file back afterwards.
constexpr uint32_t kLookSessionType = 0x424C4B53; // 'BLKS'
constexpr uint32_t kLookLibraryType = 0x5157424C; // 'QWBL'
constexpr int16_t kMessageLibraryNotOpened = 117;
constexpr int16_t kMessageNoSelection = 622;
constexpr int16_t kLibraryDialogLooks = 3;
// A count byte of zero: the empty counted name, which stands for the preferences file.
constexpr uint8_t kNoName[1] = {0};

// Where the open library's file lives; its reference is the sessions'.
struct LookLibraryPlace {
    uint8_t name[256] = {};
    int16_t volume = 0;
    int32_t folder = 0;
};

LookLibraryPlace& place()
{
    static LookLibraryPlace p;
    return p;
}

int16_t& library_file()
{
    // This is a reference into the sessions' own record, so assigning to it also changes where the
    // script engine finds looks.
    return session_library_files().brush_look_library;
}

void remember_library(int16_t file, int16_t volume, int32_t folder, const uint8_t* name)
{
    library_file() = file;
    LookLibraryPlace& p = place();
    // Copies the count byte and the characters. name must not point into place() itself, since
    // memcpy does not allow overlap.
    std::memcpy(p.name, name, size_t(name[0]) + 1);
    p.volume = volume;
    p.folder = folder;
}

// The look's session id by the name of its picture; false when the picture
// or the session is missing. The look library is current.
bool look_session_id(int16_t pict_id, int16_t* session_id)
{
    // Only the picture's name is wanted, so its data is not loaded. The setting is global and goes
    // back on at once, or later calls would get handles without data.
    OktSetResLoad(false);
    OktHandle pict = OktGet1Resource(kLookPictureType, pict_id);
    OktSetResLoad(true);
    if (pict == nullptr)
        return false;
    uint8_t name[256] = {};
    OktGetResInfo(pict, nullptr, nullptr, name);
    OktReleaseResource(pict);
    // Without a name there is nothing to match a session by.
    if (name[0] == 0)
        return false;
    OktSetResLoad(false);
    OktHandle session = OktGet1NamedResource(kLookSessionType, name);
    OktSetResLoad(true);
    if (session == nullptr)
        return false;
    OktGetResInfo(session, session_id, nullptr, nullptr);
    OktReleaseResource(session);
    return true;
}

// Plays look session `id` to its end from the look library: sessions come
// from its resource chunks for the time, and movie mode is off.
void play_look_session(int16_t id)
{
    SessionLibraryFiles& files = session_library_files();
    PlaybackState& playback = playback_state();
    // These three settings are shared with ordinary scripts. They are put back whatever
    // play_script returns, or later scripts would go on reading from the look library.
    const int16_t saved_script_library = get_script_library_file();
    const int16_t saved_kind = files.kind;
    const uint8_t saved_movie_mode = playback.movie_mode;
    set_script_library_file(library_file());
    files.kind = kSessionResourceChunks;
    playback.movie_mode = 0;
    (void)play_script(id, kPlayerBrushLook);
    set_script_library_file(saved_script_library);
    files.kind = saved_kind;
    playback.movie_mode = saved_movie_mode;
}

bool capture_brush_look_routine(const CommandCall&)
{
    capture_brush_look_cmd();
    return true;
}

bool open_look_library_routine(const CommandCall&)
{
    open_look_library_cmd();
    return true;
}

bool select_brush_look_routine(const CommandCall& call)
{
    select_brush_look(int16_t(call.value));
    return true;
}

} // namespace

int16_t get_look_library_file()
{
    return library_file();
}

const uint8_t* get_look_library_name()
{
    return place().name;
}

int16_t get_look_library_volume()
{
    return place().volume;
}

int32_t get_look_library_folder()
{
    return place().folder;
}

bool open_brush_look_library_from_prefs()
{
    remember_library(prefs_file_refnum, 0, 0, kNoName);
    return true;
}

bool open_look_library(int16_t volume, int32_t folder, const uint8_t* name)
{
    const int16_t saved = OktCurResFile();
    int16_t file = OktHOpenResFile(volume, folder, name, kOktPermReadWrite);
    if (file == -1)
        file = OktHOpenResFile(volume, folder, name, kOktPermRead);
    if (file == -1) {
        OktUseResFile(saved);
        (void)alert_message(kMessageLibraryNotOpened);
        return false;
    }
    // The previous library is closed only now that the new one is open, so a failed open leaves it
    // in use. Opening the library that is already open can give the same reference, and closing
    // that would close the new library too.
    const int16_t previous = library_file();
    const bool close_previous = previous != prefs_file_refnum && previous != file && previous != -1;
    if (close_previous)
        OktCloseResFile(previous);
    // A closed file cannot be made current again, so the application's file takes its place when
    // the previous library was the current one.
    OktUseResFile(close_previous && saved == previous ? app_res_file : saved);
    remember_library(file, volume, folder, name);
    return true;
}

void open_chosen_look_library(const OktFileSpec& file)
{
    // Copied by value, because a successful open overwrites the place, and the name is handed back
    // to open_look_library below.
    const LookLibraryPlace previous = place();
    const bool was_prefs = library_file() == prefs_file_refnum;
    OktUseResFile(app_res_file);
    if (!open_look_library(file.volume, file.parID, file.name)) {
        // The preferences file is already open and has no place to open it from, so it is only
        // remembered again.
        if (was_prefs)
            remember_library(prefs_file_refnum, 0, 0, kNoName);
        else
            (void)open_look_library(previous.volume, previous.folder, previous.name);
    }
    refresh_look_selector();
}

bool ensure_look_library(const uint8_t* library)
{
    // The name alone decides: a library of the same name in another folder counts as already open.
    if (pstr_equal(get_look_library_name(), library))
        return true;
    if (library[0] == 0) {
        const int16_t previous = library_file();
        // The reference is replaced just below, so the file is closed while it is still known. The
        // preferences file stays open for its other uses.
        if (previous != prefs_file_refnum && previous != -1)
            OktCloseResFile(previous);
        (void)open_brush_look_library_from_prefs();
    } else {
        // Only a file that is there by that name is opened: the name comes
        // from a stored palette and is never taken as a path.
        const std::array<uint32_t, 1> types = {kLookLibraryType};
        int16_t volume = 0;
        int32_t folder = 0;
        if (!find_library_file(library, types, &volume, &folder, nullptr) ||
            !open_look_library(volume, folder, library))
            return false;
    }
    // Only the cells are rebuilt; refresh_look_selector would also play a look and so change the
    // brush.
    if (CLookSelector* selector = look_selector())
        selector->UpdateCells();
    return true;
}

void open_look_library_cmd()
{
    OktFileSpec file;
    if (open_library_dialog(kLibraryDialogLooks, &file))
        open_chosen_look_library(file);
}

void capture_brush_look_cmd()
{
    DocumentRecord* document = front_document();
    uint8_t rect_only = 0, on_floater = 0, whole = 0;
    // A nonzero whole is treated like having no selection.
    if (document == nullptr ||
        !compute_operation_area(document, &rect_only, &on_floater, nullptr, &whole, 1) || whole != 0) {
        (void)alert_message(kMessageNoSelection);
        return;
    }
    uint8_t name[256] = {};
    int16_t id = 0;
    // Recording comes first because it supplies the name. The preview is then stored under that
    // same name, which is how look_session_id pairs the two; when recording fails, no picture is
    // added.
    if (!capture_brush_look(name, &id))
        return;
    add_look_picture(name);
    // This is reached even when no picture was added, so the update does not depend on the
    // preview.
    OktUpdateResFile(library_file());
    (void)flush_volume(place().volume);
}

void add_look_picture(const uint8_t* name)
{
    OktPicHandle picture = make_look_capture_picture();
    if (picture == nullptr || library_file() == -1) {
        OktDisposeHandle(picture);
        return;
    }
    const int16_t saved = OktCurResFile();
    OktUseResFile(library_file());
    OktSetResLoad(false);
    // The old preview is only going to be removed, so its data is not loaded. It goes before the
    // new one is added, or two pictures would share the name.
    OktHandle old = OktGet1NamedResource(kLookPictureType, name);
    OktSetResLoad(true);
    if (old != nullptr)
        (void)remove_and_dispose_resource(old);
    const int16_t id = OktUnique1ID(kLookPictureType);
    OktAddResource(picture, kLookPictureType, id, name);
    // Once added, the handle belongs to the resource file and must not be disposed here; after a
    // failure it is still this function's to free.
    const bool added = OktResError() == 0;
    if (added) {
        OktWriteResource(picture);
        // The selector reads the pictures back from the file.
        OktUpdateResFile(library_file());
    } else {
        OktDisposeHandle(picture);
    }
    OktUseResFile(saved);
    // The new look becomes the current cell: playing the look that was
    // current before would undo the state just captured.
    if (added)
        refresh_look_selector_at(id);
    else
        refresh_look_selector();
}

void select_brush_look(int16_t index)
{
    // An id of 0 means no selector or an index out of range, and then not even the state reload
    // runs.
    const int16_t pict_id = look_cell_resource_id(look_selector(), index);
    if (pict_id == 0)
        return;
    const int16_t saved = OktCurResFile();
    OktUseResFile(library_file());
    int16_t session_id = 0;
    // The lookup searches the current file, so it has to run between the two OktUseResFile calls.
    // Playing comes after, since play_look_session selects the library in its own way.
    const bool has_session = look_session_id(pict_id, &session_id);
    OktUseResFile(saved);
    if (has_session)
        play_look_session(session_id);
    // The reload also runs for a look that has a picture but no session.
    load_brush_look_state();
}

void select_look_by_name(const uint8_t* name)
{
    if (name == nullptr || name[0] == 0)
        return;
    CLookSelector* selector = look_selector();
    // SelectCellByName only moves the current cell; SyncSelection is what plays the look, so a
    // name without a cell leaves the brush alone.
    if (selector != nullptr && selector->SelectCellByName(name))
        selector->SyncSelection();
}

void bind_brush_look_commands()
{
    // The dispatcher finds the commands by these strings, and the wrappers above give all three
    // the same signature.
    bind_command_routine("capture_brush_look_cmd", capture_brush_look_routine);
    bind_command_routine("open_look_library_cmd", open_look_library_routine);
    bind_command_routine("select_brush_look", select_brush_look_routine);
}
