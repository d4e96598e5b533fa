// Palette windows in a person's hands: a palette dragged to 16 pixels of
// another snaps to it and at 17 does not; shift-dragging a palette moves
// the one stuck to it along; resting on a tool shows its tip below and
// right of the mouse and moving hides it; after a quit the preferences file
// holds where the palettes stood, and the next start puts them there again.
// A layout saved under a typed name from Window > Arrange Palettes puts a
// moved palette back when chosen, and once deleted leaves the menu.
// Places come from the palettes' sources and the look of palette windows
// (tests/app/palette_fixture.h), never from the program.
#include <gtest/gtest.h>

#include "tests/app/palette_windows_fixture.h"

namespace palette_windows_app {
namespace {

using namespace palette_app;
using program_test::kWindowMenuTitle;
using program_test::wait_until;

// The palette-locations record of a 1280-pixel-wide screen ('PLOC' of the
// screen's width + 2): the entry of palette 1, its content rectangle.
constexpr int16_t kLocationsId = kScreenWidth + 2;
constexpr size_t kHeader = 34, kEntry = 420;

class PaletteWindowsApp : public PaletteWindowsTest {};

// Window > Arrange Palettes and its items: Save Layout…, Delete Layout…,
// then the saved layouts after the second separator.
constexpr int kArrangeItem = 27;
const std::set<int> kWindowSeparators{6, 26};
constexpr int kSaveLayoutItem = 3, kDeleteLayoutItem = 4, kFirstLayoutItem = 6;
const std::set<int> kArrangeSeparators{2, 5};
// The two dialogs' contents where their resources put them: the name
// (320 x 120) and the choice of the layout to delete (300 x 260), whose list
// (item 4) starts a pixel inside {36, 13}, a row 16 high, and whose Delete
// button is item 1.
constexpr Box kNameDialog{120, 80, 320, 120};
constexpr Box kDeleteDialog{120, 80, 300, 260};
constexpr Box kFirstListRow{kDeleteDialog.left + 14, kDeleteDialog.top + 37, 258, 16};
constexpr Box kDeleteButton{kDeleteDialog.left + 208, kDeleteDialog.top + 228, 80, 20};

TEST_F(PaletteWindowsApp, SnapMoveTheStuckGroupShowTipsAndComeBackAfterARestart)
{
    const std::string log = home_.path() + "/log";
    pid_t pid = start({}, home_.path(), log);
    Window frame = wait_for_ready_frame(30);
    ASSERT_NE(frame, 0u) << program_test::read_text(log);
    ASSERT_TRUE(wait_until([&] { return NoDesktop(frame, kTools) && NoDesktop(frame, kBrushes); }, 20));

    // Brushes stands `gap` pixels left of the Tools palette's frame. Moved
    // 20 down (clear of the Color Info palette below the Tools palette) and
    // so far left that its frame's right edge ends 16 pixels from the Tools
    // palette's, it snaps to it: nothing of the desktop shows between the two.
    constexpr int kDown = 20;
    const int tools_frame_left = kTools.left - kFrameLeft;
    const int gap = tools_frame_left - (kBrushes.right() + kFrameRight);
    DragTitle(frame, kBrushes, gap - 16, kDown);
    const Box snapped = Moved(kBrushes, gap, kDown);
    const Box between{tools_frame_left - 16, snapped.top + 10, 16 - kFrameRight, 60};
    EXPECT_TRUE(wait_until([&] { return NoDesktop(frame, Inner(snapped)); }, 10));
    EXPECT_TRUE(NoDesktop(frame, between));
    EXPECT_TRUE(AllDesktop(frame, Box{snapped.left - kFrameLeft - 1, snapped.top, 1, snapped.height}));

    // 17 pixels away it stays where it is dropped.
    DragTitle(frame, snapped, -17, 0);
    const Box apart = Moved(snapped, -17, 0);
    EXPECT_TRUE(wait_until([&] { return AllDesktop(frame, between); }, 10));
    EXPECT_TRUE(NoDesktop(frame, Box{apart.left, apart.top, 1, apart.height}));
    EXPECT_TRUE(AllDesktop(frame, Box{apart.left - kFrameLeft - 1, apart.top, 1, apart.height}));

    // Back up against the menu bar and near the Tools palette: it snaps to
    // both and stands stuck to the Tools palette.
    DragTitle(frame, apart, 15, -kDown);
    const Box stuck = Moved(kBrushes, gap, 0);
    const Box stuck_between = Moved(between, 0, -kDown);
    EXPECT_TRUE(
        wait_until([&] { return NoDesktop(frame, Inner(stuck)) && NoDesktop(frame, stuck_between); }, 10));
    EXPECT_TRUE(AllDesktop(frame, Box{stuck.left - kFrameLeft - 1, stuck.top, 1, stuck.height}));

    // Shift-dragging the Tools palette takes Brushes along by as much.
    constexpr int kDh = -300, kDv = 300;
    DragTitle(frame, kTools, kDh, kDv, true);
    const Box tools = Moved(kTools, kDh, kDv), brushes = Moved(stuck, kDh, kDv);
    EXPECT_TRUE(
        wait_until([&] { return NoDesktop(frame, Inner(tools)) && NoDesktop(frame, Inner(brushes)); }, 10));
    EXPECT_TRUE(AllDesktop(frame, Inner(kTools)));
    EXPECT_TRUE(AllDesktop(frame, Inner(stuck)));

    // Resting on the brush tool shows its tip: a box 13 high whose top-left
    // is 20 below and 5 right of the mouse, with text in it; the pixels
    // just outside it stay as they were; a move hides it.
    const Box icon = Moved(tool_icon(0), kDh, kDv);
    const int h = icon.centre_h(), v = icon.centre_v();
    const Box around{h + 4, v + 19, 26, 15}; // the tip's top-left part and a pixel round it
    const std::vector<unsigned long> before = Settled(frame, around);
    move_to(frame, h - 1, v);
    move_to(frame, h, v);
    ASSERT_TRUE(WaitForChange(frame, around, before)) << "no tip";
    const std::vector<unsigned long> shown = Settled(frame, around);
    const auto at = [&](const std::vector<unsigned long>& p, int x, int y) {
        return p[size_t(y * around.width + x)];
    };
    for (int x = 0; x < around.width; ++x) {
        EXPECT_EQ(at(shown, x, 0), at(before, x, 0)) << "above the tip, x " << x;
        EXPECT_EQ(at(shown, x, 14), at(before, x, 14)) << "below the tip, x " << x;
    }
    for (int y = 0; y < around.height; ++y)
        EXPECT_EQ(at(shown, 0, y), at(before, 0, y)) << "left of the tip, y " << y;
    EXPECT_NE(at(shown, 1, 1), at(before, 1, 1)) << "the tip's top-left corner";
    int ink = 0;
    for (int y = 3; y < 12; ++y)
        for (int x = 3; x < around.width; ++x)
            ink += at(shown, x, y) == 0 ? 1 : 0;
    EXPECT_GT(ink, 3) << "the tip's text";
    move_to(frame, h + 3, v);
    EXPECT_TRUE(wait_until([&] { return Pixels(frame, around) == before; }, 10)) << "the tip stays";

    // Quit: the preferences file holds the record, palette 1 where it stands.
    command_key(frame, XK_q);
    ASSERT_EQ(wait_exit(pid, 30), 0) << program_test::read_text(log);
    const std::vector<uint8_t> record = PrefsResource("PLOC", kLocationsId);
    ASSERT_GE(record.size(), kHeader + kEntry);
    EXPECT_EQ(be16(record, 0), 6);
    const size_t count = size_t(be16(record, 2));
    EXPECT_EQ(record.size(), kHeader + kEntry * count);
    bool found = false;
    for (size_t i = 0; i < count; ++i) {
        const size_t entry = kHeader + kEntry * i;
        if (be16(record, entry) != 1)
            continue;
        found = true;
        EXPECT_EQ(be16(record, entry + 10), tools.top);
        EXPECT_EQ(be16(record, entry + 12), tools.left);
        EXPECT_EQ(be16(record, entry + 16), tools.right());
        EXPECT_EQ(record[entry + 6], 1) << "shown";
    }
    EXPECT_TRUE(found);

    // The next start puts both palettes where they were.
    pid = start({}, home_.path(), log);
    frame = wait_for_ready_frame(30);
    ASSERT_NE(frame, 0u) << program_test::read_text(log);
    EXPECT_TRUE(
        wait_until([&] { return NoDesktop(frame, Inner(tools)) && NoDesktop(frame, Inner(brushes)); }, 20));
    EXPECT_TRUE(AllDesktop(frame, Inner(kTools)));
    EXPECT_TRUE(AllDesktop(frame, Inner(stuck)));
}

// Whether the box holds dark pixels (text).
bool HasInk(const std::vector<unsigned long>& pixels)
{
    for (unsigned long v : pixels)
        if (((v >> 16) & 0xFF) < 0x40 && ((v >> 8) & 0xFF) < 0x40 && (v & 0xFF) < 0x40)
            return true;
    return false;
}

TEST_F(PaletteWindowsApp, ASavedLayoutPutsAMovedPaletteBackAndDeletedLeavesTheMenu)
{
    const std::string log = home_.path() + "/log";
    start({}, home_.path(), log);
    const Window frame = wait_for_ready_frame(30);
    ASSERT_NE(frame, 0u) << program_test::read_text(log);
    ASSERT_TRUE(wait_until([&] { return NoDesktop(frame, kTools) && NoDesktop(frame, kBrushes); }, 20));
    const std::vector<unsigned long> tools = Settled(frame, kTools);

    // The last layout item of the menu: named (text in its row, the menu's
    // bottom line under it) or gone (the bottom line right after the
    // separator above it).
    const auto layout_item_shown = [&](bool named) {
        const std::optional<Submenu> sub =
            OpenSubmenu(frame, kWindowMenuTitle, kArrangeItem, kWindowSeparators);
        if (!sub)
            return ::testing::AssertionFailure() << menu_fault_;
        const int top = sub->item_top(kFirstLayoutItem, kArrangeSeparators);
        const bool ink = HasInk(Pixels(frame, Box{sub->column, top + 2, 60, sub->line - 4}));
        const bool bottom_after = At(frame, sub->column, top + sub->line) == kBlack;
        const bool bottom_at = At(frame, sub->column, top) == kBlack;
        CloseMenus(frame);
        if (named ? ink && bottom_after && !bottom_at : bottom_at)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "ink " << ink << ", bottom line under the item "
                                             << bottom_after << ", at its top " << bottom_at;
    };
    EXPECT_TRUE(layout_item_shown(false)) << "a layout before any was saved";

    // Save Layout…: the name dialog; the name typed over the one it offers.
    ASSERT_TRUE(ChooseSubmenuItem(frame, kWindowMenuTitle, kArrangeItem, kWindowSeparators, kSaveLayoutItem,
                                  kArrangeSeparators))
        << menu_fault_;
    ASSERT_TRUE(wait_until([&] { return NoDesktop(frame, kNameDialog); }, 10)) << "no name dialog";
    type_text(frame, "Left");
    key(frame, XK_Return);
    ASSERT_TRUE(wait_until([&] { return AllDesktop(frame, kNameDialog); }, 10)) << "the name dialog stays";
    EXPECT_TRUE(layout_item_shown(true)) << "the saved layout's item";

    // The Tools palette moved away, then the layout chosen: the palette
    // shows where it stood, as it looked, and its new place is desktop again.
    constexpr int kDh = -400, kDv = 150;
    DragTitle(frame, kTools, kDh, kDv);
    const Box moved = Moved(kTools, kDh, kDv);
    ASSERT_TRUE(
        wait_until([&] { return NoDesktop(frame, Inner(moved)) && AllDesktop(frame, Inner(kTools)); }, 10));
    ASSERT_TRUE(ChooseSubmenuItem(frame, kWindowMenuTitle, kArrangeItem, kWindowSeparators, kFirstLayoutItem,
                                  kArrangeSeparators))
        << menu_fault_;
    EXPECT_TRUE(wait_until([&] { return Pixels(frame, kTools) == tools; }, 10))
        << "the Tools palette is not back";
    EXPECT_TRUE(AllDesktop(frame, Inner(moved)));

    // Delete Layout…: the list names the layout; picked and deleted, the
    // dialog goes and so does the layout's item.
    ASSERT_TRUE(ChooseSubmenuItem(frame, kWindowMenuTitle, kArrangeItem, kWindowSeparators, kDeleteLayoutItem,
                                  kArrangeSeparators))
        << menu_fault_;
    ASSERT_TRUE(wait_until([&] { return NoDesktop(frame, kDeleteDialog); }, 10)) << "no delete dialog";
    EXPECT_TRUE(wait_until([&] { return HasInk(Pixels(frame, kFirstListRow)); }, 5)) << "no name in the list";
    const std::vector<unsigned long> unpicked = Settled(frame, kFirstListRow);
    click(frame, kFirstListRow.left + 40, kFirstListRow.centre_v());
    EXPECT_TRUE(WaitForChange(frame, kFirstListRow, unpicked)) << "the row does not show picked";
    click(frame, kDeleteButton.centre_h(), kDeleteButton.centre_v());
    ASSERT_TRUE(wait_until([&] { return AllDesktop(frame, kDeleteDialog); }, 10))
        << "the delete dialog stays";
    EXPECT_TRUE(layout_item_shown(false)) << "the deleted layout's item";
}

} // namespace
} // namespace palette_windows_app
