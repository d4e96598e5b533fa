// materials/pattern_capture_tokens.cpp: the script handlers of
// "capture_pattern", "define_pattern", "toggle_pattern" and "pattern_options".
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "materials/pattern_capture.h"
#include "materials/pattern_capture_internal.h"
#include "materials/pattern_library.h"
#include "mosaic/clone_movie.h"
#include "mosaic/clone_source.h"
#include "platform/okt_text.h"
#include "script/player.h"
#include "script/session.h"
#include "script/text_form_describe.h"
#include "script/text_form_export.h"
#include "script/text_form_import.h"
#include "script/token_payload.h"
#include "shell/front_document.h"

namespace {

// Turns four script commands into session tokens and back, and runs them. One handler per command
// switches on the operation: register, parse a text line into a token, print a token as text,
// execute it, or describe its fields. For print, execute and describe, the payload is read or
// skipped first, and a payload that fails its checks ends the operation with 0. The two define
// commands share one handler and differ in keyword, token and the function run. Execution passes
// the decoded values to the capture settings or to the current pattern's offset and type.
constexpr int16_t kDescribeCaptureKind = 440;
constexpr int16_t kDescribeCaptureFraction = 443;
constexpr int16_t kDescribeCaptureName = 444;
constexpr int16_t kDescribePatternType = 377;
constexpr int16_t kDescribePatternOffset = 380;
// The longest full form: the fixed part and a padded name of 255 characters.
constexpr int32_t kCaptureTokenCapacity = 6 + 256;

// A "capture_pattern" token read back: the full form's fields, or none.
struct CaptureTokenForm {
    // Tells the two token forms apart: false means a bare header, and the fields below except
    // position then keep their defaults.
    bool full = false;
    int16_t kind_index = 0; // kind - 1
    float fraction = 0.0f;
    uint8_t name[256] = {};
    int32_t position = 0; // where the payload starts
    int32_t name_size = 0;
};

// Decodes the token for print, execute and describe alike, so all three accept exactly the same
// tokens. A bare header is a success with full false. A payload shorter than the fixed part is
// skipped and refused, and so is one whose items do not fit or whose kind index lies outside 0 to
// 2.
bool read_capture_token(Session* session, const ScriptToken& header, CaptureTokenForm* form)
{
    if (header.length == kScriptTokenHeaderSize) {
        form->full = false;
        form->position = session_tell(session);
        return true;
    }
    if (header.length < kCapturePatternFixedLength) {
        (void)session_skip_payload(session, header);
        return false;
    }
    // The buffer takes 6 fixed bytes and a stored name of up to 256, so 262 bytes is the longest
    // payload it is sized for.
    ScriptTokenPayload<kCaptureTokenCapacity> payload;
    if (!payload.read(session, header))
        return false;
    form->position = payload.position;
    int32_t bits = 0;
    if (!payload.reader.item(kItemWords16, &form->kind_index, 2) ||
        !payload.reader.item(kItemInt32, &bits, 4) ||
        !payload.reader.counted_string(form->name, sizeof form->name) || !payload.whole())
        return false;
    if (form->kind_index < 0 || form->kind_index > 2)
        return false;
    // The fraction travels as the bit pattern of a float in a 32-bit integer item; 0x3F000000
    // reads back as 0.5. A numeric conversion here would give a huge number instead.
    form->fraction = std::bit_cast<float>(bits);
    form->name_size = int32_t(counted_string_stored_size(form->name[0]));
    form->full = true;
    return true;
}

// Writes the full form in the order read_capture_token reads it: kind index, fraction bits,
// counted name. The header comes first and already holds the final length, so that length must
// agree with the items put after it.
bool put_capture_full(Session* session, int16_t kind_index, float fraction, const uint8_t* name)
{
    ScriptTokenSink sink(session);
    const int32_t bits = std::bit_cast<int32_t>(fraction);
    return sink.header(kTokenCapturePattern, 0,
                       kCapturePatternFixedLength + int32_t(counted_string_stored_size(name[0]))) &&
           sink.word(kind_index) && sink.put(&bits, 4, kItemInt32) && sink.counted(name);
}

// Step 2 of "define_pattern" and "toggle_pattern": a movie player skips the
// token while the movie clone runs from another picture.
bool define_token_runs(const ScriptPlayer* player, bool* keep)
{
    // A null player counts as not being a movie player, so keep is false and the command runs.
    const bool movie = player != nullptr && player->type == kPlayerMovieFrames;
    *keep = movie;
    return !(movie && movie_clone_flag != 0 && clone_source_document() != front_document());
}

// Serves commands whose token carries no fields. Since self is registered for both the keyword and
// the token, it has to be the public handler that forwards here, not this function.
uint8_t plain_define_handler(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                             const char* keyword, int16_t token, ScriptHandler self, void (*run)(bool))
{
    switch (op) {
    case kScriptOpRegister:
        register_script_keyword(keyword, self);
        register_script_token(token, self, kTokenNeedsPicture);
        return 1;
    case kScriptOpParseText:
        return script_parse_end_of_line(context.text) && session_put_token(session, token);
    case kScriptOpPrintText: {
        char line[64];
        std::snprintf(line, sizeof line, "%s\n", keyword);
        return session_skip_payload(session, *header) && print_text(line);
    }
    case kScriptOpExecute: {
        // The payload is skipped before the decision to run, so the session stands past this token
        // even when the command is left out. Leaving it out still returns 1, which keeps it apart
        // from a read failure.
        if (!session_skip_payload(session, *header))
            return 0;
        bool keep = false;
        if (define_token_runs(context.player, &keep))
            run(keep);
        return 1;
    }
    case kScriptOpDescribe:
        return session_skip_payload(session, *header);
    }
    return 1;
}

} // namespace

uint8_t capture_pattern_script_command(ScriptOp op, Session* session, ScriptToken* header,
                                       ScriptContext context, int16_t)
{
    CaptureTokenForm form;
    switch (op) {
    case kScriptOpRegister:
        register_script_keyword("capture_pattern", capture_pattern_script_command);
        register_script_token(kTokenCapturePattern, capture_pattern_script_command,
                              kTokenNeedsPicture | kTokenNeedsSelection);
        return 1;
    case kScriptOpParseText: {
        // The start is kept because trying the keyword moves the text position. Without
        // wrap_around the line must end here and gives the bare token; otherwise the position is
        // put back, since script_parse_short expects to read wrap_around itself together with its
        // value.
        const char* start = *context.text;
        if (!script_try_keyword(context.text, "wrap_around"))
            return script_parse_end_of_line(context.text) && session_put_token(session, kTokenCapturePattern);
        *context.text = start;
        int16_t wrap = 0;
        double offset = 0.0;
        uint8_t name[256] = {};
        if (!script_parse_short(context.text, "wrap_around", &wrap, 0, 2) ||
            !script_parse_double(context.text, "half_drop_offset", &offset, 0.0, 1.0) ||
            !script_parse_keyword(context.text, "name") || !script_parse_string(context.text, name) ||
            !script_parse_end_of_line(context.text))
            return 0;
        return put_capture_full(session, wrap, float(offset), name);
    }
    case kScriptOpPrintText: {
        if (!read_capture_token(session, *header, &form))
            return 0;
        if (!form.full)
            return print_text("capture_pattern\n");
        // A counted name of 255 characters needs 256 bytes with its terminator. The line around it
        // adds about 65 more for a fraction from 0 to 1, which fits in 384.
        char name[256];
        OktPascalToC(form.name, name);
        char line[384];
        std::snprintf(line, sizeof line,
                      "capture_pattern wrap_around %d half_drop_offset %8.4f name \"%s\"\n", form.kind_index,
                      double(form.fraction), name);
        return print_text(line);
    }
    case kScriptOpExecute:
        if (!read_capture_token(session, *header, &form))
            return 0;
        // The token stores the kind from 0 and the settings take it from 1, so index 2 becomes
        // kind 3. The bare form resets the settings first, so values left by an earlier capture do
        // not carry over into this one.
        if (form.full)
            set_capture_settings(int16_t(form.kind_index + 1), double(form.fraction), form.name);
        else
            reset_capture_settings();
        capture_pattern_command(true);
        return 1;
    case kScriptOpDescribe:
        if (!read_capture_token(session, *header, &form))
            return 0;
        if (form.full) {
            // The offsets follow the payload layout: kind at 0, fraction at 2 after the 16-bit
            // kind, name at 6 after the 32-bit fraction. Changing the written form means changing
            // these too.
            describe_param_short(kDescribeCaptureKind, form.position, 3);
            describe_param_float(kDescribeCaptureFraction, form.position + 2, 0.0f, 1.0f);
            describe_param_bytes(kDescribeCaptureName, form.position + 6, form.name_size);
        }
        return 1;
    }
    return 1;
}

uint8_t define_pattern_command(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                               int16_t)
{
    return plain_define_handler(op, session, header, context, "define_pattern", kTokenDefinePattern,
                                define_pattern_command, define_pattern_source);
}

uint8_t toggle_pattern_command(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                               int16_t)
{
    return plain_define_handler(op, session, header, context, "toggle_pattern", kTokenTogglePattern,
                                toggle_pattern_command, define_pattern);
}

uint8_t pattern_options_command(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                                int16_t)
{
    // Type and fraction are shared by the operations below: the parser fills them from text, the
    // lambda from the token. The lambda returns false for any length but the fixed one, and for a
    // type outside 0 to 2.
    int16_t type = 0;
    int32_t fraction = 0;
    auto read = [&](int32_t* position) {
        if (header->length != kPatternOptionsLength) {
            (void)session_skip_payload(session, *header);
            return false;
        }
        ScriptTokenPayload<6> payload;
        if (!payload.read(session, *header))
            return false;
        *position = payload.position;
        return payload.reader.item(kItemWords16, &type, 2) && payload.reader.item(kItemInt32, &fraction, 4) &&
               payload.whole() && type >= 0 && type <= 2;
    };
    int32_t position = 0;
    switch (op) {
    case kScriptOpRegister:
        register_script_keyword("pattern_options", pattern_options_command);
        register_script_token(kTokenPatternOptions, pattern_options_command, kTokenFlagHeaderLike);
        return 1;
    case kScriptOpParseText: {
        if (!script_parse_short(context.text, "pattern_type", &type, 0, 2) ||
            !script_parse_fixed(context.text, "offset", &fraction, 0.0, 1.0) ||
            !script_parse_end_of_line(context.text))
            return 0;
        ScriptTokenSink sink(session);
        return sink.header(kTokenPatternOptions, 0, kPatternOptionsLength) && sink.word(type) &&
               sink.put(&fraction, 4, kItemInt32);
    }
    case kScriptOpPrintText: {
        if (!read(&position))
            return 0;
        char line[96];
        // The fraction is 16.16 fixed point, so 0x8000 prints as 0.500.
        std::snprintf(line, sizeof line, "pattern_options pattern_type %d offset %5.3f\n", type,
                      double(fraction) / 65536.0);
        return print_text(line);
    }
    case kScriptOpExecute:
        if (!read(&position))
            return 0;
        // The offset goes first because set_pattern_type works out the shift from the stored
        // fraction, clears that fraction for type 0, and then records the options. In the other
        // order the shift would be recorded from the old fraction, and type 0 would end with a
        // fraction other than zero.
        set_pattern_offset_from_slider(std::clamp(fraction, 0, 0x10000));
        set_pattern_type(type);
        return 1;
    case kScriptOpDescribe:
        if (!read(&position))
            return 0;
        describe_param_short(kDescribePatternType, position, 3);
        describe_param_slider(kDescribePatternOffset, position + 2, 0, 0x10000, 655, 0);
        return 1;
    }
    return 1;
}
