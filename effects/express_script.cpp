// The script command "new_express_in_image" (token 148): the bias as one
// extended.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "effects/express.h"
#include "script/script_registry.h"
#include "script/session.h"
#include "script/text_form_describe.h"
#include "script/text_form_export.h"
#include "script/text_form_import.h"
#include "script/token_payload.h"

namespace {

bool express_read(Session* session, const ScriptToken& header, double* bias, int32_t* position)
{
    // A token of any other length is refused, with its payload skipped so that the session is not
    // left standing in front of it.
    if (header.length != kExpressInImageTokenLength) {
        (void)session_skip_payload(session, header);
        return false;
    }
    ScriptTokenPayload<kExpressInImageTokenLength> payload;
    if (!payload.read(session, header))
        return false;
    *position = payload.position;
    // The bias is read first and whole() asked afterwards, so a payload that does not end with
    // this one item also fails.
    return payload.reader.item(kItemDouble, bias, sizeof *bias) && payload.whole();
}

} // namespace

uint8_t new_express_in_image_command(ScriptOp operation, Session* session, ScriptToken* header,
                                     ScriptContext context, int16_t)
{
    double bias = 0.0;
    int32_t position = 0;
    switch (operation) {
    case kScriptOpRegister:
        register_script_keyword("new_express_in_image", new_express_in_image_command);
        register_script_token(kExpressInImageToken, new_express_in_image_command, kExpressInImageTokenFlags);
        return 1;
    // Only a bias within 0.0 to 1.0 followed by the end of the line yields a token; both are
    // checked before anything is written to the sink.
    case kScriptOpParseText: {
        if (!script_parse_double(context.text, "bias", &bias, 0.0, 1.0) ||
            !script_parse_end_of_line(context.text))
            return 0;
        ScriptTokenSink sink(session);
        return sink.header(kExpressInImageToken, 0, kExpressInImageTokenLength) &&
               sink.put(&bias, sizeof bias, kItemDouble);
    }
    case kScriptOpPrintText: {
        if (!express_read(session, *header, &bias, &position))
            return 0;
        char line[64];
        // Five decimals round the value: a bias of 1/256, which is 0.00390625, is printed as
        // 0.00391.
        std::snprintf(line, sizeof line, "new_express_in_image bias %8.5f\n", bias);
        return print_text(line);
    }
    case kScriptOpExecute:
        if (!express_read(session, *header, &bias, &position))
            return 0;
        // A recorded bias outside 0..1 (or none at all) has no place on the
        // gradation.
        if (!std::isfinite(bias))
            return 0;
        // The test for a finite value has to come first, since clamp hands a NaN back unchanged. A
        // bias of 1.5 becomes 1.0. The value stays in the global, so the next dialog starts from
        // it.
        express_in_image_bias = std::clamp(bias, 0.0, 1.0);
        express_in_image(1);
        return 1;
    case kScriptOpDescribe:
        if (!express_read(session, *header, &bias, &position))
            return 0;
        // The step of 1/256 matches the one the dialog gives its slider.
        describe_param_double(kExpressBiasParamLabel, position, 0.0, 1.0, 1.0 / 256, 0);
        return 1;
    }
    return 1;
}
