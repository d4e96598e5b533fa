// The script command "adjust_dye_concentration" (token 17): the maximum
// and minimum concentrations as extendeds, then the source as a word.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "effects/dye_concentration.h"
#include "script/script_registry.h"
#include "script/session.h"
#include "script/text_form_describe.h"
#include "script/text_form_export.h"
#include "script/text_form_import.h"
#include "script/token_payload.h"

namespace {

// Carries the effect's settings between script text, the recorded token and the command itself.
// Parsing a text line writes a token through dye_put. Printing, executing and describing start
// from that token through dye_read, so the two must keep the same field order, as must
// dye_concentration_record. Execution stores the settings and runs the command without its dialog.
constexpr int16_t kDyeUsingMost = 8;

bool dye_read(Session* session, const ScriptToken& header, DyeSettings* out, int32_t* position)
{
    // A token of another length is skipped whole, so that the session moves past its payload, and
    // then refused.
    if (header.length != kDyeConcentrationTokenLength) {
        (void)session_skip_payload(session, header);
        return false;
    }
    ScriptTokenPayload<kDyeConcentrationTokenLength> payload;
    if (!payload.read(session, header))
        return false;
    *position = payload.position;
    return payload.reader.item(kItemDouble, &out->maximum, sizeof out->maximum) &&
           payload.reader.item(kItemDouble, &out->minimum, sizeof out->minimum) &&
           payload.reader.item(kItemWords16, &out->using_source, sizeof out->using_source) && payload.whole();
}

bool dye_put(Session* session, const DyeSettings& s)
{
    ScriptTokenSink sink(session);
    return sink.header(kDyeConcentrationToken, 0, kDyeConcentrationTokenLength) &&
           sink.put(&s.maximum, sizeof s.maximum, kItemDouble) &&
           sink.put(&s.minimum, sizeof s.minimum, kItemDouble) && sink.word(s.using_source);
}

} // namespace

uint8_t adjust_dye_concentration_command(ScriptOp operation, Session* session, ScriptToken* header,
                                         ScriptContext context, int16_t)
{
    // Starts from the defaults, not the current settings. Being local, it can be left half filled
    // by a failed read without touching them.
    DyeSettings s;
    int32_t position = 0;
    switch (operation) {
    case kScriptOpRegister:
        register_script_keyword("adjust_dye_concentration", adjust_dye_concentration_command);
        register_script_token(kDyeConcentrationToken, adjust_dye_concentration_command,
                              kDyeConcentrationTokenFlags);
        return 1;
    // The token is written last in the chain, so a line with a bad value or trailing text adds
    // nothing to the session.
    case kScriptOpParseText:
        // Held to the dialog's 0..8.0: a negative weight would wrap in the mix.
        return script_parse_double(context.text, "maximum", &s.maximum, 0.0, kDyeMostConcentration) &&
               script_parse_double(context.text, "minimum", &s.minimum, 0.0, kDyeMostConcentration) &&
               script_parse_short(context.text, "using", &s.using_source, 1, kDyeUsingMost) &&
               script_parse_end_of_line(context.text) && dye_put(session, s);
    case kScriptOpPrintText: {
        if (!dye_read(session, *header, &s, &position))
            return 0;
        char line[128];
        std::snprintf(line, sizeof line, "adjust_dye_concentration maximum %8.5f minimum %8.5f using %d\n",
                      s.maximum, s.minimum, s.using_source);
        return print_text(line);
    }
    case kScriptOpExecute:
        if (!dye_read(session, *header, &s, &position))
            return 0;
        // Tested before the clamp, because std::clamp lets a NaN through and dye_weight would then
        // convert it to an integer, which is undefined.
        if (!std::isfinite(s.maximum) || !std::isfinite(s.minimum))
            return 0;
        s.maximum = std::clamp(s.maximum, 0.0, kDyeMostConcentration);
        s.minimum = std::clamp(s.minimum, 0.0, kDyeMostConcentration);
        dye_settings() = s;
        adjust_dye_concentration_dialog(1);
        // This reports that the token was read and its settings stored; the command may still have
        // changed no pixels, for instance with an unusable source.
        return 1;
    case kScriptOpDescribe:
        if (!dye_read(session, *header, &s, &position))
            return 0;
        describe_param_double(kDyeMaximumParam, position, 0.0, kDyeMostConcentration, 0.01, 0);
        // The minimum lies 12 bytes after the maximum and the source 24 bytes after it.
        describe_param_double(kDyeMinimumParam, position + 12, 0.0, kDyeMostConcentration, 0.01, 0);
        describe_param_menu_choice(kDyeUsingMenu, position, 24);
        return 1;
    }
    return 1;
}
