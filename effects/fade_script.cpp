// The script command "fade" (token 36): the percentage as one big-endian
// 16-bit value.
#include <algorithm>
#include <cstdio>

#include "effects/fade.h"
#include "script/script_registry.h"
#include "script/session.h"
#include "script/text_form_describe.h"
#include "script/text_form_export.h"
#include "script/text_form_import.h"
#include "script/token_payload.h"

uint8_t fade_command(ScriptOp operation, Session* session, ScriptToken* header, ScriptContext context,
                     int16_t)
{
    int16_t words[1] = {};
    switch (operation) {
    case kScriptOpRegister:
        register_script_keyword("fade", fade_command);
        register_script_token(kFadeToken, fade_command, kFadeTokenFlags);
        return 1;
    case kScriptOpParseText: {
        if (!script_parse_short(context.text, nullptr, &words[0], 0, 100) ||
            !script_parse_end_of_line(context.text))
            return 0;
        ScriptTokenSink sink(session);
        return sink.header(kFadeToken, 0, kFadeTokenLength) && sink.word(words[0]);
    }
    case kScriptOpPrintText: {
        if (!read_payload_words(session, *header, words))
            return 0;
        char line[32];
        std::snprintf(line, sizeof line, "fade %d\n", words[0]);
        return print_text(line);
    }
    case kScriptOpExecute:
        if (!read_payload_words(session, *header, words))
            return 0;
        // A recorded percentage outside 0..100 would push past either picture.
        fade_percent = std::clamp<int16_t>(words[0], 0, 100);
        // The same steps as the menu command's are refused: a mask step, a
        // step of another kind, a layer resized since.
        if (fade_apply(fade_percent * double(0.01f)))
            fade_record();
        return 1;
    case kScriptOpDescribe: {
        const int32_t position = session_tell(session);
        if (!read_payload_words(session, *header, words))
            return 0;
        describe_param_short_range(kFadeParamLabel, position, 1, 0);
        return 1;
    }
    }
    return 1;
}
