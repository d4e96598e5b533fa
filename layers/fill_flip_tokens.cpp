// layers/fill_flip_tokens.cpp: the script commands of Fill (fill 48, fill_3
// 115, opac_fill_3 145) and of the flips (flip_vertical 45, flip_horizontal
// 46).
#include <cmath>
#include <cstdio>

#include "layers/fill_flip.h"
#include "script/bare_command.h"
#include "script/session.h"
#include "script/text_form_describe.h"
#include "script/text_form_export.h"
#include "script/text_form_import.h"
#include "script/token_payload.h"

namespace {

// Token lengths count the header itself, so a token of exactly this length has no payload.
constexpr int32_t kBareLength = kScriptTokenHeaderSize;

constexpr int32_t kSourceLength = kScriptTokenHeaderSize + 2;
constexpr int32_t kOpacityLength = kScriptTokenHeaderSize + 14;
constexpr int16_t kSourceLabel = 99;
constexpr int16_t kOpacityParamLabel = 108;
// The sources 0 to 3, the same range that execute accepts.
constexpr int16_t kSourceChoices = 4;

// What a fill token carries. `opacity` is NaN for tokens without one.
struct FillPayload {
    int16_t source = kFillSourceColor;
    // Nothing sets this for a command without an opacity, so `with_opacity`, not the value, tells
    // whether it counts.
    double opacity = 0.0;
    // Session position where the payload starts; describe works out the place of each parameter
    // from it.
    int32_t position = 0;
};

// The three fill keywords.
struct FillCommand {
    const char* keyword;
    int16_t token;
    // This limit is wider than what execute accepts: "fill with 9" becomes a token with source 9,
    // which execute then refuses.
    int16_t parse_maximum; // the source parsed from text is clamped to 0..this
    bool with_opacity;
    bool short_form; // a token without payload stands for source 0
    bool resets_opacity;
};

// The three differ in what they do to `fill_opacity`: "fill" leaves the value already in force,
// "fill_3" puts it back to 1.0 and "opac_fill_3" brings its own.
constexpr FillCommand kFill{"fill", kTokenFill, 20, false, true, false};
constexpr FillCommand kFill3{"fill_3", kTokenFill3, 255, false, false, true};
constexpr FillCommand kOpacityFill3{"opac_fill_3", kTokenOpacityFill3, 255, true, false, false};

// The full length of the token, header included, so it can be compared with `header.length` and
// passed to the sink unchanged.
int32_t payload_length(const FillCommand& command)
{
    return command.with_opacity ? kOpacityLength : kSourceLength;
}

// Fills `out` from the session, in the order that parse writes: the source word, then the opacity.
// A bare "fill" succeeds with nothing read and keeps source 0. `position` is taken before any
// read, because describe needs the start of the payload.
bool read_payload(const FillCommand& command, Session* session, const ScriptToken& header, FillPayload* out)
{
    out->position = session_tell(session);
    if (command.short_form && header.length == kBareLength)
        return true;
    // Only the one exact length is accepted. The payload of any other is skipped, so that the next
    // read does not start inside it.
    if (header.length != payload_length(command)) {
        (void)session_skip_payload(session, header);
        return false;
    }
    ScriptTokenPayload<14> payload;
    if (!payload.read(session, header) || !payload.reader.item(kItemWords16, &out->source, 2))
        return false;
    if (command.with_opacity && !payload.reader.item(kItemDouble, &out->opacity, sizeof out->opacity))
        return false;
    return payload.whole();
}

// Turns one line of text into a token. The whole line, its end included, is checked before the
// header is written, so a malformed line leaves no partial token. A plain "fill" is written with
// source 0 as a two-byte payload, not in the bare form.
uint8_t parse(const FillCommand& command, Session* session, const char** cursor)
{
    FillPayload p;
    // Only "fill" may leave its source out.
    if (!command.short_form || script_try_keyword(cursor, "with")) {
        // For "fill" the word "with" has already been consumed by the test above, so no keyword is
        // passed; the other two have it matched here.
        if (!script_parse_short(cursor, command.short_form ? nullptr : "with", &p.source, 0,
                                command.parse_maximum))
            return 0;
    }
    if (command.with_opacity && !script_parse_double(cursor, "opacity", &p.opacity, 0.0, 1.0))
        return 0;
    if (!script_parse_end_of_line(cursor))
        return 0;
    ScriptTokenSink sink(session);
    bool ok = sink.header(command.token, 0, payload_length(command)) && sink.word(p.source);
    if (command.with_opacity)
        ok = ok && sink.put(&p.opacity, sizeof p.opacity, kItemDouble);
    return ok;
}

// The opacity is written with five decimals, so 0.5 gives "opac_fill_3 with 1 opacity  0.50000"
// and finer digits are lost in the text. A bare "fill" token prints as "fill with 0".
bool print(const FillCommand& command, const FillPayload& p)
{
    char line[128];
    if (command.with_opacity)
        std::snprintf(line, sizeof line, "%s with %d opacity %8.5f\n", command.keyword, p.source, p.opacity);
    else
        std::snprintf(line, sizeof line, "%s with %d\n", command.keyword, p.source);
    return print_text(line);
}

// A source outside the four, or an opacity that is not a number, is refused;
// an opacity beyond 0..1 is held to it.
bool execute(const FillCommand& command, const FillPayload& p)
{
    if (p.source < kFillSourceColor || p.source > kFillSourceWeave)
        return false;
    // This has to come before the clamp: fmax of NaN and 0.0 gives 0.0, so a NaN would otherwise
    // pass as an opacity of 0.
    if (command.with_opacity && !std::isfinite(p.opacity))
        return false;
    // Both settings are stored before the fill runs, and only after every refusal above, so a
    // refused token leaves them as they were. The variable is written directly, without the state
    // update and redraw of set_fill_source.
    fill_source = p.source;
    if (command.with_opacity)
        fill_opacity = std::fmin(std::fmax(p.opacity, 0.0), 1.0);
    else if (command.resets_opacity)
        fill_opacity = 1.0;
    fill_command(p.source, 1);
    return true;
}

// A bare token has no parameter to show. Otherwise the source lies at the start of the payload and
// the opacity right after its two bytes, hence the offset of 2.
void describe(const FillCommand& command, const ScriptToken& header, const FillPayload& p)
{
    if (header.length == kBareLength)
        return;
    describe_param_short(kSourceLabel, p.position, kSourceChoices);
    if (command.with_opacity)
        describe_param_double(kOpacityParamLabel, p.position + 2, 0.0, 1.0, 1.0 / 256.0, 0);
}

// The command is a template argument because a registered handler is a plain function with no room
// for extra data; each command so gets a function of its own. Print, execute and describe go on
// only when read_payload succeeds, and an operation not listed answers 1.
template <const FillCommand& Command>
uint8_t fill_handler(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context, int16_t)
{
    FillPayload p;
    switch (op) {
    case kScriptOpRegister:
        register_script_keyword(Command.keyword, fill_handler<Command>);
        register_script_token(Command.token, fill_handler<Command>, kTokenNeedsPicture);
        return 1;
    case kScriptOpParseText:
        return parse(Command, session, context.text);
    case kScriptOpPrintText:
        return read_payload(Command, session, *header, &p) && print(Command, p);
    case kScriptOpExecute:
        return read_payload(Command, session, *header, &p) && execute(Command, p);
    case kScriptOpDescribe:
        if (!read_payload(Command, session, *header, &p))
            return 0;
        describe(Command, *header, p);
        return 1;
    }
    return 1;
}

// The flips carry nothing.
constexpr BareCommand kFlipVertical{"flip_vertical", kTokenFlipVertical, kTokenNeedsPicture,
                                    "flip_vertical\n", flip_vertical};
constexpr BareCommand kFlipHorizontal{"flip_horizontal", kTokenFlipHorizontal, kTokenNeedsPicture,
                                      "flip_horizontal\n", flip_horizontal};

} // namespace

// Registering through this function hands over fill_handler<kFill> itself, so the registry does
// not hold this wrapper. The other two fill commands work the same way.
uint8_t script_cmd_fill(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                        int16_t flag)
{
    return fill_handler<kFill>(op, session, header, context, flag);
}

uint8_t script_cmd_fill_3(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                          int16_t flag)
{
    return fill_handler<kFill3>(op, session, header, context, flag);
}

uint8_t script_cmd_opac_fill_3(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                               int16_t flag)
{
    return fill_handler<kOpacityFill3>(op, session, header, context, flag);
}

uint8_t script_cmd_flip_vertical(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                                 int16_t flag)
{
    return bare_handler<kFlipVertical>(op, session, header, context, flag);
}

uint8_t script_cmd_flip_horizontal(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                                   int16_t flag)
{
    return bare_handler<kFlipHorizontal>(op, session, header, context, flag);
}
