// toolkit/path_confinement.h: keeping file names that come from data inside
// the folder they belong to.
//
// A name or path recorded elsewhere (a replayed script, a token from another
// site, a library or a document) is untrusted. Before anything is opened,
// created, overwritten or deleted by it, it is turned into a path inside the
// folder the caller allows (the script's folder, the session's received-files
// folder ...) or refused with a reason. Refused: "..", absolute paths and
// drive names that lead outside the folder, device names, symbolic links
// (anywhere along the way) whose target is outside the folder or does not
// exist, and anything that is not a regular file or a folder. The check reads
// the file system as it is at the call: a caller that must be safe against
// the folder changing meanwhile has to hold the folder to itself.
// Paths here are the file system's (UTF-8) bytes. Any thread.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

enum class PathRefusal : uint8_t {
    kNone = 0,
    kEmpty,         // no name at all, or it names the folder itself
    kBadCharacter,  // a NUL or control byte, or a byte with no file-system form
    kTooLong,       // a name past 255 bytes or a path past the system's limit
    kParentStep,    // a ".." component
    kOutsideFolder, // an absolute path or drive name that leads out of the folder
    kDeviceName,    // CON, PRN, AUX, NUL, COM1-9, LPT1-9, or a device, pipe or socket
    kLinkOutside,   // a symbolic link out of the folder, or one that leads nowhere
    kFolderUnknown, // the allowed folder itself does not exist
};

// A short English reason, for logs.
const char* path_refusal_text(PathRefusal refusal);

// `recorded` is a name or a path with "\" or "/" between names, relative to
// `folder` (an absolute path), or absolute and inside it. On success *out is
// the absolute path: the folder's real path, the real path of every folder
// on the way, and the last name as recorded (so a link inside the folder to
// a file inside it is kept as the link). *out is untouched on refusal.
[[nodiscard]] PathRefusal confine_recorded_path(std::string_view folder, std::string_view recorded,
                                                std::string* out);

// The same for a bare name: any "\" or "/" in it is refused as leading
// outside the folder.
[[nodiscard]] PathRefusal confine_recorded_name(std::string_view folder, std::string_view name,
                                                std::string* out);
