// script/param_tokens.h: the handlers of the palette's slider and check-box
// parameters (extended tokens 5 and 6): one keyword, one extended id, a
// 16.16 slider value or an on/off word, printed and parsed by the shared
// printers and parsers, and a feature's own step to run the value.
// User-interface thread only.
#pragma once
#include <cstdint>

#include "script/script_registry.h"
#include "script/session.h"
#include "script/text_form_describe.h"
#include "script/text_form_export.h"
#include "script/text_form_import.h"

struct ScriptPlayer;

// Reads the value of the parameter token whose header was just read: false,
// with the payload skipped, when the token does not hold exactly `size`
// bytes, or when they cannot be read.
bool read_param_value(Session* session, const ScriptToken& header, void* value, int32_t size,
                      ScriptItemKind kind);

// A slider parameter (32-bit): its text form in `display_kind` (see
// print_fixed_line), its range for the script editor, and the feature's
// step, handed the value and the running player (null outside playback).
struct SliderParam {
    const char* keyword;
    int16_t extended_id;
    int16_t display_kind;
    int16_t label;
    int32_t minimum, maximum, step;
    void (*execute)(int32_t value, const ScriptPlayer* player);
};

template <const SliderParam& P>
uint8_t slider_param_handler(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                             int16_t)
{
    int32_t value = 0;
    switch (op) {
    case kScriptOpRegister:
        register_script_keyword(P.keyword, slider_param_handler<P>);
        register_script_extended(P.extended_id, slider_param_handler<P>, 1);
        return 1;
    case kScriptOpParseText:
        return script_parse_slider(session, *context.text, P.extended_id, P.display_kind);
    case kScriptOpPrintText:
        return read_param_value(session, *header, &value, 4, kItemInt32) &&
               print_fixed_line(P.keyword, value, P.display_kind);
    case kScriptOpExecute:
        if (!read_param_value(session, *header, &value, 4, kItemInt32))
            return 0;
        P.execute(value, context.player);
        return 1;
    case kScriptOpDescribe: {
        const int32_t position = session_tell(session);
        if (!read_param_value(session, *header, &value, 4, kItemInt32))
            return 0;
        describe_param_slider(P.label, position, P.minimum, P.maximum, P.step, P.display_kind);
        return 1;
    }
    }
    return 1;
}

// A check-box parameter (16-bit): "checked" or "unchecked", and the
// feature's step, handed the value as the token holds it.
struct CheckboxParam {
    const char* keyword;
    int16_t extended_id;
    int16_t label;
    void (*execute)(int16_t value);
};

template <const CheckboxParam& P>
uint8_t checkbox_param_handler(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                               int16_t)
{
    int16_t value = 0;
    switch (op) {
    case kScriptOpRegister:
        register_script_keyword(P.keyword, checkbox_param_handler<P>);
        register_script_extended(P.extended_id, checkbox_param_handler<P>, 0);
        return 1;
    case kScriptOpParseText:
        return script_parse_checked(session, context.text, P.extended_id);
    case kScriptOpPrintText:
        return read_param_value(session, *header, &value, 2, kItemWords16) &&
               print_checked_line(P.keyword, value);
    case kScriptOpExecute:
        if (!read_param_value(session, *header, &value, 2, kItemWords16))
            return 0;
        P.execute(value);
        return 1;
    case kScriptOpDescribe: {
        const int32_t position = session_tell(session);
        if (!read_param_value(session, *header, &value, 2, kItemWords16))
            return 0;
        describe_param_checkbox(P.label, position);
        return 1;
    }
    }
    return 1;
}
