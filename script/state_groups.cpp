/*
 * Switches fixed groups of controls on or off and refreshes the rectangle read-outs, in both cases
 * by broadcasting to the objects bound to each state id. The enabling functions walk a constant
 * list of ids, and an id with nothing bound to it is passed over. The rectangle functions differ
 * only in the tools they accept and share one helper, which compares them with current_tool.
 */
#include "script/state_groups.h"

#include <algorithm>
#include <initializer_list>

#include "mosaic/clone_mapping.h"
#include "script/state_binding.h"
#include "shell/info_box.h"
#include "shell/toolbox.h"

namespace {

// Each group lists its states in the order their controls are enabled.
constexpr StateId kRakeStates[] = {285, 286, 287, 288, 289};
constexpr StateId kWatercolorStates[] = {79, 65, 43, 44, 26, 19, 49, 350, 351, 25, 24};
constexpr StateId kBristleShapeStates[] = {5, 6, 8, 9};
constexpr StateId kCloneStates[] = {89, 88, 91, 90, 92, 247, 104};
constexpr StateId kLayerStates[] = {3, 173, 175, 176, 183, 187, 185, 179, 284, 279};

constexpr StateId kFourPointTiling = 0;
constexpr int16_t kFourPointCloneType = 4;

// The info read-outs of position, size, top-left and bottom-right.
constexpr StateId kInfoRectStates[] = {361, 362, 363, 364};

// Taking the array by reference lets the compiler deduce its length, so a group can grow or shrink
// without a separate count.
template <std::size_t N> void enable_states(const StateId (&states)[N], bool enable, bool draw_now)
{
    for (StateId id : states)
        enable_state_objects(enable, id, draw_now);
}

void show_info_rect_for_tools(std::initializer_list<int16_t> tools, OktPoint top_left, OktPoint bottom_right,
                              bool draw_now)
{
    // With another tool current, the stored rectangle stays as it was and nothing is redrawn.
    if (std::find(tools.begin(), tools.end(), current_tool) == tools.end())
        return;
    // The rectangle is stored before the redraws, which may draw at once when draw_now is true.
    set_info_rect(top_left, bottom_right);
    for (StateId id : kInfoRectStates)
        redraw_state_objects(id, draw_now);
}

} // namespace

void enable_bristle_controls(bool enable, bool draw_now)
{
    enable_states(kRakeStates, enable, draw_now);
}

void enable_watercolor_controls(bool enable, bool draw_now)
{
    enable_states(kWatercolorStates, enable, draw_now);
}

void enable_bristle_shape_controls(bool enable, bool draw_now)
{
    enable_states(kBristleShapeStates, enable, draw_now);
}

void enable_clone_controls(bool enable, bool draw_now)
{
    enable_states(kCloneStates, enable, draw_now);
    // This state depends on the clone type too, so it stays outside the list: enabling the group
    // with any other type disables it.
    enable_state_objects(enable && current_clone_type == kFourPointCloneType, kFourPointTiling, draw_now);
}

void enable_layer_controls(bool enable, bool draw_now)
{
    enable_states(kLayerStates, enable, draw_now);
}

void info_show_rect_shape_tools(OktPoint top_left, OktPoint bottom_right, bool draw_now)
{
    show_info_rect_for_tools({2, 11, 12}, top_left, bottom_right, draw_now);
}

void info_show_rect_selection_tools(OktPoint top_left, OktPoint bottom_right, bool draw_now)
{
    show_info_rect_for_tools({3, 4, 7, 8}, top_left, bottom_right, draw_now);
}

void info_show_rect_tool8(OktPoint top_left, OktPoint bottom_right, bool draw_now)
{
    show_info_rect_for_tools({8}, top_left, bottom_right, draw_now);
}
