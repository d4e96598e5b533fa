// shell/file_script_commands.h: the script commands that record and replay
// document creation ("new", token 19; "new_3", token 139) and EPS saving
// ("save_as_eps", token 171). User-interface thread only.
#pragma once
#include <cstdint>

#include "script/script_registry.h"

constexpr int16_t kTokenNew = 19;
constexpr int16_t kTokenNew3 = 139;
constexpr int16_t kTokenSaveAsEps = 171;

// Records "new_3" for the front document with the run's new-document
// settings, into every recording session.
void record_new_document();
// Records "save_as_eps" with the path (a C text, '\' turned into ':'), the
// file type, the flags and the EPS writer's current options.
void record_save_as_eps(const char* path, int16_t type, int16_t flags);

uint8_t script_cmd_new(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                       int16_t flag);
uint8_t script_cmd_new_3(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                         int16_t flag);
uint8_t script_cmd_save_as_eps(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                               int16_t flag);
