// Tests of the context menus: which menu a tool or a list row gets, the
// menus' resources, their numeric rules, and the commands their items run.
#include "palettes/context_menu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "platform/okt_events.h"
#include "platform/okt_menus.h"
#include "platform/okt_resources.h"
#include "shell/alerts.h"
#include "shell/grid.h"
#include "shell/render_services.h"
#include "tests/script/dispatch_recorder.h"
#include "tests/shell/localized_library_fixture.h"

namespace {

// Control has to be set with command, shift and option all clear, while the button bit is ignored:
// 0x1080 passes and 0x1100 does not.
TEST(ContextMenu, ControlAloneIsAContextClick)
{
    struct Case {
        uint16_t modifiers;
        bool context;
    };
    const Case cases[] = {
        {0x1000, true},  {0x1000 | 0x0080, true}, // control with the button bit
        {0x0000, false}, {0x1100, false},         // none; control and command
        {0x1200, false}, {0x1800, false},         // control and shift; control and option
        {0x0100, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(is_context_click(c.modifiers), c.context) << std::hex << c.modifiers;
}

TEST(ContextMenu, EachToolGetsItsMenu)
{
    // 0: no menu. Without a front document the selection tools get 1509.
    const int16_t expected[27] = {0,    1504, 1511, 1509, 1509, 1509, 1509, 1503, 1509,
                                  1507, 1507, 1508, 1508, 0,    1508, 1508, 1508, 1508,
                                  1508, 1506, 1505, 1500, 1501, 1502, 1516, 1508, 0};
    // The tool number is the index into expected, so the array and the upper limit have to grow
    // together. A null menu is compared as 0. Later tests rely on two of these rows: tool 13 has
    // no menu and tool 21 has menu 1500.
    for (int16_t tool = 0; tool <= 26; ++tool) {
        const std::unique_ptr<CContextMenu> menu = make_tool_context_menu(tool);
        EXPECT_EQ(menu ? menu->MenuId() : 0, expected[tool]) << "tool " << tool;
    }
    EXPECT_EQ(make_tool_context_menu(-1), nullptr);
}

TEST(ContextMenu, EachListKindGetsItsMenu)
{
    // Kinds 0 to 3 are the layer, mask, script and layer mask lists; 4 is past the last one and
    // yields null. The ids skip 1516, which belongs to tool 24.
    const int16_t expected[] = {1513, 1514, 1515, 1517, 0};
    ListPaletteMenuHolder holder;
    for (int16_t kind = 0; kind <= 4; ++kind) {
        const std::unique_ptr<CContextMenu> menu = make_list_palette_context_menu(&holder, kind);
        EXPECT_EQ(menu ? menu->MenuId() : 0, expected[kind]) << "kind " << kind;
    }
}

TEST(ContextMenu, HoldersRecordTheirRowAndForgetTheirMenu)
{
    // Made-up addresses with no object behind them. They serve only to be stored and compared, so
    // nothing called with these holders here may follow them.
    FloaterRecord* floater = reinterpret_cast<FloaterRecord*>(0x1000);
    ChannelNode* node = reinterpret_cast<ChannelNode*>(0x2000);
    const auto layers = new_layers_list_context_menu(floater);
    const auto channels = new_channel_list_context_menu(node);
    const auto scripts = new_script_list_context_menu();
    EXPECT_EQ(layers->floater, floater);
    EXPECT_EQ(channels->channel, node);
    EXPECT_EQ(scripts->floater, nullptr);
    EXPECT_EQ(scripts->last_item, 0);
    layers->menu = make_list_palette_context_menu(layers.get(), kLayerListMenuKind);
    // Frees the menu the holder owns but not the holder itself, which is looked at right after.
    free_list_palette_context_menu(layers.get());
    EXPECT_EQ(layers->menu, nullptr);
    // A tool without a menu shows nothing and leaves the holder empty.
    const auto holder = new_context_menu_holder();
    OktEventRecord event{};
    holder->Run(&event, 13);
    EXPECT_EQ(holder->menu, nullptr);
    EXPECT_EQ(holder->last_item, 0);
}

// Angles are radians times 65536, so a quarter turn is 102943.7. A step goes to the nearest
// quarter turn in its direction: 50000 gives 0 or 102944. A stored value counts as being on its
// quarter turn even though it was rounded, so going back from 102944 gives 0 and not 102944 again.
TEST(ContextMenu, QuarterTurnsFromTheStoredAngle)
{
    struct Case {
        OktFixed angle;
        bool next;
        OktFixed stored;
    };
    // Going back from 0 gives a negative angle and not three quarters of a turn. Going on from
    // there wraps first, to 308832, and then steps to a full turn, 411775. The rounding is not
    // symmetric: 102943.7 is stored as 102944 but -102943.7 as -102943, and the comparison is
    // exact.
    const Case cases[] = {
        {0, false, -102943},     {0, true, 102944},        {102944, false, 0},
        {102944, true, 205887},  {50000, false, 0},        {50000, true, 102944},
        {-102943, true, 411775}, {411775, false, -102943}, // below 0 and at 2 pi wrap once
        {308831, false, 205887},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rotation_angle_fixed(rotation_quarter_turn(c.angle, c.next)), c.stored)
            << c.angle << (c.next ? " next" : " previous");
}

TEST(ContextMenu, BrushSizeStepsStayWithinOneAnd750)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float radius, step;
        bool larger;
        float size;
    };
    // A sum past the limits is clamped: 749.5 + 1 gives 750 and 1.5 - 1 gives 1. A step that is
    // zero, negative, not a number or infinite is replaced by 1, so 10 with a step of -3 still
    // shrinks to 9. The values are exact in binary, so plain equality is enough.
    const Case cases[] = {
        {750, 1, true, 750},     {749.5f, 1, true, 750},  {1, 1, false, 1},  {1.5f, 1, false, 1},
        {10, 2.5f, true, 12.5f}, {10, 2.5f, false, 7.5f}, {10, 0, true, 11}, {10, -3, false, 9},
        {10, nan, true, 11},     {10, inf, false, 9},
    };
    for (const Case& c : cases)
        EXPECT_EQ(brush_menu_size(c.radius, c.step, c.larger), c.size)
            << c.radius << " step " << c.step << (c.larger ? " larger" : " smaller");
}

// For the tests that need the real menus and texts. The plain ContextMenu tests run without this
// fixture.
class ContextMenuResources : public LocalizedLibraryTest {};

// The text comes back with its length in the first byte, so 256 bytes hold the longest one, 255
// characters. The buffer starts zeroed and reads as empty if nothing is written to it.
std::string item_text(OktMenuHandle menu, int16_t item)
{
    uint8_t text[256] = {};
    OktGetMenuItemText(menu, item, text);
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

TEST_F(ContextMenuResources, MenusHoldTheItemsTheirCodeNumbers)
{
    struct Case {
        int16_t id;
        int16_t items;
        int16_t probe; // an item whose text is checked
        const char* text;
    };
    // Item numbers start at 1. The menu code picks its action by item number, so an item added or
    // moved in a resource shifts the meaning of those after it; the counts and sample texts here
    // catch that.
    const Case cases[] = {
        {1500, 5, 1, "Zoom In"},
        {1501, 3, 3, "Actual Pixels"},
        {1502, 3, 1, "Reset Rotation"},
        {1503, 2, 1, "Crop"},
        {1504, 7, 5, "Restore Default Variant"},
        {1505, 3, 1, "Fill with Current Color"},
        {1506, 3, 1, "Center Image"},
        {1507, 5, 2, "Close Shape"},
        {1508, 3, 2, "Convert to Layer"},
        {1509, 2, 1, "Select All"},
        {1510, 9, 7, "Stroke Selection"},
        {1511, 4, 1, "Free Transform"},
        {1513, 8, 4, "Delete Layer"},
        {1514, 9, 2, "Delete Channel"},
        {1515, 7, 6, "Select All"},
        {1516, 1, 1, "Show Perspective Grid"},
        {1517, 5, 3, "Disable Layer Mask"},
    };
    for (const Case& c : cases) {
        OktMenuHandle menu = OktGetMenu(c.id);
        // Ends the test if a menu is missing, since the lines below use the handle.
        ASSERT_NE(menu, nullptr) << c.id;
        EXPECT_EQ(OktCountMenuItems(menu), c.items) << c.id;
        EXPECT_EQ(item_text(menu, c.probe), c.text) << c.id;
        OktDisposeMenu(menu);
    }
    EXPECT_EQ(OktGetMenu(1512), nullptr);
}

TEST_F(ContextMenuResources, RunTimeTextsAreThere)
{
    struct Case {
        int16_t list, index;
        const char* text;
    };
    // These texts are fetched by list and index while the program runs. Index 123 becomes the
    // extra item of the adjuster menu, 153 and 154 are the two forms of the grid item, and 632 is
    // the message for a menu that cannot be loaded.
    const Case cases[] = {{400, 123, "Canvas"},
                          {400, 153, "Show Perspective Grid"},
                          {400, 154, "Hide Perspective Grid"},
                          {1, 632, "The menu could not be shown: its resource is missing or damaged."}};
    for (const Case& c : cases) {
        uint8_t text[256] = {};
        OktGetIndString(text, c.list, c.index);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(text + 1), text[0]), c.text) << c.index;
    }
    EXPECT_NE(OktGetResource(OktFourCC("ALRT"), 529), nullptr);
    EXPECT_EQ(items(529).size(), 3u); // restore, cancel and the question
}

// Each menu as its BuildMenu leaves it without a front document: the items
// that need one dimmed, the run-time items and texts in place.
TEST_F(ContextMenuResources, BuildMenuSetsStatesAndTexts)
{
    struct Case {
        const char* what;
        std::unique_ptr<CContextMenu> (*make)();
        int16_t items;
        std::vector<int16_t> disabled; // separators included
        int16_t probe;                 // an item whose text is checked (0: none)
        const char* text;
    };
    // The item count can differ from the resource: menu 1511 is stored with 4 items, and the
    // adjuster case expects 5, the last being "Canvas". The list menus are made with a null
    // holder, so their BuildMenu has to cope with having none.
    const Case cases[] = {
        {"rotate", [] { return make_tool_context_menu(23); }, 3, {1}, 0, ""},
        {"brush", [] { return make_tool_context_menu(1); }, 7, {3, 7}, 1, "Larger Brush"},
        {"adjuster", [] { return make_tool_context_menu(2); }, 5, {1, 2, 3, 4}, 5, "Canvas"},
        {"grid", [] { return make_tool_context_menu(24); }, 1, {}, 1, "Show Perspective Grid"},
        {"layers",
         [] { return make_list_palette_context_menu(nullptr, 0); },
         8,
         {1, 2, 3, 4, 5, 6, 7, 8},
         0,
         ""},
        {"masks",
         [] { return make_list_palette_context_menu(nullptr, 1); },
         9,
         {1, 2, 3, 4, 5, 6, 7, 8, 9},
         0,
         ""},
        {"layer mask", [] { return make_list_palette_context_menu(nullptr, 3); }, 5, {1, 2, 3, 4, 5}, 0, ""},
    };
    OktEventRecord event{};
    for (const Case& c : cases) {
        const std::unique_ptr<CContextMenu> object = c.make();
        OktMenuHandle menu = object->BuildMenu(&event);
        ASSERT_NE(menu, nullptr) << c.what;
        // BuildMenu has to install the menu as well as return it, so looking up its id gives the
        // same handle.
        EXPECT_EQ(OktGetMenuHandle(object->MenuId()), menu) << c.what << ": not installed";
        ASSERT_EQ(OktCountMenuItems(menu), c.items) << c.what;
        for (int16_t item = 1; item <= c.items; ++item) {
            // An item absent from the list has to be enabled, so the table pins down both states
            // for every item.
            const bool dimmed = std::find(c.disabled.begin(), c.disabled.end(), item) != c.disabled.end();
            EXPECT_EQ(OktIsMenuItemEnabled(menu, item), !dimmed) << c.what << " item " << item;
            EXPECT_EQ(OktGetItemMark(menu, item), kOktNoMark) << c.what << " item " << item;
        }
        if (c.probe != 0) {
            EXPECT_EQ(item_text(menu, c.probe), c.text) << c.what;
        }
        // The menu leaves the installed list before it is disposed of, so the list does not keep a
        // handle that has been freed.
        OktDeleteMenu(object->MenuId());
        OktDisposeMenu(menu);
    }
}

// The perspective grid item says what a choice does: show while the grid
// is hidden or plain, hide while the perspective grid shows.
TEST_F(ContextMenuResources, PerspectiveGridItemFollowsTheGrid)
{
    // These two are globals that other tests depend on: the BuildMenu cases expect the text for a
    // hidden or plain grid. They are put back at the end.
    const uint8_t saved_shown = grid_shown, saved_mode = grid_perspective_mode;
    struct Case {
        uint8_t shown, perspective;
        const char* text;
    };
    // With the grid shown, the mode alone decides the text: a plain grid still offers to show the
    // perspective one.
    const Case cases[] = {
        {0, 0, "Show Perspective Grid"}, {1, 0, "Show Perspective Grid"}, {1, 1, "Hide Perspective Grid"}};
    OktEventRecord event{};
    for (const Case& c : cases) {
        grid_shown = c.shown;
        grid_perspective_mode = c.perspective;
        CPerspectiveGridContextMenu object;
        OktMenuHandle menu = object.BuildMenu(&event);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(item_text(menu, 1), c.text) << int(c.shown) << int(c.perspective);
        OktDeleteMenu(object.MenuId());
        OktDisposeMenu(menu);
    }
    grid_shown = saved_shown;
    grid_perspective_mode = saved_mode;
}

// Without the menu's resource the user hears message 632 and nothing runs.
TEST(ContextMenu, AMenuThatCannotBeLoadedIsReported)
{
    clear_alert_log();
    const auto holder = new_context_menu_holder();
    OktEventRecord event{};
    // Tool 21 does have a menu, so the run gets as far as loading resource 1500 and fails there.
    // Tool 13 below stops earlier, which is why it leaves the log empty.
    holder->Run(&event, 21);
    ASSERT_EQ(alert_log().size(), 1u);
    EXPECT_EQ(alert_log()[0].index, 632);
    EXPECT_EQ(holder->last_item, 0);
    // A tool without a menu says nothing.
    clear_alert_log();
    new_context_menu_holder()->Run(&event, 13);
    EXPECT_TRUE(alert_log().empty());
}

// The items that run a command of the dispatcher reach the routine the
// command binds, with the arguments the menu item asks for.
TEST(ContextMenuCommands, ItemsRunTheirRoutines)
{
    struct Case {
        const char* menu;
        std::unique_ptr<CContextMenu> (*make)();
        int16_t item;
        dispatch_recorder::Calls calls;
    };
    // The calls are compared in order, and the number in brackets is the argument passed on:
    // bucket items 1 and 3 give 0 and 2, one less than the item. An item may also update the menus
    // without running a command, as the second select item does, while an empty list means that
    // not even the menus are updated.
    const Case cases[] = {
        {"bucket", [] { return make_tool_context_menu(20); }, 1, {"set_fill_source(0)", "update_menus"}},
        {"bucket", [] { return make_tool_context_menu(20); }, 3, {"set_fill_source(2)", "update_menus"}},
        {"select", [] { return make_tool_context_menu(3); }, 1, {"select_all(0)", "update_menus"}},
        {"select", [] { return make_tool_context_menu(3); }, 2, {"update_menus"}}, // needs a document
        {"shapes",
         [] { return make_tool_context_menu(11); },
         3,
         {"shape_attributes_dialog(1)", "update_menus"}},
        {"adjuster",
         [] { return make_tool_context_menu(2); },
         1,
         {"free_transform_command(0)", "set_last_effect(0)", "update_menus"}},
        {"adjuster",
         [] { return make_tool_context_menu(2); },
         2,
         {"set_transform_dialog(0)", "set_last_effect(0)", "update_menus"}},
        {"grid",
         [] { return make_tool_context_menu(24); },
         1,
         {"toggle_perspective_grid(0)", "update_menus"}},
        {"masks",
         [] { return make_list_palette_context_menu(nullptr, 1); },
         2,
         {"delete_current_mask(0)", "update_menus"}},
        {"masks",
         [] { return make_list_palette_context_menu(nullptr, 1); },
         4,
         {"clear_current_mask(0)", "update_menus"}},
        {"masks",
         [] { return make_list_palette_context_menu(nullptr, 1); },
         7,
         {"feather_current_channel(0)", "update_menus"}},
        {"masks", [] { return make_list_palette_context_menu(nullptr, 1); }, 3, {}},
        {"scripts",
         [] { return make_list_palette_context_menu(nullptr, 2); },
         1,
         {"script_list_cut(0)", "update_menus"}},
        {"scripts",
         [] { return make_list_palette_context_menu(nullptr, 2); },
         3,
         {"script_list_paste(0)", "update_menus"}},
        {"scripts",
         [] { return make_list_palette_context_menu(nullptr, 2); },
         6,
         {"script_list_select_all(0)", "update_menus"}},
        {"scripts", [] { return make_list_palette_context_menu(nullptr, 2); }, 5, {}},
        {"layers",
         [] { return make_list_palette_context_menu(nullptr, 0); },
         5,
         {"convert_to_default_layer(0)", "update_menus"}},
        {"layers",
         [] { return make_list_palette_context_menu(nullptr, 0); },
         6,
         {"revert_plugin_floater(0)", "update_menus"}},
        {"layer mask",
         [] { return make_list_palette_context_menu(nullptr, 3); },
         3,
         {"layer_mask_toggle_enabled(0)", "update_menus"}},
        {"layer mask",
         [] { return make_list_palette_context_menu(nullptr, 3); },
         5,
         {"layer_mask_apply(0)", "update_menus"}},
        // A routine nobody has bound yet: the user is told.
        {"masks",
         [] { return make_list_palette_context_menu(nullptr, 1); },
         9,
         {"not available 196 mask_attributes_dialog", "update_menus"}},
    };
    // Names the routines that the recorder binds. A new case needs its routine added here, or its
    // command is logged as not available, as happens on purpose with mask_attributes_dialog.
    // load_selection_dialog is bound although no case expects it, so a call to it would show up in
    // the log.
    dispatch_recorder::start({"set_fill_source", "select_all", "load_selection_dialog",
                              "shape_attributes_dialog", "free_transform_command", "set_transform_dialog",
                              "toggle_perspective_grid", "delete_current_mask", "clear_current_mask",
                              "feather_current_channel", "script_list_cut", "script_list_paste",
                              "script_list_select_all", "convert_to_default_layer", "revert_plugin_floater",
                              "layer_mask_toggle_enabled", "layer_mask_apply", "set_last_effect"});
    OktEventRecord event{};
    for (const Case& c : cases) {
        dispatch_recorder::g_log.clear();
        // Runs the item directly, without building or showing a menu, so even items that BuildMenu
        // would dim reach their command.
        c.make()->Execute(&event, c.item);
        // A mismatch is noted without leaving the loop, so the remaining cases still run and the
        // recorder is stopped at the end.
        EXPECT_EQ(dispatch_recorder::g_log, c.calls) << c.menu << " item " << c.item;
    }
    dispatch_recorder::stop();
}

} // namespace
