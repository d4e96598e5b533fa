// shell/current_tool.cpp: the current tool's id and its token.
#include "shell/current_tool.h"

#include "script/recording.h"
#include "script/script_token.h"
#include "script/session.h"

namespace {

constexpr int16_t kNewToolToken = 42;

} // namespace

// The brush, as a new toolbox starts.
int16_t current_tool = 1;

void set_tool(int16_t tool)
{
    if (tool >= 1 && tool <= 25)
        current_tool = tool;
}

void record_new_tool_to(Session* session, int16_t tool)
{
    const ScriptToken header{kNewToolToken, 0, kScriptTokenHeaderSize + 2};
    if (session == nullptr) {
        record_item(&header, sizeof header, kItemHeader);
        record_item(&tool, sizeof tool, kItemWords16);
    } else if (session_put_bytes(session, &header, sizeof header, kItemHeader)) {
        (void)session_put_bytes(session, &tool, sizeof tool, kItemWords16);
    }
}

void record_new_tool(int16_t tool)
{
    record_new_tool_to(nullptr, tool);
}
