// shell/current_tool.h: the current tool and the token that records a change
// of tool. Switching tools shows the tool's panel in the property bar and
// moves the toolbox's selection; the tools' own hooks (selection, wand, text,
// shapes, grid) and the group flyouts are not built yet. User-interface
// thread only.
#pragma once
#include <cstdint>

struct Session;

// The brush tool's id.
constexpr int16_t kToolBrush = 1;

// The 16-bit id of the current tool.
extern int16_t current_tool;
// Makes tool 1 to 25 current, shows its panel in the property bar (palette
// 3) when that palette exists, and publishes it to the toolbox; other ids
// are ignored.
void set_tool(int16_t tool);
// The toolbox's button (from 0) picked: its tool, button + 1. Nothing
// without a property bar.
void select_tool_by_button(int16_t button);
// Binds the toolbox's command routine.
void bind_tool_commands();

// Token 42 `new_tool` with the 16-bit tool number, into `session`, or into
// every recording session when it is null.
void record_new_tool_to(Session* session, int16_t tool);
void record_new_tool(int16_t tool);
