// raster/script_services.h: the text-form calls of the script engine that
// the undo and redo commands use, until the text form exists. The
// registries, sessions and recording are real (script/); only these remain
// stand-ins:
// - script_parse_end_of_line answers false, so no text line is accepted;
// - print_text prints nothing.
// User-interface thread only.
#pragma once
#include <cstdint>

// Text import: true when only blanks are left on the line at the cursor.
bool script_parse_end_of_line(const char** cursor);
// Text export: appends the text to the exported script.
void print_text(const char* text);
