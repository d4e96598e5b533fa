// shell/program_folder.h: the program folder, the library search folders
// beside it and full paths of folders. Paths here use '/', the system's
// separator, where the original form used a backslash.
#pragma once
#include <cstddef>
#include <cstdint>

struct FolderLocation {
    int16_t volume = 0;
    int32_t folder_id = 0;
};
constexpr int16_t kAbsentVolume = 16000;
constexpr int kLibrarySearchFolders = 4;

// program_folder itself is the toolkit's (toolkit/recorded_paths.h).
// The folders named by item 65 of string list 3, "Ver 6", "Ver 5" and
// "Ver 4" inside the program folder; volume 16000 when absent.
extern FolderLocation library_search_folders[kLibrarySearchFolders];

// The program folder's location and (when `name` is not null) its counted
// name. False when it cannot be found.
bool get_program_folder(int16_t* volume, int32_t* folder_id, uint8_t* name);
// The sub-folder `name` (counted) of the program folder; false when there is
// no folder of that name.
bool find_folder_in_program_folder(const uint8_t* name, int16_t* volume, int32_t* folder_id);
// The folder's full path, a '/' when it does not end in one, then the
// counted `name` (may be null), as a C string. False when it does not fit.
bool build_folder_path(const uint8_t* name, int16_t volume, int32_t folder_id, char* out, size_t out_size);
// The folder's full path ending with '/' as a counted string (256 bytes);
// empty on failure.
void file_spec_path(uint8_t* out, int16_t volume, int32_t folder_id);
// Finds program_folder (the folder of the runtime files) and the library
// search folders. False when the program folder cannot be found.
bool locate_program_folders();
// The user's home folder ($HOME when it is an absolute path to a folder,
// else the password database's); false when there is none.
bool home_folder(int16_t* volume, int32_t* folder_id);

// The folder the preferences file lives in: the program folder when it is
// writable, else $XDG_CONFIG_HOME/lumarti8 (default ~/.config/lumarti8),
// created when missing. False when neither can be had.
bool preferences_folder(int16_t* volume, int32_t* folder_id);
// The same rule for the program's other files of the user (the session file
// of scripts): the given program folder when it is writable, else the
// configuration folder.
bool user_files_folder(int16_t program_volume, int32_t program_folder_id, int16_t* volume,
                       int32_t* folder_id);
