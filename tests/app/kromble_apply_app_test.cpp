// The colour formula as a person applies it: over a canvas of one brown, the
// key "n" opens the formula editor; option-clicks on red, the assignment and
// green in the palette lists append "red = green"; OK applies it, so every
// canvas pixel shows its green level in red as well (0x7A3A1A becomes
// 0x3A3A1A), a fresh redraw agrees, and Undo brings the brown back.
#include <chrono>
#include <thread>

#include "tests/app/fill_flip_fixture.h"

namespace program_test {
namespace {

class KrombleApplyApp : public FillFlipProgram {
  protected:
    static constexpr int kEditorWidth = 700, kEditorHeight = 470;
    // The editor's items: palette list 0 (channels: red, green, ...), list 1
    // (operators: the assignment first), the formula line and OK.
    static constexpr OktRect kChannelsList{30, 12, 223, 124};
    static constexpr OktRect kOperatorsList{30, 148, 223, 260};
    static constexpr OktRect kFormulaLine{236, 12, 274, 688};
    static constexpr OktRect kOk{428, 604, 448, 684};
    static constexpr int kRowHeight = 12;
    static constexpr uint32_t kPaper = 0x7A3A1A;
    static constexpr uint32_t kRedIsGreen = 0x3A3A1A;

    // An option-click on row `row` of palette list `list`: the token goes to
    // the end of the formula without a drag.
    void option_click_row(OktPoint editor, OktRect list, int row)
    {
        const ScreenRect r = item_area(editor, list);
        hold_key(XK_Alt_L, true);
        move_to(frame_, r.left + 20, r.top + row * kRowHeight + kRowHeight / 2);
        button(true);
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        button(false);
        hold_key(XK_Alt_L, false);
        wait_idle(frame_);
    }
    static bool all_of_colour(const Shot& s, uint32_t colour)
    {
        for (uint32_t p : s.pixels)
            if ((p & 0xFFFFFF) != colour)
                return false;
        return !s.pixels.empty();
    }
};

TEST_F(KrombleApplyApp, TheKeyNAppliesRedEqualsGreenAndUndoTakesItBack)
{
    ASSERT_TRUE(open_document(300, 200, kPaper)) << read_text(log_);
    const ScreenRect canvas = expect_view(ViewPrediction{300, 200, 1.0}, "opened");
    Shot paper;
    ASSERT_TRUE(settle_canvas(canvas, &paper)) << "the canvas did not settle";
    ASSERT_TRUE(all_of_colour(paper, kPaper)) << "the canvas does not show its paper";

    key(frame_, XK_n);
    std::optional<OktPoint> editor;
    ASSERT_TRUE(
        wait_until([&] { return (editor = framed_window(kEditorWidth, kEditorHeight)).has_value(); }, 10))
        << "the formula editor did not open";
    const int empty_line = dark_in_item(*editor, kFormulaLine);
    option_click_row(*editor, kChannelsList, 0);
    option_click_row(*editor, kOperatorsList, 0);
    option_click_row(*editor, kChannelsList, 1);
    EXPECT_TRUE(wait_until([&] { return dark_in_item(*editor, kFormulaLine) > empty_line; }, 5))
        << "the formula line shows no tokens";

    press_item(*editor, kOk);
    ASSERT_TRUE(wait_until([&] { return !framed_window(kEditorWidth, kEditorHeight); }, 10))
        << "OK did not close the editor";
    EXPECT_TRUE(wait_until([&] { return all_of_colour(part(still(), canvas), kRedIsGreen); }, 10))
        << "the canvas does not show red = green";
    EXPECT_TRUE(redraw_keeps(canvas)) << "a fresh redraw differs from the view after the formula";

    command_key(frame_, XK_z);
    EXPECT_TRUE(canvas_shows(canvas, paper)) << "Undo did not bring the paper back";
}

} // namespace
} // namespace program_test
