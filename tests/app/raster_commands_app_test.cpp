// Canvas > Resize and Effects > Tone and Color > Color Overlay as a person
// uses them. Resize: a 400 x 300 canvas typed to 200 pixels wide (the
// height follows) shows at 200 x 150 where the view transform puts it, and
// Undo brings the 400 x 300 view back. Color Overlay: with the image's
// luminance as the source, the dithered model and half the opacity, the
// preview pane (200 x 200, item 3 of dialog 17) shows every pixel of the
// canvas under it moved toward the black primary colour by its own
// luminance, as worked here from the screen's pixels; dragging the pane
// moves the picture with the hand, and OK lays the same on the canvas.
#include <sstream>

#include "tests/app/fill_flip_fixture.h"

namespace program_test {
namespace {

class RasterCommandsApp : public FillFlipProgram {
  protected:
    static constexpr size_t kCanvasTitle = 3;
    inline static const std::set<int> kCanvasSeparators{4, 9, 14};
    static constexpr int kResize = 1;
    static constexpr int kToneAndColor = 5, kColorOverlay = 11;
    static constexpr int kResizeWidth = 420, kResizeHeight = 326;
    static constexpr int kOverlayWidth = 460, kOverlayHeight = 300;
    static constexpr OktRect kPane{16, 16, 216, 216};
    static constexpr OktRect kUsingPopUp{16, 296, 38, 444};
    static constexpr OktRect kBlendRadio{60, 232, 80, 444};
    static constexpr OktRect kDitherRadio{86, 232, 106, 444};
    // Between the pop-up's box and the Blend button: blank unless the
    // pop-up's menu is open over it.
    static constexpr OktRect kUnderUsingPopUp{42, 296, 56, 444};
    static constexpr OktRect kOpacitySlider{228, 82, 248, 380};
    static constexpr int kPaneSide = 200;

    // Where a pixel goes under the overlay toward black by its luminance at
    // `strength` / 65536: (G x 59 + R x 30 + B x 11) / 100 gives the
    // coverage, (coverage x strength + 127) / 255 the weight, and each
    // channel loses its share of itself.
    static uint32_t overlaid(uint32_t p, uint32_t strength)
    {
        const uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        const uint32_t lum = (g * 59 + r * 30 + b * 11) / 100;
        const uint32_t w = (lum * strength + 127) / 255;
        const auto toward_black = [w](uint32_t c) { return c - (c * w) / 65536; };
        return (toward_black(r) << 16) | (toward_black(g) << 8) | toward_black(b);
    }
    // The dithered mix may land one level either way of the exact share, and
    // the strength read back from one pixel is good to a level.
    static bool near(uint32_t got, uint32_t want)
    {
        for (int shift : {0, 8, 16}) {
            const int a = int((got >> shift) & 0xFF), b = int((want >> shift) & 0xFF);
            if (std::abs(a - b) > 3)
                return false;
        }
        return true;
    }
    // Every pixel of `got` near the overlay of the same pixel of `under`;
    // the first that is not is kept in `last_problem_`.
    bool shows_overlay_of(const Shot& got, const Shot& under, uint32_t strength)
    {
        if (got.pixels.size() != under.pixels.size() || got.pixels.empty()) {
            last_problem_ = "no pixels";
            return false;
        }
        for (size_t i = 0; i < got.pixels.size(); ++i)
            if (!near(got.pixels[i], overlaid(under.pixels[i], strength))) {
                std::ostringstream out;
                out << "pixel " << i % size_t(got.area.width()) << ", " << i / size_t(got.area.width())
                    << " is " << std::hex << got.pixels[i] << ", the overlay of " << under.pixels[i] << " is "
                    << overlaid(under.pixels[i], strength);
                last_problem_ = out.str();
                return false;
            }
        return true;
    }
    std::string last_problem_;
    static Shot canvas_window(const Shot& canvas, int h, int v)
    {
        const ScreenRect& c = canvas.area;
        return part(canvas, ScreenRect{c.left + h, c.top + v, c.left + h + kPaneSide, c.top + v + kPaneSide});
    }
};

TEST_F(RasterCommandsApp, ResizeToHalfAndUndo)
{
    constexpr uint32_t kPaper = 0xC08040;
    ASSERT_TRUE(open_document(400, 300, kPaper)) << read_text(log_);
    expect_view(ViewPrediction{400, 300, 1.0}, "opened");

    ASSERT_TRUE(choose_menu_item(frame_, kCanvasTitle, kResize, kCanvasSeparators));
    ASSERT_TRUE(wait_until([&] { return framed_window(kResizeWidth, kResizeHeight).has_value(); }, 10))
        << "the Resize dialog did not show";
    // The width starts selected: 200 pixels, and the height follows to 150.
    type_text(frame_, "200");
    key(frame_, XK_Return);
    ASSERT_TRUE(wait_until([&] { return !framed_window(kResizeWidth, kResizeHeight); }, 10));
    expect_view(ViewPrediction{200, 150, 1.0}, "resized to half");

    command_key(frame_, XK_z);
    expect_view(ViewPrediction{400, 300, 1.0}, "undone");
    command_key(frame_, XK_y);
    expect_view(ViewPrediction{200, 150, 1.0}, "redone");
}

TEST_F(RasterCommandsApp, ColorOverlayPreviewFollowsTheHandAndOkLaysItOnTheCanvas)
{
    ASSERT_TRUE(open_document(300, 200, 0xFFFFFF)) << read_text(log_);
    const ScreenRect canvas = expect_view(ViewPrediction{300, 200, 1.0}, "opened");
    ASSERT_EQ(canvas.width(), 300);
    drag(canvas.left + 20, canvas.top + 30, canvas.left + 280, canvas.top + 60, 16);
    drag(canvas.left + 150, canvas.top + 20, canvas.left + 120, canvas.top + 190, 16);
    const ScreenRect middle{canvas.left + 110, canvas.top + 40, canvas.left + 160, canvas.top + 80};
    ASSERT_TRUE(wait_until([&] { return dark_in(middle) > 20; }, 10)) << "the strokes did not show";
    // The strokes have landed once the canvas reads the same again half a
    // second later: a loaded machine can pause longer than one still look.
    Shot painted;
    ASSERT_TRUE(settle_canvas(canvas, &painted)) << "the canvas did not settle";

    ASSERT_TRUE(submenu_item(kEffectsTitle, kEffectsSeparators, kToneAndColor, kColorOverlay));
    std::optional<OktPoint> dialog;
    ASSERT_TRUE(
        wait_until([&] { return (dialog = framed_window(kOverlayWidth, kOverlayHeight)).has_value(); }, 10))
        << "the Color Overlay dialog did not show";
    // Paper Grain is the first source; the image's luminance is the next.
    ASSERT_TRUE(choose_next_pop_up_item(*dialog, kUsingPopUp)) << "the using pop-up";
    // The menu has closed once the band it lit under the pop-up is the
    // dialog's blank face again; a press sent before that would go to the
    // menu's tracking instead of the dialog.
    const ScreenRect under_pop_up = item_area(*dialog, kUnderUsingPopUp);
    ASSERT_TRUE(wait_until([&] { return dark_pixels(shot(under_pop_up), under_pop_up) == 0; }, 10))
        << "the using pop-up's menu did not close";
    // The dithered model. Blend starts chosen: its button's circle shows the
    // chosen look and Dither's the unchosen one. While the button is held
    // the pressed look shows; the press lands only if the pointer is still
    // over Dither when the program sees the release, so the pointer stays
    // there until the two circles have swapped looks.
    const auto circle = [&](OktRect item) {
        const ScreenRect r = item_area(*dialog, item);
        return shot(ScreenRect{r.left, r.top, r.left + 16, r.bottom}).pixels;
    };
    const std::vector<uint32_t> chosen_look = circle(kBlendRadio), unchosen_look = circle(kDitherRadio);
    ASSERT_NE(chosen_look, unchosen_look) << "the model buttons do not show which is chosen";
    const ScreenRect dither = item_area(*dialog, kDitherRadio);
    move_to(frame_, dither.left + 30, (dither.top + dither.bottom) / 2);
    button(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    button(false);
    ASSERT_TRUE(wait_until(
        [&] { return circle(kDitherRadio) == chosen_look && circle(kBlendRadio) == unchosen_look; }, 10))
        << "the dithered model was not chosen";
    // Down from 100 % by the slider's left arrow box, each press held a
    // moment as a hand clicks. However many steps the presses made, the
    // white paper under the pane's corner tells the strength the pane was
    // drawn with (white loses strength / 65536 of each channel); every other
    // pixel must then agree with that same strength.
    const ScreenRect slider = item_area(*dialog, kOpacitySlider);
    const ScreenRect pane = item_area(*dialog, kPane);
    move_to(frame_, slider.left + 8, (slider.top + slider.bottom) / 2);
    for (int i = 0; i < 40; ++i) {
        button(true);
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        button(false);
        wait_idle(frame_);
    }
    // The pane has settled once two looks at the idle program agree (a loaded
    // machine may still be drawing the last step).
    Shot last = shot(pane);
    ASSERT_TRUE(wait_until(
        [&] {
            wait_idle(frame_);
            const Shot now = shot(pane);
            const bool same = now == last;
            last = now;
            return same;
        },
        10))
        << "the pane did not settle";
    const uint32_t corner =
        shot(ScreenRect{pane.left, pane.top, pane.left + 1, pane.top + 1}).pixels.at(0) & 0xFF;
    ASSERT_EQ(canvas_window(painted, 50, 0).pixels.at(0), 0xFFFFFFu) << "the pane's corner lies on the paper";
    ASSERT_GT(corner, 20u) << "the slider did not lower the opacity";
    ASSERT_LT(corner, 235u) << "the overlay did not show";
    const uint32_t strength = (255 - corner) * 65536 / 255;

    // The pane starts centred on the picture: offsets 300 / 2 - 100 and 0.
    EXPECT_TRUE(
        wait_until([&] { return shows_overlay_of(shot(pane), canvas_window(painted, 50, 0), strength); }, 10))
        << "the pane does not show the overlay of the middle of the canvas: " << last_problem_;
    // Left by 30: the picture follows the hand, overlaid once the hand lets go.
    const int h = pane.left + 100, v = pane.top + 100;
    drag(h, v, h - 30, v, 6);
    EXPECT_TRUE(
        wait_until([&] { return shows_overlay_of(shot(pane), canvas_window(painted, 80, 0), strength); }, 10))
        << "the pane did not follow the drag: " << last_problem_;

    key(frame_, XK_Return);
    ASSERT_TRUE(wait_until([&] { return !framed_window(kOverlayWidth, kOverlayHeight); }, 5));
    EXPECT_TRUE(wait_until([&] { return shows_overlay_of(part(settled(), canvas), painted, strength); }, 10))
        << "OK did not lay the overlay on the canvas: " << last_problem_;
    command_key(frame_, XK_z);
    EXPECT_TRUE(canvas_shows(canvas, painted)) << "undo did not take the overlay back";
}

} // namespace
} // namespace program_test
