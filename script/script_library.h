// script/script_library.h: the open script library, one at a time for the
// whole application.
//
// A script library is a resource file (each script a chain of 'RECS' and
// 'RECC' chunks with a 'SESP' icon) or a session file (each script an entry
// with an icon page). What sessions read of it, its kind, its resource file
// reference and its session file, is session_library_files() (script/
// session.h), the one place that state is kept; this module opens and
// switches libraries and remembers the file's name and place. A session
// file library holds one of the file's users while it is open.
// User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_resources.h"

struct OktFileSpec;

// Library kinds (SessionLibraryFiles::kind).
enum : int16_t {
    kScriptLibraryResourceFile = 0,
    kScriptLibrarySessionFile = 1,
};

// Resource types of a resource-file library's scripts and of the brush-look
// library's looks: a first chunk and continuation chunks.
constexpr OktResType kScriptFirstChunkType = OktFourCC("RECS");
constexpr OktResType kScriptMoreChunkType = OktFourCC("RECC");
constexpr OktResType kLookFirstChunkType = OktFourCC("BLKS");
constexpr OktResType kLookMoreChunkType = OktFourCC("BLKC");

// A script's or look's id in a resource-file library is its first chunk's
// resource id, from 0 up as the recorder numbers them. A first chunk
// numbered below 0 is none of the library's: -1 already means "no script"
// to every caller, and such a chain cannot be deleted; it is neither
// listed nor found.
constexpr bool is_library_chunk_id(int16_t id)
{
    return id >= 0;
}

// File types of script libraries.
constexpr uint32_t kScriptLibraryResourceType = OktFourCC("QWSE");
constexpr uint32_t kScriptLibrarySessionType = OktFourCC("P4SD");

// A chosen session file holding less than this is made anew before use.
constexpr int32_t kSessionFileMinimumBytes = 1000;

// Alerts (string list 1).
constexpr int16_t kAlertDialogNotOpened = 11;
constexpr int16_t kAlertLibraryNotOpened = 174;
constexpr int16_t kAlertStartupLibraryFailed = 251; // ^1 the file's name

// The start-up library's name: string 10 of string list 3.
constexpr int16_t kStartupLibraryNameList = 3;
constexpr int16_t kStartupLibraryNameIndex = 10;

// Opens the file `name` (counted) in (volume, folder) as the script library:
// a session file (created when there is no file of that name) or a resource
// file (read-write, else read-only). On failure alert 174 and the previous
// library stays; false.
bool open_script_library(const uint8_t* name, int16_t volume, int32_t folder, bool is_session_file);

// The open library's resource file reference (-1 when it is a session file
// or none is open), volume, folder id and counted name.
int16_t get_script_library_file();
void set_script_library_file(int16_t reference);
int16_t get_script_library_volume();
int32_t get_script_library_folder();
const uint8_t* get_script_library_name();

// Opens a library file the user chose: a file of type 'P4SD' is a session
// file, made anew first when it holds less than 1000 bytes; any other type
// is a resource file. Then refreshes the script selector. False when it was
// not opened (alert 174).
bool open_chosen_script_library(const OktFileSpec& file, uint32_t file_type);

// The command: stops playback, lets the user choose a library file and
// opens it.
void open_script_library_command();

// The start-up step: opens the session file named by string 10 of string
// list 3 in the program's folder (creating it when missing). False, after
// alert 251 naming it, when it cannot be opened: start-up must then fail.
[[nodiscard]] bool open_startup_script_library();

// Lets go of the open library (the session file's user, a resource file the
// library opened) and forgets it.
void close_script_library();
