// script/script_library_text.h: scripts of the open library to and from
// their text form.
// User-interface thread only.
#pragma once
#include <cstdint>

struct OktFileSpec;

// Makes a new script of the open library from the text file: imported,
// flushed, named `name` and given a blank icon. A script that had the name
// (the caller asked the user) is deleted once the new one is stored. When
// the import or the storing fails, what was stored is deleted again and the
// old script stays. True when the script is in the library.
bool import_script_from_text(const OktFileSpec& text_file, const uint8_t* name);

// Writes the text form of script `id` into the file. False when the script
// cannot be opened or the file cannot be written (alert 701).
bool export_script_as_text(int16_t id, const OktFileSpec& text_file);
