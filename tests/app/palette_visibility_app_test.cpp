// Hide Palettes as a person uses it: chosen from the Window menu, every
// palette window leaves the screen and the item offers to show them; chosen
// again, each comes back where it was. And the brush row of the Controls
// bar: the Size label stands just left of its field. Where things are comes
// from the palettes' sources (tests/app/palette_fixture.h).
#include <gtest/gtest.h>

#include "tests/app/palette_fixture.h"

namespace palette_visibility_app_test {
namespace {

using namespace palette_app;
using program_test::wait_until;

constexpr unsigned long kDark = 0x404040;
// The white a text field fills, and how long a run of it only a field makes.
constexpr unsigned long kWhite = 0xFFFFFF;
constexpr int kFieldRun = 30;

class PaletteVisibilityApp : public PaletteProgramTest {
  protected:
    // The Window menu held open on its title: the rows of its first `rows`
    // items' height below the bar, then released over the bar (nothing chosen).
    std::vector<unsigned long> window_menu_rows(Window frame, int height)
    {
        const std::vector<std::pair<int, int>> titles = menu_titles(frame);
        const auto& title = titles.at(program_test::kWindowMenuTitle);
        move_to(frame, (title.first + title.second) / 2, program_test::kMenuBarHeight / 2);
        button(true);
        const Box rows{title.first, program_test::kMenuBarHeight + 2, 200, height};
        std::vector<unsigned long> seen;
        wait_until([&] { return !(seen = Settled(frame, rows)).empty() && !AllDesktop(frame, rows); }, 10);
        move_to(frame, titles.back().second + 200, program_test::kMenuBarHeight / 2);
        button(false);
        return seen;
    }
    static bool dark(unsigned long v)
    {
        return ((v >> 16) & 0xFF) < ((kDark >> 16) & 0xFF) && ((v >> 8) & 0xFF) < ((kDark >> 8) & 0xFF) &&
               (v & 0xFF) < (kDark & 0xFF);
    }
};

TEST_F(PaletteVisibilityApp, HidePalettesTwiceTakesThemAwayAndBringsThemBack)
{
    const std::string log = home_.path() + "/log";
    start({}, home_.path(), log);
    const Window frame = wait_for_ready_frame(30);
    ASSERT_NE(frame, 0u) << program_test::read_text(log);
    ASSERT_TRUE(wait_until([&] { return NoDesktop(frame, kTools) && NoDesktop(frame, kBrushes); }, 20))
        << program_test::read_text(log);

    // The brush row: the first long white run near the bar's top is the Size
    // field; its label ends 2 pixels before it, after the anchor's "Brush".
    const std::vector<unsigned long> middle = Settled(frame, kControls.local(10, 0, 11, kControls.width));
    int field_left = -1;
    for (int x = 0, run = 0; x < kControls.width && field_left < 0; ++x) {
        run = middle[size_t(x)] == kWhite ? run + 1 : 0;
        if (run == kFieldRun)
            field_left = x - kFieldRun + 1;
    }
    ASSERT_GT(field_left, 20) << "no text field in the bar";
    const Box label = kControls.local(8, field_left - 2 - 24, 28, field_left - 2);
    const std::vector<unsigned long> label_pixels = Settled(frame, label);
    EXPECT_TRUE(std::any_of(label_pixels.begin(), label_pixels.end(), dark)) << "no label before the field";
    ExpectGolden(frame, kControls, "controls_palette.ppm");

    const Box shown[] = {kTools, kBrushes, kControls};
    std::vector<std::vector<unsigned long>> before;
    for (const Box& b : shown)
        before.push_back(Settled(frame, b));
    const int item_rows = 6 * 20;
    const std::vector<unsigned long> menu_before = window_menu_rows(frame, item_rows);

    ASSERT_TRUE(choose_menu_item(frame, program_test::kWindowMenuTitle, program_test::kHidePalettesItem, {}));
    for (const Box& b : shown)
        EXPECT_TRUE(wait_until([&] { return AllDesktop(frame, b); }, 10));
    // The item now reads otherwise.
    EXPECT_NE(window_menu_rows(frame, item_rows), menu_before);

    ASSERT_TRUE(choose_menu_item(frame, program_test::kWindowMenuTitle, program_test::kHidePalettesItem, {}));
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_TRUE(wait_until([&] { return Pixels(frame, shown[i]) == before[i]; }, 10)) << i;
    EXPECT_EQ(window_menu_rows(frame, item_rows), menu_before);
}

} // namespace
} // namespace palette_visibility_app_test
