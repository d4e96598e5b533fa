// Where dialogs open and where windows may go: the arithmetic on known
// screens, then dialogs and windows placed on the headless screen.
#include "shell/dialog_placement.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/okt_dialog_mgr.h"
#include "platform/okt_windows.h"
#include "tests/platform/dialog_test_support.h"
#include "tests/platform/window_test_support.h"

namespace dialog_placement_test {
namespace {

// Each row pairs a screen, its menu bar height and a dialog size with the share of spare height to
// leave above the dialog. Rectangles list top, left, bottom, right.
struct PositionCase {
    const char* name;
    OktRect screen;
    int16_t menu_bar;
    int16_t width, height, percent;
    OktPoint where; // v, h
};

// A 1024 x 768 screen with a 20-row menu bar leaves 748 free rows.
constexpr OktRect kScreen1024{0, 0, 768, 1024};

// In the first row a 200-row dialog leaves 748 - 200 = 548 spare rows, so half puts it 274 below
// the bar, and (1024 - 300) / 2 gives 362 across. At 33 percent, 548 * 33 / 100 is 180.84 and the
// fraction is dropped. A dialog larger than the screen gets negative spare space, (748 - 800) / 2
// = -26 and (1024 - 1100) / 2 = -38, so it overhangs on both sides rather than being clamped.
const PositionCase kPositionCases[] = {
    {"half_way", kScreen1024, 20, 300, 200, 50, {20 + 274, 362}},
    {"top_of_free_area", kScreen1024, 20, 300, 200, 0, {20, 362}},
    {"bottom_of_free_area", kScreen1024, 20, 300, 200, 100, {20 + 548, 362}},
    {"a_third_truncates", kScreen1024, 20, 300, 200, 33, {20 + 180, 362}},
    {"odd_spare_width_truncates", kScreen1024, 20, 301, 200, 50, {294, 361}},
    {"no_menu_bar", kScreen1024, 0, 300, 200, 50, {284, 362}},
    {"larger_than_screen", kScreen1024, 20, 1100, 800, 50, {20 - 26, -38}},
    {"screen_not_at_origin", {100, 200, 868, 1224}, 20, 300, 200, 50, {120 + 274, 562}},
};

class DialogPosition : public testing::TestWithParam<PositionCase> {};

TEST_P(DialogPosition, CentresAndDropsByThePercentage)
{
    const PositionCase& c = GetParam();
    EXPECT_EQ(dialog_position_at(c.screen, c.menu_bar, c.width, c.height, c.percent), c.where);
}

INSTANTIATE_TEST_SUITE_P(Screens, DialogPosition, testing::ValuesIn(kPositionCases),
                         [](const testing::TestParamInfo<PositionCase>& row) {
                             return std::string(row.param.name);
                         });

struct ClampCase {
    const char* name;
    OktPoint wanted; // v, h
    int16_t width, height;
    OktPoint where;
};

// The far limits are 1024 - 300 = 724 across and 768 - 200 = 568 down. When the window does not
// fit, the near edge wins: a width of 1100 would need a left of -76 to bring the right edge in,
// but 0 is expected, and a height of 900 ends at row 20, just below the menu bar.
const ClampCase kClampCases[] = {
    {"inside_unchanged", {100, 100}, 300, 200, {100, 100}},
    {"right_edge_pulled_in", {100, 900}, 300, 200, {100, 724}},
    {"bottom_edge_pulled_in", {700, 100}, 300, 200, {568, 100}},
    {"left_of_desktop", {100, -50}, 300, 200, {100, 0}},
    {"under_the_menu_bar", {5, 100}, 300, 200, {20, 100}},
    {"wider_than_desktop_keeps_left_edge", {100, 10}, 1100, 200, {100, 0}},
    {"taller_than_desktop_keeps_top_below_menu_bar", {100, 10}, 300, 900, {20, 10}},
};

class WindowClamp : public testing::TestWithParam<ClampCase> {};

TEST_P(WindowClamp, KeepsTheWindowOnTheDesktop)
{
    const ClampCase& c = GetParam();
    EXPECT_EQ(clamp_window_position(kScreen1024, 20, c.width, c.height, c.wanted), c.where);
}

INSTANTIATE_TEST_SUITE_P(Positions, WindowClamp, testing::ValuesIn(kClampCases),
                         [](const testing::TestParamInfo<ClampCase>& row) {
                             return std::string(row.param.name);
                         });

// ---- On the headless screen (640 x 400)

constexpr int16_t kDialogId = 3100;
constexpr int16_t kDialogWidth = 300;
constexpr int16_t kDialogHeight = 120;

std::vector<OktResItem> placement_resources()
{
    using dialog_test::ItemSpec;
    const std::vector<ItemSpec> items = {
        {kOktButtonItem, {90, 210, 110, 290}, "OK"},
        {kOktButtonItem, {90, 110, 110, 190}, "Cancel"},
    };
    return {
        dialog_test::resource(
            "DLOG", kDialogId,
            dialog_test::dialog_template({0, 0, kDialogHeight, kDialogWidth}, kDialogId, false)),
        dialog_test::resource("DITL", kDialogId, dialog_test::item_list(items)),
    };
}

class PlacedDialogs : public window_test::WindowTest {
  protected:
    OktRect content(OktWindowRecord* window)
    {
        // Zeroed because a failed EXPECT does not leave the function, so the caller still compares
        // a defined rectangle.
        OktRect r{};
        EXPECT_TRUE(OktGetWindowBounds(window, kOktContentRgn, &r));
        return r;
    }
    // Built with the fixture object, so the resources are in place before SetUp runs and stay
    // until after TearDown.
    dialog_test::ResourceFile file_{placement_resources()};
};

TEST_F(PlacedDialogs, OpenAtPercentOfTheFreeHeight)
{
    const int16_t bar = OktGetMBarHeight();
    const int16_t free_height = int16_t(400 - bar);
    for (const int16_t percent : {0, 33, 50, 100}) {
        OktDialogRecord* dialog = open_dialog_at(kDialogId, nullptr, kOktDialogInFront, percent);
        ASSERT_NE(dialog, nullptr);
        // Multiplying before dividing keeps the precision, and the product is an int, so it does
        // not overflow 16 bits. With a 20-row bar, 33 percent of the 260 spare rows is 85.8, which
        // gives a top of 105. The left edge is (640 - 300) / 2 = 170 at each percentage.
        const int16_t top = int16_t(bar + percent * (free_height - kDialogHeight) / 100);
        EXPECT_EQ(content(dialog), (OktRect{top, 170, int16_t(top + kDialogHeight), 470})) << percent << " %";
        EXPECT_FALSE(dialog->visible);
        // Closed within the pass so that the next percentage opens a fresh dialog from the same
        // resource.
        OktDisposeDialog(dialog);
    }
}

TEST_F(PlacedDialogs, OpenAndShowIsHalfWayAndVisible)
{
    OktDialogRecord* dialog = open_and_show_dialog(kDialogId, nullptr, kOktDialogInFront);
    ASSERT_NE(dialog, nullptr);
    const int16_t bar = OktGetMBarHeight();
    const int16_t top = int16_t(bar + (400 - bar - kDialogHeight) / 2);
    EXPECT_EQ(content(dialog), (OktRect{top, 170, int16_t(top + kDialogHeight), 470}));
    EXPECT_TRUE(dialog->visible);
    EXPECT_EQ(OktFrontWindow(), dialog);
    OktDisposeDialog(dialog);
}

TEST_F(PlacedDialogs, MissingDialogIsNull)
{
    // No DLOG resource has this number, so both calls must return null and leave no window behind.
    EXPECT_EQ(open_dialog_at(kDialogId + 1, nullptr, kOktDialogInFront, 50), nullptr);
    EXPECT_EQ(open_and_show_dialog(kDialogId + 1, nullptr, kOktDialogInFront), nullptr);
    EXPECT_EQ(OktFrontWindow(), nullptr);
}

TEST_F(PlacedDialogs, MovedWindowsStayOnTheScreen)
{
    OktWindowRecord* window = open({100, 100, 200, 300}); // 200 wide, 100 high
    ASSERT_NE(window, nullptr);
    int16_t v = 0, h = 0;
    // The move takes h before v, while the position is read back as v, then h. Both far edges are
    // exceeded here, so the window stops at 440 across and 300 down.
    move_window_clamped(window, 600, 390);
    get_window_position(window, &v, &h);
    EXPECT_EQ(h, 640 - 200);
    EXPECT_EQ(v, 400 - 100);
    // Now both near edges are exceeded: the left stops at 0 and the top at the menu bar, not at
    // row 0.
    move_window_clamped(window, -20, 0);
    get_window_position(window, &v, &h);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(v, OktGetMBarHeight());
    move_window_clamped(window, 50, 120);
    EXPECT_EQ(content(window), (OktRect{120, 50, 220, 250}));
    OktDisposeWindow(window);
}

} // namespace
} // namespace dialog_placement_test
