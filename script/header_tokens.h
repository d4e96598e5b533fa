// script/header_tokens.h: the handlers of the tokens that open every
// recorded script (version, artist, start and end time, reference
// rectangle, random state, the version mark), and of the nested playback,
// instruction and view-rotation tokens. Registered at start-up
// (script_startup.cpp). User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"
#include "script/script_registry.h"
#include "toolkit/fixed_mapping.h"

uint8_t script_start_time(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                          int16_t flag);
uint8_t script_end_time(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                        int16_t flag);
uint8_t script_artist_name(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                           int16_t flag);
uint8_t script_reference_rectangle(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                                   int16_t flag);
uint8_t script_playback_session(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                                int16_t flag);
uint8_t script_start_random(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                            int16_t flag);
uint8_t script_version_mark(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                            int16_t flag);
uint8_t script_instruction(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                           int16_t flag);
uint8_t script_view_rotation(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                             int16_t flag);
uint8_t script_version_number(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                              int16_t flag);

// The mapping of recorded coordinates onto the selection: source = the
// reference rectangle's left and top, scale = selection size / reference
// size (16.16), destination = the selection's left and top. False, the
// mapping untouched, when the reference rectangle is empty.
bool reference_mapping(const OktRect& reference, const OktRect& selection, FixedMapping* mapping);
