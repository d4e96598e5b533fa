// A control-click in a document window with the magnifier chosen pops up
// the magnifier's menu at the click; its items fit and reset the view.
#include "tests/app/context_menu_fixture.h"

namespace program_test {
namespace {

constexpr int kMagnifierTool = 21;
constexpr int kMagnifierItems = 5;
constexpr int kZoomToFitItem = 4, kActualPixelsItem = 5;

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

    ASSERT_TRUE(choose(kZoomToFitItem)) << "no menu";
    const double fit = std::min(double(content_.width()) / kWidth, double(content_.height()) / kHeight);
    expect_view(ViewPrediction{kWidth, kHeight, stored_zoom(std::llround(fit * 65536.0))}, "zoom to fit");

    ASSERT_TRUE(choose(kActualPixelsItem)) << "no menu";
    expect_view(ViewPrediction{kWidth, kHeight, 1.0}, "actual pixels");
    quit();
}

} // namespace
} // namespace program_test
