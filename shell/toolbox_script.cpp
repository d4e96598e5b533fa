// shell/toolbox_script.cpp: the "new_tool" and "sub_tool" script commands.
#include "shell/toolbox.h"

#include <cstdio>

#include "script/player.h"
#include "script/recording.h"
#include "script/script_token.h"
#include "script/session.h"
#include "script/text_form_describe.h"
#include "script/text_form_export.h"
#include "script/text_form_import.h"
#include "shell/toolbox_internal.h"

namespace {

// Registration and text printing share this string, so a printed line carries the word the parser
// is registered under.
constexpr char kNewToolKeyword[] = "new_tool";
constexpr char kSubToolKeyword[] = "sub_tool";
constexpr uint16_t kToolTokenFlags = kTokenFlagHeaderLike;
constexpr int16_t kToolLabel = 9;
constexpr int16_t kMemberLabel = 250;
// Scripts of version 6 and before knew one tool less above 23.
constexpr int16_t kLastVersionWithoutTool24 = 6;
constexpr int16_t kFirstRenumberedTool = 24;

// Reads the token's payload as exactly `count` words; anything else is a
// damaged token, skipped.
bool read_words(Session* session, const ScriptToken& header, int16_t* words, int count, int32_t* position)
{
    *position = session_tell(session);
    // The length counts the header too, so two words mean the header size plus 4. The position was
    // taken before any payload was read and so marks the first word, which the describe cases rely
    // on.
    if (header.length != kScriptTokenHeaderSize + 2 * count) {
        (void)session_skip_payload(session, header);
        return false;
    }
    for (int i = 0; i < count; ++i)
        if (session_get_bytes(session, &words[i], sizeof words[i], kItemWords16) != kSessionReadDone)
            return false;
    return true;
}

// Writes the header and then each word, with the length that read_words demands. A failure part
// way returns false and leaves what was already written.
bool put_words(Session* session, int16_t token, const int16_t* words, int count)
{
    const ScriptToken header{token, 0, kScriptTokenHeaderSize + 2 * count};
    if (!session_put_bytes(session, &header, sizeof header, kItemHeader))
        return false;
    for (int i = 0; i < count; ++i)
        if (!session_put_bytes(session, &words[i], sizeof words[i], kItemWords16))
            return false;
    return true;
}

// One handler serves both the text keyword and the binary token, and the operation passed to it
// tells the uses apart.
uint8_t register_tool_token(const char* keyword, int16_t token, ScriptHandler handler)
{
    register_script_keyword(keyword, handler);
    register_script_token(token, handler, kToolTokenFlags);
    return 1;
}

int16_t tool_for_script_version(int16_t tool, const ScriptPlayer* player)
{
    // A version 6 script's 24 plays as 25, while its 23 and everything from version 7 on keep
    // their numbers. Without a player there is no version to go by, and the number stands.
    if (player != nullptr && player->script_version <= kLastVersionWithoutTool24 &&
        tool >= kFirstRenumberedTool)
        return int16_t(tool + 1);
    return tool;
}

} // namespace

void record_new_tool_to(Session* session, int16_t tool)
{
    const ScriptToken header{kNewToolToken, 0, kScriptTokenHeaderSize + 2};
    // A null session means every recording session. The two record_item calls must keep the order
    // and sizes that put_words uses, since one reader handles both.
    if (session == nullptr) {
        record_item(&header, sizeof header, kItemHeader);
        record_item(&tool, sizeof tool, kItemWords16);
    } else {
        (void)put_words(session, kNewToolToken, &tool, 1);
    }
}

void record_new_tool(int16_t tool)
{
    record_new_tool_to(nullptr, tool);
}

uint8_t script_new_tool(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context, int16_t)
{
    int16_t tool = 0;
    int32_t position = 0;
    switch (op) {
    case kScriptOpRegister:
        return register_tool_token(kNewToolKeyword, kNewToolToken, script_new_tool);
    case kScriptOpParseText:
        // The token is written last in the chain, so a line that fails to parse leaves nothing in
        // the session. The limits let 0 through, which changes no tool when played.
        return script_parse_short(context.text, nullptr, &tool, 0, kToolCount) &&
               script_parse_end_of_line(context.text) && put_words(session, kNewToolToken, &tool, 1);
    case kScriptOpPrintText: {
        if (!read_words(session, *header, &tool, 1, &position))
            return 0;
        char line[64];
        // The number is printed as stored; the shift for old versions is applied only when the
        // command is executed.
        std::snprintf(line, sizeof line, "%s %d\n", kNewToolKeyword, tool);
        return print_text(line);
    }
    case kScriptOpExecute:
        // A damaged token returns 0 before set_tool is reached, so the current tool stays.
        if (!read_words(session, *header, &tool, 1, &position))
            return 0;
        // A tool outside 1 to 25 (also 25 raised past it) changes nothing.
        set_tool(tool_for_script_version(tool, context.player));
        return 1;
    case kScriptOpDescribe:
        if (!read_words(session, *header, &tool, 1, &position))
            return 0;
        describe_param_menu_choice(kToolLabel, position, 0);
        return 1;
    }
    // Any other operation answers 1 and leaves the session untouched.
    return 1;
}

uint8_t script_sub_tool(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context, int16_t)
{
    int16_t words[2] = {}; // the tool, the member
    int32_t position = 0;
    switch (op) {
    case kScriptOpRegister:
        return register_tool_token(kSubToolKeyword, kSubToolToken, script_sub_tool);
    case kScriptOpParseText:
        // The tool has to be parsed before the member, because it sets the member's upper limit:
        // tool 16 allows 0 to 4, tool 1 only 0. The left-to-right order of the chain guarantees
        // this.
        return script_parse_short(context.text, "tool", &words[0], 0, kToolCount) &&
               script_parse_short(context.text, "subindex", &words[1], 0,
                                  int16_t(sub_tool_range(words[0]) - 1)) &&
               script_parse_end_of_line(context.text) && put_words(session, kSubToolToken, words, 2);
    case kScriptOpPrintText: {
        if (!read_words(session, *header, words, 2, &position))
            return 0;
        char line[64];
        std::snprintf(line, sizeof line, "%s tool %d subindex %d\n", kSubToolKeyword, words[0], words[1]);
        return print_text(line);
    }
    case kScriptOpExecute:
        // The result depends on the tool that earlier commands left current: with 22 current,
        // member 1 selects tool 23.
        if (!read_words(session, *header, words, 2, &position))
            return 0;
        // The member counts within the current tool's group; the recorded
        // tool is not used, and a member past the group selects nothing.
        select_sub_tool(words[1]);
        return 1;
    case kScriptOpDescribe:
        if (!read_words(session, *header, words, 2, &position))
            return 0;
        describe_param_menu_choice(kToolLabel, position, 0);
        // The member is the second 16-bit word, hence 2 bytes past the tool. Its range comes from
        // the tool recorded in the token, not from current_tool.
        describe_param_short_range(kMemberLabel, position + 2, 0, int16_t(sub_tool_range(words[0]) - 1));
        return 1;
    }
    return 1;
}
