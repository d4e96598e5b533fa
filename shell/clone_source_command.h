// shell/clone_source_command.h: choosing the clone source from the menu or a
// script (set_clone_source, token 76; its payload is the source's file name
// as a counted string padded to an even length).
//
// A replayed name only matches a document that is open: it never opens a
// file, and a name that matches nothing changes nothing. A peer's command in
// a collaboration session is ignored while a clone point is set.
// User-interface thread only.
#pragma once
#include <cstdint>

#include "script/script_registry.h"

struct DocumentRecord;

constexpr int16_t kTokenSetCloneSource = 76;

// Makes `document` the clone source (nothing when null), records it, updates
// the clone-source menu's checks and the objects of state 128, and redraws
// the windows when tracing paper is on.
void set_clone_source(DocumentRecord* document);
// Records token 76 with the counted `name` into every recording session.
void record_set_clone_source(const uint8_t* name);
// The script handler of token 76.
uint8_t script_cmd_set_clone_source(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                                    int16_t keyword_flag);
// Binds the command-table routine set_clone_source (the "Set Clone Source" documents).
void bind_clone_source_command();
