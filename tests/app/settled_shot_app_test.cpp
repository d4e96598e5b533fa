// A settled shot of the canvas shows the paint alone. The program draws the
// brush outline at the pointer as soon as it is done with a stroke, which may
// be a moment after the release: a shot taken at once must still keep the
// outline out, however the pointer came to the stroke.
#include "tests/app/brush_outline_pointer.h"
#include "tests/app/canvas_fixture.h"

namespace program_test {
namespace settled_shot {

constexpr int kWidth = 400, kHeight = 300;
constexpr int kStrokes = 6, kFirstRow = 30, kRowStep = 45, kFromX = 40, kToX = 200;

class SettledShotApp : public CanvasProgram {
  protected:
    // Pixels of the canvas that differ between two shots of the window.
    int canvas_differences(const Shot& a, const Shot& b) const
    {
        int differing = 0;
        for (int y = content_.top; y < content_.bottom; ++y)
            for (int x = content_.left; x < content_.right; ++x)
                differing += a.at(x, y) != b.at(x, y);
        return differing;
    }
};

// Each stroke is begun straight from off the window, as a person coming from
// a palette does, so that no outline shows yet when the button goes up; the
// shot is then compared with one taken after the pointer has left the
// window, where no outline is drawn.
TEST_F(SettledShotApp, AShotTakenRightAfterAStrokeHoldsNoBrushOutline)
{
    ASSERT_TRUE(open_document(kWidth, kHeight, 0xFFFFFF)) << read_text(log_);
    const ScreenRect canvas = expect_view(ViewPrediction{kWidth, kHeight, 1.0}, "opened");
    ASSERT_EQ(canvas.width(), kWidth);
    const std::vector<uint32_t> outline_cursor = cursor_source_picture(155);
    ASSERT_FALSE(outline_cursor.empty());
    if (shown_cursor_picture(display_).empty())
        GTEST_SKIP() << "the X server has no XFixes cursor image";
    const ScreenRect window = window_area();
    const int away_x = window.right + 40, away_y = window.bottom - 20;
    for (int i = 0; i < kStrokes; ++i) {
        const int y = canvas.top + kFirstRow + i * kRowStep;
        move_to(frame_, away_x, away_y);
        drag(canvas.left + kFromX, y, canvas.left + kToX, y, 12);
        const Shot shot = settled();
        move_to(frame_, away_x, away_y);
        ASSERT_TRUE(wait_until([&] { return shown_cursor_picture(display_) != outline_cursor; }, 5));
        EXPECT_EQ(canvas_differences(shot, still()), 0) << "stroke " << i << ": an outline in the shot";
    }
    EXPECT_EQ(read_text(log_).find("alert"), std::string::npos) << read_text(log_);
}

} // namespace settled_shot
} // namespace program_test
