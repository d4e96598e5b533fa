// script/script_library_scripts.h: the scripts of the open script library
// (and the looks of the brush-look library) by name and id: their sizes and
// their deletion.
//
// A script's id is the resource id of its first 'RECS' chunk (resource-file
// library) or its entry index (session file). User-interface thread only.
#pragma once
#include <cstdint>

// The id of the script named `name` (counted), or -1.
int16_t find_script_by_name(const uint8_t* name);

// The bytes the script holds: the sizes of its chunks, from the first up to
// the first missing continuation (no data is loaded), or the entry's
// length; 0 when there is no such script.
int32_t script_size(int16_t id);

// Deletes script `id`: its icon, its first chunk and every continuation
// chunk up to the first missing id, or its session-file entry. An entry
// that the script list palette shows, or that is still being written, is
// kept. True when something was deleted.
bool delete_script(int16_t id);
// The same for the script named `name` (counted).
bool delete_script_by_name(const uint8_t* name);
// Deletes the named look of the brush-look library: its first chunk and its
// continuation chunks.
bool delete_brush_look_by_name(const uint8_t* name);
