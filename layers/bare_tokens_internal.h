// layers/bare_tokens_internal.h: the script commands of the layers code that
// carry no payload: one handler template serves them all. Private to
// layers/*_tokens.cpp.
#pragma once
#include <cstdint>

#include "script/script_registry.h"
#include "script/session.h"
#include "script/text_form_export.h"
#include "script/text_form_import.h"
#include "script/token_payload.h"

namespace layer_tokens {

constexpr int32_t kBareLength = kScriptTokenHeaderSize;

// A token without payload: any other length is skipped and refused.
inline bool bare_token_whole(Session* session, const ScriptToken& header)
{
    if (header.length == kBareLength)
        return true;
    (void)session_skip_payload(session, header);
    return false;
}

// A command without payload.
struct BareCommand {
    const char* keyword;
    int16_t token;
    uint16_t flags;
    const char* line;
    void (*execute)();
};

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
        return sink.header(Command.token, 0, kBareLength);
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

} // namespace layer_tokens
