// The groups of states enabled together and the info read-out refresh: which
// states each reaches, in which order, and when the info rectangle is stored.
#include "script/state_groups.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mosaic/clone_mapping.h"
#include "script/state_binding.h"
#include "shell/info_box.h"
#include "shell/toolbox.h"
#include "tests/script/state_binding_fakes.h"

namespace {

using Log = std::vector<std::string>;

// One logging control bound under every state id, named by its id.
class StateGroups : public testing::Test {
  protected:
    // Every id gets its own control, so the log shows not just that the expected states were
    // reached but also any state that should have been left alone.
    void SetUp() override
    {
        clear_state_bindings();
        for (int id = 0; id < kStateIdCount; ++id) {
            controls_.push_back(std::make_unique<LoggingControl>(log_, std::to_string(id)));
            bind_state_object(true, id, controls_.back().get());
        }
        // The clone type, the tool and the info rectangle are globals. They get known values here,
        // because the tests read them back or depend on them.
        current_clone_type = 0;
        current_tool = 0;
        set_info_rect({0, 0}, {0, 0});
    }
    void TearDown() override
    {
        clear_state_bindings();
        current_clone_type = 0;
        current_tool = 0;
    }

    // The log expected when each state in turn logs `what`.
    static Log each(const std::vector<int>& ids, const std::string& what)
    {
        // For example, states {5, 6} with "enable 1 now" give "5 enable 1 now" and "6 enable 1
        // now".
        Log want;
        for (int id : ids)
            want.push_back(std::to_string(id) + " " + what);
        return want;
    }

    // Declared before the controls, which keep writing to it, so it is destroyed after them.
    Log log_;
    std::vector<std::unique_ptr<LoggingControl>> controls_;
};

struct GroupCase {
    const char* name;
    // The arguments are enable and draw_now, in that order.
    void (*enable)(bool, bool);
    std::vector<int> states;
};

// The ids stand in the order the calls must come, which is not always ascending: watercolor starts
// 79, 65, 43. Sorting a row would break its test.
const GroupCase kGroups[] = {
    {"rake", &enable_bristle_controls, {285, 286, 287, 288, 289}},
    {"watercolor", &enable_watercolor_controls, {79, 65, 43, 44, 26, 19, 49, 350, 351, 25, 24}},
    {"bristle_shape", &enable_bristle_shape_controls, {5, 6, 8, 9}},
    {"layer", &enable_layer_controls, {3, 173, 175, 176, 183, 187, 185, 179, 284, 279}},
};

class StateGroupOrder : public StateGroups, public testing::WithParamInterface<GroupCase> {};

TEST_P(StateGroupOrder, EnablesAndDisablesItsStatesInOrder)
{
    // The two calls pair the flags in opposite ways, so swapped arguments would show up in the
    // log.
    GetParam().enable(true, false);
    EXPECT_EQ(log_, each(GetParam().states, "enable 1 later"));
    log_.clear();
    GetParam().enable(false, true);
    EXPECT_EQ(log_, each(GetParam().states, "enable 0 now"));
}

INSTANTIATE_TEST_SUITE_P(Groups, StateGroupOrder, testing::ValuesIn(kGroups),
                         [](const auto& test_case) { return std::string(test_case.param.name); });

// State 0 comes last in the group and follows a stricter rule than the rest: it is enabled only
// when the group is being enabled and the clone type is 4. With type 3 the other seven are enabled
// while state 0 is disabled.
TEST_F(StateGroups, FourPointTilingFollowsTheCloneType)
{
    const std::vector<int> clone_states = {89, 88, 91, 90, 92, 247, 104};
    struct Case {
        int16_t clone_type;
        bool enable;
        const char* tiling;
    };
    // The three cases are both conditions met, the wrong clone type, and the right type with the
    // group being disabled.
    for (const Case c : {Case{4, true, "0 enable 1 now"}, Case{3, true, "0 enable 0 now"},
                         Case{4, false, "0 enable 0 now"}}) {
        log_.clear();
        current_clone_type = c.clone_type;
        enable_clone_controls(c.enable, true);
        Log want = each(clone_states, c.enable ? "enable 1 now" : "enable 0 now");
        want.push_back(c.tiling);
        EXPECT_EQ(log_, want) << c.clone_type << " " << c.enable;
    }
}

struct InfoCase {
    const char* name;
    void (*show)(OktPoint, OktPoint, bool);
    int16_t tool;
    // Whether the current tool lets the read-out through; if not, neither the rectangle nor the
    // log may change.
    bool shown;
};

// Tools 5 and 6 lie between accepted selection tools, so a plain range check from 3 to 8 would
// fail. Tool 8 is accepted by two of the functions.
const InfoCase kInfoCases[] = {
    {"shape_tool_2", &info_show_rect_shape_tools, 2, true},
    {"shape_tool_11", &info_show_rect_shape_tools, 11, true},
    {"shape_tool_12", &info_show_rect_shape_tools, 12, true},
    {"shape_not_tool_3", &info_show_rect_shape_tools, 3, false},
    {"selection_tool_3", &info_show_rect_selection_tools, 3, true},
    {"selection_tool_4", &info_show_rect_selection_tools, 4, true},
    {"selection_tool_7", &info_show_rect_selection_tools, 7, true},
    {"selection_tool_8", &info_show_rect_selection_tools, 8, true},
    {"selection_not_tool_5", &info_show_rect_selection_tools, 5, false},
    {"selection_not_tool_6", &info_show_rect_selection_tools, 6, false},
    {"tool8_tool_8", &info_show_rect_tool8, 8, true},
    {"tool8_not_tool_7", &info_show_rect_tool8, 7, false},
};

class InfoReadouts : public StateGroups, public testing::WithParamInterface<InfoCase> {};

TEST_P(InfoReadouts, StoreTheRectangleAndRedrawOnlyForTheirTools)
{
    const InfoCase& c = GetParam();
    current_tool = c.tool;
    c.show(OktPoint{10, 20}, OktPoint{30, 40}, true);
    if (c.shown) {
        // One call refreshes four states, each exactly once and in ascending order.
        EXPECT_EQ(log_, each({361, 362, 363, 364}, "redraw now"));
        EXPECT_EQ(get_info_rect().top_left, (OktPoint{10, 20}));
        EXPECT_EQ(get_info_rect().bottom_right, (OktPoint{30, 40}));
    } else {
        EXPECT_TRUE(log_.empty());
        // Still the zero rectangle stored by SetUp: a rejected tool must not store the points even
        // though nothing is drawn.
        EXPECT_EQ(get_info_rect().top_left, (OktPoint{0, 0}));
        EXPECT_EQ(get_info_rect().bottom_right, (OktPoint{0, 0}));
    }
}

INSTANTIATE_TEST_SUITE_P(Tools, InfoReadouts, testing::ValuesIn(kInfoCases),
                         [](const auto& test_case) { return std::string(test_case.param.name); });

} // namespace
