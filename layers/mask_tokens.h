// layers/mask_tokens.h: the script command handlers of masks (tokens 269,
// 270, 273, 274 and 329 to 332), registered at start-up.
#pragma once
#include <cstdint>

// Declares eight script command handlers with one shared signature, so a single function pointer
// type fits them all; each takes the operation, the session, the token header, the context and a
// flag, and answers with a byte.
struct ScriptContext;
struct ScriptToken;
struct Session;
// The fixed underlying type lets the enum be passed by value without its list of values; it must
// stay the same as in the full definition.
enum ScriptOp : int16_t;

// The context is passed by value while its type is only declared here, so a file that defines or
// calls a handler needs the full ScriptContext.
uint8_t script_cmd_new_mask(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                            int16_t flag);
uint8_t script_cmd_delete_mask(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                               int16_t flag);
uint8_t script_cmd_copy_mask(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                             int16_t flag);
uint8_t script_cmd_copy_mask_to_floater(ScriptOp op, Session* session, ScriptToken* header,
                                        ScriptContext context, int16_t flag);
uint8_t script_cmd_new_layer_mask(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                                  int16_t flag);
uint8_t script_cmd_delete_layer_mask(ScriptOp op, Session* session, ScriptToken* header,
                                     ScriptContext context, int16_t flag);
uint8_t script_cmd_apply_layer_mask(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                                    int16_t flag);
uint8_t script_cmd_new_layer_mask_from_trans(ScriptOp op, Session* session, ScriptToken* header,
                                             ScriptContext context, int16_t flag);
