// script/bare_command.h: the handler of a script command that carries no
// payload: "<keyword>\n" in text, a lone header in binary.
#pragma once
#include <cstdint>

#include "script/script_registry.h"
#include "script/session.h"
#include "script/text_form_export.h"
#include "script/text_form_import.h"
#include "script/token_payload.h"

struct BareCommand {
    const char* keyword;
    int16_t token;
    uint16_t flags; // registration flags
    const char* line;
    void (*execute)();
};

// A token of any other length than the header's is skipped and refused.
inline bool bare_token_whole(Session* session, const ScriptToken& header)
{
    if (header.length == kScriptTokenHeaderSize)
        return true;
    (void)session_skip_payload(session, header);
    return false;
}

template <const BareCommand& Command>
uint8_t bare_handler(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context, int16_t)
{
    switch (op) {
    case kScriptOpRegister:
        register_script_keyword(Command.keyword, bare_handler<Command>);
        register_script_token(Command.token, bare_handler<Command>, Command.flags);
        return 1;
    case kScriptOpParseText: {
        if (!script_parse_end_of_line(context.text))
            return 0;
        ScriptTokenSink sink(session);
        return sink.header(Command.token, 0, kScriptTokenHeaderSize);
    }
    case kScriptOpPrintText:
        return bare_token_whole(session, *header) && print_text(Command.line);
    case kScriptOpExecute:
        if (!bare_token_whole(session, *header))
            return 0;
        Command.execute();
        return 1;
    case kScriptOpDescribe:
        return bare_token_whole(session, *header);
    }
    return 1;
}
