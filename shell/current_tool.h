// shell/current_tool.h: the current tool and the token that records a change
// of tool. The toolbox itself (its buttons, groups and the property bar) is
// not built yet: set_tool only changes the id. User-interface thread only.
#pragma once
#include <cstdint>

struct Session;

// The brush tool's id.
constexpr int16_t kToolBrush = 1;

// The 16-bit id of the current tool.
extern int16_t current_tool;
// Makes tool 1 to 25 current; other ids are ignored.
void set_tool(int16_t tool);

// Token 42 `new_tool` with the 16-bit tool number, into `session`, or into
// every recording session when it is null.
void record_new_tool_to(Session* session, int16_t tool);
void record_new_tool(int16_t tool);
