// Effects > Tone and Color > Correct Colors and Negative as a person uses
// them. Correct Colors: the master curve, grabbed in the smooth-drag mode at
// input 128 and dragged up to output 188, shows a canvas of red 128, green 96
// and blue 64 mapped through that curve in the document window while the
// dialog is open (188 at the grabbed input, the change fading away from it
// as the drag's weights say), OK leaves it so and Undo brings the paper
// back. The dialog as it opens is checked
// against a golden picture looked at by hand. Negative shows every colour
// byte of the painted canvas inverted, and a second Negative gives the
// picture back exactly.
#include <cmath>

#include "tests/app/fill_flip_fixture.h"
#include "tests/app/palette_fixture.h"

namespace program_test {
namespace {

class ColorTablesApp : public FillFlipProgram {
  protected:
    static constexpr int kToneAndColor = 5, kCorrectColors = 1, kNegative = 6;
    static constexpr int kDialogWidth = 580, kDialogHeight = 506;
    static constexpr OktRect kGraph{16, 16, 276, 276};
    static constexpr OktRect kModePopUp{16, 292, 38, 460};
    static constexpr OktRect kOkButton{470, 480, 490, 560};
    static constexpr int kGraphInset = 2;

    bool tone_item(int item) { return submenu_item(kEffectsTitle, kEffectsSeparators, kToneAndColor, item); }

    std::optional<OktPoint> open_correct_colors()
    {
        std::optional<OktPoint> dialog;
        if (!tone_item(kCorrectColors))
            return std::nullopt;
        if (!wait_until([&] { return (dialog = framed_window(kDialogWidth, kDialogHeight)).has_value(); },
                        10))
            return std::nullopt;
        return dialog;
    }
    // Every pixel of `s` is `colour`.
    static bool all_of(const Shot& s, uint32_t colour)
    {
        for (uint32_t p : s.pixels)
            if ((p & 0xFFFFFF) != colour)
                return false;
        return !s.pixels.empty();
    }
    bool canvas_is(const ScreenRect& canvas, uint32_t colour)
    {
        return wait_until([&] { return all_of(part(settled(), canvas), colour); }, 10);
    }
    static Shot inverted(const Shot& s)
    {
        Shot out = s;
        for (uint32_t& p : out.pixels)
            p = (p ^ 0xFFFFFFu) & 0xFFFFFFu;
        return out;
    }
    // The level the smooth drag gives input `i` when the master curve, the
    // line, is grabbed at input 128 and moved to 188 with the width 128:
    // the change fades by 2t^3 - 3t^2 + 1 over the distance t = |i - 128| / 128.
    static uint32_t dragged_level(int i)
    {
        const auto ratio = [](int n) { return int32_t(int64_t(n) * 65536 / 255); };
        const double t = std::abs(i - 128) / 128.0;
        const double weight = 2 * t * t * t - 3 * t * t + 1;
        const int32_t value = ratio(i) + int32_t(std::trunc(ratio(188 - 128) * weight + 0.5));
        return uint32_t(std::min<int64_t>(255, (int64_t(value) * 255 + 0x8000) >> 16));
    }
    static uint32_t dragged(uint32_t p)
    {
        return dragged_level(int(p >> 16)) << 16 | dragged_level(int((p >> 8) & 0xFF)) << 8 |
               dragged_level(int(p & 0xFF));
    }
    void click_at(int x, int y)
    {
        move_to(frame_, x, y);
        button(true);
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        button(false);
    }
};

TEST_F(ColorTablesApp, DraggingTheMasterCurveMapsTheCanvasOkKeepsItAndUndoTakesItBack)
{
    // Red at the grabbed input, green and blue where the change has faded.
    constexpr uint32_t kPaper = 0x806040;
    const uint32_t mapped = dragged(kPaper);
    ASSERT_EQ(mapped, 0xBC935Eu);
    ASSERT_TRUE(open_document(300, 200, kPaper)) << read_text(log_);
    const ScreenRect canvas = expect_view(ViewPrediction{300, 200, 1.0}, "opened");
    const std::optional<OktPoint> dialog = open_correct_colors();
    ASSERT_TRUE(dialog.has_value()) << "the Correct Colors dialog did not show";
    ASSERT_TRUE(choose_next_pop_up_item(*dialog, kModePopUp)) << "the mode pop-up";

    // The graph's 256 x 256 area: input level from its left, output level
    // y at row bottom - 1 - y. The master curve is the line: grab it at
    // input 128 and drag it up to 188.
    const ScreenRect box = item_area(*dialog, kGraph);
    const int left = box.left + kGraphInset, bottom = box.top + kGraphInset + 256;
    const int column = left + 128;
    move_to(frame_, column, bottom - 1 - 128);
    wait_idle(frame_);
    button(true);
    for (int level = 130; level <= 188; level += 2) {
        move_to(frame_, column, bottom - 1 - level);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    button(false);
    EXPECT_TRUE(canvas_is(canvas, mapped)) << "the preview does not show the paper through the dragged curve";

    const ScreenRect ok = item_area(*dialog, kOkButton);
    click_at((ok.left + ok.right) / 2, (ok.top + ok.bottom) / 2);
    ASSERT_TRUE(wait_until([&] { return !framed_window(kDialogWidth, kDialogHeight); }, 10))
        << "the dialog did not close";
    EXPECT_TRUE(canvas_is(canvas, mapped)) << "OK did not keep the mapped canvas";
    EXPECT_TRUE(redraw_keeps(canvas)) << "Redraw drew the mapped canvas otherwise";
    ASSERT_TRUE(edit_item(kUndo));
    EXPECT_TRUE(canvas_is(canvas, kPaper)) << "Undo did not bring the paper back";
}

TEST_F(ColorTablesApp, TheDialogAsItOpens)
{
    ASSERT_TRUE(open_document(300, 200, 0xFFFFFF)) << read_text(log_);
    (void)expect_view(ViewPrediction{300, 200, 1.0}, "opened");
    const std::optional<OktPoint> dialog = open_correct_colors();
    ASSERT_TRUE(dialog.has_value()) << "the Correct Colors dialog did not show";
    const ScreenRect r{dialog->h, dialog->v, dialog->h + kDialogWidth, dialog->v + kDialogHeight};
    // Settled once two looks at the idle program agree.
    Shot last = shot(r);
    ASSERT_TRUE(wait_until(
        [&] {
            wait_idle(frame_);
            Shot now = shot(r);
            const bool same = now == last;
            last = std::move(now);
            return same;
        },
        10));
    std::vector<unsigned long> seen;
    for (uint32_t p : last.pixels)
        seen.push_back(p & 0xFFFFFF);
    palette_app::expect_golden(seen, palette_app::Box{r.left, r.top, r.width(), r.height()},
                               "correct_colors_dialog.ppm");
    key(frame_, XK_Escape);
    EXPECT_TRUE(wait_until([&] { return !framed_window(kDialogWidth, kDialogHeight); }, 10));
}

TEST_F(ColorTablesApp, NegativeTwiceGivesThePictureBack)
{
    ASSERT_TRUE(open_document(300, 200, 0xC08040)) << read_text(log_);
    const ScreenRect canvas = expect_view(ViewPrediction{300, 200, 1.0}, "opened");
    drag(canvas.left + 30, canvas.top + 50, canvas.left + 200, canvas.top + 120, 16);
    const ScreenRect stroke{canvas.left + 60, canvas.top + 50, canvas.left + 170, canvas.top + 120};
    ASSERT_TRUE(wait_until([&] { return dark_in(stroke) > 20; }, 10)) << "the stroke did not show";
    Shot painted;
    ASSERT_TRUE(settle_canvas(canvas, &painted)) << "the canvas did not settle";

    ASSERT_TRUE(tone_item(kNegative));
    EXPECT_TRUE(canvas_shows(canvas, inverted(painted))) << "Negative did not invert every colour";
    ASSERT_TRUE(tone_item(kNegative));
    EXPECT_TRUE(canvas_shows(canvas, painted)) << "a second Negative did not give the picture back";
}

} // namespace
} // namespace program_test
