// The menu bar's state: greyed for modal states (nested), and the Edit
// menu's Undo and Redo texts with their label replacements.
#include "shell/menu_state.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/okt_resources.h"
#include "raster/undo/undo_engine.h"
#include "shell/grid.h"
#include "tests/shell/front_view_fixture.h"

namespace menu_state_test {
namespace {

using front_view_test::FrontViewTest;
using front_view_test::text_of;

constexpr int16_t kBarMenus[] = {1, 186, 187, 174, 180, 175, 15, 167, 184, 185};
constexpr int16_t kHierarchicalMenus[] = {17, 18, 19, 22, 23, 134, 24, 28, 176, 31, 135, 178, 181};

class MenuBarTest : public FrontViewTest {
  protected:
    void SetUp() override
    {
        FrontViewTest::SetUp();
        for (int16_t id : kBarMenus)
            install_menu(id, false);
        for (int16_t id : kHierarchicalMenus)
            install_menu(id, true);
    }
    void TearDown() override
    {
        while (menus_disabled_for_modal())
            disable_menus_for_modal(false);
        FrontViewTest::TearDown();
    }
    static bool menu_enabled(int16_t id) { return OktIsMenuItemEnabled(OktGetMenuHandle(id), 0); }
    static bool every_menu_greyed()
    {
        for (int16_t id : kBarMenus)
            if (id != kMenuProgram && menu_enabled(id))
                return false;
        for (int16_t id : kHierarchicalMenus)
            if (menu_enabled(id))
                return false;
        return true;
    }
    static std::string indexed(int16_t list, int16_t index)
    {
        uint8_t text[256];
        OktGetIndString(text, list, index);
        return text_of(text);
    }
    static std::string edit_item_text(int16_t item)
    {
        uint8_t text[256];
        OktGetMenuItemText(OktGetMenuHandle(kMenuEdit), item, text);
        return text_of(text);
    }
};

// While a modal state holds the bar every menu but the first is greyed, the
// first keeps its title but not the about item, and update_menus changes
// nothing; the bar comes back with the last of nested releases.
TEST_F(MenuBarTest, ModalStateGreysTheBarUntilTheLastRelease)
{
    update_menus();
    ASSERT_TRUE(menu_enabled(186));
    EXPECT_EQ(disable_menus_for_modal(true), 0);
    EXPECT_TRUE(every_menu_greyed());
    OktMenuHandle apple = OktGetMenuHandle(kMenuProgram);
    EXPECT_TRUE(OktIsMenuItemEnabled(apple, 0));
    EXPECT_FALSE(OktIsMenuItemEnabled(apple, 1));

    update_menus();
    EXPECT_TRUE(every_menu_greyed()) << "update_menus runs while the bar is greyed";

    EXPECT_EQ(disable_menus_for_modal(true), 1); // a dialog over the dialog
    disable_menus_for_modal(false);
    EXPECT_TRUE(every_menu_greyed());
    EXPECT_TRUE(menus_disabled_for_modal());

    disable_menus_for_modal(false);
    EXPECT_FALSE(menus_disabled_for_modal());
    EXPECT_TRUE(menu_enabled(186));
    EXPECT_TRUE(menu_enabled(17));
    EXPECT_TRUE(OktIsMenuItemEnabled(apple, 1));
}

// Undo and Redo read "<Undo or Redo> <name of the step>"; a step run against
// its label's direction reads as its opposite (label 31: Transform to undo,
// Redo to redo); with nothing to do the items are greyed with their own texts.
TEST_F(MenuBarTest, UndoAndRedoNameTheirSteps)
{
    DocumentRecord* document = make_document(40, 40, "Doc");
    g_front_document = document;
    update_edit_menu();
    EXPECT_EQ(edit_item_text(kMenuEditUndoItem), indexed(1, 70));
    EXPECT_EQ(edit_item_text(kMenuEditRedoItem), indexed(1, 392));
    OktMenuHandle edit = OktGetMenuHandle(kMenuEdit);
    EXPECT_FALSE(OktIsMenuItemEnabled(edit, kMenuEditUndoItem));
    EXPECT_FALSE(OktIsMenuItemEnabled(edit, kMenuEditRedoItem));

    ASSERT_TRUE(undo_begin(document, 23, 31));
    undo_close_step();
    UndoRecord* record = undo_record_of(document->undo_list.next);
    record->has_alternate = 1;
    record->primary = 0;
    update_edit_menu();
    EXPECT_EQ(edit_item_text(kMenuEditUndoItem), indexed(1, 68) + " " + indexed(17, 11));
    EXPECT_TRUE(OktIsMenuItemEnabled(edit, kMenuEditUndoItem));

    // Moved to the redo list, the same step reads as label 7.
    list_unlink(&record->link);
    list_insert_after(&document->redo_list, &record->link);
    update_edit_menu();
    EXPECT_EQ(edit_item_text(kMenuEditRedoItem), indexed(1, 69) + " " + indexed(17, 7));
    EXPECT_EQ(edit_item_text(kMenuEditUndoItem), indexed(1, 70));
    list_unlink(&record->link);
    list_insert_after(&document->undo_list, &record->link);

    // Without the replacement flag the label is its own.
    record->has_alternate = 0;
    update_edit_menu();
    EXPECT_EQ(edit_item_text(kMenuEditUndoItem), indexed(1, 68) + " " + indexed(17, 31));
}

// The item of menu `id` whose text is `label`, 0 when there is none.
int16_t item_labelled(int16_t id, const std::string& label)
{
    OktMenuHandle menu = OktGetMenuHandle(id);
    for (int16_t item = 1; item <= OktCountMenuItems(menu); ++item) {
        uint8_t text[256];
        OktGetMenuItemText(menu, item, text);
        if (text_of(text) == label)
            return item;
    }
    return 0;
}

struct TargetCase {
    int16_t menu;
    const char* label;
    bool enabled_without_document;
    bool enabled_with_document; // a front document without a window or a selection
};

// Commands whose enable rules leave them on although they have nothing to
// act on are greyed until it is there.
const TargetCase kTargetCases[] = {
    {175, "Actual Pixels", false, false}, // a front window
    {175, "Reset Zoom", false, false},
    {175, "Center Image", false, false},
    {175, "Reset Rotation", false, false},
    {180, "Float", false, false},              // a selection
    {18, "Show Impasto", false, true},         // a front document
    {180, "Edit Rectangle\x85", false, false}, // a rectangular selection
    {175, "Zoom In", false, true},             // its own rule: a front document
    {175, "Redraw", false, true},              // a front document
};

TEST_F(MenuBarTest, CommandsWithNothingToActOnAreGreyed)
{
    const auto enabled = [](const TargetCase& c) {
        const int16_t item = item_labelled(c.menu, c.label);
        EXPECT_NE(item, 0) << c.label;
        return OktIsMenuItemEnabled(OktGetMenuHandle(c.menu), item);
    };
    update_menus();
    for (const TargetCase& c : kTargetCases)
        EXPECT_EQ(enabled(c), c.enabled_without_document) << c.label << " without a document";
    DocumentRecord* document = make_document(40, 40, "Doc");
    g_front_document = document;
    update_menus();
    for (const TargetCase& c : kTargetCases)
        EXPECT_EQ(enabled(c), c.enabled_with_document) << c.label << " with a document";
    // A rectangular selection is what Edit Rectangle edits.
    document->has_selection = 1;
    document->rect_selection = 1;
    update_menus();
    EXPECT_TRUE(enabled(kTargetCases[6])) << "Edit Rectangle with a rectangular selection";
}

// Show Vertical Lines and Show Horizontal Lines switch the perspective
// grid's lines: dimmed while no perspective grid shows in a front window,
// and each checked while its lines are drawn.
TEST_F(MenuBarTest, ThePerspectiveGridLineSwitchesShowTheirState)
{
    install_menu(148, true);
    const PerspectiveGrid kept_grid = perspective_grid;
    const uint8_t kept_shown = grid_shown, kept_mode = grid_perspective_mode;
    OktMenuHandle grid = OktGetMenuHandle(148);
    const int16_t vertical = item_labelled(148, "Show Vertical Lines");
    const int16_t horizontal = item_labelled(148, "Show Horizontal Lines");
    ASSERT_NE(vertical, 0);
    ASSERT_NE(horizontal, 0);
    const auto checked = [&](int16_t item) { return OktGetItemMark(grid, item) == kOktCheckMark; };

    DocumentRecord* document = make_document(40, 40, "Doc");
    const OktRect content{40, 40, 200, 300};
    uint8_t title[256];
    front_view_test::set_counted(title, "Doc");
    OktWindowRecord* window =
        OktNewCWindow(nullptr, &content, title, true, kOktDocumentProc, kOktInFront, true, 0);
    document->window = window;
    set_front_document(document, window);
    perspective_grid.show_vertical = 1;
    perspective_grid.show_horizontal = 0;
    update_menus();
    EXPECT_FALSE(OktIsMenuItemEnabled(grid, vertical)) << "no perspective grid shows";
    EXPECT_FALSE(OktIsMenuItemEnabled(grid, horizontal));
    grid_shown = 1;
    grid_perspective_mode = 1;
    update_menus();
    const bool both_enabled = OktIsMenuItemEnabled(grid, vertical) && OktIsMenuItemEnabled(grid, horizontal);
    const bool first_checks = checked(vertical) && !checked(horizontal);
    perspective_grid.show_vertical = 0;
    perspective_grid.show_horizontal = 1;
    update_menus();
    const bool second_checks = !checked(vertical) && checked(horizontal);

    set_front_document(nullptr, nullptr);
    document->window = nullptr;
    OktDisposeWindow(window);
    perspective_grid = kept_grid;
    grid_shown = kept_shown;
    grid_perspective_mode = kept_mode;
    EXPECT_TRUE(both_enabled) << "the perspective grid shows";
    EXPECT_TRUE(first_checks) << "vertical lines on, horizontal off";
    EXPECT_TRUE(second_checks) << "vertical lines off, horizontal on";
}

} // namespace
} // namespace menu_state_test
