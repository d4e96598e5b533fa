// The selection commands through a person's hands: the Invert shortcut on a
// canvas with nothing selected selects all of it (the marquee runs round the
// canvas) and paint lands; Invert again selects nothing and paint no longer
// lands; each with Undo and Redo. Deselect and Reselect take the marquee
// away and bring it back; Hide Marquee hides it and its item then says
// otherwise. With the rectangle selection tool and nothing selected a click
// does nothing, and a drag selects: the marquee runs again, and no note
// comes.
#include "tests/app/selection_fixture.h"

namespace program_test {
namespace {

class SelectionCommandsApp : public SelectionProgram {
  protected:
    static constexpr int kWidth = 300, kHeight = 200;
    static constexpr uint32_t kPaper = 0xF0E8D8;
    static constexpr int kFrom = 40, kTo = 260;

    void paint_stroke(const ScreenRect& canvas, int row)
    {
        drag(canvas.left + kFrom, canvas.top + row, canvas.left + kTo, canvas.top + row, 16);
        move_to(frame_, content_.left + 20, std::max(content_.top - 10, 0));
    }
    static ScreenRect around(const ScreenRect& canvas, int row)
    {
        return ScreenRect{canvas.left + kFrom + 20, canvas.top + row - 6, canvas.left + kTo - 20,
                          canvas.top + row + 7};
    }
    int dark_now(const ScreenRect& r) { return dark_pixels(shot(r), r); }
    bool shows_paint(const ScreenRect& r)
    {
        return wait_until([&] { return dark_now(r) > 20; }, 10);
    }
};

TEST_F(SelectionCommandsApp, InvertDeselectReselectHideAndTheRectangleTool)
{
    ASSERT_TRUE(open_document(kWidth, kHeight, kPaper)) << read_text(log_);
    const ScreenRect canvas = expect_view(ViewPrediction{kWidth, kHeight, 1.0}, "opened");
    ASSERT_FALSE(ants_shown(canvas));

    // Nothing selected, inverted: all of it, and paint lands.
    command_shift_key(XK_i);
    ASSERT_TRUE(wait_ants(canvas, true)) << "no marquee round the canvas";
    paint_stroke(canvas, 60);
    EXPECT_TRUE(shows_paint(around(canvas, 60))) << "paint inside the selection did not land";

    // Invert again: nothing is selected, the ants go; undo and redo.
    ASSERT_TRUE(select_item(kInvert));
    EXPECT_TRUE(wait_ants(canvas, false));
    ASSERT_TRUE(edit_item(kUndo));
    EXPECT_TRUE(wait_ants(canvas, true)) << "undo did not give the selection back";
    ASSERT_TRUE(edit_item(kRedo));
    EXPECT_TRUE(wait_ants(canvas, false)) << "redo did not invert again";
    // Painting outside the selection (everywhere now) leaves the canvas alone.
    const ScreenRect second = around(canvas, 120);
    paint_stroke(canvas, 120);
    const Shot unpainted = still();
    EXPECT_EQ(dark_pixels(unpainted, second), 0) << "paint landed outside the selection";
    // The stroke and the inversion undone: everything selected, paint lands.
    ASSERT_TRUE(edit_item(kUndo));
    ASSERT_TRUE(edit_item(kUndo));
    ASSERT_TRUE(wait_ants(canvas, true));
    paint_stroke(canvas, 120);
    EXPECT_TRUE(shows_paint(second));

    // Deselect and Reselect; neither is a step, so Undo and Redo take the
    // last stroke away and back and leave the selection as it is.
    ASSERT_TRUE(select_item(kSelectNone));
    EXPECT_TRUE(wait_ants(canvas, false)) << "Deselect left the marquee";
    ASSERT_TRUE(select_item(kReselect));
    EXPECT_TRUE(wait_ants(canvas, true)) << "Reselect did not bring the marquee back";
    ASSERT_TRUE(edit_item(kUndo));
    EXPECT_TRUE(wait_until([&] { return dark_now(second) == 0; }, 10)) << "undo kept the stroke";
    EXPECT_TRUE(wait_ants(canvas, true));
    ASSERT_TRUE(edit_item(kRedo));
    EXPECT_TRUE(shows_paint(second));
    EXPECT_TRUE(wait_ants(canvas, true));

    // Hide Marquee: the ants go and the item says something else; chosen
    // again, both come back as they were.
    const std::vector<unsigned long> hide_text = select_item_pixels(kMarqueeItem);
    ASSERT_TRUE(select_item(kMarqueeItem));
    EXPECT_TRUE(wait_ants(canvas, false)) << "Hide Marquee left the marquee";
    const std::vector<unsigned long> show_text = select_item_pixels(kMarqueeItem);
    EXPECT_NE(show_text, hide_text) << "the item's text did not change";
    ASSERT_TRUE(select_item(kMarqueeItem));
    EXPECT_TRUE(wait_ants(canvas, true));
    EXPECT_EQ(select_item_pixels(kMarqueeItem), hide_text);

    // The rectangle selection tool with nothing selected: a click selects
    // nothing and says nothing; a drag selects the rectangle: the ants come,
    // and no note covers the middle of the screen.
    ASSERT_TRUE(select_item(kSelectNone));
    ASSERT_TRUE(wait_ants(canvas, false));
    key(frame_, XK_r);
    const ScreenRect middle{600, 480, 680, 540};
    const Shot before_note = shot(middle);
    click(frame_, canvas.left + 100, canvas.top + 100);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(shot(middle) == before_note) << "a click said something";
    drag(canvas.left + 50, canvas.top + 50, canvas.left + 150, canvas.top + 120);
    // The ants run down the rectangle's left side, and none along the canvas's.
    const ScreenRect side{canvas.left + 48, canvas.top + 65, canvas.left + 53, canvas.top + 105};
    const auto ants_on_side = [&] {
        const Shot s = shot(side);
        return std::count_if(s.pixels.begin(), s.pixels.end(), [&](uint32_t p) { return p != kPaper; }) >= 8;
    };
    EXPECT_TRUE(wait_until(ants_on_side, 10)) << "the drag selected nothing";
    EXPECT_FALSE(ants_shown(canvas));
    EXPECT_TRUE(shot(middle) == before_note) << "the drag brought a note";
    quit_without_saving();
}

} // namespace
} // namespace program_test
