// layers/mask_generation_tokens.cpp: the script commands generate_mask and
// generate_selection (104), feather_mask and feather_selection (112),
// super_soften (127), clear_the_mask (142), invert_the_mask (143) and
// shift_pattern (144), with their recorders.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "layers/mask_generation_internal.h"
#include "script/recording.h"
#include "script/session.h"
#include "script/text_form_describe.h"
#include "script/text_form_export.h"
#include "script/text_form_import.h"
#include "script/token_payload.h"
#include "shell/front_document.h"

namespace {

// Carries the mask generation commands between script text, tokens in a session and the running
// commands. Each handler switches on the op: parsing text writes a token, while printing,
// executing and describing read one back and give up with 0 if its payload is not exactly as
// expected. The recorders write through the same put helpers as the parsers, so both produce one
// layout per token. Generate, feather and soften pass their values to the commands through shared
// settings variables, which must be set before the command is called. Where a mask and a selection
// command share a token, the header's aux tells them apart, nonzero for the mask.
constexpr int32_t kBareLength = kScriptTokenHeaderSize;
constexpr int32_t kGenerateLength = kScriptTokenHeaderSize + 4;
constexpr int32_t kFeatherLength = kScriptTokenHeaderSize + 4;
// Two bytes of wraps and four of radius make the 6.
constexpr int32_t kSoftenLength = kScriptTokenHeaderSize + 6;
constexpr int32_t kShiftLength = kScriptTokenHeaderSize + 4;
constexpr int16_t kInvertedLabel = 103;
constexpr int16_t kRadiusLabel = 104;
constexpr int16_t kWrapsLabel = 105;
constexpr int16_t kDxLabel = 106, kDyLabel = 107;
// Radii are 16.16 fixed point, so 50 is stored as 3276800.
constexpr OktFixed kFeatherMaxFixed = 50 << 16;
constexpr OktFixed kSoftenMaxFixed = 10000 << 16;
// Integer division gives 6553, just under a tenth in 16.16.
constexpr int32_t kTenth = 0x10000 / 10;
constexpr int16_t kTwoDecimals = 2;

// The fields of a token's payload, read whole or refused.
template <int32_t Size> class Fields {
  public:
    // A token whose length differs from the expected one has its payload skipped, so the session
    // moves past it and the caller only has to return failure. The field readers must be called
    // after this succeeds, in the order in which the values were written.
    bool read(Session* session, const ScriptToken& header, int32_t length)
    {
        if (header.length != length) {
            (void)session_skip_payload(session, header);
            return false;
        }
        return payload_.read(session, header);
    }
    int32_t position() const { return payload_.position; }
    bool word(int16_t* value) { return payload_.reader.item(kItemWords16, value, sizeof *value); }
    bool fixed(int32_t* value) { return payload_.reader.item(kItemLong32, value, sizeof *value); }
    bool whole() const { return payload_.whole(); }

  private:
    ScriptTokenPayload<Size> payload_;
};

// Accepts a token that is nothing but a header. A longer one is refused, with its payload skipped.
bool bare_whole(Session* session, const ScriptToken& header)
{
    if (header.length == kBareLength)
        return true;
    (void)session_skip_payload(session, header);
    return false;
}

// Limits a radius that came from a token, which need not have passed the text parser's range
// check. A negative value becomes 0, and 60.0 (3932160) against a maximum of 50.0 becomes 3276800.
OktFixed clamped_fixed(int32_t value, OktFixed maximum)
{
    return std::clamp<int32_t>(value, 0, maximum);
}

bool put_fixed(ScriptTokenSink& sink, int32_t value)
{
    return sink.put(&value, sizeof value, kItemLong32);
}

// ---- 104

struct Generate {
    // The payload is two 16-bit words, the source first. The chained tests stop at the first
    // failure, so the fields can be partly filled when read returns false and should be used only
    // after it returns true.
    int16_t source = 0, inverted = 0;
    bool read(Session* session, const ScriptToken& header)
    {
        Fields<4> fields;
        return fields.read(session, header, kGenerateLength) && fields.word(&source) &&
               fields.word(&inverted) && fields.whole();
    }
};

// Any nonzero mask or inverted is written as 1, so equal settings give equal tokens.
bool put_generate(Session* session, uint8_t mask, int16_t source, int16_t inverted)
{
    ScriptTokenSink sink(session);
    return sink.header(kTokenGenerateMask, mask ? 1 : 0, kGenerateLength) && sink.word(source) &&
           sink.word(inverted ? 1 : 0);
}

// ---- 112 and 127

bool read_feather(Session* session, const ScriptToken& header, int32_t* radius, int32_t* position)
{
    Fields<4> fields;
    // The position is handed back even when the read fails, but callers use it only after success,
    // to tell the describer where the radius lies.
    const bool ok = fields.read(session, header, kFeatherLength) && fields.fixed(radius) && fields.whole();
    *position = fields.position();
    return ok;
}

bool put_feather(Session* session, uint8_t mask, int32_t radius)
{
    ScriptTokenSink sink(session);
    return sink.header(kTokenFeather, mask ? 1 : 0, kFeatherLength) && put_fixed(sink, radius);
}

struct Soften {
    int16_t wraps = 0;
    int32_t radius = 0;
    int32_t position = 0;
    // Reads wraps before the radius, the order put_soften writes, although the text form names the
    // radius first. Swapping the two here alone would misread tokens already written.
    bool read(Session* session, const ScriptToken& header)
    {
        Fields<6> fields;
        const bool ok = fields.read(session, header, kSoftenLength) && fields.word(&wraps) &&
                        fields.fixed(&radius) && fields.whole();
        position = fields.position();
        return ok;
    }
};

// The wraps word is stored as given, anything from 0 to 255 when it comes from text. It is reduced
// to 0 or 1 when the token is executed.
bool put_soften(Session* session, int16_t wraps, int32_t radius)
{
    ScriptTokenSink sink(session);
    return sink.header(kTokenSuperSoften, 0, kSoftenLength) && sink.word(wraps) && put_fixed(sink, radius);
}

// ---- 144

struct Shift {
    int16_t dx = 0, dy = 0;
    int32_t position = 0;
    // Takes dx from the first word and dy from the second; the describer relies on that order too,
    // with dy 2 bytes after position.
    bool read(Session* session, const ScriptToken& header)
    {
        Fields<4> fields;
        const bool ok = fields.read(session, header, kShiftLength) && fields.word(&dx) && fields.word(&dy) &&
                        fields.whole();
        position = fields.position();
        return ok;
    }
};

bool put_shift(Session* session, int16_t dx, int16_t dy)
{
    ScriptTokenSink sink(session);
    return sink.header(kTokenShiftPattern, 0, kShiftLength) && sink.word(dx) && sink.word(dy);
}

// ---- the bare commands

template <int16_t Token, void (*Execute)()>
uint8_t bare_command(const char* keyword, ScriptHandler self, ScriptOp op, Session* session,
                     ScriptToken* header, ScriptContext context)
{
    // Serves commands without parameters: the token number and the function to run are fixed at
    // compile time, and the keyword is used both for registering and for printing. The calling
    // handler passes itself as self so that it is the one registered.
    switch (op) {
    case kScriptOpRegister:
        register_script_keyword(keyword, self);
        register_script_token(Token, self, kMaskGenerationTokenFlags);
        return 1;
    case kScriptOpParseText: {
        // With no parameters to read, anything left on the line makes the parse fail before a
        // token is written.
        if (!script_parse_end_of_line(context.text))
            return 0;
        ScriptTokenSink sink(session);
        return sink.header(Token, 0, kBareLength);
    }
    case kScriptOpPrintText: {
        char line[48];
        std::snprintf(line, sizeof line, "%s\n", keyword);
        return bare_whole(session, *header) && print_text(line);
    }
    case kScriptOpExecute:
        // The length is checked first, so a malformed token runs nothing.
        if (!bare_whole(session, *header))
            return 0;
        Execute();
        return 1;
    case kScriptOpDescribe:
        return bare_whole(session, *header);
    }
    // An op not listed above counts as handled.
    return 1;
}

} // namespace

// ---- recorders ---------------------------------------------------------------------

void record_generate_mask(uint8_t mask, int16_t source, uint8_t inverted)
{
    (void)put_generate(nullptr, mask, source, inverted);
}

// The argument says selection but the token stores mask, so the sense is turned round: a selection
// gives aux 0, the value that the execute case reads back as a selection.
void record_feather(uint8_t selection)
{
    (void)put_feather(nullptr, selection ? 0 : 1, feather_radius);
}

void record_super_soften()
{
    (void)put_soften(nullptr, super_soften_wraps, super_soften_radius);
}

void record_shift_pattern(int16_t dx, int16_t dy)
{
    (void)put_shift(nullptr, dx, dy);
}

// ---- handlers ----------------------------------------------------------------------

uint8_t script_cmd_generate_mask(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                                 int16_t flag)
{
    Generate token;
    switch (op) {
    case kScriptOpRegister:
        // Two keywords share one handler and one token. The last argument tells them apart:
        // parsing uses it as flag and stores it in the token's aux, 1 for the mask and 0 for the
        // selection.
        register_script_keyword_unique("generate_mask", script_cmd_generate_mask, 1);
        register_script_keyword_unique("generate_selection", script_cmd_generate_mask, 0);
        register_script_token(kTokenGenerateMask, script_cmd_generate_mask, kMaskGenerationTokenFlags);
        return 1;
    case kScriptOpParseText: {
        // The source is a bare number from 1 to 6, and the word inverted may follow it. For
        // example, "generate_mask 3 inverted" gives source 3, inverted 1 and aux 1.
        if (!script_parse_short(context.text, nullptr, &token.source, 1, 6))
            return 0;
        token.inverted = script_try_keyword(context.text, "inverted") ? 1 : 0;
        return script_parse_end_of_line(context.text) &&
               put_generate(session, flag != 0, token.source, token.inverted);
    }
    case kScriptOpPrintText: {
        if (!token.read(session, *header))
            return 0;
        char line[64];
        std::snprintf(line, sizeof line, "%s %d%s\n",
                      header->aux != 0 ? "generate_mask" : "generate_selection", token.source,
                      token.inverted != 0 ? " inverted" : "");
        return print_text(line);
    }
    case kScriptOpExecute:
        // A source outside 1..6 is refused: nothing runs.
        if (!token.read(session, *header) || token.source < 1 || token.source > 6)
            return 0;
        // The commands are not handed the source or the inversion, so the shared settings have to
        // be in place before either call. They keep these values afterwards.
        auto_mask_source = token.source;
        auto_mask_inverted = token.inverted != 0 ? 1 : 0;
        if (header->aux != 0)
            auto_mask_command(1);
        else
            auto_select_command(1);
        return 1;
    case kScriptOpDescribe: {
        // The position must be taken before the read, which moves the session on past the payload.
        const int32_t position = session_tell(session);
        if (!token.read(session, *header))
            return 0;
        describe_param_menu_choice(kMenuAutoMaskSources, position, 0);
        // The inverted word follows the 2-byte source, hence the offset of 2.
        describe_param_checkbox(kInvertedLabel, position + 2);
        return 1;
    }
    }
    return 1;
}

uint8_t script_cmd_feather(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                           int16_t flag)
{
    int32_t radius = 0, position = 0;
    switch (op) {
    case kScriptOpRegister:
        register_script_keyword_unique("feather_selection", script_cmd_feather, 0);
        register_script_keyword_unique("feather_mask", script_cmd_feather, 1);
        register_script_token(kTokenFeather, script_cmd_feather, kMaskGenerationTokenFlags);
        return 1;
    case kScriptOpParseText:
        // The limits are the same 0 to 50 that execution clamps to, but here a radius outside them
        // fails the parse.
        return script_parse_fixed(context.text, "feather", &radius, 0.0, 50.0) &&
               script_parse_end_of_line(context.text) && put_feather(session, flag != 0, radius);
    case kScriptOpPrintText: {
        if (!read_feather(session, *header, &radius, &position))
            return 0;
        char line[64];
        // Dividing by 65536 turns 16.16 back into a decimal: 196608 prints as 3.000.
        std::snprintf(line, sizeof line, "%s feather %7.3f\n",
                      header->aux != 0 ? "feather_mask" : "feather_selection", radius / 65536.0);
        return print_text(line);
    }
    case kScriptOpExecute:
        if (!read_feather(session, *header, &radius, &position))
            return 0;
        feather_radius = clamped_fixed(radius, kFeatherMaxFixed);
        // The second argument asks for the selection, the opposite of aux, so aux 0 is passed as
        // 1.
        feather_current_channel(1, header->aux == 0 ? 1 : 0);
        return 1;
    case kScriptOpDescribe:
        if (!read_feather(session, *header, &radius, &position))
            return 0;
        describe_param_slider(kRadiusLabel, position, 0, kFeatherMaxFixed, kTenth, kTwoDecimals);
        return 1;
    }
    return 1;
}

uint8_t script_cmd_super_soften(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                                int16_t)
{
    Soften token;
    switch (op) {
    case kScriptOpRegister:
        register_script_keyword("super_soften", script_cmd_super_soften);
        register_script_token(kTokenSuperSoften, script_cmd_super_soften, kMaskGenerationTokenFlags);
        return 1;
    case kScriptOpParseText:
        // The text gives the radius first and the wraps second; put_soften takes care of the
        // payload's own order.
        return script_parse_fixed(context.text, "radius", &token.radius, 0.0, 10000.0) &&
               script_parse_short(context.text, "wraps", &token.wraps, 0, 255) &&
               script_parse_end_of_line(context.text) && put_soften(session, token.wraps, token.radius);
    case kScriptOpPrintText: {
        if (!token.read(session, *header))
            return 0;
        char line[80];
        std::snprintf(line, sizeof line, "super_soften radius %8.3f wraps %d\n", token.radius / 65536.0,
                      token.wraps);
        return print_text(line);
    }
    case kScriptOpExecute:
        if (!token.read(session, *header))
            return 0;
        // Both settings must be stored before super_soften runs: called with 1 it shows no dialog
        // and takes them as they stand. A wraps of 200 becomes 1, and a radius above 10000 is cut
        // to 10000.
        super_soften_wraps = token.wraps != 0 ? 1 : 0;
        super_soften_radius = clamped_fixed(token.radius, kSoftenMaxFixed);
        super_soften(1);
        return 1;
    case kScriptOpDescribe:
        if (!token.read(session, *header))
            return 0;
        // Wraps opens the payload and takes 2 bytes, so the radius is described at position + 2.
        describe_param_checkbox(kWrapsLabel, token.position);
        describe_param_slider(kRadiusLabel, token.position + 2, 0, kSoftenMaxFixed, kTenth, kTwoDecimals);
        return 1;
    }
    return 1;
}

uint8_t script_cmd_clear_the_mask(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                                  int16_t)
{
    // Everything but the token, the function and the keyword is shared with invert_the_mask
    // through bare_command.
    return bare_command<kTokenClearTheMask, clear_current_mask>("clear_the_mask", script_cmd_clear_the_mask,
                                                                op, session, header, context);
}

uint8_t script_cmd_invert_the_mask(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                                   int16_t)
{
    return bare_command<kTokenInvertTheMask, invert_current_mask>(
        "invert_the_mask", script_cmd_invert_the_mask, op, session, header, context);
}

uint8_t script_cmd_shift_pattern(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                                 int16_t)
{
    Shift token;
    switch (op) {
    case kScriptOpRegister:
        register_script_keyword("shift_pattern", script_cmd_shift_pattern);
        register_script_token(kTokenShiftPattern, script_cmd_shift_pattern, kMaskGenerationTokenFlags);
        return 1;
    case kScriptOpParseText:
        // The range is the same on both sides of zero, so -32768 is refused although it would fit
        // the word. Both names are required, dx before dy.
        return script_parse_short(context.text, "dx", &token.dx, -32767, 32767) &&
               script_parse_short(context.text, "dy", &token.dy, -32767, 32767) &&
               script_parse_end_of_line(context.text) && put_shift(session, token.dx, token.dy);
    case kScriptOpPrintText: {
        if (!token.read(session, *header))
            return 0;
        char line[64];
        std::snprintf(line, sizeof line, "shift_pattern dx %d dy %d\n", token.dx, token.dy);
        return print_text(line);
    }
    case kScriptOpExecute:
        if (!token.read(session, *header))
            return 0;
        shift_pattern_by(front_document(), token.dx, token.dy);
        return 1;
    case kScriptOpDescribe:
        if (!token.read(session, *header))
            return 0;
        describe_param_short_range(kDxLabel, token.position, -32767, 32767);
        describe_param_short_range(kDyLabel, token.position + 2, -32767, 32767);
        return 1;
    }
    return 1;
}
