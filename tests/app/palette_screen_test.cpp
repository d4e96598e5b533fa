// The palettes as a person meets them on a first run: the Controls bar, the
// Tools and Brushes palettes shown where a first run puts them and the panel
// container nowhere; a tool icon clicked moves the selection; a check box
// pressed and released outside stays as it was; the Size slider dragged and
// a value typed into its box with Return. One start of the program serves
// each test. Where things are comes from the palettes' sources and the
// look of palette windows (tests/app/palette_fixture.h), never from the
// program.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/app/palette_fixture.h"

namespace palette_screen_test {

// The magnifier's button in the toolbox (its tool, 21, less one), and the
// white run that only a text field makes along the Controls bar.
constexpr int kMagnifierButton = 20;
constexpr int kFieldRun = 30;
namespace {

using namespace palette_app;
using program_test::wait_until;

class PaletteScreen : public PaletteProgramTest {};

TEST_F(PaletteScreen, ShowsThePalettesAndAnswersTheirControls)
{
    const std::string log = home_.path() + "/log";
    start({}, home_.path(), log);
    const Window frame = wait_for_ready_frame(30);
    ASSERT_NE(frame, 0u) << program_test::read_text(log);
    ASSERT_TRUE(wait_until([&] { return NoDesktop(frame, kTools) && NoDesktop(frame, kBrushes); }, 20))
        << program_test::read_text(log);

    // Shown: the bar and the two palettes cover the desktop where they
    // stand; the panel container is not there at all.
    EXPECT_TRUE(NoDesktop(frame, kControls));
    EXPECT_TRUE(AllDesktop(frame, kPanels));
    // Every place of the Tools palette's state 1 shows a picture: some pixel
    // of it differs from the palette's face (on a loaded machine the pictures
    // may come a moment after the palette's frame).
    for (int i = 0; i < kToolPlaces; ++i) {
        EXPECT_TRUE(wait_until(
            [&] {
                const std::vector<unsigned long> icon = Pixels(frame, tool_place(i));
                const unsigned long face = Pixels(frame, kTools.local(1, 1, 2, 2))[0];
                return std::any_of(icon.begin(), icon.end(), [&](unsigned long v) { return v != face; });
            },
            10))
            << i;
    }
    ExpectGolden(frame, kTools, "tools_palette.ppm");
    ExpectGolden(frame, kControls, "controls_palette.ppm");

    // The brush is selected; a click on the layer adjuster moves the
    // selection's frame to it and off the brush, and the tool's panel takes
    // the Controls bar's place, with no message.
    const std::vector<unsigned long> brush_before = Ring(frame, tool_icon(0));
    const std::vector<unsigned long> adjuster_before = Ring(frame, tool_icon(1));
    ASSERT_NE(brush_before, adjuster_before);
    const std::vector<unsigned long> brush_panel = Settled(frame, kControls);
    click(frame, tool_icon(1).centre_h(), tool_icon(1).centre_v());
    EXPECT_TRUE(wait_until(
        [&] {
            return Ring(frame, tool_icon(1)) == brush_before && Ring(frame, tool_icon(0)) == adjuster_before;
        },
        10));
    EXPECT_TRUE(WaitForChange(frame, kControls, brush_panel));
    EXPECT_TRUE(AllDesktop(frame, kAlertMiddle)) << "a message";

    // A check box pressed, left and released outside stays as it was; a
    // click inside it changes it.
    const Box check = invert_grain_box();
    const std::vector<unsigned long> unchecked = Settled(frame, check);
    move_to(frame, check.left + 6, check.centre_v());
    button(true);
    move_to(frame, check.left + 6, check.bottom() + 30);
    button(false);
    EXPECT_EQ(Settled(frame, check), unchecked);
    click(frame, check.left + 6, check.centre_v());
    EXPECT_TRUE(WaitForChange(frame, check, unchecked));
}

// The magnifier's panel holds the zoom pop-up: an item chosen from it, as
// the hand does (pressed on the field, dragged up the menu, released), shows
// in the field.
TEST_F(PaletteScreen, TakesAPopUpChoice)
{
    const std::string log = home_.path() + "/log";
    start({}, home_.path(), log);
    const Window frame = wait_for_ready_frame(30);
    ASSERT_NE(frame, 0u) << program_test::read_text(log);
    ASSERT_TRUE(wait_until([&] { return NoDesktop(frame, kTools); }, 20)) << program_test::read_text(log);
    const std::vector<unsigned long> brush_panel = Settled(frame, kControls);
    click(frame, tool_icon(kMagnifierButton).centre_h(), tool_icon(kMagnifierButton).centre_v());
    ASSERT_TRUE(WaitForChange(frame, kControls, brush_panel));
    // The field is the first long white run along the bar's middle.
    const Box middle{kControls.left, kControls.centre_v(), kControls.width, 1};
    const std::vector<unsigned long> row = Settled(frame, middle);
    int start_x = -1, run = 0;
    for (int x = 0; x < int(row.size()) && start_x < 0; ++x) {
        run = (row[size_t(x)] & 0xFFFFFF) == 0xFFFFFF ? run + 1 : 0;
        if (run == kFieldRun)
            start_x = x - kFieldRun + 1;
    }
    ASSERT_GE(start_x, 0) << "no pop-up field in the magnifier's panel";
    const Box field{kControls.left + start_x, kControls.centre_v() - 6, kFieldRun, 12};
    const std::vector<unsigned long> shown = Settled(frame, field);
    move_to(frame, field.centre_h(), field.centre_v());
    button(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    for (int y = field.centre_v(); y >= field.centre_v() - 90; y -= 10)
        move_to(frame, field.centre_h(), y);
    button(false);
    EXPECT_TRUE(WaitForChange(frame, field, shown)) << "the choice does not show";
    EXPECT_TRUE(AllDesktop(frame, kAlertMiddle)) << "a message";
}

// The Size slider dragged changes the value its box shows; a value typed
// into the box with Return moves the thumb.
TEST_F(PaletteScreen, TakesASliderDragAndATypedValue)
{
    const std::string log = home_.path() + "/log";
    start({}, home_.path(), log);
    const Window frame = wait_for_ready_frame(30);
    ASSERT_NE(frame, 0u) << program_test::read_text(log);
    ASSERT_TRUE(wait_until([&] { return NoDesktop(frame, kBrushes); }, 20)) << program_test::read_text(log);
    const Box track = size_slider_track();
    const Box value = size_value_box();
    const std::vector<unsigned long> value_before = Settled(frame, value);
    move_to(frame, track.centre_h(), track.centre_v());
    button(true);
    for (int x = track.centre_h(); x <= track.centre_h() + 40; x += 8)
        move_to(frame, x, track.centre_v());
    button(false);
    EXPECT_TRUE(WaitForChange(frame, value, value_before));
    const std::vector<unsigned long> track_before = Settled(frame, track);
    const std::vector<unsigned long> value_dragged = Settled(frame, value);
    click(frame, value.centre_h(), value.centre_v());
    // The click puts the caret where it lands: clear both sides of it.
    for (int i = 0; i < 6; ++i) {
        key(frame, XK_Delete);
        key(frame, XK_BackSpace);
    }
    type_text(frame, "3");
    EXPECT_TRUE(WaitForChange(frame, value, value_dragged));
    key(frame, XK_Return);
    EXPECT_TRUE(WaitForChange(frame, track, track_before));
    EXPECT_NE(Settled(frame, value), value_dragged);
}

} // namespace
} // namespace palette_screen_test
