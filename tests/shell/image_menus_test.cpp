// The open documents in the window menu and the clone-source menu: a
// separator and one item per document, the front one checked, rebuilt
// without growing, names shown as they are.
#include "shell/menu_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/okt_resources.h"
#include "shell/app_startup.h"
#include "shell/document_window.h"
#include "tests/shell/front_view_fixture.h"

namespace image_menus_test {
namespace {

using front_view_test::FrontViewTest;
using front_view_test::set_counted;
using front_view_test::text_of;

class ImageMenus : public FrontViewTest {
  protected:
    void SetUp() override
    {
        FrontViewTest::SetUp();
        window_menu_ = install_menu(kWindowMenuId, false);
        ASSERT_NE(window_menu_, nullptr);
        fixed_ = OktCountMenuItems(window_menu_);
        saved_first_free_ = menu_bar_state.first_free_item_185;
        menu_bar_state.first_free_item_185 = int16_t(fixed_ + 2);
        install_menu(kCloneSourceMenuId, true);
    }
    void TearDown() override
    {
        for (DocumentRecord*& slot : window_menu_documents)
            slot = nullptr;
        for (OktWindowRecord* window : windows_)
            OktDisposeWindow(window);
        menu_bar_state.first_free_item_185 = saved_first_free_;
        FrontViewTest::TearDown();
    }
    // A document in a window titled `title`, given the next window-menu slot.
    DocumentRecord* add_document(const std::string& title, bool visible)
    {
        DocumentRecord* document = make_document(20, 20, title);
        uint8_t counted[256];
        set_counted(counted, title);
        const OktRect bounds{int16_t(60 + 10 * windows_.size()), 40, 200, 300};
        document->window =
            OktNewCWindow(nullptr, &bounds, counted, visible, kOktDocumentProc, kOktInFront, true, 0);
        windows_.push_back(document->window);
        for (DocumentRecord*& slot : window_menu_documents)
            if (slot == nullptr) {
                slot = document;
                break;
            }
        return document;
    }
    static std::string item_text(OktMenuHandle menu, int16_t item)
    {
        uint8_t text[256];
        OktGetMenuItemText(menu, item, text);
        return text_of(text);
    }
    static std::string item_command(int16_t menu_id, int16_t item)
    {
        DynamicMenu* slot = find_dynamic_menu(menu_id);
        if (slot == nullptr || item > slot->count)
            return "<unbound>";
        return text_of(slot->items[size_t(item)]->command);
    }

    OktMenuHandle window_menu_ = nullptr;
    int16_t fixed_ = 0;
    int16_t saved_first_free_ = 0;
    std::vector<OktWindowRecord*> windows_;
};

TEST_F(ImageMenus, ThreeDocumentsFollowASeparatorWithTheFrontOneChecked)
{
    add_document("Sketch", true);
    DocumentRecord* front = add_document("Study;(2)/x", true); // menu metacharacters stay text
    add_document("Hidden", false);
    g_front_document = front;
    rebuild_image_menus();
    rebuild_image_menus(); // a second rebuild replaces, never adds

    ASSERT_EQ(OktCountMenuItems(window_menu_), fixed_ + 4);
    EXPECT_EQ(item_text(window_menu_, int16_t(fixed_ + 1)), "-");
    const char* titles[] = {"Sketch", "Study;(2)/x", "Hidden"};
    for (int16_t i = 0; i < 3; ++i) {
        const int16_t item = int16_t(fixed_ + 2 + i);
        EXPECT_EQ(item_text(window_menu_, item), titles[i]);
        EXPECT_EQ(item_command(kWindowMenuId, item), "Set Current Image");
        EXPECT_EQ(OktGetItemMark(window_menu_, item) != 0, i == 1) << titles[i];
        EXPECT_TRUE(OktIsMenuItemEnabled(window_menu_, item));
    }

    // The clone-source menu: the pattern item, then the documents, a hidden
    // window's name in the second style.
    OktMenuHandle clone = OktGetMenuHandle(kCloneSourceMenuId);
    ASSERT_NE(clone, nullptr);
    ASSERT_EQ(OktCountMenuItems(clone), 4);
    uint8_t pattern[256];
    OktGetIndString(pattern, 400, 156);
    EXPECT_EQ(item_text(clone, 1), text_of(pattern));
    EXPECT_EQ(item_command(kCloneSourceMenuId, 1), "Set Clone Source");
    for (int16_t i = 0; i < 3; ++i) {
        EXPECT_EQ(item_text(clone, int16_t(2 + i)), titles[i]);
        EXPECT_EQ(item_command(kCloneSourceMenuId, int16_t(2 + i)), "Set Clone Source");
        EXPECT_EQ(OktGetItemMark(clone, int16_t(2 + i)), 0) << "no clone source";
    }
    EXPECT_EQ(OktGetItemStyle(clone, 4), 2);
    EXPECT_EQ(OktGetItemStyle(clone, 2), 0);
}

// When the last document goes, the window menu is back to its own items and
// the clone-source menu to the pattern alone.
TEST_F(ImageMenus, NoDocumentsLeavesTheFixedItems)
{
    add_document("Gone", true);
    rebuild_image_menus();
    ASSERT_EQ(OktCountMenuItems(window_menu_), fixed_ + 2);
    window_menu_documents[0] = nullptr;
    rebuild_image_menus();
    EXPECT_EQ(OktCountMenuItems(window_menu_), fixed_);
    EXPECT_EQ(OktCountMenuItems(OktGetMenuHandle(kCloneSourceMenuId)), 1);
}

} // namespace
} // namespace image_menus_test
