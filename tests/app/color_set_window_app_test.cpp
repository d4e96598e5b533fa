// The colour set window as a person uses it: the set beside the program is
// shown from the Window menu, its squares where the file's geometry puts
// them; Ctrl+Shift+T adds the current colour, a click takes a swatch's colour and an
// Option (Alt) click stores the current colour into a swatch; quitting asks
// to save the changed set, the save writes the file, and a start with the
// saved file beside the program shows the saved squares. Squares are found on the screen by their colours,
// which the test wrote into the file.
#include <optional>
#include <string>

#include "tests/app/color_set_fixture.h"

namespace color_set_window_app_test {
namespace {

using namespace color_set_app;

constexpr int kSquare = 20, kPitch = 22;
constexpr int kShowColorSetItem = 4; // of the Window menu

using ColorSetWindowApp = color_set_app::ColorSetProgramTest;

TEST_F(ColorSetWindowApp, SwatchesAreClickedStoredAddedSavedAndReopened)
{
    {
        std::ofstream(resources() + "/" + kSetName) << kSetText;
    }
    start_program();
    ASSERT_TRUE(choose_menu_item(frame_, program_test::kWindowMenuTitle, kShowColorSetItem, {}));

    // The three squares side by side as the file lays them out.
    const std::optional<Box> red = find_color(kRed);
    ASSERT_TRUE(red) << read_text(log());
    EXPECT_EQ(red->width, kSquare);
    EXPECT_EQ(red->height, kSquare);
    const std::optional<Box> green = find_color(kGreen, 1);
    const std::optional<Box> blue = find_color(kBlue, 1);
    ASSERT_TRUE(green && blue);
    EXPECT_EQ(green->left, red->left + kPitch);
    EXPECT_EQ(blue->left, red->left + 2 * kPitch);
    EXPECT_EQ(green->top, red->top);
    EXPECT_EQ(blue->top, red->top);
    // The window: its title bar above the squares, the scroll bar at the right.
    const Box window{red->left - 1, red->top - 14, 3 * kPitch + 16 + 3, kPitch + 14 + 3};
    ExpectGolden(frame_, window, "color_set_window.ppm");

    // Ctrl+Shift+T adds the current colour (black at the start) as a fourth
    // square.
    hold(XK_Shift_L, true);
    command_key(frame_, XK_t);
    hold(XK_Shift_L, false);
    ASSERT_TRUE(wait_until([&] { return pixel(red->left + 3 * kPitch + 10, red->top + 10) == 0x000000; }, 10))
        << read_text(log());

    // A click takes green; an Option click stores it into the red square,
    // which is framed as the selected one.
    click(frame_, green->centre_h(), green->centre_v());
    hold(XK_Alt_L, true);
    click(frame_, red->centre_h(), red->centre_v());
    hold(XK_Alt_L, false);
    ASSERT_TRUE(wait_until([&] { return pixel(red->centre_h(), red->centre_v()) == kGreen; }, 10))
        << read_text(log());
    EXPECT_EQ(pixel(red->left, red->top), kGreen ^ 0x808080);
    EXPECT_FALSE(find_color(kRed, 0.5));

    // Quitting asks about the changed set; Return saves it, and Return
    // again takes the save dialog's name: the set's own.
    command_key(frame_, XK_q);
    wait_idle(frame_);
    key(frame_, XK_Return);
    wait_idle(frame_);
    key(frame_, XK_Return);
    ASSERT_EQ(wait_exit(pid_, 30), 0) << read_text(log());
    // The save dialog opens on the folder the program was started in.
    const std::string saved_path = home_.path() + "/" + kSetName;
    const std::string saved = read_text(saved_path);
    EXPECT_EQ(saved, "ROWS 1\nCOLS 4\nWIDTH 20\nHEIGHT 20\nTEXTHEIGHT 0\nSPACING 2\n"
                     "R: 020, G:160, B:060 HV:0.00, SV:0.00, VV:0.00 Red\n"
                     "R: 020, G:160, B:060 HV:0.00, SV:0.00, VV:0.00 Green\n"
                     "R: 030, G:060, B:220 HV:0.00, SV:0.00, VV:0.00 Blue\n"
                     "R: 000, G:000, B:000 HV:0.00, SV:0.00, VV:0.00 \n");

    // Put beside the program in place of the set it came with, the saved set
    // is the one the next start opens: two green squares, blue, black.
    std::filesystem::rename(saved_path, resources() + "/" + kSetName);
    start_program();
    ASSERT_TRUE(choose_menu_item(frame_, program_test::kWindowMenuTitle, kShowColorSetItem, {}));
    const std::optional<Box> greens = find_color(kGreen);
    ASSERT_TRUE(greens) << read_text(log());
    EXPECT_EQ(greens->width, kPitch + kSquare);
    EXPECT_EQ(greens->height, kSquare);
    const std::optional<Box> blue_again = find_color(kBlue, 1);
    ASSERT_TRUE(blue_again);
    EXPECT_EQ(blue_again->left, greens->left + 2 * kPitch);
    EXPECT_EQ(pixel(greens->left + 3 * kPitch + 10, greens->top + 10), 0x000000u);
}

} // namespace
} // namespace color_set_window_app_test
