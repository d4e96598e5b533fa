// script/script_library.cpp: opening and switching the script library.
#include "script/script_library.h"

#include "materials/library_dialog.h"
#include "palettes/drop_down_list.h"
#include "script/player_controls.h"
#include "script/session.h"
#include "script/session_file.h"

#include "platform/okt_files.h"
#include "shell/alerts.h"
#include "shell/program_folder.h"
#include "toolkit/recorded_paths.h"

#include <cstring>

namespace {

// Where the open library's file is. `owns_resource_file` is set when the
// library opened its resource file itself: a file that was open before
// (the program's own resources, another library) is never closed here.
struct LibraryPlace {
    uint8_t name[256] = {};
    int16_t volume = 0;
    int32_t folder = 0;
    bool owns_resource_file = false;
};

LibraryPlace& library_place()
{
    static LibraryPlace place;
    return place;
}

bool file_exists(const uint8_t* name, int16_t volume, int32_t folder)
{
    uint8_t buffer[256];
    std::memcpy(buffer, name, size_t(name[0]) + 1);
    OktCatInfo info;
    info.name = buffer;
    info.volume = volume;
    info.dirID = folder;
    info.index = 0;
    return OktPBGetCatInfoSync(&info) == kOktNoErr && !(info.attributes & kOktAttrFolder);
}

SessionFile* open_session_file_library(const uint8_t* name, int16_t volume, int32_t folder)
{
    // Only a missing file is created: a file that is there but does not
    // open (damaged, refused) is left as it is rather than replaced.
    if (!file_exists(name, volume, folder) && !session_file_create(name, volume, folder))
        return nullptr;
    return session_file_open(name, volume, folder, kOktPermReadWrite);
}

// Opens the resource file read-write, else read-only; tells whether the
// file was opened here (a file open before keeps its place in the chain,
// and the caller's current file stays current either way).
int16_t open_resource_library(const uint8_t* name, int16_t volume, int32_t folder, bool* opened_here)
{
    const int16_t current = OktCurResFile();
    int16_t reference = OktHOpenResFile(volume, folder, name, kOktResReadWrite);
    if (reference < 0)
        reference = OktHOpenResFile(volume, folder, name, kOktResReadOnly);
    // A file opened now becomes current; one that was open already does not.
    *opened_here = reference >= 0 && reference != current && OktCurResFile() == reference;
    if (current != 0)
        OktUseResFile(current);
    return reference;
}

// Lets go of what the previous library held, unless the new one holds it too.
void release_library(const SessionLibraryFiles& previous, bool owned_resource_file,
                     const SessionLibraryFiles& next)
{
    if (previous.script_library >= 0 && owned_resource_file && previous.script_library != next.script_library)
        OktCloseResFile(previous.script_library);
    if (SessionFile* file = previous.session_file) {
        if (--file->users <= 0 && file != next.session_file)
            session_file_close(file);
    }
}

} // namespace

bool open_script_library(const uint8_t* name, int16_t volume, int32_t folder, bool is_session_file)
{
    SessionLibraryFiles& files = session_library_files();
    SessionLibraryFiles next = files;
    bool owns_resource_file = false;
    if (is_session_file) {
        SessionFile* file = open_session_file_library(name, volume, folder);
        if (!file) {
            (void)alert_message(kAlertLibraryNotOpened);
            return false;
        }
        ++file->users;
        next.kind = kScriptLibrarySessionFile;
        next.script_library = -1;
        next.session_file = file;
    } else {
        const int16_t reference = open_resource_library(name, volume, folder, &owns_resource_file);
        if (reference < 0) {
            (void)alert_message(kAlertLibraryNotOpened);
            return false;
        }
        next.kind = kScriptLibraryResourceFile;
        next.script_library = reference;
        next.session_file = nullptr;
    }
    const SessionLibraryFiles previous = files;
    LibraryPlace& place = library_place();
    const bool owned_before = place.owns_resource_file;
    files = next;
    std::memcpy(place.name, name, size_t(name[0]) + 1);
    place.volume = volume;
    place.folder = folder;
    place.owns_resource_file = owns_resource_file || (owned_before && next.script_library >= 0 &&
                                                      next.script_library == previous.script_library);
    release_library(previous, owned_before, next);
    return true;
}

int16_t get_script_library_file()
{
    return session_library_files().script_library;
}

void set_script_library_file(int16_t reference)
{
    session_library_files().script_library = reference;
}

int16_t get_script_library_volume()
{
    return library_place().volume;
}

int32_t get_script_library_folder()
{
    return library_place().folder;
}

const uint8_t* get_script_library_name()
{
    return library_place().name;
}

bool open_chosen_script_library(const OktFileSpec& file, uint32_t file_type)
{
    const bool is_session_file = file_type == kScriptLibrarySessionType;
    if (is_session_file) {
        OktCatInfo info;
        uint8_t name[256];
        std::memcpy(name, file.name, size_t(file.name[0]) + 1);
        info.name = name;
        info.volume = file.volume;
        info.dirID = file.parID;
        // A file too short to hold an index is made anew as an empty session file.
        if (OktPBGetCatInfoSync(&info) == kOktNoErr && info.dataLength < kSessionFileMinimumBytes &&
            !session_file_create(file.name, file.volume, file.parID)) {
            (void)alert_message(kAlertLibraryNotOpened);
            return false;
        }
    }
    const bool opened = open_script_library(file.name, file.volume, file.parID, is_session_file);
    refresh_script_selector();
    return opened;
}

void open_script_library_command()
{
    stop_command(true);
    OktFileSpec file;
    if (!open_library_dialog(kLibraryKindScripts, &file.volume, &file.parID, file.name))
        return;
    OktCatInfo info;
    uint8_t name[256];
    pstr_copy(name, file.name);
    info.name = name;
    info.volume = file.volume;
    info.dirID = file.parID;
    // A file New just made is a session file; a chosen one tells its type.
    const uint32_t file_type =
        OktPBGetCatInfoSync(&info) == kOktNoErr ? info.fileType : kScriptLibrarySessionType;
    (void)open_chosen_script_library(file, file_type);
}

bool open_startup_script_library()
{
    uint8_t name[256];
    OktGetIndString(name, kStartupLibraryNameList, kStartupLibraryNameIndex);
    // Beside the program, or with the preferences when that folder is not
    // the user's to write (an installed program).
    int16_t volume = 0;
    int32_t folder = 0;
    if (name[0] != 0 && user_files_folder(program_folder.volume, program_folder.dirID, &volume, &folder) &&
        open_script_library(name, volume, folder, true))
        return true;
    set_alert_param(1, name);
    (void)alert_message(kAlertStartupLibraryFailed);
    return false;
}

void close_script_library()
{
    SessionLibraryFiles& files = session_library_files();
    const SessionLibraryFiles previous = files;
    LibraryPlace& place = library_place();
    const bool owned = place.owns_resource_file;
    files.kind = kScriptLibraryResourceFile;
    files.script_library = -1;
    files.session_file = nullptr;
    place = LibraryPlace{};
    release_library(previous, owned, files);
}
