// script/text_form_export.h: printing a session as its line-oriented text
// form, and the shared printers every command handler's print operation
// calls, so that each printed line reads back through the parsers of
// script/text_form_import.h.
// User-interface thread only.
#pragma once
#include <cstdint>
#include <cstdio>

struct OktFileSpec;
struct Session;

// The alert shown when the exported text could not be written (a full disk).
constexpr int16_t kExportWriteFailedAlert = 701;

// Makes `out` the stream every printer appends to, at the start of a line
// and with no failure recorded.
void print_begin(std::FILE* out);

// Prints every token of `source` (open for reading, at its start) to `out`,
// each through its handler's print operation. A bad token header, an
// extended token of the other width, a token without handler or a handler
// that fails ends the export quietly, keeping the lines printed so far.
// False, after alert 701, when the text could not be written or a handler
// printed a line longer than the importer reads.
bool session_export_text(Session* source, std::FILE* out);
// The same into the file a file dialog chose (replaced when it exists); its
// name is confined to its folder first. False, after alert 701, when the
// file cannot be made or written; false without writing when the name
// leads out of the folder.
bool session_export_text_file(Session* source, const OktFileSpec& file);

// Appends the text unchanged. False when it could not be written or when it
// would make a line longer than the importer reads (254 characters); the
// export then stops and tells the user.
bool print_text(const char* text);
// One line of a 16.16 value in a display kind: 1 "%s %d percent",
// 2 "%s %d degrees", 3 "%s %10.5f", 4 "%s %d"; other kinds print nothing.
bool print_fixed_line(const char* name, int32_t value, int16_t display_kind);
// "%s checked" for any non-zero flag, else "%s unchecked".
bool print_checked_line(const char* name, int16_t flag);
// "%s %d".
bool print_short_line(const char* name, int16_t value);
