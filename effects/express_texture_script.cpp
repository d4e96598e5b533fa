// The script command "express_texture" (token 149): the source as a word,
// then the threshold, the texture weight and the contrast as extendeds.
#include <cmath>
#include <cstdio>

#include "effects/express_texture.h"
#include "effects/screen_sources.h"
#include "script/script_registry.h"
#include "script/session.h"
#include "script/text_form_describe.h"
#include "script/text_form_export.h"
#include "script/text_form_import.h"
#include "script/token_payload.h"

namespace {

// Reads the values in the order express_texture_put writes them. `position` receives the payload's
// place in the session, which Describe needs for its offsets. On false `out` may be partly filled,
// so callers read into a local copy.
bool express_texture_read(Session* session, const ScriptToken& header, ExpressTextureSettings* out,
                          int32_t* position)
{
    // A token of another length is not interpreted; its payload is skipped so that reading can go
    // on behind it.
    if (header.length != kExpressTextureTokenLength) {
        (void)session_skip_payload(session, header);
        return false;
    }
    ScriptTokenPayload<kExpressTextureTokenLength> payload;
    if (!payload.read(session, header))
        return false;
    *position = payload.position;
    return payload.reader.item(kItemWords16, &out->using_source, sizeof out->using_source) &&
           payload.reader.item(kItemDouble, &out->thresh1, sizeof out->thresh1) &&
           payload.reader.item(kItemDouble, &out->thresh2, sizeof out->thresh2) &&
           payload.reader.item(kItemDouble, &out->contrast, sizeof out->contrast) && payload.whole();
}

// A recorded value held to 0..4.0; false for one that is not finite.
bool held(double* value)
{
    // Tested before the clamp, because fmax with a NaN returns the other operand and would quietly
    // turn it into 0.
    if (!std::isfinite(*value))
        return false;
    *value = std::fmin(std::fmax(*value, 0.0), kExpressTextureMost);
    return true;
}

} // namespace

// The && chain stops at the first write that fails. The values take 38 bytes, a word of 2 and
// three extendeds of 12, and the declared length of 46 counts 8 more.
bool express_texture_put(Session* session, const ExpressTextureSettings& s)
{
    ScriptTokenSink sink(session);
    return sink.header(kExpressTextureToken, 0, kExpressTextureTokenLength) && sink.word(s.using_source) &&
           sink.put(&s.thresh1, sizeof s.thresh1, kItemDouble) &&
           sink.put(&s.thresh2, sizeof s.thresh2, kItemDouble) &&
           sink.put(&s.contrast, sizeof s.contrast, kItemDouble);
}

uint8_t express_texture_command(ScriptOp operation, Session* session, ScriptToken* header,
                                ScriptContext context, int16_t)
{
    ExpressTextureSettings s;
    int32_t position = 0;
    switch (operation) {
    case kScriptOpRegister:
        register_script_keyword("express_texture", express_texture_command);
        register_script_token(kExpressTextureToken, express_texture_command, kExpressTextureTokenFlags);
        return 1;
    // The keywords are expected in this fixed order. The token is written last, after the end of
    // the line has been checked, so a malformed line records nothing.
    case kScriptOpParseText:
        return script_parse_short(context.text, "using", &s.using_source, kScreenSourceFirst,
                                  kScreenSourceTextMost) &&
               script_parse_double(context.text, "thresh1", &s.thresh1, 0.0, kExpressTextureMost) &&
               script_parse_double(context.text, "thresh2", &s.thresh2, 0.0, kExpressTextureMost) &&
               script_parse_double(context.text, "contrast", &s.contrast, 0.0, kExpressTextureMost) &&
               script_parse_end_of_line(context.text) && express_texture_put(session, s);
    case kScriptOpPrintText: {
        if (!express_texture_read(session, *header, &s, &position))
            return 0;
        // Five decimals are kept, so a slider's 1.100006 prints as 1.10001. The keywords stand in
        // the order the parser expects.
        char line[160];
        std::snprintf(line, sizeof line,
                      "express_texture using %d thresh1 %8.5f thresh2 %8.5f contrast %8.5f\n", s.using_source,
                      s.thresh1, s.thresh2, s.contrast);
        return print_text(line);
    }
    // The values are checked in the local copy, so a refused token leaves the current settings
    // alone. At the limit of 4.0, k3 is 1048576 and the largest sum is 1020 + 255 = 1275; their
    // product, 1336934400, still fits a signed 32-bit integer.
    case kScriptOpExecute:
        if (!express_texture_read(session, *header, &s, &position))
            return 0;
        // A contrast past 4.0 would carry the level past 32 bits.
        if (!held(&s.thresh1) || !held(&s.thresh2) || !held(&s.contrast))
            return 0;
        express_texture_settings() = s;
        // The argument 1 runs the effect without its dialog, on the settings just stored.
        express_texture_dialog(1);
        return 1;
    case kScriptOpDescribe:
        if (!express_texture_read(session, *header, &s, &position))
            return 0;
        // Offsets follow the payload: the source word at 0, then the extendeds at 2, 14 and 26.
        // They must change together with the layout in express_texture_put.
        describe_param_menu_choice(kExpressTextureUsingMenu, position, 0);
        describe_param_double(kExpressTextureThresh1Param, position + 2, 0.0, kExpressTextureMost, 1.0 / 256,
                              0);
        describe_param_double(kExpressTextureThresh2Param, position + 14, 0.0, kExpressTextureMost, 1.0 / 256,
                              0);
        describe_param_double(kExpressTextureContrastParam, position + 26, 0.0, kExpressTextureMost,
                              1.0 / 256, 0);
        return 1;
    }
    return 1;
}
