// Flip Horizontal and Flip Vertical of a painted canvas and Fill, from the
// Effects menu as a person uses them: each flip shows the canvas mirrored
// exactly about the picture's middle (a 300 x 200 document at 100 %, whole
// in its window), Redraw draws it as it stood, and Undo and Redo take it
// back and forth; Fill opens its dialog, OK fills the canvas with the
// current colour as one step, and the pattern, which cannot be laid yet,
// gives a note, changes nothing and leaves no step to undo.
#include "tests/app/fill_flip_fixture.h"

#include <algorithm>

namespace program_test {
namespace {

class FillFlipApp : public FillFlipProgram {
  protected:
    static constexpr int kWidth = 300, kHeight = 200;
    // Dialog 222's content and its four source buttons (the colour, the
    // gradient, the clone source, the pattern); note 2170's and its text.
    static constexpr int kFillDialogWidth = 420, kFillDialogHeight = 232;
    static constexpr OktRect kSourceButtons[4] = {
        {16, 200, 36, 404}, {40, 200, 60, 404}, {64, 200, 84, 404}, {88, 200, 108, 404}};
    // The radio buttons' circles, left of the four sources' names.
    static constexpr OktRect kSourceRadios{16, 200, 108, 216};
};

TEST_F(FillFlipApp, FlipsMirrorThePaintedCanvasAndFillLaysTheColour)
{
    ASSERT_TRUE(open_document(kWidth, kHeight, 0xFFFFFF)) << read_text(log_);
    const ScreenRect canvas = expect_view(ViewPrediction{kWidth, kHeight, 1.0}, "opened");
    ASSERT_EQ(canvas.width(), kWidth);
    ASSERT_EQ(canvas.height(), kHeight);
    // A stroke in the upper left: neither flip leaves it where it was.
    drag(canvas.left + 30, canvas.top + 50, canvas.left + 130, canvas.top + 70, 16);
    const ScreenRect stroke{canvas.left + 50, canvas.top + 40, canvas.left + 110, canvas.top + 80};
    ASSERT_TRUE(wait_until([&] { return dark_in(stroke) > 20; }, 10)) << "the stroke did not show";
    const Shot painted = part(settled(), canvas);
    const Shot across = mirrored(painted, true);
    ASSERT_FALSE(across == painted);

    ASSERT_TRUE(flip_item(kFlipHorizontal));
    EXPECT_TRUE(canvas_shows(canvas, across)) << "Flip Horizontal did not mirror the canvas";
    EXPECT_TRUE(redraw_keeps(canvas)) << "Redraw drew the flipped canvas otherwise";
    ASSERT_TRUE(edit_item(kUndo));
    EXPECT_TRUE(canvas_shows(canvas, painted)) << "Undo did not take the flip back";
    ASSERT_TRUE(edit_item(kRedo));
    EXPECT_TRUE(canvas_shows(canvas, across)) << "Redo did not flip again";

    const Shot both = mirrored(across, false);
    ASSERT_TRUE(flip_item(kFlipVertical));
    EXPECT_TRUE(canvas_shows(canvas, both)) << "Flip Vertical did not mirror the canvas";
    EXPECT_TRUE(redraw_keeps(canvas));
    ASSERT_TRUE(edit_item(kUndo));
    EXPECT_TRUE(canvas_shows(canvas, across));
    ASSERT_TRUE(edit_item(kRedo));
    EXPECT_TRUE(canvas_shows(canvas, both));

    // Fill: the dialog with its four sources; OK, and the note says why
    // nothing was filled.
    ASSERT_TRUE(effects_item(kFill));
    std::optional<OktPoint> dialog;
    ASSERT_TRUE(wait_until(
        [&] { return (dialog = framed_window(kFillDialogWidth, kFillDialogHeight)).has_value(); }, 10))
        << "the Fill dialog did not show";
    settled();
    // Without a clone source document its button is dimmed: grey, not dark.
    for (int source = 0; source < 4; ++source) {
        if (source == 2)
            EXPECT_EQ(dark_in_item(*dialog, kSourceButtons[source]), 0) << "the clone source can be chosen";
        else
            EXPECT_GT(dark_in_item(*dialog, kSourceButtons[source]), 20)
                << "source " << source << " shows no text";
    }
    // A source chosen and the dialog cancelled: opened again, it shows the
    // source it had.
    const ScreenRect radios = item_area(*dialog, kSourceRadios);
    const Shot first = shot(radios);
    click(frame_, dialog->h + kSourceButtons[1].left + 8,
          dialog->v + (kSourceButtons[1].top + kSourceButtons[1].bottom) / 2);
    ASSERT_TRUE(wait_until([&] { return !(shot(radios) == first); }, 5))
        << "choosing the gradient showed nothing";
    key(frame_, XK_Escape);
    ASSERT_TRUE(wait_until([&] { return !framed_window(kFillDialogWidth, kFillDialogHeight); }, 5));
    ASSERT_TRUE(effects_item(kFill));
    ASSERT_TRUE(wait_until(
        [&] { return (dialog = framed_window(kFillDialogWidth, kFillDialogHeight)).has_value(); }, 10));
    EXPECT_TRUE(wait_until([&] { return shot(item_area(*dialog, kSourceRadios)) == first; }, 5))
        << "Cancel kept the chosen source";
    // OK fills the whole canvas (nothing is selected) with the current
    // colour: the stroke is gone under one colour that is not the paper.
    key(frame_, XK_Return);
    const auto filled = [&] {
        const Shot now = part(settled(), canvas);
        const auto one = now.pixels.front();
        return (one & 0xFFFFFF) != 0xFFFFFF &&
               std::all_of(now.pixels.begin(), now.pixels.end(), [&](auto p) { return p == one; });
    };
    ASSERT_TRUE(wait_until(filled, 10)) << "OK did not fill the canvas with one colour";
    Shot after_fill;
    ASSERT_TRUE(settle_canvas(canvas, &after_fill)) << "the filled canvas did not settle";
    // The black canvas under the Edit menu would pass for its highlight, so
    // Undo and Redo go by their keys here.
    command_key(frame_, XK_z);
    EXPECT_TRUE(canvas_shows(canvas, both)) << "Undo did not take the fill back in one step";
    command_key(frame_, XK_y);
    EXPECT_TRUE(canvas_shows(canvas, after_fill)) << "Redo did not fill again";

    // The fourth source is the current weave, a first start's black and
    // white twill: OK lays it over the colour as one step.
    ASSERT_TRUE(effects_item(kFill));
    ASSERT_TRUE(wait_until(
        [&] { return (dialog = framed_window(kFillDialogWidth, kFillDialogHeight)).has_value(); }, 10));
    settled();
    const Shot before_weave = shot(item_area(*dialog, kSourceRadios));
    click(frame_, dialog->h + kSourceButtons[3].left + 8,
          dialog->v + (kSourceButtons[3].top + kSourceButtons[3].bottom) / 2);
    ASSERT_TRUE(wait_until([&] { return !(shot(item_area(*dialog, kSourceRadios)) == before_weave); }, 5))
        << "choosing the weave showed nothing";
    key(frame_, XK_Return);
    const auto woven = [&] {
        const Shot now = part(settled(), canvas);
        const auto count = [&](uint32_t colour) {
            return std::count_if(now.pixels.begin(), now.pixels.end(),
                                 [&](auto p) { return (p & 0xFFFFFF) == colour; });
        };
        const auto size = std::ptrdiff_t(now.pixels.size());
        return count(0x000000) > size / 8 && count(0xFFFFFF) > size / 8;
    };
    ASSERT_TRUE(wait_until(woven, 10)) << "OK did not lay the black and white weave";
    command_key(frame_, XK_z);
    EXPECT_TRUE(canvas_shows(canvas, after_fill)) << "Undo did not take the weave back in one step";
}

} // namespace
} // namespace program_test
