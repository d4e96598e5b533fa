/*
 * Converts between absolute folder paths and the framework's pairs of volume and folder id, and
 * uses them to find where the program's files live. locate_program_folders fills program_folder,
 * which find_folder_in_program_folder then searches, so it has to run before other lookups inside
 * that folder. Preferences and other user files share one rule: the given folder if writable,
 * otherwise a folder under the user's configuration directory. Counted strings hold at most 255
 * bytes, a limit that shapes most of the length checks.
 */
#include "shell/program_folder.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/okt_files.h"
#include "platform/okt_resources.h"
#include "platform/plat_program.h"
#include "toolkit/folder_helpers.h"
#include "toolkit/recorded_paths.h"

// Until locate_program_folders runs, the entries hold volume 0, which is not the absent mark.
FolderLocation library_search_folders[kLibrarySearchFolders];

namespace {

// These fill slots 1 to 3 in this order; slot 0 takes its name from the resource string list.
constexpr const char* kVersionFolders[] = {"Ver 6", "Ver 5", "Ver 4"};

// The framework location of an absolute folder path; false when it is no folder.
bool folder_at_path(const std::string& path, int16_t* volume, int32_t* folder_id)
{
    // The length must fit the count byte: 256 would be stored as 0.
    if (path.empty() || path.size() > 255)
        return false;
    uint8_t counted[256];
    counted[0] = uint8_t(path.size());
    std::memcpy(counted + 1, path.data(), path.size());
    FolderRef ref;
    // A volume of 0 also counts as failure. The volume is negated on the way out, so 3 is returned
    // as -3, and the outputs are untouched on failure.
    if (resolve_local_folder(&ref, counted) != 0 || ref.volume == 0)
        return false;
    *volume = int16_t(-ref.volume);
    *folder_id = ref.dirID;
    return true;
}

void counted_from_c(uint8_t* out, const char* text)
{
    const size_t n = std::min<size_t>(std::strlen(text), 255);
    out[0] = uint8_t(n);
    std::memcpy(out + 1, text, n);
}

} // namespace

bool get_program_folder(int16_t* volume, int32_t* folder_id, uint8_t* name)
{
    const std::string path = plat_program_folder();
    if (!folder_at_path(path, volume, folder_id))
        return false;
    if (name) {
        // The name is what follows the last slash: "/opt/app" gives "app". The caller's buffer
        // needs room for 256 bytes.
        const size_t slash = path.find_last_of('/');
        counted_from_c(name, path.c_str() + (slash == std::string::npos ? 0 : slash + 1));
    }
    return true;
}

bool find_folder_in_program_folder(const uint8_t* name, int16_t* volume, int32_t* folder_id)
{
    // A private copy, because the lookup record takes a pointer to writable text.
    uint8_t buffer[256];
    std::memcpy(buffer, name, size_t(name[0]) + 1);
    OktCatInfo info;
    info.name = buffer;
    info.volume = program_folder.volume;
    info.dirID = program_folder.dirID;
    info.index = 0;
    // The attribute test turns away a plain file that happens to have the wanted name.
    if (OktPBGetCatInfoSync(&info) != kOktNoErr || (info.attributes & kOktAttrFolder) == 0)
        return false;
    *volume = program_folder.volume;
    *folder_id = info.itemID;
    return true;
}

bool build_folder_path(const uint8_t* name, int16_t volume, int32_t folder_id, char* out, size_t out_size)
{
    // Zero filling supplies the terminator: the longest counted name, 255 bytes, still leaves the
    // last byte 0.
    char file_name[256] = {};
    if (name)
        std::memcpy(file_name, name + 1, name[0]);
    make_file_path(file_name, volume, folder_id, out, out_size);
    // An empty result counts as failure; the size is tested first so that a zero-length buffer is
    // not read.
    return out_size > 0 && out[0] != 0;
}

void file_spec_path(uint8_t* out, int16_t volume, int32_t folder_id)
{
    char path[256];
    // Set first, so each early return leaves an empty string.
    out[0] = 0;
    if (OktGetFullPath(volume, folder_id, nullptr, path, sizeof path) != kOktNoErr)
        return;
    size_t n = std::strlen(path);
    if (n == 0 || path[n - 1] != '/') {
        // Adding the slash must keep the length within 255: a path of 254 bytes still fits, while
        // one of 255 without a slash is refused. From here on the length, not a terminator, marks
        // the end.
        if (n + 1 > 255)
            return;
        path[n++] = '/';
    }
    out[0] = uint8_t(n);
    std::memcpy(out + 1, path, n);
}

bool locate_program_folders()
{
    if (!get_program_folder(&program_folder.volume, &program_folder.dirID, nullptr))
        return false;
    uint8_t names[kLibrarySearchFolders][256];
    OktGetIndString(names[0], 3, 65);
    for (int i = 1; i < kLibrarySearchFolders; ++i)
        counted_from_c(names[i], kVersionFolders[i - 1]);
    for (int i = 0; i < kLibrarySearchFolders; ++i) {
        FolderLocation& found = library_search_folders[i];
        // Missing search folders are marked absent and do not fail the call; only a missing
        // program folder does.
        if (names[i][0] == 0 || !find_folder_in_program_folder(names[i], &found.volume, &found.folder_id))
            found = FolderLocation{kAbsentVolume, 0};
    }
    return true;
}

bool home_folder(int16_t* volume, int32_t* folder_id)
{
    if (const char* home = std::getenv("HOME");
        home && *home == '/' && folder_at_path(home, volume, folder_id))
        return true;
    // Reached also when HOME is set but names no usable folder. The record belongs to the C
    // library and later calls may overwrite it, so it is used at once.
    const passwd* user = getpwuid(getuid());
    return user && user->pw_dir && *user->pw_dir == '/' && folder_at_path(user->pw_dir, volume, folder_id);
}

namespace {

// `folder_path` when it can be written, else the configuration folder.
bool writable_folder_or_config(const std::string& folder_path, int16_t* volume, int32_t* folder_id)
{
    // Once the folder proves writable the answer is final: if it cannot be converted, the result
    // is false and the configuration folder is not tried.
    if (!folder_path.empty() && access(folder_path.c_str(), W_OK) == 0)
        return folder_at_path(folder_path, volume, folder_id);
    std::string base;
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/')
        base = config;
    else if (const char* home = std::getenv("HOME"); home && *home == '/')
        base = std::string(home) + "/.config";
    else
        return false;
    const std::string folder = base + "/lumarti8";
    std::error_code error;
    // A folder that already exists is not an error here, so later runs take the same path as the
    // first.
    std::filesystem::create_directories(folder, error);
    if (error)
        return false;
    return folder_at_path(folder, volume, folder_id);
}

} // namespace

bool preferences_folder(int16_t* volume, int32_t* folder_id)
{
    return writable_folder_or_config(plat_program_folder(), volume, folder_id);
}

bool user_files_folder(int16_t program_volume, int32_t program_folder_id, int16_t* volume, int32_t* folder_id)
{
    char path[1024];
    // An empty path makes the helper go straight to the configuration folder.
    if (OktGetFullPath(program_volume, program_folder_id, nullptr, path, sizeof path) != kOktNoErr)
        path[0] = 0;
    return writable_folder_or_config(path, volume, folder_id);
}
