// platform/okt_files_internal.h: what the file calls and the standard-file
// dialogs share: the folder registry and the name and path conversions; the
// resource manager reports file errors through errno_to_okt too.
// Safe from any thread.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/okt_files.h"
#include "platform/plat_codepage.h"

namespace okt_files_internal {

// A folder known to the registry: its real volume, its id and its canonical
// path (UTF-8, no trailing "/" except for the root of the tree).
struct FolderLoc {
    int16_t volume = 0;
    int32_t dirID = 0;
    std::string path;
};

// (volume or working directory or 0, folder id or 0) to a known folder:
// -35 for an unknown volume or working directory, -120 for an unknown id.
OktErr resolve_folder(int16_t volume, int32_t dirID, FolderLoc* out);
// Registers the folder at a path (any form; resolved to its canonical path):
// -120 when it is missing or not a folder.
OktErr register_folder(const std::string& utf8Path, FolderLoc* out);
// The working-directory number naming a folder (the same number for the same
// folder); 0 when the table is full.
int16_t wd_number_for(int16_t volume, int32_t dirID);

// A counted name from outside to a UTF-8 name: -37 when empty, ".", "..",
// when it holds "/" or NUL or a byte the system set leaves undefined.
OktErr name_to_utf8(const uint8_t* name, std::string* out);
// The UTF-8 path of (volume, folder, name); a checked name as above.
OktErr file_path(int16_t volume, int32_t dirID, const uint8_t* name, std::string* out);
// A failed POSIX call's errno as a framework code.
OktErr errno_to_okt(int err);

} // namespace okt_files_internal
