// The single-key commands through the user's hands: Tab hides and shows the
// palettes, the tool letters change the property bar's panel, [ and ]
// step the brush size that the Brushes palette shows, and keys without
// anything to act on (the arrows and Delete with nothing selected, the
// digits, which no palette shows) leave the picture as it was.
#include "tests/app/canvas_fixture.h"
#include "tests/app/palette_fixture.h"

namespace program_test {
namespace {

ScreenRect rect_of(const palette_app::Box& b)
{
    return ScreenRect{b.left, b.top, b.right(), b.bottom()};
}

const ScreenRect kToolsArea = rect_of(palette_app::kTools);
const ScreenRect kPropertyBar = rect_of(palette_app::kControls);
const ScreenRect kSizeValueArea = rect_of(palette_app::size_value_box());
// The panel's name, at the bar's left end.
const ScreenRect kPanelName{kPropertyBar.left, kPropertyBar.top, kPropertyBar.left + 48, kPropertyBar.bottom};

class KeyCommandsProgram : public CanvasProgram {
  protected:
    bool all_desktop(const ScreenRect& r)
    {
        const Shot s = shot(r);
        return std::all_of(s.pixels.begin(), s.pixels.end(),
                           [](uint32_t p) { return p == palette_app::kDesktop; });
    }
    bool no_desktop(const ScreenRect& r)
    {
        const Shot s = shot(r);
        return std::none_of(s.pixels.begin(), s.pixels.end(),
                            [](uint32_t p) { return p == palette_app::kDesktop; });
    }
    // The rectangle's pixels once they have stopped changing.
    Shot steady(const ScreenRect& r)
    {
        Shot last = shot(r);
        for (int tries = 0; tries < 40; ++tries) {
            wait_idle(frame_);
            Shot now = shot(r);
            if (now == last)
                return now;
            last = std::move(now);
        }
        return last;
    }
    // Presses the key and waits for the rectangle to differ from `before`.
    Shot press_and_wait(KeySym symbol, const ScreenRect& r, const Shot& before)
    {
        key(frame_, symbol);
        wait_until([&] { return !(shot(r) == before); }, 10);
        return steady(r);
    }
};

TEST_F(KeyCommandsProgram, TabLettersAndBracketsShowOnThePalettes)
{
    ASSERT_TRUE(open_document(300, 200, 0xC08040)) << read_text(log_);
    const ViewPrediction view{300, 200, 1.0};
    expect_view(view, "opened");

    // The palettes were hidden from the menu: Tab shows them, Tab again
    // hides them, and a third brings them back for the rest.
    ASSERT_TRUE(all_desktop(kToolsArea));
    key(frame_, XK_Tab);
    EXPECT_TRUE(wait_until([&] { return no_desktop(kToolsArea) && no_desktop(kPropertyBar); }, 10))
        << "Tab did not show";
    key(frame_, XK_Tab);
    EXPECT_TRUE(wait_until([&] { return all_desktop(kToolsArea) && all_desktop(kPropertyBar); }, 10))
        << "Tab did not hide";
    key(frame_, XK_Tab);
    ASSERT_TRUE(wait_until([&] { return no_desktop(kToolsArea) && no_desktop(kPropertyBar); }, 10));

    // v: the brush's panel with freehand strokes; g: the grabber's panel,
    // another name at the left; b: the brush's panel again, its name back,
    // the straight-line choice taken.
    key(frame_, XK_v);
    const Shot freehand = steady(kPropertyBar);
    const Shot brush_label = steady(kPanelName);
    EXPECT_GT(dark_pixels(brush_label, kPanelName), 20);
    const Shot grabber = press_and_wait(XK_g, kPropertyBar, freehand);
    EXPECT_FALSE(grabber == freehand) << "g left the panel";
    EXPECT_FALSE(steady(kPanelName) == brush_label) << "the grabber's panel shows the brush's name";
    const Shot straight = press_and_wait(XK_b, kPropertyBar, grabber);
    EXPECT_TRUE(steady(kPanelName) == brush_label) << "b did not bring the brush's panel";
    EXPECT_FALSE(straight == freehand) << "b did not choose straight lines";
    EXPECT_TRUE(press_and_wait(XK_v, kPropertyBar, straight) == freehand)
        << "v did not choose freehand strokes";

    // ] makes the size shown larger; [ takes it back to the same text.
    const Shot size = steady(kSizeValueArea);
    EXPECT_GT(dark_pixels(size, kSizeValueArea), 10);
    const Shot larger = press_and_wait(XK_bracketright, kSizeValueArea, size);
    EXPECT_FALSE(larger == size) << "] did not change the size";
    EXPECT_TRUE(press_and_wait(XK_bracketleft, kSizeValueArea, larger) == size) << "[ did not step back";

    // Nothing selected and no layer: the arrows, the digits and Delete
    // leave the picture as the view transform shows it.
    key(frame_, XK_5);
    key(frame_, XK_0);
    hold_key(XK_Shift_L, true);
    key(frame_, XK_Right);
    key(frame_, XK_Down);
    hold_key(XK_Shift_L, false);
    key(frame_, XK_Delete);
    expect_view(view, "after the arrows, digits and Delete");
    quit();
}

} // namespace
} // namespace program_test
