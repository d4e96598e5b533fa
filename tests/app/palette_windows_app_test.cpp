// Palette windows in a person's hands: a palette dragged to 16 pixels of
// another snaps to it and at 17 does not; shift-dragging a palette moves
// the one stuck to it along; resting on a tool shows its tip below and
// right of the mouse and moving hides it; after a quit the preferences file
// holds where the palettes stood, and the next start puts them there again.
// Places come from the palettes' sources and the look of palette windows
// (tests/app/palette_fixture.h), never from the program.
#include <gtest/gtest.h>

#include "tests/app/palette_windows_fixture.h"

namespace palette_windows_app {
namespace {

using namespace palette_app;
using program_test::wait_until;

// The palette-locations record of a 1280-pixel-wide screen ('PLOC' of the
// screen's width + 2): the entry of palette 1, its content rectangle.
constexpr int16_t kLocationsId = kScreenWidth + 2;
constexpr size_t kHeader = 34, kEntry = 420;

class PaletteWindowsApp : public PaletteWindowsTest {};

TEST_F(PaletteWindowsApp, SnapMoveTheStuckGroupShowTipsAndComeBackAfterARestart)
{
    const std::string log = home_.path() + "/log";
    pid_t pid = start({}, home_.path(), log);
    Window frame = wait_for_ready_frame(30);
    ASSERT_NE(frame, 0u) << program_test::read_text(log);
    ASSERT_TRUE(wait_until([&] { return NoDesktop(frame, kTools) && NoDesktop(frame, kBrushes); }, 20));

    // Brushes stands `gap` pixels left of the Tools palette's frame. Moved
    // 100 down and so far left that its frame's right edge ends 16 pixels
    // from the Tools palette's, it snaps to it: nothing of the desktop
    // shows between the two.
    const int tools_frame_left = kTools.left - kFrameLeft;
    const int gap = tools_frame_left - (kBrushes.right() + kFrameRight);
    DragTitle(frame, kBrushes, gap - 16, 100);
    const Box snapped = Moved(kBrushes, gap, 100);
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
    DragTitle(frame, apart, 15, -100);
    const Box stuck = Moved(kBrushes, gap, 0);
    const Box stuck_between = Moved(between, 0, -100);
    EXPECT_TRUE(
        wait_until([&] { return NoDesktop(frame, Inner(stuck)) && NoDesktop(frame, stuck_between); }, 10));
    EXPECT_TRUE(AllDesktop(frame, Box{stuck.left - kFrameLeft - 1, stuck.top, 1, stuck.height}));

    // Shift-dragging the Tools palette takes Brushes along by as much.
    constexpr int kDh = -300, kDv = 200;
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

} // namespace
} // namespace palette_windows_app
