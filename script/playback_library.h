// script/playback_library.h: finding the script of the open script library
// that a key starts.
//
// A script library is a resource file of 'RECS' chunks or the session file;
// a script's id is its first chunk's resource id, or its entry's index.
// User-interface thread only.
#pragma once
#include <cstdint>

// The first script, in index order, whose name is longer than one character
// and ends in a backslash followed by `key` (letters compared upper-cased);
// -1 when none does.
int16_t find_script_by_key(uint8_t key);
