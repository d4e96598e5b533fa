// Effects > Transform > Scale as a person uses it on a painted layer: 200 %
// typed into dialog 96 doubles the paint about its centre; dragging the
// right side of the frame drawn over the layer widens it by twice the drag
// and heightens it in proportion; each scaling undoes and redoes.
#include "tests/app/fill_flip_fixture.h"

#include <algorithm>
#include <cstdlib>

namespace program_test {
namespace {

class ScaleApp : public FillFlipProgram {
  protected:
    static constexpr int kWidth = 300, kHeight = 200;
    // Transform > 2 Scale; dialog 96's content.
    static constexpr int kScale = 2;
    static constexpr int kDialogWidth = 320, kDialogHeight = 190;

    // The box around the pixels of `canvas` that are not the white paper.
    ScreenRect paint_box(const ScreenRect& canvas)
    {
        const Shot s = part(settled(), canvas);
        ScreenRect box{canvas.right, canvas.bottom, canvas.left, canvas.top};
        for (int y = canvas.top; y < canvas.bottom; ++y)
            for (int x = canvas.left; x < canvas.right; ++x)
                if ((s.at(x, y) & 0xFFFFFF) != 0xFFFFFF) {
                    box.left = std::min(box.left, x);
                    box.top = std::min(box.top, y);
                    box.right = std::max(box.right, x + 1);
                    box.bottom = std::max(box.bottom, y + 1);
                }
        return box;
    }
    bool open_scale_dialog()
    {
        return flip_item(kScale) &&
               wait_until([&] { return framed_window(kDialogWidth, kDialogHeight).has_value(); }, 10);
    }
    // The frame's right side: the rightmost column of the canvas in which
    // at least `least` pixels are black (the frame is drawn by inverting the
    // white paper; its handles invert the line back where they cross it);
    // its x and the middle of its black pixels.
    bool frame_right_side(const ScreenRect& canvas, int least, int* x, int* y)
    {
        const Shot s = shot(canvas);
        for (int column = canvas.right - 1; column >= canvas.left; --column) {
            int count = 0, first = canvas.bottom, last = canvas.top;
            for (int row = canvas.top; row < canvas.bottom; ++row)
                if ((s.at(column, row) & 0xFFFFFF) == 0) {
                    ++count;
                    first = std::min(first, row);
                    last = std::max(last, row);
                }
            if (count >= least) {
                *x = column;
                *y = (first + last) / 2;
                return true;
            }
        }
        return false;
    }
};

TEST_F(ScaleApp, TypedPercentAndTheFrameScaleTheLayerAndUndo)
{
    ASSERT_TRUE(open_document(kWidth, kHeight, 0xFFFFFF)) << read_text(log_);
    const ScreenRect canvas = expect_view(ViewPrediction{kWidth, kHeight, 1.0}, "opened");
    ASSERT_TRUE(layers_item(kNewLayer));
    drag(canvas.left + 125, canvas.top + 100, canvas.left + 175, canvas.top + 100, 10);
    ASSERT_TRUE(wait_until([&] { return dark_in(canvas) > 50; }, 10)) << "the stroke did not show";
    const Shot painted = part(settled(), canvas);
    const ScreenRect before = paint_box(canvas);

    // 200 % typed over the selected 100.0: both fields follow, OK scales.
    ASSERT_TRUE(open_scale_dialog()) << "the Scale dialog did not show";
    settled();
    type_text(frame_, "200");
    key(frame_, XK_Return);
    ASSERT_TRUE(wait_until([&] { return !framed_window(kDialogWidth, kDialogHeight); }, 10));
    ASSERT_TRUE(wait_until([&] { return !(part(settled(), canvas) == painted); }, 10))
        << "the layer did not change";
    const Shot doubled = part(settled(), canvas);
    const ScreenRect after = paint_box(canvas);
    EXPECT_NEAR(after.width(), 2 * before.width(), 6);
    EXPECT_NEAR(after.height(), 2 * before.height(), 6);
    EXPECT_NEAR(after.left + after.right, before.left + before.right, 6) << "the centre moved";
    EXPECT_NEAR(after.top + after.bottom, before.top + before.bottom, 6) << "the centre moved";

    command_key(frame_, XK_z);
    EXPECT_TRUE(canvas_shows(canvas, painted)) << "Undo did not take the scaling back";
    command_key(frame_, XK_y);
    EXPECT_TRUE(canvas_shows(canvas, doubled)) << "Redo did not scale again";

    // The frame over the doubled layer: its right side dragged 20 pixels
    // right widens it by 40 (the left side follows the other way) and
    // heightens it by as much in proportion.
    ASSERT_TRUE(open_scale_dialog());
    int side_x = 0, side_y = 0;
    ASSERT_TRUE(
        wait_until([&] { return frame_right_side(canvas, after.height() / 2, &side_x, &side_y); }, 10))
        << "no frame over the layer";
    EXPECT_NEAR(side_x, after.right - 1, 4) << "the frame does not stand at the layer's right";
    drag(side_x, side_y, side_x + 20, side_y, 10);
    key(frame_, XK_Return);
    ASSERT_TRUE(wait_until([&] { return !framed_window(kDialogWidth, kDialogHeight); }, 10));
    ASSERT_TRUE(wait_until([&] { return !(part(settled(), canvas) == doubled); }, 10))
        << "the frame's drag did not scale";
    const Shot widened = part(settled(), canvas);
    const ScreenRect third = paint_box(canvas);
    const double growth = double(after.width() + 40) / double(after.width());
    EXPECT_NEAR(third.width(), after.width() + 40, 6);
    EXPECT_NEAR(third.height(), after.height() * growth, 6);
    command_key(frame_, XK_z);
    EXPECT_TRUE(canvas_shows(canvas, doubled)) << "Undo did not take the frame's scaling back";
    command_key(frame_, XK_y);
    EXPECT_TRUE(canvas_shows(canvas, widened)) << "Redo did not scale by the frame again";
}

} // namespace
} // namespace program_test
