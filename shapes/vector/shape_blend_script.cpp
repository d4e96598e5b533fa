// shapes/vector/shape_blend_script.cpp: the script command "blend" (token 209).
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "script/script_registry.h"
#include "script/session.h"
#include "script/text_form_describe.h"
#include "script/text_form_export.h"
#include "script/text_form_import.h"
#include "script/token_payload.h"
#include "shapes/vector/shape_blend.h"

namespace {

// Carries the blend's settings between script text, the binary token and the engine. blend_command
// gets each operation: text is parsed into a BlendToken and put into the session, while printing,
// playing and describing start by reading the token back. blend_put and blend_read handle the six
// fields in the same order, and the offsets used for describing follow it, so the three have to
// change together. Parsing refuses values outside the ranges, while playing clamps them.
constexpr uint16_t kBlendTokenFlags = kTokenNeedsPicture;
constexpr int16_t kPerspectiveParam = 352, kCountParam = 353, kRampParam = 354, kColorSpaceParam = 355,
                  kArcLengthParam = 356, kAlignParam = 357;

// The token's fields as they travel.
struct BlendToken {
    // The payload is 4 bytes for this float and 5 words of 2 bytes, 14 in all, which leaves 8 of
    // the token's 22 for the header.
    float perspective = 1.0f;
    int16_t count = 0, ramp_kind = 0, color_space = 0, arc_length = 0, align_starts = 0;
};

// On success *position is the payload's position, from which the describe operation counts its
// offsets.
bool blend_read(Session* session, const ScriptToken& header, BlendToken* out, int32_t* position)
{
    // A token of another length has its payload skipped before it is refused, so that reading does
    // not go on from the middle of it.
    if (header.length != kBlendTokenLength) {
        (void)session_skip_payload(session, header);
        return false;
    }
    ScriptTokenPayload<kBlendTokenLength - kScriptTokenHeaderSize> payload;
    if (!payload.read(session, header))
        return false;
    *position = payload.position;
    ScriptPayloadReader& in = payload.reader;
    // The reads are chained in the order of the payload, and the first that fails ends them. The
    // item kind separates the 32-bit float from the 16-bit words.
    const bool ok = in.item(kItemLong32, &out->perspective, sizeof out->perspective) &&
                    in.item(kItemWords16, &out->count, sizeof out->count) &&
                    in.item(kItemWords16, &out->ramp_kind, sizeof out->ramp_kind) &&
                    in.item(kItemWords16, &out->color_space, sizeof out->color_space) &&
                    in.item(kItemWords16, &out->arc_length, sizeof out->arc_length) &&
                    in.item(kItemWords16, &out->align_starts, sizeof out->align_starts);
    return ok && payload.whole();
}

bool blend_put(Session* session, const BlendToken& t)
{
    ScriptTokenSink sink(session);
    return sink.header(kTokenBlend, 0, kBlendTokenLength) &&
           sink.put(&t.perspective, sizeof t.perspective, kItemLong32) && sink.word(t.count) &&
           sink.word(t.ramp_kind) && sink.word(t.color_space) && sink.word(t.arc_length) &&
           sink.word(t.align_starts);
}

// The flags become exactly 0 or 1, the range blend_parse accepts, so a recorded token can be
// printed and parsed again.
BlendToken token_of(const BlendSettings& s)
{
    return BlendToken{
        float(s.perspective),        s.count, s.ramp_kind, s.color_space, int16_t(s.arc_length != 0),
        int16_t(s.align_starts != 0)};
}

// The fields are asked for in the order the print operation writes them. blend_put comes last, so
// a line with a wrong value or extra text puts nothing into the session.
bool blend_parse(const char** text, Session* session)
{
    double perspective = 1.0;
    BlendToken t;
    if (!script_parse_double(text, "perspective", &perspective, kBlendLeastPerspective,
                             kBlendMostPerspective) ||
        !script_parse_short(text, "count", &t.count, kBlendLeastCount, kBlendMostCount) ||
        !script_parse_short(text, "ramp_kind", &t.ramp_kind, kRampLinear, kRampEaseInOut) ||
        !script_parse_short(text, "color_space", &t.color_space, kBlendRgb, kBlendHueDown) ||
        !script_parse_short(text, "arc_length", &t.arc_length, 0, 1) ||
        !script_parse_short(text, "align_starts", &t.align_starts, 0, 1) || !script_parse_end_of_line(text))
        return false;
    t.perspective = float(perspective);
    return blend_put(session, t);
}

// A played token's values in the text form's ranges; a perspective that is
// not a number is refused, since its logarithm shapes every step.
bool playable_settings(const BlendToken& t, BlendSettings* out)
{
    // This has to come before the clamp, which would pass a NaN through because both its
    // comparisons are false. Infinities are refused as well.
    if (!std::isfinite(t.perspective))
        return false;
    // The clamp also repairs the rounding to float: 0.01 travels as about 0.0099999998 and is
    // brought back to 0.01.
    out->perspective = std::clamp(double(t.perspective), kBlendLeastPerspective, kBlendMostPerspective);
    // A count of 0 plays as 1 and one of 250 as 100.
    out->count = std::clamp<int16_t>(t.count, kBlendLeastCount, kBlendMostCount);
    out->ramp_kind = std::clamp<int16_t>(t.ramp_kind, kRampLinear, kRampEaseInOut);
    out->color_space = std::clamp<int16_t>(t.color_space, kBlendRgb, kBlendHueDown);
    out->arc_length = t.arc_length != 0 ? 1 : 0;
    out->align_starts = t.align_starts != 0 ? 1 : 0;
    return true;
}

} // namespace

void record_blend(const BlendSettings& settings)
{
    (void)blend_put(nullptr, token_of(settings));
}

uint8_t blend_command(ScriptOp operation, Session* session, ScriptToken* header, ScriptContext context,
                      int16_t)
{
    BlendToken t;
    int32_t position = 0;
    switch (operation) {
    case kScriptOpRegister:
        // The same function answers for the keyword in text and for the token number in binary
        // scripts.
        register_script_keyword("blend", blend_command);
        register_script_token(kTokenBlend, blend_command, kBlendTokenFlags);
        return 1;
    case kScriptOpParseText:
        return blend_parse(context.text, session);
    case kScriptOpPrintText: {
        if (!blend_read(session, *header, &t, &position))
            return 0;
        // Values are printed as read, without clamping, and still fit: 76 characters of fixed
        // text, at most 46 for the float and 6 for each of five shorts make 152.
        char line[160];
        std::snprintf(
            line, sizeof line,
            "blend perspective %8.5f count %d ramp_kind %d color_space %d arc_length %d align_starts %d\n",
            double(t.perspective), t.count, t.ramp_kind, t.color_space, t.arc_length, t.align_starts);
        return print_text(line);
    }
    case kScriptOpExecute: {
        BlendSettings settings;
        if (!blend_read(session, *header, &t, &position) || !playable_settings(t, &settings))
            return 0;
        // The played settings become those of the run even when the selection cannot be blended.
        blend_settings() = settings;
        // The token carries no selection: one that does not match blends nothing.
        if (check_blend_selection() == kBlendPossible)
            blend_selected_shapes(settings);
        // The clamped settings are recorded, not the token as it came, and also when nothing was
        // blended.
        record_blend(settings);
        return 1;
    }
    case kScriptOpDescribe:
        if (!blend_read(session, *header, &t, &position))
            return 0;
        describe_param_float(kPerspectiveParam, position, float(kBlendLeastPerspective),
                             float(kBlendMostPerspective));
        // The count follows the 4 bytes of the perspective; each later field is one word, 2 bytes
        // further on.
        describe_param_short_range(kCountParam, position + 4, kBlendLeastCount, kBlendMostCount);
        describe_param_short_range(kRampParam, position + 6, kRampLinear, kRampEaseInOut);
        describe_param_short_range(kColorSpaceParam, position + 8, kBlendRgb, kBlendHueDown);
        describe_param_short_range(kArcLengthParam, position + 10, 0, 1);
        describe_param_short_range(kAlignParam, position + 12, 0, 1);
        return 1;
    }
    // Operations without a case of their own succeed without doing anything.
    return 1;
}
