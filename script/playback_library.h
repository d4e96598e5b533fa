// script/playback_library.h: finding the scripts of the open script library
// that the playback controls start.
//
// A script library is a resource file of 'RECS' chunks or the session file;
// a script's id is its first chunk's resource id, or its entry's index.
// User-interface thread only.
#pragma once
#include <cstdint>

// The id of the script named `name` (counted, compared byte for byte), or -1.
int16_t find_script_by_name(const uint8_t* name);
// The first script, in index order, whose name is longer than one character
// and ends in a backslash followed by `key` (letters compared upper-cased);
// -1 when none does.
int16_t find_script_by_key(uint8_t key);
