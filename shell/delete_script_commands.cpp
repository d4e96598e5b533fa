// shell/delete_script_commands.cpp: the script commands "delete" and
// "delete_btn", "delay" and "view_mask".
#include <chrono>
#include <thread>

#include "platform/okt_time.h"
#include "script/player.h"
#include "script/session.h"
#include "script/text_form_describe.h"
#include "script/text_form_export.h"
#include "script/text_form_import.h"
#include "script/token_payload.h"
#include "shell/delete_command.h"
#include "shell/front_document.h"

namespace {

constexpr uint16_t kDeleteTokenFlags = 10;
constexpr uint16_t kViewMaskTokenFlags = 2;
// Token lengths include the header, so a delete token is a header alone and a view_mask token is a
// header plus one 16-bit value.
constexpr int32_t kDeleteLength = kScriptTokenHeaderSize;
constexpr int32_t kViewMaskLength = kScriptTokenHeaderSize + 2;
// Sessions up to this version knew no separate button form.
constexpr int16_t kLastVersionWithoutButtonForm = 5;
constexpr uint32_t kTicksPerSecond = 60;
// Parameter labels of the parameter editor.
constexpr int16_t kDelayLabel = 98;
constexpr int16_t kViewMaskLabel = 106;

// The one 16-bit value of a token; false, the payload skipped, for any other length.
bool read_short_payload(Session* session, const ScriptToken& header, int16_t* value)
{
    ScriptTokenPayload<2> payload;
    // The chain stops at the first step that fails, and whole() is asked last, once the single
    // item has been taken from the payload.
    return payload.read(session, header) && payload.reader.item(kItemWords16, value, sizeof *value) &&
           payload.whole();
}

// A "delete" token carries no payload: any other length is skipped and refused.
bool delete_token_whole(Session* session, const ScriptToken& header)
{
    if (header.length == kDeleteLength)
        return true;
    (void)session_skip_payload(session, header);
    // False whatever the skip returned, so the callers below refuse the token even when the
    // session got past its payload.
    return false;
}

// Blocks for `ticks` of the tick clock, as a playing script pauses.
void wait_ticks(uint32_t ticks)
{
    // Elapsed ticks are compared, not an end time, so the unsigned difference survives a wrap of
    // the counter: a start of 0xFFFFFFFE and a reading of 3 give 5. A count of 0 returns without
    // sleeping.
    const uint32_t start = OktTickCount();
    while (OktTickCount() - start < ticks)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

} // namespace

// Both keywords share this handler and one token kind. Parsing puts the flag in the token header,
// and printing and executing read bit 0 of the header's aux to tell the button form from the plain
// one.
uint8_t script_cmd_delete(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                          int16_t flag)
{
    switch (op) {
    case kScriptOpRegister:
        register_script_keyword_unique("delete", script_cmd_delete, 0);
        register_script_keyword_unique("delete_btn", script_cmd_delete, 1);
        register_script_token(kTokenDelete, script_cmd_delete, kDeleteTokenFlags);
        return 1;
    case kScriptOpParseText: {
        // Checked before the sink exists, so a line with trailing text writes no token.
        if (!script_parse_end_of_line(context.text))
            return 0;
        ScriptTokenSink sink(session);
        return sink.header(kTokenDelete, uint16_t(flag), kDeleteLength);
    }
    case kScriptOpPrintText:
        return delete_token_whole(session, *header) &&
               print_text((header->aux & 1) != 0 ? "delete_btn\n" : "delete\n");
    case kScriptOpExecute: {
        if (!delete_token_whole(session, *header))
            return 0;
        const bool with_button = (header->aux & 1) != 0;
        const ScriptPlayer* player = context.player;
        // The version decides the arguments: a delete_btn token in a version 5 script calls
        // edit_delete with false, true, while in version 6 it calls it with true, false. Without a
        // player the newer form is used.
        if (player != nullptr && player->script_version <= kLastVersionWithoutButtonForm) {
            (void)edit_delete(front_document(), false, true);
        } else {
            (void)edit_delete(front_document(), with_button, false);
        }
        // Runs whatever edit_delete returned, and records the form the token asked for even when
        // the older branch ignored it.
        record_delete(with_button);
        return 1;
    }
    case kScriptOpDescribe:
        return delete_token_whole(session, *header);
    }
    // An operation without a case above counts as success.
    return 1;
}

uint8_t script_cmd_delay(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context, int16_t)
{
    int16_t seconds = 0;
    switch (op) {
    case kScriptOpRegister:
        register_script_keyword("delay", script_cmd_delay);
        register_script_extended(kExtParamDelay, script_cmd_delay, 0);
        return 1;
    case kScriptOpParseText:
        return script_parse_short_ext16(session, context.text, kExtParamDelay);
    case kScriptOpPrintText:
        return read_short_payload(session, *header, &seconds) && print_short_line("delay", seconds);
    case kScriptOpExecute:
        // A payload of the wrong length ends here, before any waiting or recording.
        if (!read_short_payload(session, *header, &seconds))
            return 0;
        // A negative delay is no delay.
        if (seconds > 0)
            wait_ticks(uint32_t(seconds) * kTicksPerSecond);
        // Recorded after the wait and exactly as read: 2 waits 120 ticks and records 2, while -3
        // waits for nothing and still records -3.
        record_delay(seconds);
        return 1;
    case kScriptOpDescribe: {
        // Taken before the read moves the session on, so the description gets the position where
        // the payload starts.
        const int32_t position = session_tell(session);
        if (!read_short_payload(session, *header, &seconds))
            return 0;
        describe_param_short_range(kDelayLabel, position, -32767, 32767);
        return 1;
    }
    }
    return 1;
}

uint8_t script_cmd_view_mask(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                             int16_t)
{
    int16_t is_on = 0;
    switch (op) {
    case kScriptOpRegister:
        register_script_keyword("view_mask", script_cmd_view_mask);
        register_script_token(kTokenViewMask, script_cmd_view_mask, kViewMaskTokenFlags);
        return 1;
    case kScriptOpParseText: {
        // Both checks come before the sink, so a bad value or trailing text leaves nothing half
        // written.
        if (!script_parse_short(context.text, "is_on", &is_on, 0, 1) ||
            !script_parse_end_of_line(context.text))
            return 0;
        ScriptTokenSink sink(session);
        // The length announces two bytes after the header, so the word has to follow it; if either
        // write fails the answer is 0.
        return sink.header(kTokenViewMask, 0, kViewMaskLength) && sink.word(is_on);
    }
    case kScriptOpPrintText:
        return read_short_payload(session, *header, &is_on) && print_short_line("view_mask is_on", is_on);
    case kScriptOpExecute:
        // Accepted and read; the mask view is not changed by it.
        return read_short_payload(session, *header, &is_on);
    case kScriptOpDescribe: {
        const int32_t position = session_tell(session);
        // The payload is read for its length check alone; the value itself is not passed on to the
        // description.
        if (!read_short_payload(session, *header, &is_on))
            return 0;
        describe_param_short_range(kViewMaskLabel, position, 0, 1);
        return 1;
    }
    }
    return 1;
}
