// A control-click in a document window with the magnifier chosen pops up
// the magnifier's menu at the click; its items zoom the view in and back to
// actual pixels.
#include "tests/app/context_menu_fixture.h"

namespace program_test {
namespace {

constexpr int kMagnifierTool = 21;
constexpr int kMagnifierItems = 5;
constexpr int kZoomInItem = 1, kActualPixelsItem = 5;

class ContextMenuScreen : public ContextMenuProgram {};

TEST_F(ContextMenuScreen, MagnifierMenuZoomsTheView)
{
    constexpr int kWidth = 160, kHeight = 120;
    ASSERT_TRUE(open_document(kWidth, kHeight, 0x3366CC)) << read_text(log_);
    expect_view(ViewPrediction{kWidth, kHeight, 1.0}, "opened");
    ASSERT_TRUE(choose_tool(kMagnifierTool)) << read_text(log_);

    const auto choose = [&](int item) {
        const int x = content_.left + content_.width() / 2, y = content_.top + content_.height() / 2;
        const ScreenRect menu = control_click(x, y);
        EXPECT_LE(std::abs(menu.left - x), 2) << menu;
        EXPECT_LE(std::abs(menu.top - y), 2) << menu;
        if (menu.width() <= 20)
            return false;
        const Shot shown = shot(menu);
        // Every item's line carries text.
        for (int i = 1; i <= kMagnifierItems; ++i)
            EXPECT_GT(dark_pixels(shown, item_band(menu, kMagnifierItems, i)), 10) << "item " << i << menu;
        const ScreenRect band = item_band(menu, kMagnifierItems, item);
        click(frame_, band.left + 10, (band.top + band.bottom) / 2);
        return true;
    };

    // Zoom In about the content's centre keeps the picture centred; the
    // window may grow with it.
    ASSERT_TRUE(choose(kZoomInItem)) << "no menu";
    const double zoomed = stored_zoom(81920); // one step of 1.25
    ASSERT_TRUE(wait_until([&] { return find_content(); }, 10));
    expect_view(ViewPrediction{kWidth, kHeight, zoomed}, "zoom in");

    ASSERT_TRUE(choose(kActualPixelsItem)) << "no menu";
    settled();
    ASSERT_TRUE(wait_until([&] { return find_content(); }, 10));
    expect_view(ViewPrediction{kWidth, kHeight, 1.0}, "actual pixels");
    quit();
}

} // namespace
} // namespace program_test
