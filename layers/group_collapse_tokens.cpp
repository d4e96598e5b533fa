// layers/group_collapse_tokens.cpp: "collapse" (token 136), which carries
// no payload.
#include "layers/group_collapse.h"

#include "layers/group_collapse_internal.h"
#include "script/recording.h"
#include "script/session.h"
#include "script/text_form_export.h"
#include "script/text_form_import.h"
#include "script/token_payload.h"

namespace {

// The token is a bare header, so its whole length equals the header size.
constexpr int32_t kCollapseLength = kScriptTokenHeaderSize;

// Any other length is skipped and refused.
bool collapse_token_whole(Session* session, const ScriptToken& header)
{
    if (header.length == kCollapseLength)
        return true;
    (void)session_skip_payload(session, header);
    return false;
}

} // namespace

void record_collapse_token()
{
    record_token(kTokenCollapse);
}

// One handler serves registration, text import, text export, playback and description. Ops not
// listed in the switch fall through to the final return and count as handled.
uint8_t script_cmd_collapse(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                            int16_t)
{
    switch (op) {
    case kScriptOpRegister:
        register_script_keyword("collapse", script_cmd_collapse);
        register_script_token(kTokenCollapse, script_cmd_collapse, kCollapseTokenFlags);
        return 1;
    case kScriptOpParseText: {
        // Anything left on the line after the keyword makes the parse fail before a token is
        // written.
        if (!script_parse_end_of_line(context.text))
            return 0;
        ScriptTokenSink sink(session);
        return sink.header(kTokenCollapse, 0, kCollapseLength);
    }
    case kScriptOpPrintText:
        return collapse_token_whole(session, *header) && print_text("collapse\n");
    case kScriptOpExecute:
        // The length is checked first, so a malformed token changes nothing in the document.
        if (!collapse_token_whole(session, *header))
            return 0;
        // Played back, the collapse asks nothing.
        (void)group_collapse::collapse_current_in_step();
        // The result of the collapse is ignored: the token is recorded and 1 returned even when
        // there was no group to collapse.
        record_collapse_token();
        return 1;
    case kScriptOpDescribe:
        return collapse_token_whole(session, *header);
    }
    return 1;
}
