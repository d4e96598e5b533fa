// Effects > Tone and Color > Printable Colors as a person uses it, over a
// canvas of pure blue, which the press's cyan and magenta cannot print: the
// dialog's pane shows a duller blue (red and green lifted, blue lowered)
// while the canvas stays as it was; Cancel leaves the canvas exactly as it
// was. OK then lays the pane's colour on the whole canvas, a fresh redraw
// shows the same, and Undo gives the pure blue back.
#include <string>

#include "tests/app/fill_flip_fixture.h"

namespace program_test {
namespace {

class PrintableColorsApp : public FillFlipProgram {
  protected:
    static constexpr int kToneAndColor = 5, kPrintableColors = 9;
    static constexpr int kDialogWidth = 320, kDialogHeight = 264;
    static constexpr OktRect kPane{16, 60, 216, 260};
    static constexpr OktRect kOk{228, 224, 248, 304};
    static constexpr OktRect kCancel{228, 132, 248, 212};
    static constexpr uint32_t kBlue = 0x0000FF;

    bool open_dialog()
    {
        return submenu_item(kEffectsTitle, kEffectsSeparators, kToneAndColor, kPrintableColors) &&
               wait_until([&] { return (dialog_ = framed_window(kDialogWidth, kDialogHeight)).has_value(); },
                          10);
    }
    // The colour in the middle of the pane.
    uint32_t pane_colour()
    {
        const ScreenRect r = item_area(*dialog_, kPane);
        return still(r).at((r.left + r.right) / 2, (r.top + r.bottom) / 2) & 0x00FFFFFFu;
    }
    // A blue the inks can print: red and green lifted off 0, blue lowered
    // from full but still the strongest channel by far. `problem_` says why not.
    bool printable_blue(uint32_t p)
    {
        const int r = int(p >> 16 & 0xFF), g = int(p >> 8 & 0xFF), b = int(p & 0xFF);
        problem_ = "the colour is " + std::to_string(r) + ", " + std::to_string(g) + ", " + std::to_string(b);
        return r > 30 && g > 30 && b < 245 && b > r + 50 && b > g + 50;
    }
    // Every pixel of the shot is `colour`.
    static bool all_of(const Shot& s, uint32_t colour)
    {
        for (const uint32_t p : s.pixels)
            if ((p & 0x00FFFFFFu) != colour)
                return false;
        return true;
    }
    std::optional<OktPoint> dialog_;
    std::string problem_;
};

TEST_F(PrintableColorsApp, ThePaneShowsThePrintableColourCancelKeepsTheCanvasAndOkLaysItOn)
{
    ASSERT_TRUE(open_document(300, 200, kBlue)) << read_text(log_);
    const ScreenRect canvas = expect_view(ViewPrediction{300, 200, 1.0}, "opened");
    Shot blue;
    ASSERT_TRUE(settle_canvas(canvas, &blue)) << "the canvas did not settle";
    ASSERT_TRUE(all_of(blue, kBlue)) << "the canvas does not show the blue paper";

    ASSERT_TRUE(open_dialog()) << "the Printable Colors dialog did not show";
    uint32_t shown = 0;
    EXPECT_TRUE(wait_until([&] { return printable_blue(shown = pane_colour()); }, 10))
        << "the pane does not show a printable blue: " << problem_;
    EXPECT_TRUE(all_of(part(still(), canvas), kBlue)) << "the canvas changed before OK";

    press_item(*dialog_, kCancel);
    ASSERT_TRUE(wait_until([&] { return !framed_window(kDialogWidth, kDialogHeight); }, 5));
    EXPECT_TRUE(canvas_shows(canvas, blue)) << "Cancel changed the canvas";

    ASSERT_TRUE(open_dialog()) << "the dialog did not show again";
    ASSERT_TRUE(wait_until([&] { return printable_blue(shown = pane_colour()); }, 10)) << problem_;
    press_item(*dialog_, kOk);
    ASSERT_TRUE(wait_until([&] { return !framed_window(kDialogWidth, kDialogHeight); }, 5));
    EXPECT_TRUE(wait_until([&] { return all_of(part(settled(), canvas), shown); }, 10))
        << "OK did not lay the pane's colour on the whole canvas";
    EXPECT_TRUE(redraw_keeps(canvas)) << "a fresh redraw differs from the view after OK";
    command_key(frame_, XK_z);
    EXPECT_TRUE(canvas_shows(canvas, blue)) << "Undo did not give the pure blue back";
}

} // namespace
} // namespace program_test
