// Edit > Spot Color as a person uses it, while a script records: strokes
// on white paper, the dialog (533) opened, a click on the paper in the
// document window picks white as the colour looked for (and the paint
// colour), the paint swatch set to red in the colour chooser, OK and the
// question that follows answered Apply. Over every pixel whose neighbours
// are paper the screen shows the new layer's red (opaque red over white,
// mixed by 255 / 256, so green and blue may read 1); where the strokes lie
// dark the canvas shows through unchanged. Undo takes the layer away, and
// the recorded script played back from Movie > Scripts shows the same
// pixels again.
#include <sstream>

#include "tests/app/fill_flip_fixture.h"

namespace program_test {
namespace {

class SpotColorApp : public FillFlipProgram {
  protected:
    static constexpr int kWidth = 300, kHeight = 200;
    static constexpr int kDialogWidth = 600, kDialogHeight = 300;
    static constexpr OktRect kPane{16, 16, 232, 232};
    static constexpr OktRect kFindSwatch{206, 316, 226, 376};
    static constexpr OktRect kPaintSwatch{206, 480, 226, 540};
    // Edit: Spot Color… is item 12 (separators 4 and 11).
    static constexpr int kSpotColor = 12;

    static constexpr uint32_t kWhite = 0xFFFFFF, kRed = 0xFF0000;

    // The colour in the middle of item `item` of the window at `origin`.
    uint32_t item_colour(OktPoint origin, OktRect item)
    {
        const ScreenRect r = item_area(origin, item);
        const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
        return shot(ScreenRect{x, y, x + 1, y + 1}).pixels.at(0) & 0xFFFFFF;
    }
    // Whether every pixel of the 3 x 3 around (x, y) of `s` passes `test`.
    template <class Test> static bool around(const Shot& s, int x, int y, Test test)
    {
        for (int v = y - 1; v <= y + 1; ++v)
            for (int u = x - 1; u <= x + 1; ++u)
                if (!s.area.contains(u, v) || !test(s.at(u, v) & 0xFFFFFF))
                    return false;
        return true;
    }
    // Opaque red over white: the compositor and the preview mix by 255 / 256,
    // which leaves white's green and blue a level above 0.
    static bool reddish(uint32_t p)
    {
        return ((p >> 16) & 0xFF) >= 0xFE && ((p >> 8) & 0xFF) <= 1 && (p & 0xFF) <= 1;
    }
    static bool dark(uint32_t p)
    {
        return ((p >> 16) & 0xFF) < 100 && ((p >> 8) & 0xFF) < 100 && (p & 0xFF) < 100;
    }
    // The screen over the canvas against what Spot Color predicts from the
    // canvas before it: red among paper, the canvas itself among dark
    // strokes. The counts of both kinds of pixel checked come back.
    bool shows_spot_of(const Shot& got, const Shot& before, int* paper, int* strokes)
    {
        *paper = *strokes = 0;
        const ScreenRect& r = before.area;
        for (int y = r.top + 1; y + 1 < r.bottom; ++y)
            for (int x = r.left + 1; x + 1 < r.right; ++x) {
                const uint32_t p = got.at(x, y) & 0xFFFFFF;
                if (around(before, x, y, [](uint32_t c) { return c == kWhite; })) {
                    ++*paper;
                    if (!reddish(p))
                        return note(x - r.left, y - r.top, p, kRed);
                } else if (around(before, x, y, dark)) {
                    ++*strokes;
                    if (p != (before.at(x, y) & 0xFFFFFF))
                        return note(x - r.left, y - r.top, p, before.at(x, y));
                }
            }
        return true;
    }
    bool note(int x, int y, uint32_t got, uint32_t want)
    {
        std::ostringstream out;
        out << "pixel " << x << ", " << y << " is " << std::hex << got << ", not " << want;
        last_problem_ = out.str();
        return false;
    }
    std::string last_problem_;
};

TEST_F(SpotColorApp, TheDialogLaysTheSecondColourOverTheCloseAreasAndTheScriptReplaysIt)
{
    ASSERT_TRUE(open_document(kWidth, kHeight, kWhite)) << read_text(log_);
    const ScreenRect canvas = expect_view(ViewPrediction{kWidth, kHeight, 1.0}, "opened");
    ASSERT_EQ(canvas.width(), kWidth);
    // Strokes back and forth over the middle, so that some lie dark.
    for (int pass = 0; pass < 4; ++pass) {
        drag(canvas.left + 60, canvas.top + 90 + pass * 3, canvas.left + 240, canvas.top + 100 + pass * 3,
             16);
        drag(canvas.left + 240, canvas.top + 104 + pass * 3, canvas.left + 60, canvas.top + 94 + pass * 3,
             16);
    }
    const ScreenRect middle{canvas.left + 80, canvas.top + 80, canvas.left + 220, canvas.top + 120};
    ASSERT_TRUE(wait_until([&] { return dark_in(middle) > 20; }, 10)) << "the strokes did not show";
    Shot painted;
    EXPECT_TRUE(settle_canvas(canvas, &painted)) << "the canvas did not settle";

    ASSERT_TRUE(scripts_item(kRecordScript)) << "Record Script";
    ASSERT_TRUE(choose_menu_item(frame_, kEditTitle, kSpotColor, {4, 11})) << "Spot Color…";
    std::optional<OktPoint> dialog;
    ASSERT_TRUE(
        wait_until([&] { return (dialog = framed_window(kDialogWidth, kDialogHeight)).has_value(); }, 10))
        << "the Spot Color dialog did not show";

    // A click on the paper picks white for both colours.
    move_to(frame_, canvas.left + 6, canvas.top + 6);
    button(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(80));
    button(false);
    ASSERT_TRUE(wait_until(
        [&] {
            return item_colour(*dialog, kFindSwatch) == kWhite &&
                   item_colour(*dialog, kPaintSwatch) == kWhite;
        },
        10))
        << "the click on the paper did not pick white";

    // The paint swatch opens the colour chooser: 255, 0, 0.
    const ScreenRect paint = item_area(*dialog, kPaintSwatch);
    move_to(frame_, (paint.left + paint.right) / 2, (paint.top + paint.bottom) / 2);
    button(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(80));
    button(false);
    wait_idle(frame_);
    command_key(frame_, XK_a);
    type_text(frame_, "255");
    key(frame_, XK_Tab);
    type_text(frame_, "0");
    key(frame_, XK_Tab);
    type_text(frame_, "0");
    key(frame_, XK_Return);
    ASSERT_TRUE(wait_until([&] { return item_colour(*dialog, kPaintSwatch) == kRed; }, 10))
        << "the paint swatch did not turn red";
    // The preview turns the paper red: its corner lies on the paper.
    EXPECT_TRUE(wait_until(
        [&] {
            const ScreenRect pane = item_area(*dialog, kPane);
            return reddish(shot(ScreenRect{pane.left, pane.top, pane.left + 1, pane.top + 1}).pixels.at(0));
        },
        10))
        << "the preview does not show the paper red";

    // OK asks whether to make the layer first: Apply.
    key(frame_, XK_Return);
    wait_idle(frame_);
    key(frame_, XK_Return);
    ASSERT_TRUE(wait_until([&] { return !framed_window(kDialogWidth, kDialogHeight); }, 10))
        << "the dialog did not close";
    int paper = 0, strokes = 0;
    Shot spotted;
    EXPECT_TRUE(wait_until(
        [&] {
            spotted = part(settled(), canvas);
            return shows_spot_of(spotted, painted, &paper, &strokes);
        },
        10))
        << "the new layer is not red over the paper: " << last_problem_;
    EXPECT_GT(paper, 10000);
    EXPECT_GT(strokes, 0) << "no stroke lay dark: the strokes went unchecked";
    EXPECT_TRUE(settle_canvas(canvas, &spotted)) << "the canvas did not settle";

    // Stop the recording and name it.
    ASSERT_TRUE(stop_recording_as("spot")) << "Stop Recording";

    ASSERT_TRUE(edit_item(kUndo));
    EXPECT_TRUE(canvas_shows(canvas, painted)) << "Undo did not take the layer away";

    // Playback: the newest script is the last row of the list.
    ASSERT_TRUE(scripts_item(kPlaybackScript)) << "Playback Script…";
    ASSERT_NO_FATAL_FAILURE(play_last_listed_script());
    EXPECT_TRUE(canvas_shows(canvas, spotted)) << "the played script did not give the same pixels";
}

} // namespace
} // namespace program_test
