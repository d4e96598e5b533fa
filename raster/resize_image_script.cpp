// The script command "resize_image" (token 79): the factor as one real.
#include <cmath>
#include <cstdio>

#include "raster/resize_image.h"
#include "script/script_registry.h"
#include "script/session.h"
#include "script/text_form_describe.h"
#include "script/text_form_export.h"
#include "script/text_form_import.h"
#include "script/token_payload.h"

namespace {

// Both ways of making the token end here: parsing passes its session, recording passes null. The
// && chain keeps the factor from being put after a header that failed.
bool resize_put_token(Session* session, double factor)
{
    ScriptTokenSink sink(session);
    return sink.header(kResizeImageToken, 0, kResizeImageTokenLength) &&
           sink.put(&factor, sizeof factor, kItemDouble);
}

// The factor of a token of exactly the documented length; any other length
// is skipped and refused.
bool resize_read_factor(Session* session, const ScriptToken& header, double* factor, int32_t* position)
{
    *position = session_tell(session);
    // The position was taken before this test, so it marks where the payload starts, not where
    // reading ends.
    if (header.length != kResizeImageTokenLength) {
        (void)session_skip_payload(session, header);
        return false;
    }
    ScriptTokenPayload<kResizeImageTokenLength> payload;
    // The factor may already be filled in when the last check fails, so callers use it only on
    // true.
    return payload.read(session, header) && payload.reader.item(kItemDouble, factor, sizeof *factor) &&
           payload.whole();
}

// What the dialog could never have asked for is not replayed either.
bool resize_factor_allowed(double factor)
{
    // Both bounds are inclusive: 0.01 and 100 pass, while 0 and negative factors fail.
    return std::isfinite(factor) && factor >= kResizeFactorMinimum && factor <= kResizeFactorMaximum;
}

} // namespace

void record_resize_image(double factor)
{
    (void)resize_put_token(nullptr, factor);
}

// Parsing uses only the context's text and the session; printing, executing and describing
// dereference the header, which registering leaves alone.
uint8_t script_resize_image(ScriptOp operation, Session* session, ScriptToken* header, ScriptContext context,
                            int16_t)
{
    double factor = 0.0;
    int32_t position = 0;
    switch (operation) {
    case kScriptOpRegister:
        register_script_keyword("resize_image", script_resize_image);
        register_script_token(kResizeImageToken, script_resize_image, kResizeImageTokenFlags);
        return 1;
    case kScriptOpParseText:
        // The token is written last, so a factor out of range or extra text on the line leaves
        // none behind.
        return script_parse_double(context.text, "scale", &factor, kResizeFactorMinimum,
                                   kResizeFactorMaximum) &&
               script_parse_end_of_line(context.text) && resize_put_token(session, factor);
    case kScriptOpPrintText: {
        if (!resize_read_factor(session, *header, &factor, &position))
            return 0;
        char line[64];
        // Five decimals are kept, so a factor of 1/3 prints as 0.33333.
        std::snprintf(line, sizeof line, "resize_image scale %8.5f\n", factor);
        return print_text(line);
    }
    case kScriptOpExecute:
        if (!resize_read_factor(session, *header, &factor, &position) || !resize_factor_allowed(factor))
            return 0;
        // A refused resize is not recorded but still returns 1; 0 is kept for an unreadable token
        // or a factor out of range.
        if (resize_document_command(factor))
            record_resize_image(factor);
        return 1;
    case kScriptOpDescribe:
        if (!resize_read_factor(session, *header, &factor, &position))
            return 0;
        describe_param_double(kResizeFactorLabel, position, kResizeFactorMinimum, kResizeFactorMaximum,
                              kResizeFactorIncrement, 0);
        return 1;
    }
    // Operations without a case succeed and do nothing.
    return 1;
}
