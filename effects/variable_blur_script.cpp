// The script command "variable_blur_concentration" (token 257): the maximum
// and minimum radii as 32-bit 16.16 values, then the source as a word.
#include <cstdio>

#include "effects/variable_blur.h"
#include "script/script_registry.h"
#include "script/session.h"
#include "script/text_form_describe.h"
#include "script/text_form_export.h"
#include "script/text_form_import.h"
#include "script/token_payload.h"

namespace {

// Carries the variable blur command between its script forms: a line of text, a stored token, the
// recorded settings and a run of the effect. One structure is the meeting point: the text parser,
// the token reader or the recorder fills it, and the printer, the token writer or the execution
// uses it. Reader and writer must keep the same order of maximum, minimum and source.
struct VariableBlurToken {
    int32_t maximum = 0, minimum = 0; // 16.16
    int16_t using_source = 0;
};

// A token of any other length is skipped and refused before an item is read.
bool variable_blur_read(Session* session, const ScriptToken& header, VariableBlurToken* out,
                        int32_t* position)
{
    if (header.length != kVariableBlurTokenLength) {
        (void)session_skip_payload(session, header);
        return false;
    }
    ScriptTokenPayload<kVariableBlurTokenLength> payload;
    if (!payload.read(session, header))
        return false;
    *position = payload.position;
    // A failed item ends the chain, and the final check must pass as well, so after false the
    // fields may be only partly filled and are not to be used.
    return payload.reader.item(kItemInt32, &out->maximum, sizeof out->maximum) &&
           payload.reader.item(kItemInt32, &out->minimum, sizeof out->minimum) &&
           payload.reader.item(kItemWords16, &out->using_source, sizeof out->using_source) && payload.whole();
}

bool variable_blur_put(Session* session, const VariableBlurToken& t)
{
    ScriptTokenSink sink(session);
    // The header goes first, and the chain stops at the first write that fails.
    return sink.header(kVariableBlurToken, 0, kVariableBlurTokenLength) &&
           sink.put(&t.maximum, sizeof t.maximum, kItemInt32) &&
           sink.put(&t.minimum, sizeof t.minimum, kItemInt32) && sink.word(t.using_source);
}

} // namespace

// Turns the current settings back into 16.16 and writes them as a token. The result is dropped, so
// a failed write does not reach the caller.
void variable_blur_record()
{
    const VariableBlurSettings& s = variable_blur_settings();
    VariableBlurToken t;
    t.maximum = variable_blur_fixed_radius(s.maximum);
    t.minimum = variable_blur_fixed_radius(s.minimum);
    t.using_source = s.using_source;
    (void)variable_blur_put(nullptr, t);
}

uint8_t variable_blur_concentration_command(ScriptOp operation, Session* session, ScriptToken* header,
                                            ScriptContext context, int16_t)
{
    VariableBlurToken t;
    int32_t position = 0;
    switch (operation) {
    case kScriptOpRegister:
        register_script_keyword("variable_blur_concentration", variable_blur_concentration_command);
        // The same routine answers for the keyword and the token, so both text and stored commands
        // arrive in this switch.
        register_script_token(kVariableBlurToken, variable_blur_concentration_command,
                              kVariableBlurTokenFlags);
        return 1;
    case kScriptOpParseText:
        // The write is last in the chain, so nothing is put out unless both radii, the source and
        // the end of the line have parsed.
        return script_parse_fixed(context.text, "maximum", &t.maximum, 0.0, -1.0) &&
               script_parse_fixed(context.text, "minimum", &t.minimum, 0.0, -1.0) &&
               script_parse_short(context.text, "using", &t.using_source, kVariableBlurUsingNone,
                                  kVariableBlurTextMostUsing) &&
               script_parse_end_of_line(context.text) && variable_blur_put(session, t);
    case kScriptOpPrintText: {
        if (!variable_blur_read(session, *header, &t, &position))
            return 0;
        char line[128];
        // The words and their order are those the parser above reads. Radii are printed as plain
        // numbers: 0x18000 gives 1.500.
        std::snprintf(line, sizeof line, "variable_blur_concentration maximum %8.3f minimum %8.3f using %d\n",
                      t.maximum / 65536.0, t.minimum / 65536.0, t.using_source);
        return print_text(line);
    }
    case kScriptOpExecute: {
        if (!variable_blur_read(session, *header, &t, &position))
            return 0;
        VariableBlurSettings& s = variable_blur_settings();
        // The settings are overwritten before the effect starts, and they stay at these values
        // afterwards.
        s.maximum = t.maximum / 65536.0;
        s.minimum = t.minimum / 65536.0;
        s.using_source = t.using_source;
        depth_of_field(1);
        return 1;
    }
    case kScriptOpDescribe:
        if (!variable_blur_read(session, *header, &t, &position))
            return 0;
        // The range is 1.0 to 100.0 in 16.16, and 6554 is a tenth (6553.6, rounded). The minimum's
        // value lies four bytes after the maximum's.
        describe_param_slider(kVariableBlurMaximumParam, position, 0x10000, 100 << 16, 6554, 2);
        describe_param_slider(kVariableBlurMinimumParam, position + 4, 0x10000, 100 << 16, 6554, 2);
        describe_param_menu_choice(kVariableBlurUsingMenu, position, 8);
        return 1;
    }
    // Operations without a case of their own count as done.
    return 1;
}
