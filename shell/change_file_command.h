// shell/change_file_command.h: the script command that brings an open
// document to the front by name (token 59):
//     change_file "name"
// Its payload is the name as a counted string padded to an even length.
#pragma once
#include <cstdint>

#include "script/script_registry.h"

constexpr int16_t kChangeFileToken = 59;
constexpr int16_t kChangeFileLabel = 93; // the parameter editor's label

// Records token 59 with the counted `name`.
void record_change_file(const uint8_t* name);
// The handler of token 59 and of the keyword "change_file".
uint8_t script_change_file(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                           int16_t keyword_flag);
// Registers the handler (after script_init_handlers).
void register_change_file_command();
