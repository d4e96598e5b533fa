// toolkit/recorded_paths.h: file names and paths recorded elsewhere (in a
// script, by another site) turned into the framework's file records (volume,
// folder id and name).
//
// Recorded paths come in the colon form: pstr_path_backslash_to_colon made
// "C:\A\b.rif" into "C::A:b.rif". They are outside input: every conversion
// here confines what it gives back to the folder the caller allows
// (path_confinement.h) and refuses with a reason otherwise, so the file
// commands that open, overwrite or delete by a recorded name cannot reach
// past it. User-interface thread only (they move the default folder for a
// moment).
#pragma once
#include <cstdint>

#include "platform/okt_files.h"
#include "toolkit/path_confinement.h"

// The volume and folder id of the program's own folder, set at start-up.
struct ProgramFolder {
    int16_t volume = 0;
    int32_t dirID = 0;
};
extern ProgramFolder program_folder;

// Every "\" of a counted string becomes ":".
void pstr_path_backslash_to_colon(uint8_t* path);

// A recorded colon-form path to a file spec inside the folder (volume,
// dirID). Each ":" not followed by another ":" separates names (so "::"
// keeps the drive letter's colon, and a drive name is refused as outside the
// folder); a bare name names a file in the folder itself. On success
// *spec is the file's folder and name; on refusal it is untouched, and
// kFolderUnknown also stands for a folder on the way that does not exist.
[[nodiscard]] PathRefusal pstr_path_split_native(const uint8_t* path, int16_t volume, int32_t dirID,
                                                 OktFileSpec* spec);

// *spec names `name` (counted) in the program's folder; refused, with *spec
// untouched, when the name is not a plain name that stays inside it.
[[nodiscard]] PathRefusal make_default_file_spec(OktFileSpec* spec, const uint8_t* name);

// Deletes the file `name` (counted) in folder (volume, dirID). A name that is
// not confined to the folder is refused with kOktBadName (kOktFolderNotFound
// when the folder is unknown) and nothing is deleted.
OktErr delete_file_by_name(const uint8_t* name, int16_t volume, int32_t dirID);
