// script/param_tokens.cpp: reading a palette parameter's value.
#include "script/param_tokens.h"

bool read_param_value(Session* session, const ScriptToken& header, void* value, int32_t size,
                      ScriptItemKind kind)
{
    // The token's length counts its header, so the slider handlers pass size 4, the check-box ones
    // 2; a longer payload fails too.
    if (header.length != kScriptTokenHeaderSize + size) {
        (void)session_skip_payload(session, header);
        return false;
    }
    return session_get_bytes(session, value, size, kind) == kSessionReadDone;
}
