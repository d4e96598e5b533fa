// brush/stroke_tokens_handlers.cpp: the six script handlers of a stroke:
// registration, text to tokens, tokens to text, playback and the parameter
// outline (which has nothing to show for a stroke: its tokens are read past).
#include "brush/stroke_tokens.h"

#include "brush/stroke_tokens_internal.h"
#include "script/session.h"
#include "script/text_form_export.h"

namespace {

constexpr uint16_t kStrokeTokenFlags = kTokenNeedsPicture | kTokenNoSingleStep; // 0x102
constexpr uint16_t kStrokeEndFlags = kTokenNeedsPicture;

// Tokens 1 and 3 carry nothing: a longer one is damaged.
bool read_bare_token(Session* session, const ScriptToken& header)
{
    return header.length == kScriptTokenHeaderSize ||
           refuse_damaged_stroke_token(session, header.length - kScriptTokenHeaderSize);
}

// Reads every point of a point token, printing each or only reading past.
bool read_points(Session* session, const ScriptToken& header, bool print)
{
    SessionStrokeSource source(session);
    StrokePointReader reader(header, source);
    if (!reader.begin())
        return refuse_stroke_token(session, reader);
    StrokePoint point;
    while (reader.next(&point))
        if (print && !print_stroke_point(point)) {
            (void)session_get_bytes(session, nullptr, reader.unread(), kItemBytes);
            return false;
        }
    return reader.status() == StrokeReadStatus::Ok;
}

// A "pnt" or "pnt6" line joins the run being written: a text script always
// becomes tokens 295 and 296.
bool parse_point_line(Session* session, const char** cursor)
{
    StrokePoint point;
    return cursor != nullptr && parse_stroke_point_text(cursor, &point) &&
           buffer_stroke_point_for_session(session, point);
}

// The operations every point token shares; `keyword` is null for the
// tokens that exist only in binary sessions.
uint8_t point_token(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context, int16_t id,
                    const char* keyword, ScriptHandler self)
{
    switch (op) {
    case kScriptOpRegister:
        if (keyword != nullptr)
            register_script_keyword(keyword, self);
        register_script_token(id, self, kStrokeTokenFlags);
        return 1;
    case kScriptOpParseText:
        return parse_point_line(session, context.text);
    case kScriptOpPrintText:
        return read_points(session, *header, true);
    case kScriptOpExecute:
        return play_stroke_points(session, *header, context.player);
    case kScriptOpDescribe:
        return read_points(session, *header, false);
    }
    return 1;
}

} // namespace

uint8_t script_stroke_start(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                            int16_t)
{
    switch (op) {
    case kScriptOpRegister:
        register_script_keyword("stroke_start", script_stroke_start);
        register_script_token(kStrokeStartToken, script_stroke_start, kStrokeTokenFlags);
        return 1;
    case kScriptOpParseText:
        return put_stroke_start(session);
    case kScriptOpPrintText:
        return read_bare_token(session, *header) && print_text("stroke_start\n");
    case kScriptOpExecute:
        return read_bare_token(session, *header) && play_stroke_start(context.player);
    case kScriptOpDescribe:
        return read_bare_token(session, *header);
    }
    return 1;
}

uint8_t script_stroke_end(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context, int16_t)
{
    switch (op) {
    case kScriptOpRegister:
        register_script_keyword("stroke_end", script_stroke_end);
        register_script_token(kStrokeEndToken, script_stroke_end, kStrokeEndFlags);
        return 1;
    case kScriptOpParseText:
        return put_stroke_end(session);
    case kScriptOpPrintText:
        return read_bare_token(session, *header) && print_text("stroke_end\n");
    case kScriptOpExecute:
        if (!read_bare_token(session, *header))
            return 0;
        finish_stroke_record(context.player);
        return 1;
    case kScriptOpDescribe:
        return read_bare_token(session, *header);
    }
    return 1;
}

uint8_t script_pnt(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context, int16_t)
{
    return point_token(op, session, header, context, kStrokePointToken, "pnt", script_pnt);
}

uint8_t script_stroke_run(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context, int16_t)
{
    return point_token(op, session, header, context, kLegacyStrokeRunToken, nullptr, script_stroke_run);
}

uint8_t script_pnt6(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context, int16_t)
{
    return point_token(op, session, header, context, kStrokePoint6Token, "pnt6", script_pnt6);
}

uint8_t script_stroke_points(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                             int16_t)
{
    return point_token(op, session, header, context, kStrokeRunToken, nullptr, script_stroke_points);
}
