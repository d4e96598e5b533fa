// The script command "posterize" (token 23): the number of levels as one
// big-endian 16-bit value.
#include <cstdio>

#include "effects/posterize.h"
#include "script/script_registry.h"
#include "script/session.h"
#include "script/text_form_describe.h"
#include "script/text_form_export.h"
#include "script/text_form_import.h"
#include "script/token_payload.h"

// Handles each script operation for the command, with the level count as the token's only value.
// Parsing text writes a token; printing, executing and describing read it back, and executing
// stores the count in the shared posterize_levels before running the effect.
uint8_t posterize_command(ScriptOp operation, Session* session, ScriptToken* header, ScriptContext context,
                          int16_t)
{
    int16_t words[1] = {};
    switch (operation) {
    case kScriptOpRegister:
        register_script_keyword("posterize", posterize_command);
        register_script_token(kPosterizeToken, posterize_command, kPosterizeTokenFlags);
        return 1;
    case kScriptOpParseText: {
        // Text may give 1 to 255, wider than the dialog's 2 to 128.
        if (!script_parse_short(context.text, "levels", &words[0], kPosterizeTextMinimum,
                                kPosterizeTextMaximum) ||
            !script_parse_end_of_line(context.text))
            return 0;
        ScriptTokenSink sink(session);
        return sink.header(kPosterizeToken, 0, kPosterizeTokenLength) && sink.word(words[0]);
    }
    case kScriptOpPrintText: {
        if (!read_payload_words(session, *header, words))
            return 0;
        char line[48];
        std::snprintf(line, sizeof line, "posterize levels %d\n", words[0]);
        return print_text(line);
    }
    case kScriptOpExecute:
        if (!read_payload_words(session, *header, words))
            return 0;
        // Stored as read, without a range test; posterize_build_table limits it when the table is
        // made, so 1 gives the same table as 2.
        posterize_levels = words[0];
        posterize(1);
        return 1;
    case kScriptOpDescribe: {
        // Taken before the read, which moves the session past the value being described.
        const int32_t position = session_tell(session);
        if (!read_payload_words(session, *header, words))
            return 0;
        describe_param_short_range(kPosterizeParamLabel, position, kPosterizeDialogMinimum,
                                   kPosterizeDialogMaximum);
        return 1;
    }
    }
    return 1;
}
