// layers/scale_floater_tokens.cpp: the script command scale_selection
// (token 78): the two percentages as big-endian floats.
#include <cmath>
#include <cstdio>

#include "layers/channel_list.h"
#include "layers/floater_attribute_commands.h"
#include "layers/scale_floater.h"
#include "script/session.h"
#include "script/text_form_describe.h"
#include "script/text_form_export.h"
#include "script/text_form_import.h"
#include "script/token_payload.h"

namespace {

// Carries the command between its text line, its stored token and its execution. Parsing checks
// the whole line and then writes a token; printing, executing and describing all start by reading
// one back through read_scale_token. Execution puts the percentages into g_scale_percent, scales
// the selection and records the command anew, in the same order as the dialog's OK.
constexpr int32_t kScalePayloadSize = kScaleSelectionLength - kScriptTokenHeaderSize;
constexpr int16_t kScaleDisplayReal = 3;
constexpr float kScaleDescribeMinimum = 0.01f;
constexpr float kScaleDescribeStep = 0.01f;

struct ScalePayload {
    float factors[2] = {};
    // Where the payload begins in the session; the second float lies 4 bytes further on.
    int32_t position = 0;
};

bool put_scale_token(Session* session, float h, float v)
{
    // Written as 32-bit items and read back with the same item kind; the two must agree for the
    // byte order to come out right.
    const float factors[2] = {h, v};
    ScriptTokenSink sink(session);
    return sink.header(kTokenScaleSelection, 0, kScaleSelectionLength) &&
           sink.put(factors, sizeof factors, kItemLong32);
}

bool read_scale_token(Session* session, const ScriptToken& header, ScalePayload* out)
{
    out->position = session_tell(session);
    // The payload of a token with another length is skipped, so that reading can go on behind it,
    // and the token is refused.
    if (header.length != kScaleSelectionLength) {
        (void)session_skip_payload(session, header);
        return false;
    }
    ScriptTokenPayload<kScalePayloadSize> payload;
    return payload.read(session, header) &&
           payload.reader.item(kItemLong32, out->factors, sizeof out->factors) && payload.whole();
}

// A stored percentage is held to what the text form allows; one that is no
// finite number, or that 16.16 cannot hold, is refused.
bool held_factor(float stored, float* out)
{
    // Must precede the clamp, which would turn a NaN into 0.0999 and an infinity into 1000. So
    // 5000 becomes 1000 and -20 becomes 0.0999, but 40000 is refused.
    if (!std::isfinite(stored) || std::fabs(double(stored)) >= 32768.0)
        return false;
    *out = std::fmin(std::fmax(stored, kScaleParseMinimum), kScaleParseMaximum);
    return true;
}

bool parse_scale(Session* session, const char** cursor)
{
    float h = 0.0f, v = 0.0f;
    // The token is put last, so a line with a bad number or trailing text writes nothing.
    return script_parse_float(cursor, "xfactor", &h, kScaleParseMinimum, kScaleParseMaximum) &&
           script_parse_float(cursor, "yfactor", &v, kScaleParseMinimum, kScaleParseMaximum) &&
           script_parse_end_of_line(cursor) && put_scale_token(session, h, v);
}

bool print_scale(const ScalePayload& p)
{
    char line[96];
    std::snprintf(line, sizeof line, "scale_selection xfactor %7.2f yfactor %7.2f\n", double(p.factors[0]),
                  double(p.factors[1]));
    return print_text(line);
}

bool execute_scale(const ScalePayload& p)
{
    float h = 0.0f, v = 0.0f;
    // Both percentages are checked before either global is written, so a refused token changes
    // nothing.
    if (!held_factor(p.factors[0], &h) || !held_factor(p.factors[1], &v))
        return false;
    g_scale_percent.h = h;
    g_scale_percent.v = v;
    apply_scale_to_selected();
    rebuild_channel_list();
    update_ui_for_current_floater(1);
    // Records the held values, not the stored ones: a token with 5000 is recorded as 1000.
    record_scale_selection(h, v);
    return true;
}

} // namespace

void record_scale_selection(float h_percent, float v_percent)
{
    (void)put_scale_token(nullptr, h_percent, v_percent);
}

uint8_t script_cmd_scale_selection(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                                   int16_t)
{
    ScalePayload p;
    switch (op) {
    case kScriptOpRegister:
        register_script_keyword("scale_selection", script_cmd_scale_selection);
        register_script_token(kTokenScaleSelection, script_cmd_scale_selection, kScaleSelectionFlags);
        return 1;
    case kScriptOpParseText:
        return parse_scale(session, context.text) ? 1 : 0;
    case kScriptOpPrintText:
        return read_scale_token(session, *header, &p) && print_scale(p) ? 1 : 0;
    case kScriptOpExecute:
        return read_scale_token(session, *header, &p) && execute_scale(p) ? 1 : 0;
    case kScriptOpDescribe:
        if (!read_scale_token(session, *header, &p))
            return 0;
        // The slider goes down to 0.01, but execution raises anything below 0.0999 to that value.
        describe_param_float_slider(kScaleXFactorLabel, p.position, kScaleDescribeMinimum, kScaleParseMaximum,
                                    kScaleDescribeStep, kScaleDisplayReal);
        describe_param_float_slider(kScaleYFactorLabel, p.position + 4, kScaleDescribeMinimum,
                                    kScaleParseMaximum, kScaleDescribeStep, kScaleDisplayReal);
        return 1;
    }
    return 1;
}
