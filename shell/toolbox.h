// shell/toolbox.h: the current tool, the tool groups' remembered members,
// switching tools (the property bar's panel and each tool's side effects on
// selections, paths, shapes, text and the perspective grid), the toolbox
// buttons (click, double click, the group pop-up) and the two script
// commands that record tool changes:
//     new_tool 5                      token 42, one word: the tool
//     sub_tool tool 22 subindex 1     token 237, two words: tool, member
// Tools are 1 to 25; any other number changes nothing. The toolbox is
// palette 1 and the property bar palette 3. User-interface thread only.
#pragma once
#include <cstdint>

#include "script/script_registry.h"

class rect_rb_icon_object;
struct RadioGroupRecord;
struct Session;

constexpr int16_t kToolBrush = 1;
constexpr int16_t kToolCount = 25;
constexpr int16_t kNewToolToken = 42;
constexpr int16_t kSubToolToken = 237;

// The 16-bit id of the current tool, 1 to 25 (1 at start).
extern int16_t current_tool;
// Set while the perspective grid tool (24) is current; the view renderer
// draws the grid's handles only then.
extern uint8_t perspective_tool_active;
// The tools a brush-creator canvas offers, by toolbox button 0 to 5.
extern const int16_t brush_creator_tools[6];

// Makes `tool` current: shows its property-bar panel, runs its hooks and
// switch_tool. Nothing without a property bar or for a tool outside 1..25.
void set_tool(int16_t tool);
// The change of current tool itself with its side effects, the "new_tool"
// record and the published state (137, or 396 on a brush-creator canvas).
void switch_tool(int16_t tool);
// The toolbox's button (from 0) picked: button + 1, or on a brush-creator
// canvas buttons 0 to 5 through brush_creator_tools. Nothing without a
// property bar or for a button that maps to no tool.
void select_tool_by_button(int16_t button);
// Makes member `member` of the current tool's group current and remembers
// it for the group; nothing for a tool outside the groups or a member past
// the group's size.
void select_sub_tool(int16_t member);
// current_tool - 1.
int16_t current_tool_index();
// The remembered member of the current tool's group; 0 outside the groups.
int16_t current_sub_tool_index();
// The double-click action of toolbox button `button` (mapped as in
// select_tool_by_button).
void tool_button_double_click(int16_t button);
// The pop-up of a tool group's members while `button` is held: tracks the
// mouse and selects the member under it at release.
void tool_group_popup(rect_rb_icon_object* button, RadioGroupRecord* group);

// Token 42 with the tool, into every recording session.
void record_new_tool(int16_t tool);
// The same into `session` alone (a recording that starts takes the tool).
void record_new_tool_to(Session* session, int16_t tool);
// The handlers of token 42 "new_tool" and token 237 "sub_tool".
uint8_t script_new_tool(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                        int16_t keyword_flag);
uint8_t script_sub_tool(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                        int16_t keyword_flag);

// Binds the toolbox's command routines ("select_tool_by_button").
void bind_tool_commands();
