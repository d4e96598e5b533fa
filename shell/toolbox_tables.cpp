// shell/toolbox_tables.cpp: the tools' panels, groups and names, and the
// geometry of the group pop-up.
#include "shell/toolbox.h"
#include "shell/toolbox_internal.h"

#include <iterator>

namespace {

// By tool 1 to 25: the panel, its radio item and the picture mode.
constexpr ToolPanel kToolPanels[kToolCount] = {
    {4, -1, false},  {7, -1, false},  {6, 2, false},   {6, 1, false},   {6, 0, false},
    {16, -1, false}, {17, -1, false}, {18, -1, false}, {9, 1, true},    {9, 0, true},
    {9, 3, true},    {9, 2, true},    {12, -1, false}, {14, 4, true},   {14, 3, true},
    {14, 2, true},   {14, 1, true},   {14, 0, true},   {5, -1, false},  {8, -1, false},
    {1, -1, false},  {2, -1, false},  {3, -1, false},  {19, -1, false}, {14, 4, true},
};

// Indexed by tool - 1, so the order is the tool numbering itself. A missing entry would leave a
// null name at the end, and one too many would not compile.
constexpr const char* kToolNames[kToolCount] = {
    "Brush",
    "Layer Adjuster",
    "Rectangular Selection",
    "Oval Selection",
    "Lasso",
    "Magic Wand",
    "Crop",
    "Path Adjuster",
    "Pen",
    "Quick Curve",
    "Rectangle",
    "Oval",
    "Text",
    "Shape Selection",
    "Shape Marquee",
    "Add Point",
    "Remove Point",
    "Convert Point",
    "Dropper",
    "Paint Bucket",
    "Magnifier",
    "Grabber",
    "Rotate Page",
    "Perspective Grid",
    "Point Selection",
};

} // namespace

int16_t tool_group_members[kToolGroupCount] = {};

// The numbers returned are row indexes into kToolGroups and tool_group_members, so all three must
// change together. The cases are spelled out because a group's tools need not be consecutive: 25
// belongs with 14 to 18.
int tool_group_index(int16_t tool)
{
    switch (tool) {
    case 2:
    case 8:
        return 0;
    case 3:
    case 4:
    case 5:
        return 1;
    case 9:
    case 10:
        return 2;
    case 11:
    case 12:
        return 3;
    case 14:
    case 15:
    case 16:
    case 17:
    case 18:
    case 25:
        return 4;
    case 22:
    case 23:
    case 24:
        return 5;
    default:
        return -1;
    }
}

int16_t sub_tool_range(int16_t tool)
{
    const int group = tool_group_index(tool);
    // Callers subtract 1 to get the highest member, so the 1 for an ungrouped tool leaves only
    // member 0. Tool 22 gives 3, hence members 0 to 2.
    return group < 0 ? 1 : kToolGroups[group].members;
}

ToolPanel tool_panel(int16_t tool)
{
    // There is no range check: the caller must pass 1 to 25, as 0 would read before the table.
    return kToolPanels[tool - 1];
}

bool is_shape_or_text_tool(int16_t tool)
{
    return tool == 9 || tool == 10 || tool == 13 || (tool >= 14 && tool <= 18) || tool == 25;
}

bool tool_change_deselects_shape_points(int16_t old_tool, int16_t new_tool)
{
    // Going from 9 to 13 stays within the set and 1 to 3 stays outside it, so neither deselects; 9
    // to 1 does.
    return is_shape_or_text_tool(old_tool) != is_shape_or_text_tool(new_tool);
}

int16_t tool_for_button(int16_t button, bool brush_creator)
{
    if (brush_creator) {
        // A brush-creator canvas has six buttons, so button 6 picks nothing there, though it is
        // tool 7 elsewhere.
        if (button < 0 || button >= int16_t(std::size(brush_creator_tools)))
            return 0;
        return brush_creator_tools[button];
    }
    if (button < 0 || button >= kToolCount)
        return 0;
    return int16_t(button + 1);
}

const char* tool_name(int16_t tool)
{
    // The fallback lets a caller build a sentence from any number without testing for null.
    return tool >= 1 && tool <= kToolCount ? kToolNames[tool - 1] : "This tool";
}

OktRect tool_popup_cell(int16_t n, int16_t width, int16_t height, bool themed)
{
    // For a width of 20, themed cells span 2 to 22, 22 to 42 and 42 to 62; unthemed ones span 2 to
    // 22, 21 to 41 and 40 to 60.
    const int16_t shift = themed ? 0 : n;
    return OktRect{2, int16_t(2 + n * width - shift), int16_t(2 + height),
                   int16_t(2 + (n + 1) * width - shift)};
}

OktRect tool_popup_bounds(const OktRect& button, int16_t count, bool themed)
{
    const int16_t width = int16_t(button.right - button.left);
    const OktRect last =
        tool_popup_cell(int16_t(count - 1), width, int16_t(button.bottom - button.top), themed);
    // The last cell's right edge is local to a pop-up that starts 2 pixels left of the button, so
    // adding it to button.left already leaves the 2-pixel margin. One cell of width 20 ends at 22,
    // which is the button's right edge plus 2.
    return OktRect{int16_t(button.top - 2), int16_t(button.left - 2), int16_t(button.bottom + 2),
                   int16_t(button.left + last.right)};
}

int16_t tool_popup_cell_at(OktPoint local, int16_t count, int16_t width, int16_t height, bool themed)
{
    // Where unthemed cells share a border, the later cell takes it.
    for (int16_t n = int16_t(count - 1); n >= 0; --n) {
        const OktRect cell = tool_popup_cell(n, width, height, themed);
        // Right and bottom edges are exclusive. With unthemed cells 20 wide, h 21 fits both cell 0
        // and cell 1, and the downward loop answers 1; the 2-pixel margin belongs to no cell.
        if (local.v >= cell.top && local.v < cell.bottom && local.h >= cell.left && local.h < cell.right)
            return n;
    }
    return -1;
}
