// Effects > Tone and Color > Brightness/Contrast as a person uses it: over a
// mid-grey canvas with a dark stroke, steps of the brightness slider's
// right arrow lighten the view while the dialog is open (every level of
// every channel through one rising curve that lifts the paper's grey);
// Cancel puts back the canvas exactly as it was, and the next
// Undo takes back the stroke, so Cancel left no step of its own. OK then
// lays what the preview showed on the canvas, and Undo takes it back.
#include <array>
#include <string>

#include "tests/app/fill_flip_fixture.h"

namespace program_test {
namespace {

class BrightnessContrastApp : public FillFlipProgram {
  protected:
    static constexpr int kToneAndColor = 5, kBrightnessContrast = 4;
    static constexpr int kDialogWidth = 440, kDialogHeight = 150;
    static constexpr OktRect kBrightnessSlider{62, 112, 82, 370};
    static constexpr OktRect kOk{112, 340, 132, 420};
    static constexpr OktRect kCancel{112, 248, 132, 328};
    static constexpr uint32_t kPaper = 0x7A7A7A; // a grey the chrome does not use

    bool open_dialog()
    {
        return submenu_item(kEffectsTitle, kEffectsSeparators, kToneAndColor, kBrightnessContrast) &&
               wait_until([&] { return (dialog_ = framed_window(kDialogWidth, kDialogHeight)).has_value(); },
                          10);
    }
    // Steps of the slider's right arrow box (the last 16 pixels of the
    // slider's frame, inside the item's rectangle), each press held a moment
    // as a hand clicks.
    void step_brightness_up(int steps)
    {
        const ScreenRect slider = item_area(*dialog_, kBrightnessSlider);
        move_to(frame_, slider.right - 9, (slider.top + slider.bottom) / 2 - 1);
        for (int i = 0; i < steps; ++i) {
            button(true);
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
            button(false);
            wait_idle(frame_);
        }
    }
    // The canvas shows `painted` through one lightening curve: every
    // channel of every pixel goes through the same table, that table never
    // falls, keeps 0 at 0 and lifts the paper's grey (which, everywhere on
    // the paper, becomes one lighter grey below white). `problem_` says
    // where it does not.
    bool shows_lightened(const Shot& got, const Shot& painted)
    {
        std::array<int, 256> curve;
        curve.fill(-1);
        for (size_t i = 0; i < got.pixels.size(); ++i)
            for (int shift : {0, 8, 16}) {
                const int was = int((painted.pixels[i] >> shift) & 0xFF);
                const int now = int((got.pixels[i] >> shift) & 0xFF);
                if (curve[size_t(was)] != -1 && curve[size_t(was)] != now) {
                    problem_ = "level " + std::to_string(was) + " shows as both " +
                               std::to_string(curve[size_t(was)]) + " and " + std::to_string(now);
                    return false;
                }
                curve[size_t(was)] = now;
            }
        int last = -1;
        for (int level = 0; level < 256; ++level) {
            if (curve[size_t(level)] == -1)
                continue;
            if (curve[size_t(level)] < last || curve[size_t(level)] < level) {
                problem_ =
                    "level " + std::to_string(level) + " shows as " + std::to_string(curve[size_t(level)]);
                return false;
            }
            last = curve[size_t(level)];
        }
        const int paper = int(kPaper & 0xFF);
        problem_ = "the paper's grey shows as " + std::to_string(curve[size_t(paper)]);
        return curve[0] <= 0 && curve[size_t(paper)] > paper && curve[size_t(paper)] < 255;
    }
    std::optional<OktPoint> dialog_;
    std::string problem_;
};

TEST_F(BrightnessContrastApp, TheViewFollowsTheSliderCancelKeepsTheCanvasAndOkLaysItOn)
{
    ASSERT_TRUE(open_document(300, 200, kPaper)) << read_text(log_);
    const ScreenRect canvas = expect_view(ViewPrediction{300, 200, 1.0}, "opened");
    Shot paper;
    EXPECT_TRUE(settle_canvas(canvas, &paper)) << "the canvas did not settle";
    drag(canvas.left + 20, canvas.top + 40, canvas.left + 280, canvas.top + 160, 16);
    ASSERT_TRUE(wait_until([&] { return part(settled(), canvas) != paper; }, 10))
        << "the stroke did not show";
    Shot painted;
    EXPECT_TRUE(settle_canvas(canvas, &painted)) << "the canvas did not settle";

    ASSERT_TRUE(open_dialog()) << "the Brightness/Contrast dialog did not show";
    step_brightness_up(12);
    EXPECT_TRUE(wait_until([&] { return shows_lightened(part(still(), canvas), painted); }, 10))
        << "the view did not show the lighter curve: " << problem_;

    press_item(*dialog_, kCancel);
    ASSERT_TRUE(wait_until([&] { return !framed_window(kDialogWidth, kDialogHeight); }, 5));
    EXPECT_TRUE(canvas_shows(canvas, painted)) << "Cancel changed the canvas";
    command_key(frame_, XK_z);
    EXPECT_TRUE(canvas_shows(canvas, paper)) << "the first Undo after Cancel did not take back the stroke";
    command_key(frame_, XK_y);
    ASSERT_TRUE(canvas_shows(canvas, painted)) << "Redo did not bring the stroke back";

    ASSERT_TRUE(open_dialog()) << "the dialog did not show again";
    step_brightness_up(12);
    ASSERT_TRUE(wait_until([&] { return shows_lightened(part(still(), canvas), painted); }, 10));
    Shot previewed;
    EXPECT_TRUE(settle_canvas(canvas, &previewed)) << "the canvas did not settle";
    press_item(*dialog_, kOk);
    ASSERT_TRUE(wait_until([&] { return !framed_window(kDialogWidth, kDialogHeight); }, 5));
    EXPECT_TRUE(canvas_shows(canvas, previewed)) << "OK did not lay the previewed curve on the canvas";
    EXPECT_TRUE(redraw_keeps(canvas)) << "a fresh redraw differs from the view after OK";
    command_key(frame_, XK_z);
    EXPECT_TRUE(canvas_shows(canvas, painted)) << "Undo did not take the curve back";
}

} // namespace
} // namespace program_test
