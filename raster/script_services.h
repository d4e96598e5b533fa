// raster/script_services.h: the recording, session-writing and text-form
// calls of the script engine that the undo and redo commands use, until
// those parts of the engine exist. The registries and the handler protocol
// are real (script/script_registry.h); only these remain stand-ins:
// - record_token keeps recorded tokens in memory (for tests and the log),
//   since there is no recording to write them to;
// - session_put_token writes nothing and answers false ("not available");
// - script_parse_end_of_line answers false, so no text line is accepted;
// - print_text prints nothing.
// User-interface thread only.
#pragma once
#include <cstdint>
#include <vector>

struct Session;

// Appends the token to the recording.
void record_token(int16_t token);
// The tokens recorded since the last clear_recorded_tokens, oldest first.
const std::vector<int16_t>& recorded_tokens();
void clear_recorded_tokens();
// Text import: true when only blanks are left on the line at the cursor.
bool script_parse_end_of_line(const char** cursor);
// Writes the bare header {id, 0, 8} into the session.
bool session_put_token(Session* session, int16_t id);
// Text export: appends the text to the exported script.
void print_text(const char* text);
