// color/color_set_commands_tokens.h: the script handlers of the colour set
// tokens 118 "new_color_set", 119 "add_color", 122 "open_color_set" (a
// counted-string payload), 126 "posterize_using_color_set" and 133
// "color_set_square_store" (a 16-bit index, 0..255 in text). A damaged
// token (a wrong length, a name past its payload) is refused. User-interface
// thread only.
#pragma once
#include <cstdint>

#include "script/script_registry.h"

uint8_t script_new_color_set(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                             int16_t keyword_flag);
uint8_t script_add_color(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                         int16_t keyword_flag);
uint8_t script_open_color_set(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                              int16_t keyword_flag);
uint8_t script_posterize_using_color_set(ScriptOp op, Session* session, ScriptToken* header,
                                         ScriptContext context, int16_t keyword_flag);
uint8_t script_color_set_square_store(ScriptOp op, Session* session, ScriptToken* header,
                                      ScriptContext context, int16_t keyword_flag);

// Whether a recorded set name is a bare name (no separator, not "." or
// "..", not empty): only such a name is opened.
bool color_set_token_name_is_plain(const uint8_t* name);
// Opens the set `name` (counted) from the program folder and records token
// 122 on success.
bool open_color_set_named(const uint8_t* name);
