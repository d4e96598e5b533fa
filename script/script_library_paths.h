// script/script_library_paths.h: the file system path of a file a file
// dialog handed back.
//
// The dialog's answer is a folder and a name; the name is confined to that
// folder (toolkit/path_confinement.h) before anything is opened or written
// by it, so a name holding a path, "..", a device or a link out of the
// folder is refused. User-interface thread only.
#pragma once
#include <string>

struct OktFileReply;
struct OktFileSpec;

// The file of a dialog's reply (its working directory turned into the real
// volume and folder); false when the reply names no known folder.
bool file_spec_from_reply(const OktFileReply& reply, OktFileSpec* file);

// The absolute path (UTF-8) of the file `file` names; false when its folder
// is unknown or its name does not stay inside that folder.
bool confined_file_path(const OktFileSpec& file, std::string* path);
