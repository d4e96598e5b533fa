// shell/toolbox_internal.h: the tables the toolbox's files share: the tool
// groups with their remembered members, each tool's property-bar panel and
// the geometry of the group pop-up.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

struct DocumentRecord;

// The property bar: without it no tool is chosen.
constexpr int kPropertyBarPalette = 3;

// A group of tools that remembers which member was chosen last: its members
// are first_tool + member index.
struct ToolGroup {
    int16_t first_tool;
    int16_t members;
};
constexpr int kToolGroupCount = 6;
// The path group (reached from 2 or 8), 3-5, 9-10, 11-12, 14-18 (25 shown as
// 14), 22-24.
constexpr ToolGroup kToolGroups[kToolGroupCount] = {{2, 2}, {3, 3}, {9, 2}, {11, 2}, {14, 5}, {22, 3}};
// The remembered member of each group (0 at start).
extern int16_t tool_group_members[kToolGroupCount];
// The group of `tool`, or -1 for a tool outside the groups.
int tool_group_index(int16_t tool);
// The members "sub_tool" accepts for `tool`: its group's size, 1 outside the
// groups (whose only member selects nothing).
int16_t sub_tool_range(int16_t tool);

// The property-bar panel of a tool, the panel's radio item it selects (-1:
// none) and the mode its picture object is given.
struct ToolPanel {
    int16_t panel;
    int16_t radio_item;
    bool picture_mode;
};
// For tools 1 to 25.
ToolPanel tool_panel(int16_t tool);

// The shape tools and the text tool, which share shape-point selection.
bool is_shape_or_text_tool(int16_t tool);
// Whether going from `old_tool` to `new_tool` deselects the front document's
// shape points: only when one side is a shape or text tool and the other is not.
bool tool_change_deselects_shape_points(int16_t old_tool, int16_t new_tool);
// The tool a toolbox button (from 0) picks: button + 1, or on a brush-creator
// canvas brush_creator_tools[button]; 0 when it picks none.
int16_t tool_for_button(int16_t button, bool brush_creator);

// Tells the plug-in layers above each selected layer of `document` that the
// pixels under them changed: they follow what lies under them differently
// while the layer adjuster is current.
void notify_dynamic_layers(DocumentRecord* document);

// The tool's name as the toolbox's tips give it.
const char* tool_name(int16_t tool);

// Cell n of a group pop-up whose cells are `width` x `height` (the pressed
// button's size), local to the pop-up; without the theme the cells overlap
// by one pixel so that neighbours share a border.
OktRect tool_popup_cell(int16_t n, int16_t width, int16_t height, bool themed);
// The pop-up's rectangle about `button` (global) for `count` cells: the
// button widened to every cell and grown by 2 pixels.
OktRect tool_popup_bounds(const OktRect& button, int16_t count, bool themed);
// The cell under `local` (pop-up coordinates), or -1.
int16_t tool_popup_cell_at(OktPoint local, int16_t count, int16_t width, int16_t height, bool themed);
