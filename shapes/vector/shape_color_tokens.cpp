// shapes/vector/shape_color_tokens.cpp: shape_fill_color and
// shape_stroke_color, one handler over both.
#include "shapes/vector/shape_color_tokens.h"

#include "script/script_token.h"
#include "script/session.h"
#include "script/text_form_export.h"
#include "script/text_form_import.h"
#include "script/token_payload.h"
#include "shapes/vector/shape_colors.h"

namespace {

// Runs both colour commands through one handler, told apart by a constant descriptor. Text is
// parsed into a header-only token, and a token is printed back as its fixed line or executed on
// the selected shapes. The two exported handlers pass themselves along so that registration stores
// the right entry point.
constexpr uint16_t kShapeColorTokenFlags = kTokenNeedsPicture;

struct ShapeColorToken {
    int16_t id;
    const char* keyword;
    const char* line;
    bool stroke;
};
constexpr ShapeColorToken kFill{kTokenShapeFillColor, "shape_fill_color", "shape_fill_color\n", false};
constexpr ShapeColorToken kStroke{kTokenShapeStrokeColor, "shape_stroke_color", "shape_stroke_color\n", true};

bool write_token(Session* session, const ShapeColorToken& token)
{
    // The length is the bare header size, which is what read_token accepts.
    return ScriptTokenSink(session).header(token.id, 0, kScriptTokenHeaderSize);
}

// The token carries nothing: any payload is skipped and refused.
bool read_token(Session* session, const ScriptToken& header)
{
    if (header.length == kScriptTokenHeaderSize)
        return true;
    (void)session_skip_payload(session, header);
    // The payload is skipped before refusing, so the session is not left standing inside it.
    return false;
}

uint8_t handle(const ShapeColorToken& token, ScriptHandler self, ScriptOp op, Session* session,
               ScriptToken* header, ScriptContext context)
{
    switch (op) {
    case kScriptOpRegister:
        register_script_keyword(token.keyword, self);
        register_script_token(token.id, self, kShapeColorTokenFlags);
        return 1;
    case kScriptOpParseText:
        // Text after the keyword fails the parse before any token is written.
        return script_parse_end_of_line(context.text) && write_token(session, token);
    case kScriptOpPrintText:
        return read_token(session, *header) && print_text(token.line);
    case kScriptOpExecute:
        if (!read_token(session, *header))
            return 0;
        // This also opens the undo step and records the token, so neither is done here.
        give_default_shape_color_to_selection(token.stroke);
        return 1;
    case kScriptOpDescribe:
        return read_token(session, *header);
    }
    // Operations not listed above succeed without doing anything.
    return 1;
}

} // namespace

uint8_t script_cmd_shape_fill_color(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                                    int16_t)
{
    return handle(kFill, script_cmd_shape_fill_color, op, session, header, context);
}

uint8_t script_cmd_shape_stroke_color(ScriptOp op, Session* session, ScriptToken* header,
                                      ScriptContext context, int16_t)
{
    return handle(kStroke, script_cmd_shape_stroke_color, op, session, header, context);
}

// Recording uses the same writer as parsing, with a null session in place of a script's own.
void record_shape_fill_color()
{
    (void)write_token(nullptr, kFill);
}

void record_shape_stroke_color()
{
    (void)write_token(nullptr, kStroke);
}
