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

// The twelve fields in record order, with their keywords (the text forms of
// set_transform and place carry them, four to a line).
struct TransformField {
    const char* name;
    int32_t FloaterTransform::*member;
};
inline constexpr TransformField kTransformFields[12] = {
    {"source_x", &FloaterTransform::source_x},
    {"source_y", &FloaterTransform::source_y},
    {"forwards_xx", &FloaterTransform::forwards_xx},
    {"forwards_xy", &FloaterTransform::forwards_xy},
    {"forwards_yx", &FloaterTransform::forwards_yx},
    {"forwards_yy", &FloaterTransform::forwards_yy},
    {"backwards_xx", &FloaterTransform::backwards_xx},
    {"backwards_xy", &FloaterTransform::backwards_xy},
    {"backwards_yx", &FloaterTransform::backwards_yx},
    {"backwards_yy", &FloaterTransform::backwards_yy},
    {"dest_x", &FloaterTransform::dest_x},
    {"dest_y", &FloaterTransform::dest_y},
};
// Fields first .. first + 3 after their keywords, then the line's end; a real
// that is not finite or lies outside 16.16 is refused (parse error 7).
bool parse_transform_fields(const char** cursor, FloaterTransform* t, int first);

// Binds Free Transform and Commit Transform under their command-table routine names.
void bind_floater_transform_commands();
