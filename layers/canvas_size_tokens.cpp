// The script command "canvas_size" (token 135) and the recorders of the two
// canvas-change tokens (135 with the amounts, 265 with the cuts).
#include <cstdio>

#include "layers/canvas_size.h"
#include "script/script_registry.h"
#include "script/session.h"
#include "script/text_form_describe.h"
#include "script/text_form_export.h"
#include "script/text_form_import.h"
#include "script/token_payload.h"

namespace {

// Bytes per amount: the four are stored back to back, so the bottom amount, index 2, starts 4
// bytes after the first.
constexpr int32_t kCanvasFieldSize = 2;

// Writes the header, then the amounts in the order top, left, bottom, right, which every reader
// below relies on. After a failed write `ok` stays false and the remaining words are skipped.
bool canvas_put_token(Session* session, int16_t token, const int16_t (&values)[4])
{
    ScriptTokenSink sink(session);
    bool ok = sink.header(token, 0, kCanvasSizeTokenLength);
    for (int16_t value : values)
        ok = ok && sink.word(value);
    return ok;
}

// Takes the four named amounts in this fixed order. The token is written only once all of them and
// the end of the line have parsed, so a malformed line puts nothing in the session.
bool canvas_parse(Session* session, const char** text)
{
    static const char* const kNames[] = {"add_top", "add_left", "add_bottom", "add_right"};
    int16_t values[4] = {};
    for (int i = 0; i < 4; ++i) {
        int32_t value = 0;
        if (!script_parse_long(text, kNames[i], &value, 0, kCanvasSizeTextMax))
            return false;
        values[i] = int16_t(value);
    }
    return script_parse_end_of_line(text) && canvas_put_token(session, kCanvasSizeToken, values);
}

// The four values of a token of exactly the documented length, and where
// they start in the session.
bool canvas_read(Session* session, const ScriptToken& header, int16_t (&values)[4], int32_t* position)
{
    *position = session_tell(session);
    return read_payload_words(session, header, values);
}

} // namespace

// Here and in record_crop the sink gets a null session and the result is dropped, so a caller does
// not learn of a failed recording.
void record_canvas_size(int16_t top, int16_t left, int16_t bottom, int16_t right)
{
    (void)canvas_put_token(nullptr, kCanvasSizeToken, {top, left, bottom, right});
}

void record_crop(int16_t top, int16_t left, int16_t bottom, int16_t right)
{
    (void)canvas_put_token(nullptr, kCropToken, {top, left, bottom, right});
}

uint8_t script_canvas_size(ScriptOp operation, Session* session, ScriptToken* header, ScriptContext context,
                           int16_t)
{
    int16_t values[4] = {};
    int32_t position = 0;
    switch (operation) {
    case kScriptOpRegister:
        register_script_keyword("canvas_size", script_canvas_size);
        register_script_token(kCanvasSizeToken, script_canvas_size, kCanvasSizeTokenFlags);
        return 1;
    case kScriptOpParseText:
        return canvas_parse(session, context.text) ? 1 : 0;
    case kScriptOpPrintText: {
        if (!canvas_read(session, *header, values, &position))
            return 0;
        // Four values of -32768 make a line of 78 characters plus the terminator, so it fits
        // uncut.
        char line[128];
        std::snprintf(line, sizeof line, "canvas_size add_top %d add_left %d add_bottom %d add_right %d\n",
                      values[0], values[1], values[2], values[3]);
        return print_text(line);
    }
    case kScriptOpExecute:
        if (!canvas_read(session, *header, values, &position))
            return 0;
        // -32768 has no cut of the same size to record.
        for (int16_t value : values)
            if (value < kCanvasSizeDescribeMin)
                return 0;
        (void)change_canvas_size(true, values[0], values[1], values[2], values[3]);
        // The step counts as handled even when change_canvas_size returned false; 0 is kept for a
        // payload that is unreadable or out of range.
        return 1;
    case kScriptOpDescribe:
        if (!canvas_read(session, *header, values, &position))
            return 0;
        // canvas_read notes the position before it reads the words, so it is the offset of the
        // first amount, not the end of the payload.
        for (int i = 0; i < 4; ++i)
            describe_param_short_range(kCanvasSizeLabels[i], position + i * kCanvasFieldSize,
                                       int16_t(kCanvasSizeDescribeMin), int16_t(kCanvasSizeTextMax));
        return 1;
    }
    return 1;
}
