// shell/current_tool.cpp: the current tool's id and its token.
#include "shell/current_tool.h"

#include "palettes/palette_records.h"
#include "palettes/palette_states.h"
#include "script/command_dispatch.h"
#include "script/recording.h"
#include "script/script_token.h"
#include "script/session.h"
#include "script/state_binding.h"

namespace {

constexpr int kPropertyBar = 3;
constexpr int kStateCurrentTool = 137;
// Has no state value of its own: set_tool publishes 13 for it, the same as for tool 14 (14 - 1).
constexpr int16_t kShapeEditingExtraTool = 25;

// The property-bar panel (the bar's state) of tools 1 to 25.
constexpr int16_t kToolPanels[25] = {4,  7,  6,  6,  6,  16, 17, 18, 9, 9, 9,  9, 12,
                                     14, 14, 14, 14, 14, 5,  8,  1,  2, 3, 19, 14};

bool select_tool_routine(const CommandCall& call)
{
    select_tool_by_button(int16_t(call.value));
    return true;
}

} // namespace

// The brush, as a new toolbox starts.
int16_t current_tool = 1;

void set_tool(int16_t tool)
{
    // Tool ids start at 1; this range is also what keeps the index into kToolPanels within its 25
    // entries.
    if (tool < 1 || tool > 25)
        return;
    // Without a property bar only the panel change is skipped; the tool is still set.
    // select_tool_by_button, by contrast, does nothing then.
    if (PaletteRecord* bar = palette_by_number(kPropertyBar))
        set_palette_state(bar, kToolPanels[tool - 1], false);
    current_tool = tool;
    // The extra shape-editing tool shows as its group's first button.
    set_state_value(kStateCurrentTool, int16_t(tool == kShapeEditingExtraTool ? 13 : tool - 1), false);
}

void select_tool_by_button(int16_t button)
{
    if (palette_by_number(kPropertyBar) == nullptr)
        return;
    // Buttons count from 0 and tools from 1, so button 0 selects the brush.
    set_tool(int16_t(button + 1));
}

void bind_tool_commands()
{
    bind_command_routine("select_tool_by_button", select_tool_routine);
}

// Writes the token as two items, header then tool id. A null session sends both through
// record_item; with a given session the id is written only if the header went in, so no stray
// value is left without one.
void record_new_tool_to(Session* session, int16_t tool)
{
    // The length covers the header itself plus the 2 bytes of the tool id.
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
