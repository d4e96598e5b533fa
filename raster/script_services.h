// raster/script_services.h: the script engine's registry, recording and
// text-form calls that the undo and redo commands use, until the script engine
// exists. Nothing can be registered, parsed or printed yet: the registrations
// answer false ("not available") and the rest do nothing. Recorded tokens are
// kept in memory (for tests and the log), since there is no script to write
// them to. User-interface thread only.
#pragma once
#include <cstdint>
#include <vector>

struct ScriptSession;
struct ScriptParseState;

// Operation codes passed to a script handler.
constexpr int16_t kScriptRegister = 0;
constexpr int16_t kScriptParseText = 1;
constexpr int16_t kScriptPrintText = 2;
constexpr int16_t kScriptExecute = 3;
constexpr int16_t kScriptDescribe = 4;
// What a handler returns when it dealt with the operation.
constexpr int16_t kScriptHandled = 1;

using ScriptHandler = int16_t (*)(int16_t operation, ScriptSession* session, ScriptParseState* parse,
                                  const char* text);

bool register_script_keyword(const char* keyword, ScriptHandler handler);
bool register_script_token(int16_t token, ScriptHandler handler, int16_t flags);
// Appends the token to the recording.
void record_token(int16_t token);
// The tokens recorded since the last clear_recorded_tokens, oldest first.
const std::vector<int16_t>& recorded_tokens();
void clear_recorded_tokens();
bool script_parse_end_of_line(ScriptParseState* parse);
void session_put_token(ScriptSession* session, int16_t token);
void print_text(const char* text);
