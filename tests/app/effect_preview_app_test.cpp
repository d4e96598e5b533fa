// The effect preview pane of the Fill dialog, as a person uses it: over a
// painted 300 x 200 canvas at 100 %, whole in its window, the pane (160 x
// 160, item 8 of dialog 222) previews the colour fill; with the weave it
// shows the part of the canvas centred on the picture exactly as the view
// showed the canvas once OK laid the weave; dragging the pane moves the
// picture with the hand, and past the edge it stops there. Escape closes
// the dialog and leaves the canvas as it was.
#include "tests/app/fill_flip_fixture.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>

namespace program_test {
namespace {

class EffectPreviewApp : public FillFlipProgram {
  protected:
    static constexpr int kWidth = 300, kHeight = 200;
    static constexpr int kFillDialogWidth = 420, kFillDialogHeight = 232;
    static constexpr OktRect kPane{16, 16, 176, 176};
    static constexpr int kPaneSide = 160;
    // The weave's source button (its label says "Pattern").
    static constexpr OktRect kWeaveButton{88, 200, 108, 404};

    std::optional<OktPoint> open_fill_dialog()
    {
        std::optional<OktPoint> dialog;
        if (effects_item(kFill))
            (void)wait_until(
                [&] { return (dialog = framed_window(kFillDialogWidth, kFillDialogHeight)).has_value(); },
                10);
        return dialog;
    }
    void choose_weave(const OktPoint& dialog)
    {
        click(frame_, dialog.h + kWeaveButton.left + 8,
              dialog.v + (kWeaveButton.top + kWeaveButton.bottom) / 2);
    }

    // The canvas's part under a pane window at offsets (h, v), as the view
    // showed it.
    static Shot canvas_window(const Shot& canvas, int h, int v)
    {
        const ScreenRect& c = canvas.area;
        Shot out =
            part(canvas, ScreenRect{c.left + h, c.top + v, c.left + h + kPaneSide, c.top + v + kPaneSide});
        return out;
    }
    // The same pixels, wherever on the screen each was taken.
    static bool same_pixels(const Shot& a, const Shot& b) { return a.pixels == b.pixels; }
};

TEST_F(EffectPreviewApp, ThePaneShowsTheCanvasAndFollowsTheHand)
{
    ASSERT_TRUE(open_document(kWidth, kHeight, 0xFFFFFF)) << read_text(log_);
    const ScreenRect canvas = expect_view(ViewPrediction{kWidth, kHeight, 1.0}, "opened");
    ASSERT_EQ(canvas.width(), kWidth);
    ASSERT_EQ(canvas.height(), kHeight);
    // Two strokes that no shift of the pane maps onto themselves.
    drag(canvas.left + 20, canvas.top + 30, canvas.left + 280, canvas.top + 60, 16);
    drag(canvas.left + 150, canvas.top + 20, canvas.left + 120, canvas.top + 190, 16);
    const ScreenRect middle{canvas.left + 110, canvas.top + 40, canvas.left + 160, canvas.top + 80};
    ASSERT_TRUE(wait_until([&] { return dark_in(middle) > 20; }, 10)) << "the strokes did not show";
    const Shot painted = part(settled(), canvas);

    std::optional<OktPoint> dialog = open_fill_dialog();
    ASSERT_TRUE(dialog) << "the Fill dialog did not show";
    const ScreenRect pane = item_area(*dialog, kPane);
    // The colour at full opacity: the pane previews one colour all over.
    EXPECT_TRUE(wait_until(
        [&] {
            const Shot now = shot(pane);
            const auto first = now.pixels.front();
            return (first & 0xFFFFFF) != 0xFFFFFF &&
                   std::all_of(now.pixels.begin(), now.pixels.end(), [&](auto p) { return p == first; });
        },
        10))
        << "the pane does not preview the colour fill";
    // The weave laid for real, kept and taken back: what the pane previews.
    choose_weave(*dialog);
    wait_idle(frame_);
    key(frame_, XK_Return);
    ASSERT_TRUE(wait_until([&] { return !(part(settled(), canvas) == painted); }, 10)) << "OK laid no weave";
    Shot woven_canvas;
    ASSERT_TRUE(settle_canvas(canvas, &woven_canvas)) << "the woven canvas did not settle";
    command_key(frame_, XK_z);
    ASSERT_TRUE(canvas_shows(canvas, painted)) << "Undo did not take the weave back";

    dialog = open_fill_dialog();
    ASSERT_TRUE(dialog) << "the Fill dialog did not show again";
    choose_weave(*dialog);
    // The pane starts centred on the picture: offsets 300 / 2 - 80 and
    // 200 / 2 - 80.
    Shot expected = canvas_window(woven_canvas, 70, 20);
    EXPECT_TRUE(wait_until([&] { return same_pixels(shot(pane), expected); }, 10))
        << "the pane does not show the middle of the woven canvas";

    // Left by 40 and up by 10: the picture follows the hand.
    const int h = pane.left + 80, v = pane.top + 80;
    drag(h, v, h - 40, v - 10, 8);
    expected = canvas_window(woven_canvas, 110, 30);
    EXPECT_TRUE(wait_until([&] { return same_pixels(shot(pane), expected); }, 10))
        << "the pane did not follow the drag";
    // Right by 200 and down by 100: the window stops at the left and top edges.
    drag(h, v, h + 200, v + 100, 8);
    expected = canvas_window(woven_canvas, 0, 0);
    EXPECT_TRUE(wait_until([&] { return same_pixels(shot(pane), expected); }, 10))
        << "the pane went past the picture's edge";

    key(frame_, XK_Escape);
    ASSERT_TRUE(wait_until([&] { return !framed_window(kFillDialogWidth, kFillDialogHeight); }, 5));
    EXPECT_TRUE(canvas_shows(canvas, painted)) << "the preview changed the canvas";
}

} // namespace
} // namespace program_test
