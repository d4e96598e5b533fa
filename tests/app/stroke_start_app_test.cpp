// A stroke begun while the program is busy: the press and the first moves
// wait unread in the connection while the program is stopped, and are read
// together once it goes on. The stroke still starts where the button went
// down and follows the moves that waited, not only the pointer's last place.
#include <signal.h>

#include "tests/app/canvas_fixture.h"

namespace program_test {
namespace {

class StrokeStartApp : public CanvasProgram {
  protected:
    static constexpr int kWidth = 400, kHeight = 300;
    // The press, in picture pixels; the moves that wait go straight down
    // from it by kDown each, the later ones to the right along the last row.
    static constexpr int kPressX = 100, kPressY = 80, kWaiting = 3, kDown = 25, kRight = 12, kRightStep = 15;
    // The start brush is a spray of radius 15: along the path a box of 11
    // pixels holds a drop, but its first drops are few, so at the press
    // only a box of its radius surely holds one.
    static constexpr int kNear = 5, kRadius = 15;

    // Whether dark paint lies within `reach` of (x, y), in screen pixels.
    static bool painted_near(const Shot& s, int x, int y, int reach = kNear)
    {
        return dark_pixels(s, ScreenRect{x - reach, y - reach, x + reach + 1, y + reach + 1}) > 0;
    }
};

TEST_F(StrokeStartApp, AStrokeBegunWhileTheProgramIsBusyStartsAtThePress)
{
    ASSERT_TRUE(open_document(kWidth, kHeight, 0xFFFFFF)) << read_text(log_);
    const ScreenRect canvas = expect_view(ViewPrediction{kWidth, kHeight, 1.0}, "opened");
    const int x0 = canvas.left + kPressX, y0 = canvas.top + kPressY;

    move_to(frame_, x0, y0);
    ASSERT_EQ(kill(pid_, SIGSTOP), 0);
    button(true);
    for (int i = 1; i <= kWaiting; ++i)
        move_to(frame_, x0, y0 + i * kDown);
    ASSERT_EQ(kill(pid_, SIGCONT), 0);
    const int y1 = y0 + kWaiting * kDown;
    for (int i = 1; i <= kRight; ++i) {
        move_to(frame_, x0 + i * kRightStep, y1);
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
    }
    button(false);

    // The end of the path shows once the stroke is painted; then its start
    // and the way down that waited must show too.
    const int x1 = x0 + kRight * kRightStep;
    ASSERT_TRUE(wait_until([&] { return painted_near(settled(), x1 - 2 * kRightStep, y1); }, 10))
        << "the stroke was not painted";
    const Shot s = settled();
    EXPECT_TRUE(painted_near(s, x0, y0, kRadius)) << "the stroke does not start at the press";
    for (int i = 1; i < kWaiting; ++i)
        EXPECT_TRUE(painted_near(s, x0, y0 + i * kDown)) << "the move " << i << " that waited is missing";
    EXPECT_EQ(read_text(log_).find("alert"), std::string::npos) << read_text(log_);
}

} // namespace
} // namespace program_test
