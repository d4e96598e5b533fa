// layers/numeric_transform_tokens.cpp: the script command
// set_duplicate_transform (token 228): the offsets, slant and angle as
// 12-byte reals and the two scales in 16.16.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "layers/floater_transform.h"
#include "layers/numeric_transform.h"
#include "script/session.h"
#include "script/text_form_describe.h"
#include "script/text_form_export.h"
#include "script/text_form_import.h"
#include "script/token_payload.h"

namespace {

// Carries one duplicate-transform command between its text line, its stored token and the live
// settings, with DuplicatePayload as the form in between. Text is parsed and written as a token,
// while printing, executing and describing first read a token back. Executing applies the values
// and then records them as a new token. The writer, the reader and the kAt positions share one
// item order, so a change to one must be made in all three.
constexpr int32_t kDuplicatePayloadSize = kSetDuplicateTransformLength - kScriptTokenHeaderSize;
constexpr int16_t kDuplicateDisplayReal = 3;
// 65536 / 100 is 655.36, cut to 655, so the lowest scale is really 0.009995 and prints as 0.010.
constexpr int32_t kDuplicateScaleLow = 655;     // 0.01 in 16.16
constexpr int32_t kDuplicateScaleHigh = 655360; // 10.0

// Stored positions of the items after the header.
constexpr int32_t kAtVOffset = 12, kAtHScale = 24, kAtVScale = 28, kAtSlant = 32, kAtAngle = 44;

struct DuplicatePayload {
    double h_offset = 0.0, v_offset = 0.0;
    int32_t scales[2] = {0x10000, 0x10000};
    double slant = 0.0, angle = 0.0;
    int32_t position = 0;
};

bool put_duplicate_token(Session* session, const DuplicatePayload& p)
{
    ScriptTokenSink sink(session);
    return sink.header(kTokenSetDuplicateTransform, 0, kSetDuplicateTransformLength) &&
           sink.put(&p.h_offset, sizeof p.h_offset, kItemDouble) &&
           sink.put(&p.v_offset, sizeof p.v_offset, kItemDouble) &&
           sink.put(p.scales, sizeof p.scales, kItemLong32) &&
           sink.put(&p.slant, sizeof p.slant, kItemDouble) && sink.put(&p.angle, sizeof p.angle, kItemDouble);
}

bool read_duplicate_token(Session* session, const ScriptToken& header, DuplicatePayload* out)
{
    // Taken before anything is read: describe_duplicate adds the kAt positions to it, so it must
    // be the payload's first byte.
    out->position = session_tell(session);
    // A token of another length is refused whole; its payload is skipped so that reading can go on
    // behind it.
    if (header.length != kSetDuplicateTransformLength) {
        (void)session_skip_payload(session, header);
        return false;
    }
    ScriptTokenPayload<kDuplicatePayloadSize> payload;
    ScriptPayloadReader& r = payload.reader;
    return payload.read(session, header) && r.item(kItemDouble, &out->h_offset, sizeof out->h_offset) &&
           r.item(kItemDouble, &out->v_offset, sizeof out->v_offset) &&
           r.item(kItemLong32, out->scales, sizeof out->scales) &&
           r.item(kItemDouble, &out->slant, sizeof out->slant) &&
           r.item(kItemDouble, &out->angle, sizeof out->angle) && payload.whole();
}

// The keyword before a value may be left out: a number stands there instead.
const char* optional_name(const char** cursor, const char* name)
{
    // Blanks are skipped through the caller's cursor, even when null is returned. "h_offset 12"
    // gives the name; "12", "-3" and ".5" give null. The word itself is not compared here.
    script_skip_blanks(cursor);
    const char c = **cursor;
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ? name : nullptr;
}

// An offset is any real that 16.16 can hold.
bool parse_offset(const char** cursor, const char* name, double* out)
{
    int32_t fixed = 0;
    if (!script_parse_double(cursor, optional_name(cursor, name), out, 0.0, -1.0))
        return false;
    // The converted value is dropped: only whether it fits counts, and out keeps the real
    // unrounded. 40000 is beyond 16.16, which ends just below 32768.
    if (transform_real_to_fixed(*out, &fixed))
        return true;
    script_parse_fail(kParseBadNumber);
    return false;
}

bool parse_duplicate(Session* session, const char** cursor)
{
    DuplicatePayload p;
    // Values are taken in this fixed order, with or without keywords. The token is written last,
    // after the end of the line is confirmed, so a bad line writes nothing.
    return parse_offset(cursor, "h_offset", &p.h_offset) && parse_offset(cursor, "v_offset", &p.v_offset) &&
           script_parse_fixed(cursor, optional_name(cursor, "h_scale"), &p.scales[0], kDuplicateScaleMinimum,
                              kDuplicateScaleMaximum) &&
           script_parse_fixed(cursor, optional_name(cursor, "v_scale"), &p.scales[1], kDuplicateScaleMinimum,
                              kDuplicateScaleMaximum) &&
           script_parse_double(cursor, optional_name(cursor, "slant"), &p.slant, -kDuplicateSlantLimit,
                               kDuplicateSlantLimit) &&
           script_parse_double(cursor, optional_name(cursor, "angle"), &p.angle, -kDuplicateAngleLimit,
                               kDuplicateAngleLimit) &&
           script_parse_end_of_line(cursor) && put_duplicate_token(session, p);
}

bool print_duplicate(const DuplicatePayload& p)
{
    char line[320];
    // A scale of 0x18000 prints as 1.500. Three decimals are coarser than 16.16, so a scale read
    // back from this text can differ slightly. snprintf keeps even a very long real within the
    // buffer.
    std::snprintf(
        line, sizeof line,
        "set_duplicate_transform h_offset %4.2f v_offset %4.2f h_scale %8.3f v_scale %8.3f slant %4.2f "
        "angle %4.2f\n",
        p.h_offset, p.v_offset, double(p.scales[0]) / 65536.0, double(p.scales[1]) / 65536.0, p.slant,
        p.angle);
    return print_text(line);
}

// A stored token is held to what the text form allows; set_duplicate_transform
// refuses reals that are no finite numbers or that 16.16 cannot hold.
bool execute_duplicate(DuplicatePayload p)
{
    for (int32_t& scale : p.scales)
        scale = std::min(std::max(scale, kDuplicateScaleLow), kDuplicateScaleHigh);
    // Must come before the clamps: fmax and fmin pass over a NaN, which would turn a NaN slant
    // into -kDuplicateSlantLimit and an infinity into a limit.
    if (!std::isfinite(p.slant) || !std::isfinite(p.angle))
        return false;
    p.slant = std::fmin(std::fmax(p.slant, -kDuplicateSlantLimit), kDuplicateSlantLimit);
    p.angle = std::fmin(std::fmax(p.angle, -kDuplicateAngleLimit), kDuplicateAngleLimit);
    if (!set_duplicate_transform(p.h_offset, p.v_offset, p.scales[0], p.scales[1], p.slant, p.angle))
        return false;
    // Recorded only after the settings took the values, and with the clamped ones, not those of
    // the token read.
    record_set_duplicate_transform(p.h_offset, p.v_offset, p.scales[0], p.scales[1], p.slant, p.angle);
    return true;
}

void describe_duplicate(const DuplicatePayload& p)
{
    // Of p only position is used: each value is named by its place in the session, 12 bytes for a
    // real and 4 for a scale, hence 0, 12, 24, 28, 32 and 44.
    describe_param_double(kDuplicateHOffsetLabel, p.position, 0.0, 0.0, 0.0, kDuplicateDisplayReal);
    describe_param_double(kDuplicateVOffsetLabel, p.position + kAtVOffset, 0.0, 0.0, 0.0,
                          kDuplicateDisplayReal);
    describe_param_long_pair(kDuplicateHScaleLabel, p.position + kAtHScale, kDuplicateScaleLow,
                             kDuplicateScaleHigh);
    describe_param_long_pair(kDuplicateVScaleLabel, p.position + kAtVScale, kDuplicateScaleLow,
                             kDuplicateScaleHigh);
    describe_param_double(kDuplicateSlantLabel, p.position + kAtSlant, 0.0, 0.0, 0.0, kDuplicateDisplayReal);
    describe_param_double(kDuplicateAngleLabel, p.position + kAtAngle, 0.0, 0.0, 0.0, kDuplicateDisplayReal);
}

} // namespace

// Writes the token with a null session, unlike parsing, which passes its own. The scales are
// expected in 16.16, and a failed write is not reported.
void record_set_duplicate_transform(double h_offset, double v_offset, int32_t h_scale, int32_t v_scale,
                                    double slant, double angle)
{
    DuplicatePayload p;
    p.h_offset = h_offset;
    p.v_offset = v_offset;
    p.scales[0] = h_scale;
    p.scales[1] = v_scale;
    p.slant = slant;
    p.angle = angle;
    (void)put_duplicate_token(nullptr, p);
}

uint8_t script_cmd_set_duplicate_transform(ScriptOp op, Session* session, ScriptToken* header,
                                           ScriptContext context, int16_t)
{
    DuplicatePayload p;
    // header is read only for printing, executing and describing, context.text only for parsing. 1
    // means done, 0 refused or failed.
    switch (op) {
    case kScriptOpRegister:
        register_script_keyword("set_duplicate_transform", script_cmd_set_duplicate_transform);
        register_script_token(kTokenSetDuplicateTransform, script_cmd_set_duplicate_transform,
                              kSetDuplicateTransformFlags);
        return 1;
    case kScriptOpParseText:
        return parse_duplicate(session, context.text) ? 1 : 0;
    case kScriptOpPrintText:
        return read_duplicate_token(session, *header, &p) && print_duplicate(p) ? 1 : 0;
    case kScriptOpExecute:
        return read_duplicate_token(session, *header, &p) && execute_duplicate(p) ? 1 : 0;
    case kScriptOpDescribe:
        if (!read_duplicate_token(session, *header, &p))
            return 0;
        describe_duplicate(p);
        return 1;
    }
    return 1;
}
