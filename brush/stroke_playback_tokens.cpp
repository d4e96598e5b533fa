// brush/stroke_playback_tokens.cpp: the script tokens of stroke playback:
// 68 stroke_record, 69 stroke_playback, 70 stroke_stop_playback, 71
// stroke_playback at a point and 72 auto_playback.
#include "brush/brush_tool.h"
#include "brush/brush_tool_internal.h"

#include "brush/paint_procs.h"
#include "brush/recorded_stroke.h"
#include "script/player.h"
#include "script/session.h"
#include "script/text_form_describe.h"
#include "script/text_form_export.h"
#include "script/text_form_import.h"
#include "script/token_payload.h"

#include <cstdio>
#include <limits>

namespace {

using namespace brush_tool;

// Token 71's payload: x, y (32-bit 16.16) and the centred flag (16-bit).
constexpr int32_t kPlaybackAtPayload = 10;
// Token 72's payload: the count (32-bit).
constexpr int32_t kAutoPlaybackPayload = 4;
// The parameter labels (string list 24).
constexpr int16_t kLabelX = 188, kLabelY = 189, kLabelCentred = 190, kLabelCount = 97;
// Upper end of the range shown when the count of token 72 is described; the lower end is 1.
constexpr int32_t kMostReplays = 1000000000;

// ---- Token payloads

// A token without payload: refused (and skipped) when its length says otherwise.
bool read_bare(Session* session, const ScriptToken& header)
{
    // The length in a token's header includes the header itself, so a bare token is exactly
    // kScriptTokenHeaderSize long.
    if (header.length == kScriptTokenHeaderSize)
        return true;
    (void)session_skip_payload(session, header);
    return false;
}

// position is where the payload begins; the describe operation needs it to point at each stored
// field: x at 0, y at 4, centred at 8.
struct PlaybackAt {
    int32_t x = 0, y = 0;
    uint16_t centred = 0;
    int32_t position = 0;
};

bool read_playback_at(Session* session, const ScriptToken& header, PlaybackAt* out)
{
    ScriptTokenPayload<kPlaybackAtPayload> payload;
    if (!payload.read(session, header))
        return false;
    // The items must be read in the order put_playback_at writes them; 4 + 4 + 2 bytes make up the
    // 10 of kPlaybackAtPayload.
    payload.reader.item(kItemInt32, &out->x, 4);
    payload.reader.item(kItemInt32, &out->y, 4);
    payload.reader.item(kItemWords16, &out->centred, 2);
    out->position = payload.position;
    return payload.whole();
}

// Token 71, into one session or every recording.
bool put_playback_at(ScriptTokenSink& sink, FixedPoint point, bool centred)
{
    // The two coordinates are written as one run of 32-bit items, then the 16-bit flag. The chain
    // below stops at the first failure, so no payload follows a header that was not written.
    const int32_t xy[2] = {point.x, point.y};
    const uint16_t flag = centred ? 1 : 0;
    return sink.header(kStrokePlaybackAtToken, 0, kScriptTokenHeaderSize + kPlaybackAtPayload) &&
           sink.put(xy, sizeof xy, kItemInt32) && sink.put(&flag, sizeof flag, kItemWords16);
}

// Gives back both the value, for printing and executing, and its position, for describing.
bool read_count(Session* session, const ScriptToken& header, int32_t* count, int32_t* position)
{
    ScriptTokenPayload<kAutoPlaybackPayload> payload;
    if (!payload.read(session, header))
        return false;
    payload.reader.item(kItemInt32, count, 4);
    *position = payload.position;
    return payload.whole();
}

bool print_line(const char* format, auto... values)
{
    // A line longer than this buffer is cut by snprintf, which still ends it with a null. The
    // values must match the format's conversions in type.
    char line[kTextLineMaxChars + 64];
    std::snprintf(line, sizeof line, format, values...);
    return print_text(line);
}

// The protocol of the three tokens without payload.
uint8_t bare_token(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                   const char* keyword, int16_t id, ScriptHandler self, void (*execute)())
{
    // The handler registered is the caller's own, so later operations come back through it with
    // the same keyword, token and action. Operations not listed are accepted with 1.
    switch (op) {
    case kScriptOpRegister:
        register_script_keyword(keyword, self);
        register_script_token(id, self, kTokenNeedsPicture);
        return 1;
    case kScriptOpParseText:
        // Text after the keyword makes the parse fail, and then no token is stored.
        return script_parse_end_of_line(context.text) && session_put_token(session, id);
    case kScriptOpPrintText:
        return read_bare(session, *header) && print_line("%s\n", keyword);
    case kScriptOpExecute:
        // The token is checked before the action runs, so one with an unexpected payload changes
        // nothing.
        if (!read_bare(session, *header))
            return 0;
        execute();
        return 1;
    case kScriptOpDescribe:
        return read_bare(session, *header);
    }
    return 1;
}

} // namespace

// The null session makes the sink write to every recording. A failure to record is ignored, so the
// replay that follows still takes place.
void record_stroke_playback_at(FixedPoint point, bool centred)
{
    ScriptTokenSink every_recording(nullptr);
    (void)put_playback_at(every_recording, point, centred);
}

// ---- Script handlers

uint8_t script_stroke_record(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                             int16_t)
{
    // Executing arms the recording directly; record_next_stroke would also record a token.
    return bare_token(op, session, header, context, "stroke_record", kStrokeRecordToken, script_stroke_record,
                      arm_stroke_recording);
}

uint8_t script_stroke_playback(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                               int16_t)
{
    // script_stroke_playback_at registers the same keyword and hands over to this handler when
    // nothing follows it, so one word serves both tokens 69 and 71.
    return bare_token(op, session, header, context, "stroke_playback", kStrokePlaybackToken,
                      script_stroke_playback, [] { set_stroke_playback(true); });
}

uint8_t script_stroke_stop_playback(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                                    int16_t)
{
    // Sets the mode off instead of toggling it, so running the token twice still leaves playback
    // off.
    return bare_token(op, session, header, context, "stroke_stop_playback", kStrokeStopPlaybackToken,
                      script_stroke_stop_playback, [] { set_stroke_playback(false); });
}

uint8_t script_stroke_playback_at(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                                  int16_t flag)
{
    PlaybackAt at;
    switch (op) {
    case kScriptOpRegister:
        register_script_keyword("stroke_playback", script_stroke_playback_at);
        register_script_token(kStrokePlaybackAtToken, script_stroke_playback_at, kTokenNeedsPicture);
        return 1;
    case kScriptOpParseText: {
        // Token 69 prints the same keyword with nothing after it.
        script_skip_blanks(context.text);
        // The character is only looked at, not consumed, because the handler called for token 69
        // parses the end of the line itself.
        const char c = **context.text;
        if (c == '\r' || c == '\n' || c == '\0')
            return script_stroke_playback(op, session, header, context, flag);
        if (!script_parse_fixed(context.text, "x", &at.x, 1.0, 0.0) ||
            !script_parse_fixed(context.text, "y", &at.y, 1.0, 0.0))
            return 0;
        // The word is optional. Its absence just means not centred, so a real parse failure is
        // looked for separately on the next line, before anything is stored.
        at.centred = script_try_keyword(context.text, "centered") ? 1 : 0;
        if (script_parse_state().failed || !script_parse_end_of_line(context.text))
            return 0;
        ScriptTokenSink sink(session);
        return put_playback_at(sink, FixedPoint{at.x, at.y}, at.centred != 0);
    }
    case kScriptOpPrintText:
        if (!read_playback_at(session, *header, &at))
            return 0;
        // Dividing by 65536 turns 16.16 into a decimal: 98304 prints as 1.50000. Five decimals are
        // finer than the smallest 16.16 step, about 0.000015, so neighbouring values print
        // differently.
        return at.centred ? print_line("stroke_playback x %10.5f y %10.5f centered\n", at.x / 65536.0,
                                       at.y / 65536.0)
                          : print_line("stroke_playback x %10.5f y %10.5f\n", at.x / 65536.0, at.y / 65536.0);
    case kScriptOpExecute: {
        if (!read_playback_at(session, *header, &at))
            return 0;
        // The point is moved by the player's mapping, when that is on, before it is recorded and
        // replayed, so the recording holds the place actually painted.
        FixedPoint point{at.x, at.y};
        if (context.player != nullptr && context.player->map_to_selection)
            context.player->mapping.MapPoint(point);
        record_stroke_playback_at(point, at.centred != 0);
        // The paint procedures are chosen before the replay uses them. The replay's result is
        // dropped: the token counts as executed even if nothing was painted.
        select_paint_procs();
        (void)replay_stroke(point.x, point.y, at.centred != 0, true, 1, 0);
        return 1;
    }
    case kScriptOpDescribe:
        if (!read_playback_at(session, *header, &at))
            return 0;
        // The full 32-bit range is given because any 16.16 coordinate is acceptable; the offsets 4
        // and 8 below follow the stored layout.
        describe_param_long_pair(kLabelX, at.position, std::numeric_limits<int32_t>::min(),
                                 std::numeric_limits<int32_t>::max());
        describe_param_long_pair(kLabelY, at.position + 4, std::numeric_limits<int32_t>::min(),
                                 std::numeric_limits<int32_t>::max());
        describe_param_checkbox(kLabelCentred, at.position + 8);
        return 1;
    }
    return 1;
}

uint8_t script_auto_playback(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                             int16_t)
{
    int32_t count = 0, position = 0;
    switch (op) {
    case kScriptOpRegister:
        register_script_keyword("auto_playback", script_auto_playback);
        register_script_token(kAutoPlaybackRunToken, script_auto_playback, kTokenNeedsPicture);
        return 1;
    case kScriptOpParseText: {
        // The count has no label, as in the printed form: auto_playback 12.
        if (!script_parse_long(context.text, nullptr, &count, 1, 0) ||
            !script_parse_end_of_line(context.text))
            return 0;
        ScriptTokenSink sink(session);
        return sink.header(kAutoPlaybackRunToken, 0, kScriptTokenHeaderSize + kAutoPlaybackPayload) &&
               sink.put(&count, sizeof count, kItemInt32);
    }
    case kScriptOpPrintText:
        // The cast makes the argument match %ld, since int32_t need not be a long.
        return read_count(session, *header, &count, &position) &&
               print_line("auto_playback %ld\n", long(count));
    case kScriptOpExecute:
        if (!read_count(session, *header, &count, &position))
            return 0;
        // True makes the count, not a key press, end the run, and lets layers be committed without
        // the confirming call.
        auto_playback_run(true, count);
        return 1;
    case kScriptOpDescribe:
        if (!read_count(session, *header, &count, &position))
            return 0;
        describe_param_long_range(kLabelCount, position, 1, kMostReplays);
        return 1;
    }
    return 1;
}
