// The script command "spot_color" (token 306): the six reals and the two
// colours of one Spot Color layer.
#include <cmath>
#include <cstdio>

#include "color/spot_color.h"
#include "script/script_registry.h"
#include "script/session.h"
#include "script/text_form_describe.h"
#include "script/text_form_export.h"
#include "script/text_form_import.h"
#include "script/token_payload.h"

namespace {

// Carries one Spot Color layer between its three forms: the shared settings, a stored token and a
// line of script text. script_spot_color is the single entry point and picks the work by
// operation, while SpotTokenFields is the common shape the readers and writers pass along. Parsing
// turns text into a token, printing turns a token into text, and executing loads a token into the
// shared settings and runs the command without its dialog. Recording goes the other way, from the
// shared settings to a token.
constexpr int32_t kSpotFloatsSize = 24;
constexpr int16_t kSpotDisplayReal = 3;

// What a token holds, as stored.
struct SpotTokenFields {
    // In the order edge, threshold, then the distance, hue, saturation and luminance weightings.
    // The parser's names, the describe labels and the stored bytes all follow it, so a change here
    // would misread existing tokens.
    float floats[6] = {};
    uint32_t colors[2] = {};
};

SpotTokenFields spot_fields_of(const SpotColorParams& p)
{
    SpotTokenFields f;
    const float values[6] = {p.edge,          p.threshold,     p.dist_weighting,
                             p.hue_weighting, p.sat_weighting, p.lum_weighting};
    for (int i = 0; i < 6; ++i)
        f.floats[i] = values[i];
    f.colors[0] = p.color1;
    f.colors[1] = p.color2;
    return f;
}

bool spot_put_token(Session* session, const SpotTokenFields& f)
{
    ScriptTokenSink sink(session);
    // The chain stops at the first failed write. Reals come before colours, and spot_read_token
    // must take them back in the same order and with the same item kinds.
    return sink.header(kSpotColorToken, 0, kSpotColorTokenLength) &&
           sink.put(f.floats, kSpotFloatsSize, kItemLong32) &&
           sink.put(f.colors, sizeof f.colors, kItemRgb32);
}

// Also hands back where the payload begins, which spot_describe needs to address the single
// values. It is noted before anything is read, as reading moves the session on. A token of the
// wrong length has its payload skipped.
bool spot_read_token(Session* session, const ScriptToken& header, SpotTokenFields* f, int32_t* position)
{
    *position = session_tell(session);
    // A token of any other length is no Spot Color token.
    if (header.length != kSpotColorTokenLength) {
        (void)session_skip_payload(session, header);
        return false;
    }
    ScriptTokenPayload<kSpotColorPayloadSize> payload;
    return payload.read(session, header) && payload.reader.item(kItemLong32, f->floats, kSpotFloatsSize) &&
           payload.reader.item(kItemRgb32, f->colors, sizeof f->colors) && payload.whole();
}

// "red1 r green1 g blue1 b" and the same for colour 2, each held to 0..255.
bool spot_parse_color(const char** cursor, int which, uint32_t* out)
{
    static const char* const kNames[2][3] = {{"red1", "green1", "blue1"}, {"red2", "green2", "blue2"}};
    int16_t c[3] = {};
    // All three parts must parse before the colour is stored. With 51, 102 and 153 it becomes
    // 0x336699.
    for (int i = 0; i < 3; ++i)
        if (!script_parse_short(cursor, kNames[which][i], &c[i], 0, 255))
            return false;
    *out = (uint32_t(c[0]) << 16) | (uint32_t(c[1]) << 8) | uint32_t(c[2]);
    return true;
}

// The parameters must come in this fixed order, followed by both colours and the end of the line.
// The token is written only after the whole line has parsed, so a bad line leaves no partial
// token.
bool spot_parse_text(Session* session, const char** cursor)
{
    static const char* const kNames[6] = {"edge",          "threshold",     "dist_weighting",
                                          "hue_weighting", "sat_weighting", "lum_weighting"};
    static const float kMaxima[6] = {100.0f, 3.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    SpotTokenFields f;
    for (int i = 0; i < 6; ++i)
        if (!script_parse_float(cursor, kNames[i], &f.floats[i], 0.0f, kMaxima[i]))
            return false;
    return spot_parse_color(cursor, 0, &f.colors[0]) && spot_parse_color(cursor, 1, &f.colors[1]) &&
           script_parse_end_of_line(cursor) && spot_put_token(session, f);
}

bool spot_print_text(const SpotTokenFields& f)
{
    SpotColorParams p;
    p.edge = f.floats[0];
    p.threshold = f.floats[1];
    p.dist_weighting = f.floats[2];
    p.hue_weighting = f.floats[3];
    p.sat_weighting = f.floats[4];
    p.lum_weighting = f.floats[5];
    p.color1 = f.colors[0];
    p.color2 = f.colors[1];
    // A stored real may print wider than the dialog's values.
    char line[512];
    (void)spot_color_text_form(p, line, sizeof line);
    return print_text(line);
}

// Each value is addressed by its offset in the stored payload: the reals lie 4 bytes apart,
// threshold at position + 4 and the last at position + 20, and the colours follow at + 24 and +
// 28.
void spot_describe(int32_t position)
{
    static const float kMaxima[6] = {100.0f, 3.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    static const float kSteps[6] = {0.1f, 0.001f, 0.01f, 0.01f, 0.01f, 0.01f};
    for (int i = 0; i < 6; ++i)
        describe_param_float_slider(kSpotDescribeLabels[i], position + 4 * i, 0.0f, kMaxima[i], kSteps[i],
                                    kSpotDisplayReal);
    describe_param_long(kSpotDescribeLabels[6], position + kSpotFloatsSize);
    describe_param_long(kSpotDescribeLabels[7], position + kSpotFloatsSize + 4);
}

} // namespace

// Takes whatever the shared settings hold at the moment of the call, so a caller recording other
// values must put them there first, as spot_record does.
void record_spot_color()
{
    (void)spot_put_token(nullptr, spot_fields_of(spot_color_params()));
}

// Returns 1 for success and 0 for a token or line that could not be used; operations not listed
// also return 1. Registering and parsing do not touch the header, while the other cases
// dereference it.
uint8_t script_spot_color(ScriptOp operation, Session* session, ScriptToken* header, ScriptContext context,
                          int16_t)
{
    SpotTokenFields fields;
    int32_t position = 0;
    switch (operation) {
    case kScriptOpRegister:
        register_script_keyword("spot_color", script_spot_color);
        register_script_token(kSpotColorToken, script_spot_color, kSpotColorTokenFlags);
        return 1;
    case kScriptOpParseText:
        return spot_parse_text(session, context.text) ? 1 : 0;
    case kScriptOpPrintText:
        return spot_read_token(session, *header, &fields, &position) && spot_print_text(fields) ? 1 : 0;
    case kScriptOpExecute: {
        // A real that is no number is refused; the others are held to what
        // the dialog offers.
        SpotColorParams params;
        // Read into locals first, so a refused token leaves the shared settings as they were.
        if (!spot_read_token(session, *header, &fields, &position) ||
            !spot_color_params_from_token(fields.floats, fields.colors[0], fields.colors[1], &params))
            return 0;
        // Must come before the call, since the script path takes its settings from here. They stay
        // afterwards, so the next dialog opens with these six slider values.
        spot_color_params() = params;
        spot_color_dialog(1);
        return 1;
    }
    case kScriptOpDescribe:
        // The values themselves are not used here; the read checks the token and supplies the
        // position.
        if (!spot_read_token(session, *header, &fields, &position))
            return 0;
        spot_describe(position);
        return 1;
    }
    return 1;
}
