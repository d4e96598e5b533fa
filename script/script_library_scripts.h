// script/script_library_scripts.h: the scripts of the open script library
// (and the looks of the brush-look library) by name and id: their sizes and
// their deletion.
//
// A script's id is the resource id of its first 'RECS' chunk (resource-file
// library) or its entry index (session file). User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_resources.h"

struct Session;
struct SessionFile;

// The resource id of the first chunk of `type` named `name` (counted) in
// resource file `file`, or -1 (also when `file` is below 0). The current
// resource file is left as it was.
int16_t find_named_chunk(int16_t file, OktResType type, const uint8_t* name);
// The id of the script named `name` in a library of `kind`: the 'RECS' chunk
// of `resource_file`, or the entry of `session_file`; -1 when there is none.
int16_t find_named_script(int16_t kind, int16_t resource_file, const SessionFile* session_file,
                          const uint8_t* name);
// The id of the script named `name` (counted) in the open library, or -1.
int16_t find_script_by_name(const uint8_t* name);

// Gives a written and flushed script or look its name (counted, cut to 31
// characters in a session file); the caller writes the library's map or
// index afterwards (write_library_index). False when the session left
// nothing to name.
bool name_library_script(Session* session, const uint8_t* name);
// Writes the map of the session's resource file, or its session file's
// index; false when that fails.
bool write_library_index(const Session& session);

// The bytes the script holds: the sizes of its chunks, from the first up to
// the first missing continuation (no data is loaded), or the entry's
// length; 0 when there is no such script.
int32_t script_size(int16_t id);

// Deletes script `id`: its icon, its first chunk and every continuation
// chunk up to the first missing id, or its session-file entry. An entry
// that the script list palette shows, or that is still being written, is
// kept, and so is a script whose first chunk the file protects; a
// protected icon or continuation chunk stays behind. True when the script
// was deleted.
bool delete_script(int16_t id);
// The same for the script named `name` (counted).
bool delete_script_by_name(const uint8_t* name);
// Deletes look `id` of the brush-look library, or the one named `name`: its
// first chunk and its continuation chunks.
bool delete_brush_look(int16_t id);
bool delete_brush_look_by_name(const uint8_t* name);
