// layers/floater_transform_tokens.h: the script commands of free transform
// (free_transform 184, commit_transform 185, set_transform 183) and the
// binding of its menu commands.
#pragma once
#include <cstdint>

#include "layers/floater_transform.h"
#include "script/script_registry.h"

uint8_t script_cmd_free_transform(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                                  int16_t flag);
uint8_t script_cmd_commit_transform(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                                    int16_t flag);
uint8_t script_cmd_set_transform(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                                 int16_t flag);

// The payload of a set_transform token as read: false for a token of another
// length or one that cannot be read whole.
struct SetTransformPayload {
    int16_t retain_mask = 0;
    int16_t interpolation = 0;
    FloaterTransform transform;
};
bool read_set_transform_payload(Session* session, const ScriptToken& header, SetTransformPayload* out);

// Binds Free Transform and Commit Transform under their command-table routine names.
void bind_floater_transform_commands();
