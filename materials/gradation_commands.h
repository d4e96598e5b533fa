// materials/gradation_commands.h: the gradation's script commands
// ("gradation_options", token 121; "express_in_image", token 125) and its
// menu commands bound to the dispatcher. User-interface thread only.
#pragma once
#include <cstdint>

#include "script/script_registry.h"

struct Session;

constexpr int16_t kTokenGradationOptions = 121;
constexpr int16_t kTokenExpressInImage = 125;

// Token 121 with the current type, order, angle and spirality into one
// session, or into every recording session; nothing without a current gradation.
void record_gradation_options(Session* session);
void record_current_gradation_options();

// Lays the gradation over the front document's operation area by each
// pixel's luminance, as one undo step; records token 125. False when nothing
// was changed (no document, a group layer, no ramp, no undo step, cancelled).
bool express_gradation_in_image();

uint8_t script_gradation_options(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                                 int16_t keyword_flag);
uint8_t script_express_in_image(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                                int16_t keyword_flag);

// Binds "set_gradation_type" and "set_gradation_order". The menu's Express
// In Image is the effect's (effects/express.h); the keyword
// "express_in_image" stays this command's.
void bind_gradation_commands();
