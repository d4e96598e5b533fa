// The floating palettes of the program: the Color Info card of a first run
// opened and closed by its triangle and by its title, hidden and shown again
// from the Window menu, and dragged by its strip onto empty screen, where it
// makes a new floating palette with its scroll column and the one it left
// goes.
#include <gtest/gtest.h>

#include "tests/app/floating_palette_fixture.h"

namespace floating_palette_app_test {

using namespace floating_app;
using palette_app::Box;
using program_test::wait_until;

class FloatingPaletteApp : public FloatingProgramTest {};

TEST_F(FloatingPaletteApp, TheColorInfoCardOpensClosesHidesShowsAndMovesOut)
{
    const std::string log = home_.path() + "/log";
    start({}, home_.path(), log);
    const Window frame = wait_for_ready_frame(30);
    ASSERT_NE(frame, 0u) << program_test::read_text(log);
    ASSERT_TRUE(wait_until([&] { return NoDesktop(frame, kColorInfo); }, 20)) << program_test::read_text(log);
    // The Colors and Swatches cards above it are hidden, so that Color Info
    // heads its palette; the Layers palette below the card goes, so that the card has
    // the screen below it to itself: its Layers card and the Channels card
    // (shown closed below it at a first run) are hidden.
    const std::vector<unsigned long> before_colors = frame_pixels(frame);
    ASSERT_TRUE(choose_menu_item(frame, kWindowMenu, kColorsItem, kWindowSeparators));
    ASSERT_TRUE(wait_for_change(frame, before_colors, 10));
    const std::vector<unsigned long> before_swatches = frame_pixels(frame);
    ASSERT_TRUE(choose_menu_item(frame, kWindowMenu, kSwatchesItem, kWindowSeparators));
    ASSERT_TRUE(wait_for_change(frame, before_swatches, 10));
    const std::vector<unsigned long> before_hiding = frame_pixels(frame);
    ASSERT_TRUE(choose_menu_item(frame, kWindowMenu, kChannelsItem, kWindowSeparators));
    ASSERT_TRUE(wait_for_change(frame, before_hiding, 10));
    ASSERT_TRUE(choose_menu_item(frame, kWindowMenu, kLayersItem, kWindowSeparators));
    // Closed: the strip with its title in dark text, nothing below it.
    const auto has_dark = [&](const Box& b) {
        for (unsigned long v : Pixels(frame, b))
            if ((v & 0xFF) < 0x60 && ((v >> 8) & 0xFF) < 0x60)
                return true;
        return false;
    };
    EXPECT_TRUE(wait_until([&] { return has_dark(kTitleText); }, 10));
    EXPECT_TRUE(wait_until([&] { return AllDesktop(frame, kOpenContent); }, 10));

    // The triangle opens the card: the window grows over its content.
    click(frame, kDisclosure.centre_h(), kDisclosure.centre_v());
    EXPECT_TRUE(wait_until([&] { return NoDesktop(frame, kOpenContent); }, 10));
    ExpectGolden(frame, kColorInfoOpen, "floating_color_info_open.ppm");
    // And closes it again.
    click(frame, kDisclosure.centre_h(), kDisclosure.centre_v());
    EXPECT_TRUE(wait_until([&] { return AllDesktop(frame, kOpenContent); }, 10));
    // The title's text does the same, rather than dragging the card.
    click(frame, kTitleText.centre_h(), kTitleText.centre_v());
    EXPECT_TRUE(wait_until([&] { return NoDesktop(frame, kOpenContent); }, 10))
        << "the title did not open it";
    EXPECT_TRUE(NoDesktop(frame, kColorInfo)) << "the card left its place";
    click(frame, kTitleText.centre_h(), kTitleText.centre_v());
    EXPECT_TRUE(wait_until([&] { return AllDesktop(frame, kOpenContent); }, 10))
        << "the title did not close it";

    // Window > Color Info hides the last card and with it the window; again
    // shows it, open.
    ASSERT_TRUE(choose_menu_item(frame, kWindowMenu, kColorInfoItem, kWindowSeparators));
    EXPECT_TRUE(wait_until([&] { return AllDesktop(frame, kColorInfo); }, 10));
    ASSERT_TRUE(choose_menu_item(frame, kWindowMenu, kColorInfoItem, kWindowSeparators));
    EXPECT_TRUE(
        wait_until([&] { return NoDesktop(frame, kColorInfo) && NoDesktop(frame, kOpenContent); }, 10));

    // Dragged by its strip onto empty screen: a new floating palette holds
    // the card where it was let go, and the palette it left is gone.
    const int to_x = 300, to_y = 500;
    drag(frame, kStripMiddle.centre_h(), kStripMiddle.centre_v(), to_x, to_y);
    const int dh = to_x - kStripMiddle.centre_h(), dv = to_y - kStripMiddle.centre_v();
    const Box moved{kColorInfo.left + dh + 4, kColorInfo.top + dv + 2, 180, 12};
    EXPECT_TRUE(wait_until([&] { return NoDesktop(frame, moved); }, 10)) << program_test::read_text(log);
    EXPECT_TRUE(wait_until([&] { return AllDesktop(frame, kColorInfo); }, 10));
    // The new palette's scroll column, right of the card, holds the grey
    // bar, not blank white.
    const Box column{kColorInfo.left + dh + 1 + 200 + 1 + 1, kColorInfo.top + dv + 3, 12, 11};
    EXPECT_TRUE(wait_until(
        [&] {
            for (unsigned long v : Pixels(frame, column))
                if (v == 0xFFFFFF || v == palette_app::kDesktop)
                    return false;
            return true;
        },
        10));
}

} // namespace floating_palette_app_test
