// The toolbox and its tools: each tool's property-bar panel and radio item,
// the toolbox state it publishes, the buttons of a brush-creator canvas, the
// tool groups' members, the "new_tool" and "sub_tool" tokens both ways and
// played, the group pop-up's cells, and what leaving a tool undoes. The
// palettes are the ones the program ships (resources/program/palettes_*).
#include "shell/toolbox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "palettes/palette_loading.h"
#include "palettes/palette_obj.h"
#include "palettes/palette_records.h"
#include "palettes/palette_startup.h"
#include "palettes/palette_windows.h"
#include "palettes/radio_member.h"
#include "platform/okt_headless.h"
#include "platform/okt_resources.h"
#include "raster/picture.h"
#include "script/player.h"
#include "shell/app_startup.h"
#include "shell/front_document.h"
#include "shell/grid.h"
#include "shell/toolbox_internal.h"
#include "shell/window_object.h"
#include "tests/script/recorder_fixture.h"

namespace toolbox_test {
namespace {

using namespace recorder_test;

class ToolboxTest : public RecorderTest {
  protected:
    void SetUp() override
    {
        RecorderTest::SetUp();
        if (window_object_list.next == nullptr)
            window_object_list_init();
        file_ = OktOpenResFile(LUMARTI_RUNTIME_DIR "/Lumarti8.rsr", kOktResReadOnly);
        ASSERT_GT(file_, 0);
        saved_interface_ = interface_res_file;
        interface_res_file = file_;
        current_tool = kToolBrush;
        ASSERT_TRUE(load_all_palettes(file_));
        for (int16_t& member : tool_group_members)
            member = 0;
        target_ = recorder_test::open_recording_target(&sink_);
    }
    void TearDown() override
    {
        g_front_document = nullptr;
        current_tool = kToolBrush;
        // The perspective grid tool showed its grid.
        perspective_tool_active = 0;
        reset_grid_settings();
        recorder_test::close_recording_target(target_);
        while (!g_palette_list.list_empty())
            free_palette_record(static_cast<PaletteRecord*>(g_palette_list.first()));
        g_palette_window_table.clear();
        interface_res_file = saved_interface_;
        OktCloseResFile(file_);
        RecorderTest::TearDown();
    }

    // The groups of a palette's current state, in stored order.
    static std::vector<RadioGroupRecord*> groups(int number)
    {
        std::vector<RadioGroupRecord*> all;
        PaletteRecord* palette = palette_by_number(number);
        if (palette != nullptr && palette->current_state_record != nullptr)
            for_each_in_added_order<RadioGroupRecord>(palette->current_state_record->groups,
                                                      [&](RadioGroupRecord* g) { all.push_back(g); });
        return all;
    }
    // The toolbox's icon group shows state 137: the button of the current tool.
    static int16_t toolbox_button() { return groups(1).at(0)->selected_index; }
    static int16_t property_bar_panel() { return palette_by_number(3)->current_state; }
    // The indexes of the panel's radio buttons that show selected.
    static std::vector<int16_t> selected_radio_items()
    {
        std::vector<int16_t> selected;
        for_each_in_added_order<palette_obj>(
            *palette_by_number(3)->current_objects(), [&](palette_obj* object) {
                const radio_member* radio = radio_member_of(object);
                if (object->type == kRadioBtnObject && radio != nullptr && radio->selected != 0)
                    selected.push_back(radio->index);
            });
        return selected;
    }
    // Runs one stored token through its handler, as played by `player`.
    bool run(const Bytes& bytes, ScriptPlayer* player = nullptr)
    {
        Session* s = reading(bytes);
        ScriptToken header;
        EXPECT_EQ(session_get_bytes(s, &header, sizeof header, kItemHeader), kSessionReadDone);
        const ScriptTokenEntry* entry = script_token_entry(header.id);
        const bool ok = entry != nullptr && entry->handler != nullptr &&
                        entry->handler(kScriptOpExecute, s, &header, ScriptContext{nullptr, player}, 0) != 0;
        session_close(s);
        session_free(s);
        return ok;
    }

    ByteSink sink_;
    Session* target_ = nullptr;
    int16_t file_ = 0;
    int16_t saved_interface_ = 0;
};

struct PanelCase {
    int16_t tool;
    int16_t panel;
    int16_t radio_item; // -1: the panel has none to select
    int16_t button;     // state 137
};
// The panels and radio items by tool; 25 shows as the shape-editing group's
// first button (13).
const PanelCase kPanelCases[] = {
    {1, 4, -1, 0},   {2, 7, -1, 1},   {3, 6, 2, 2},     {4, 6, 1, 3},     {5, 6, 0, 4},
    {6, 16, -1, 5},  {7, 17, -1, 6},  {8, 18, -1, 7},   {9, 9, 1, 8},     {10, 9, 0, 9},
    {11, 9, 3, 10},  {12, 9, 2, 11},  {13, 12, -1, 12}, {14, 14, 4, 13},  {15, 14, 3, 14},
    {16, 14, 2, 15}, {17, 14, 1, 16}, {18, 14, 0, 17},  {19, 5, -1, 18},  {20, 8, -1, 19},
    {21, 1, -1, 20}, {22, 2, -1, 21}, {23, 3, -1, 22},  {24, 19, -1, 23}, {25, 14, 4, 13},
};

TEST_F(ToolboxTest, EveryToolShowsItsPanelSelectsItsItemAndPublishesItsButton)
{
    for (const PanelCase& c : kPanelCases) {
        set_tool(c.tool);
        EXPECT_EQ(current_tool, c.tool);
        EXPECT_EQ(current_tool_index(), c.tool - 1);
        EXPECT_EQ(property_bar_panel(), c.panel) << c.tool;
        EXPECT_EQ(toolbox_button(), c.button) << c.tool;
        if (c.radio_item >= 0) {
            ASSERT_FALSE(groups(3).empty()) << c.tool;
            EXPECT_EQ(groups(3)[0]->selected_index, c.radio_item) << c.tool;
            // The item shows selected, and no other.
            EXPECT_EQ(selected_radio_items(), std::vector<int16_t>{c.radio_item}) << c.tool;
        }
    }
}

// A switch group shows the member made current: the view group shows 23
// once page rotation is chosen, and 22 again after the grabber.
TEST_F(ToolboxTest, TheSwitchGroupShowsTheCurrentMember)
{
    const auto view_group = [] { return groups(1).back(); };
    ASSERT_EQ(view_group()->first_member_id, 22);
    set_tool(23);
    EXPECT_EQ(view_group()->selected_index, 23);
    set_tool(22);
    EXPECT_EQ(view_group()->selected_index, 22);
}

// Tools outside 1 to 25, and every tool without a property bar, change nothing.
TEST_F(ToolboxTest, NoToolOutsideTheRangeOrWithoutThePropertyBar)
{
    set_tool(5);
    sink_.got.clear();
    for (const int16_t tool : {0, 26, -1})
        set_tool(tool);
    select_tool_by_button(25); // button + 1 is past the tools
    select_tool_by_button(-1);
    EXPECT_EQ(current_tool, 5);
    g_palette_window_table[3] = nullptr;
    set_tool(6);
    select_tool_by_button(7);
    EXPECT_EQ(current_tool, 5);
    EXPECT_TRUE(sink_.got.empty());
}

// A change of tool records one "new_tool" with the new tool; choosing the
// current tool again records nothing.
TEST_F(ToolboxTest, EachChangeRecordsOneNewTool)
{
    select_tool_by_button(4);
    select_tool_by_button(4);
    set_tool(kToolBrush);
    EXPECT_EQ(sink_.got, hex("002A 0000 0000000A 0005  002A 0000 0000000A 0001"));
}

TEST_F(ToolboxTest, RecordNewToolToOneSessionWritesTheSameToken)
{
    ByteSink only;
    Session* session = session_open(kSessionNetworkStream, 0, 0, nullptr);
    session->stream = &only;
    session->flags |= kSessionWriting;
    record_new_tool_to(session, 21);
    session_free(session);
    EXPECT_EQ(only.got, hex("002A 0000 0000000A 0015"));
    EXPECT_TRUE(sink_.got.empty());
}

TEST_F(ToolboxTest, BrushCreatorButtonsMapThroughItsSixTools)
{
    DocumentRecord canvas;
    // The menus read the front document's undo lists.
    list_init(&canvas.undo_list);
    list_init(&canvas.redo_list);
    list_init(&canvas.floaters);
    canvas.brush_creator_canvas = 1;
    g_front_document = &canvas;
    const int16_t expected[] = {1, 3, 4, 5, 21, 22};
    for (int16_t button = 0; button < 6; ++button) {
        select_tool_by_button(button);
        EXPECT_EQ(current_tool, expected[button]) << button;
    }
    select_tool_by_button(6);
    EXPECT_EQ(current_tool, 22);
    EXPECT_EQ(tool_for_button(6, true), 0);
    EXPECT_EQ(tool_for_button(6, false), 7);
}

TEST_F(ToolboxTest, SubToolsStepWithinTheCurrentGroupAndAreRemembered)
{
    set_tool(22);
    select_sub_tool(1);
    EXPECT_EQ(current_tool, 23);
    EXPECT_EQ(current_sub_tool_index(), 1);
    select_sub_tool(3); // the view group has three members
    select_sub_tool(-1);
    EXPECT_EQ(current_tool, 23);
    EXPECT_EQ(current_sub_tool_index(), 1);
    // The shape-editing group counts from 14, also from 25.
    set_tool(25);
    select_sub_tool(2);
    EXPECT_EQ(current_tool, 16);
    // A tool outside the groups has no members.
    set_tool(19);
    EXPECT_EQ(current_sub_tool_index(), 0);
    select_sub_tool(0);
    EXPECT_EQ(current_tool, 19);
    // The view group still remembers its member.
    set_tool(22);
    EXPECT_EQ(current_sub_tool_index(), 1);
}

// The group of tools 2 and 8 counts its members from 2.
TEST_F(ToolboxTest, ThePathGroupCountsFromTheLayerAdjuster)
{
    set_tool(8);
    select_sub_tool(1);
    EXPECT_EQ(current_tool, 3);
    EXPECT_EQ(sub_tool_range(8), 2);
    EXPECT_EQ(sub_tool_range(24), 3);
    EXPECT_EQ(sub_tool_range(25), 5);
    EXPECT_EQ(sub_tool_range(13), 1);
}

struct PlayCase {
    const char* name;
    int16_t version;
    const char* stored;
    int16_t tool_after; // from the brush
};
// Scripts of version 6 and before number the tools above 23 one lower;
// a number that ends outside 1 to 25 changes nothing.
const PlayCase kPlayCases[] = {
    {"Current", 8, "002A 0000 0000000A 0018", 24},
    {"Version6Renumbers", 6, "002A 0000 0000000A 0018", 25},
    {"Version6Below24", 6, "002A 0000 0000000A 0017", 23},
    {"Version6PastTheEnd", 6, "002A 0000 0000000A 0019", 1},
    {"Zero", 8, "002A 0000 0000000A 0000", 1},
    {"PastTheEnd", 8, "002A 0000 0000000A 001A", 1},
};

class NewToolPlay : public ToolboxTest, public testing::WithParamInterface<PlayCase> {};

TEST_P(NewToolPlay, SelectsTheRecordedTool)
{
    ScriptPlayer player;
    player.script_version = GetParam().version;
    ASSERT_TRUE(run(hex(GetParam().stored), &player));
    EXPECT_EQ(current_tool, GetParam().tool_after);
}

INSTANTIATE_TEST_SUITE_P(Cases, NewToolPlay, testing::ValuesIn(kPlayCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// "sub_tool" picks the member of the current tool's group; the recorded tool
// is not used, and a member past the group selects nothing.
TEST_F(ToolboxTest, SubToolPlaysWithinTheCurrentGroup)
{
    set_tool(22);
    ASSERT_TRUE(run(hex("00ED 0000 0000000C 0001 0002")));
    EXPECT_EQ(current_tool, 24);
    ASSERT_TRUE(run(hex("00ED 0000 0000000C 0016 0005")));
    EXPECT_EQ(current_tool, 24);
}

TEST_F(ToolboxTest, DamagedTokensAreRefused)
{
    EXPECT_FALSE(run(hex("002A 0000 0000000C 0005 0000")));
    EXPECT_FALSE(run(hex("00ED 0000 0000000A 0016")));
    EXPECT_EQ(current_tool, kToolBrush);
}

class ToolText : public ToolboxTest, public testing::WithParamInterface<TextCase> {};

TEST_P(ToolText, ParsePrintAndParseAgainGiveTheSameBytes)
{
    expect_text_round_trip(GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ToolText,
    testing::Values(TextCase{"NewTool", "new_tool 5", "002A 0000 0000000A 0005", "new_tool 5\n"},
                    TextCase{"NewToolClamped", "new_tool 99", "002A 0000 0000000A 0019", "new_tool 25\n"},
                    TextCase{"SubTool", "sub_tool tool 22 subindex 1", "00ED 0000 0000000C 0016 0001",
                             "sub_tool tool 22 subindex 1\n"},
                    // The member is held within the tool's group.
                    TextCase{"SubToolClamped", "sub_tool tool 9 subindex 4", "00ED 0000 0000000C 0009 0001",
                             "sub_tool tool 9 subindex 1\n"},
                    TextCase{"SubToolOutsideGroups", "sub_tool tool 1 subindex 3",
                             "00ED 0000 0000000C 0001 0000", "sub_tool tool 1 subindex 0\n"}),
    text_case_name);

// Leaving the perspective grid tool hides the grid: the renderer's byte clears.
TEST_F(ToolboxTest, ThePerspectiveGridByteFollowsTool24)
{
    set_tool(24);
    EXPECT_EQ(perspective_tool_active, 1);
    set_tool(22);
    EXPECT_EQ(perspective_tool_active, 0);
}

TEST_F(ToolboxTest, DoubleClicksOnTheShapeAndTextToolsBeep)
{
    const int32_t before = OktHeadlessBeepCount();
    for (const int16_t button : {10, 11, 12})
        tool_button_double_click(button);
    EXPECT_EQ(OktHeadlessBeepCount(), before + 3);
    tool_button_double_click(5); // the wand does nothing
    EXPECT_EQ(OktHeadlessBeepCount(), before + 3);
}

TEST_F(ToolboxTest, DoubleClickingTheBrushShowsOrHidesTheBrushesPalette)
{
    const PaletteRecord* brushes = palette_by_number(2);
    ASSERT_NE(brushes, nullptr);
    const bool shown = palette_window_is_visible(brushes);
    tool_button_double_click(0);
    EXPECT_NE(palette_window_is_visible(brushes), shown);
    tool_button_double_click(0);
    EXPECT_EQ(palette_window_is_visible(brushes), shown);
}

struct ShapePointsCase {
    int16_t from, to;
    bool deselects;
};
// Shape points stay selected between shape and text tools and are dropped
// crossing into or out of them.
const ShapePointsCase kShapePointsCases[] = {
    {14, 16, false}, {14, 1, true},   {1, 14, true}, {13, 9, false}, {25, 10, false},
    {1, 19, false},  {11, 12, false}, {12, 9, true}, {18, 22, true},
};

TEST(ToolSwitchRules, ShapePointsAreDeselectedOnlyAcrossTheShapeTools)
{
    for (const ShapePointsCase& c : kShapePointsCases)
        EXPECT_EQ(tool_change_deselects_shape_points(c.from, c.to), c.deselects) << c.from << " to " << c.to;
}

TEST(ToolGroupPopup, CellsStandInOneRowTwoPixelsIn)
{
    for (int16_t n = 0; n < 5; ++n) {
        const OktRect cell = tool_popup_cell(n, 24, 20, true);
        EXPECT_EQ(cell, (OktRect{2, int16_t(2 + n * 24), 22, int16_t(2 + (n + 1) * 24)})) << n;
        // Without the theme each cell moves n pixels left, sharing a border.
        const OktRect plain = tool_popup_cell(n, 24, 20, false);
        EXPECT_EQ(plain, (OktRect{2, int16_t(2 + n * 24 - n), 22, int16_t(2 + (n + 1) * 24 - n)})) << n;
    }
    // The button widened to all cells, grown by 2.
    const OktRect button{100, 300, 124, 324};
    EXPECT_EQ(tool_popup_bounds(button, 3, true), (OktRect{98, 298, 126, 374}));
    EXPECT_EQ(tool_popup_bounds(button, 3, false), (OktRect{98, 298, 126, 372}));
    EXPECT_EQ(tool_popup_cell_at(OktPoint{10, 2}, 3, 24, 24, true), 0);
    EXPECT_EQ(tool_popup_cell_at(OktPoint{10, 73}, 3, 24, 24, true), 2);
    EXPECT_EQ(tool_popup_cell_at(OktPoint{10, 74}, 3, 24, 24, true), -1);
    EXPECT_EQ(tool_popup_cell_at(OktPoint{1, 10}, 3, 24, 24, true), -1);
    // A shared border belongs to the later cell.
    EXPECT_EQ(tool_popup_cell_at(OktPoint{10, 25}, 3, 24, 24, false), 1);
}

} // namespace
} // namespace toolbox_test
