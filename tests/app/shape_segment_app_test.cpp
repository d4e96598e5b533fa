// A segment pulled with the shape selection tool, through a person's hands,
// each check worked out from the drag alone: the Rectangle tool drags a
// rectangle from (20, 30) to (120, 80) (black over (20, 30)-(121, 81)), and
// Shape Selection, pressed on the middle of its top side and pulled 20
// pixels up, moves that side whole with both its corners, as a straight
// segment moves: black then reaches from y 10. Undo gives the rectangle
// back and Redo the taller one; the recorded script, played after an Undo,
// pulls the side again.
#include <chrono>
#include <thread>

#include "tests/app/fill_flip_fixture.h"

namespace program_test {
namespace shape_segment_app {

class ShapeSegmentProgram : public FillFlipProgram {
  protected:
    static constexpr uint32_t kPaper = 0xC08040, kBlack = 0x000000;

    int at_x(int x) const { return canvas_.left + x; }
    int at_y(int y) const { return canvas_.top + y; }

    // A press at canvas point (x0, y0) after the pointer rested there, moves
    // in steps to (x1, y1), a rest and the release.
    void pull(int x0, int y0, int x1, int y1)
    {
        move_to(frame_, at_x(x0), at_y(y0));
        wait_idle(frame_);
        button(true);
        for (int i = 1; i <= 8; ++i) {
            move_to(frame_, at_x(x0 + (x1 - x0) * i / 8), at_y(y0 + (y1 - y0) * i / 8));
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        button(false);
        wait_idle(frame_);
    }
    // The box from (20, top) to (121, 81) black, looked at 2 pixels in from
    // its edges (the outline and the anchor marks may show on them), paper
    // 2 pixels out of its sides and over the band above it.
    bool shows_box(int top)
    {
        return wait_until(
            [&] {
                move_to(frame_, at_x(300), at_y(250));
                const Shot s = shot(canvas_);
                const auto is = [&](int x, int y, uint32_t want) { return s.at(at_x(x), at_y(y)) == want; };
                for (int y = top + 2; y < 79; ++y)
                    for (int x = 22; x < 119; ++x)
                        if (!is(x, y, kBlack))
                            return false;
                for (int y = 4; y < top - 2; ++y)
                    for (int x = 22; x < 119; x += 4)
                        if (!is(x, y, kPaper))
                            return false;
                for (int y = top + 2; y < 79; y += 4)
                    if (!is(17, y, kPaper) || !is(123, y, kPaper))
                        return false;
                return true;
            },
            10);
    }

    ScreenRect canvas_;
};

TEST_F(ShapeSegmentProgram, ShapeSelectionPullsASideUndoRedoAndTheScriptReplaysIt)
{
    ASSERT_TRUE(open_document(400, 300, kPaper)) << read_text(log_);
    ASSERT_TRUE(wait_until([&] { return find_canvas_by_paper(400, 300, &canvas_); }, 10));
    key(frame_, XK_i);
    wait_idle(frame_);
    pull(20, 30, 120, 80);
    ASSERT_TRUE(shows_box(30)) << "the rectangle is not where it was dragged";

    key(frame_, XK_h);
    wait_idle(frame_);
    ASSERT_TRUE(scripts_item(kRecordScript)) << "Record Script";
    wait_idle(frame_);
    pull(70, 30, 70, 10);
    EXPECT_TRUE(shows_box(10)) << "the top side did not move up with its corners";
    ASSERT_TRUE(stop_recording_as("segment")) << "Stop Recording";

    ASSERT_TRUE(edit_item(kUndo));
    EXPECT_TRUE(shows_box(30)) << "Undo did not give the rectangle back";
    ASSERT_TRUE(edit_item(kRedo));
    EXPECT_TRUE(shows_box(10)) << "Redo did not pull the side again";
    ASSERT_TRUE(edit_item(kUndo));
    ASSERT_TRUE(shows_box(30));

    ASSERT_TRUE(scripts_item(kPlaybackScript)) << "Playback Script";
    play_last_listed_script();
    EXPECT_TRUE(shows_box(10)) << "the script did not pull the side" << read_text(log_);
}

} // namespace shape_segment_app
} // namespace program_test
