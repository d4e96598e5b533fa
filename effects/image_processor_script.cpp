// The script command "image_processor" (token 304): operation and aperture
// type as words, amount, highlight and shadow as 32-bit floats, then the
// three channel flags as words; every field written for every operation.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "effects/image_processor.h"
#include "script/script_registry.h"
#include "script/session.h"
#include "script/text_form_describe.h"
#include "script/text_form_export.h"
#include "script/text_form_import.h"
#include "script/token_payload.h"

namespace {

// Moves the image processor's settings between three forms: a line of script text, a binary token
// and the shared ip_ settings. This record is the common step between them. Parsing fills it from
// text and writes a token; printing, describing and executing read a token back into it, and
// executing then checks it, copies it to the settings and runs the command. Recording goes the
// other way, from settings to token. The reader and the writer must keep the same field order and
// sizes, which the offsets used for describing also repeat.
struct ImageProcessorToken {
    int16_t operation = 0, aperture_type = 0;
    float amount = 0.0f, highlight = 0.0f, shadow = 0.0f;
    int16_t red = 0, green = 0, blue = 0;
};

// A token of any other length is skipped and refused before an item is read.
bool image_processor_read(Session* session, const ScriptToken& header, ImageProcessorToken* t,
                          int32_t* position)
{
    if (header.length != kImageProcessorTokenLength) {
        (void)session_skip_payload(session, header);
        return false;
    }
    ScriptTokenPayload<kImageProcessorTokenLength> payload;
    if (!payload.read(session, header))
        return false;
    *position = payload.position;
    ScriptPayloadReader& r = payload.reader;
    // The chain stops at the first item that fails, so after false the record may be partly filled
    // and callers must not use it.
    return r.item(kItemWords16, &t->operation, 2) && r.item(kItemWords16, &t->aperture_type, 2) &&
           r.item(kItemLong32, &t->amount, 4) && r.item(kItemLong32, &t->highlight, 4) &&
           r.item(kItemLong32, &t->shadow, 4) && r.item(kItemWords16, &t->red, 2) &&
           r.item(kItemWords16, &t->green, 2) && r.item(kItemWords16, &t->blue, 2) && payload.whole();
}

// The session is null when the call comes from image_processor_record. Writing stops at the first
// failure, and the fields after it are not written.
bool image_processor_put(Session* session, const ImageProcessorToken& t)
{
    ScriptTokenSink sink(session);
    return sink.header(kImageProcessorToken, 0, kImageProcessorTokenLength) && sink.word(t.operation) &&
           sink.word(t.aperture_type) && sink.put(&t.amount, 4, kItemLong32) &&
           sink.put(&t.highlight, 4, kItemLong32) && sink.put(&t.shadow, 4, kItemLong32) &&
           sink.word(t.red) && sink.word(t.green) && sink.word(t.blue);
}

// A played token's operation and aperture pick a dialog and a label: any
// other value is refused, as is an amount, highlight or shadow that is not
// a number; the values are then held to the ranges the text form takes.
bool image_processor_token_playable(ImageProcessorToken* t)
{
    if (t->operation < kImageProcessorSoften || t->operation > kImageProcessorHighpass ||
        t->aperture_type < kImageProcessorBlurEngine || t->aperture_type > kImageProcessorAperture)
        return false;
    // This has to come before the clamps: a NaN compares false with both bounds and would pass
    // through them unchanged, while an infinity would quietly turn into a bound.
    if (!std::isfinite(t->amount) || !std::isfinite(t->highlight) || !std::isfinite(t->shadow))
        return false;
    // The record is changed in place, so 250 becomes 100 and -0.5 becomes 0; the caller must copy
    // the values only after this check.
    t->amount = std::clamp(t->amount, 0.0f, kImageProcessorMostAmount);
    t->highlight = std::clamp(t->highlight, 0.0f, 1.0f);
    t->shadow = std::clamp(t->shadow, 0.0f, 1.0f);
    return true;
}

} // namespace

void image_processor_record()
{
    ImageProcessorToken t;
    t.operation = ip_operation;
    t.aperture_type = ip_aperture_type;
    t.amount = ip_amount;
    t.highlight = ip_highlight;
    t.shadow = ip_shadow;
    // Any non-zero flag is recorded as 1, since the text form accepts only 0 and 1.
    t.red = ip_sharpen_red != 0 ? 1 : 0;
    t.green = ip_sharpen_green != 0 ? 1 : 0;
    t.blue = ip_sharpen_blue != 0 ? 1 : 0;
    (void)image_processor_put(nullptr, t);
}

// Handles each script operation for this command. A result of 0 reports a line or token that was
// refused or could not be read or written.
uint8_t image_processor_command(ScriptOp operation, Session* session, ScriptToken* header,
                                ScriptContext context, int16_t)
{
    ImageProcessorToken t;
    int32_t position = 0;
    switch (operation) {
    case kScriptOpRegister:
        // The one handler serves both the keyword in text and the token number in a binary script.
        register_script_keyword("image_processor", image_processor_command);
        register_script_token(kImageProcessorToken, image_processor_command, kImageProcessorTokenFlags);
        set_script_token_flags(kImageProcessorToken, kImageProcessorRunFlags);
        return 1;
    case kScriptOpParseText: {
        // Each parser gets the same text pointer in turn, so the parameters must appear in exactly
        // this order.
        const char** text = context.text;
        // The token is written last, after the end of the line has been accepted, so a line with a
        // bad or surplus parameter writes no token.
        return script_parse_short(text, "operation", &t.operation, 0, 2) &&
               script_parse_short(text, "aperture_type", &t.aperture_type, 0, 1) &&
               script_parse_float(text, "amount", &t.amount, 0.0f, kImageProcessorMostAmount) &&
               script_parse_float(text, "highlight", &t.highlight, 0.0f, 1.0f) &&
               script_parse_float(text, "shadow", &t.shadow, 0.0f, 1.0f) &&
               script_parse_short(text, "sharpen_red", &t.red, 0, 1) &&
               script_parse_short(text, "sharpen_green", &t.green, 0, 1) &&
               script_parse_short(text, "sharpen_blue", &t.blue, 0, 1) && script_parse_end_of_line(text) &&
               image_processor_put(session, t);
    }
    case kScriptOpPrintText: {
        // Values are printed as the token holds them, without the range check made before
        // executing.
        if (!image_processor_read(session, *header, &t, &position))
            return 0;
        char line[256];
        // Floats take at least eight characters with five decimals, so 3.0 prints as 3.00000 after
        // one extra space.
        std::snprintf(
            line, sizeof line,
            "image_processor operation %d aperture_type %d amount %8.5f highlight %8.5f shadow %8.5f "
            "sharpen_red %d sharpen_green %d sharpen_blue %d\n",
            t.operation, t.aperture_type, double(t.amount), double(t.highlight), double(t.shadow), t.red,
            t.green, t.blue);
        return print_text(line);
    }
    case kScriptOpExecute:
        // Reading and checking both finish before any setting is assigned, so a refused token
        // leaves the settings as they were.
        if (!image_processor_read(session, *header, &t, &position) || !image_processor_token_playable(&t))
            return 0;
        // The command takes its values from the shared settings, so they are replaced before the
        // call. Nothing here puts the old ones back.
        ip_operation = t.operation;
        ip_aperture_type = t.aperture_type;
        ip_amount = t.amount;
        ip_highlight = t.highlight;
        ip_shadow = t.shadow;
        ip_sharpen_red = t.red != 0 ? 1 : 0;
        ip_sharpen_green = t.green != 0 ? 1 : 0;
        ip_sharpen_blue = t.blue != 0 ? 1 : 0;
        // The 1 runs the command without its dialog. It returns nothing, so success is reported
        // here whatever became of the run.
        image_processor(t.operation, 1);
        return 1;
    case kScriptOpDescribe:
        if (!image_processor_read(session, *header, &t, &position))
            return 0;
        // Offsets count from the first item and follow the order of the reader: words take 2 bytes
        // and floats 4, so amount lies at 4, highlight at 8, shadow at 12 and the flags at 16, 18
        // and 20. A changed field must be moved here too.
        describe_param_short_slider(460, position, 0, 2, 1);
        describe_param_short_slider(472, position + 2, 0, 1, 1);
        // This range and the ones below repeat the limits of the text parser and must change
        // together with them.
        describe_param_float_slider(459, position + 4, 0.0f, 100.0f, 0.1f, 3);
        describe_param_float_slider(466, position + 8, 0.0f, 1.0f, 0.01f, 0);
        describe_param_float_slider(467, position + 12, 0.0f, 1.0f, 0.01f, 0);
        describe_param_checkbox(473, position + 16);
        describe_param_checkbox(474, position + 18);
        describe_param_checkbox(475, position + 20);
        return 1;
    }
    // Operations not handled above do nothing and count as success.
    return 1;
}
