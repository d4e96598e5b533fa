// Repaints as a person sees them: a 2000 x 1500 document of one colour at
// 40 %, so that the picture's edges show, then after each of a dialog
// closing over it, scrolling by the arrows, by the grabber and by the scroll
// bars' troughs and thumb, and zooming in and out, the window shows what the
// view transform predicts and what View > Redraw draws afresh; Redraw itself
// is first shown to draw the whole window again. The zoom field shows the
// zoom and takes a typed one.
#include <X11/Xutil.h>

#include <optional>

#include "tests/app/fill_flip_fixture.h"

namespace program_test {
namespace {

constexpr int kRepaintWidth = 2000, kRepaintHeight = 1500;
constexpr uint32_t kRepaintPaper = 0x3366CC;

class RepaintScreen : public FillFlipProgram {
  protected:
    // Picks the pattern in the Fill dialog (dialog 222, 420 x 232): its
    // button is its fourth source, at (88, 200) to (108, 404) of the
    // content. The screen once the choice shows.
    // The window as it stands is what Redraw draws afresh.
    void expect_repaint_equals_redraw(const std::string& what)
    {
        const Shot repainted = settled();
        ASSERT_TRUE(choose_view_item(kRedraw)) << what;
        EXPECT_TRUE(wait_until([&] { return settled() == repainted; }, 3))
            << what << ": Redraw drew the window otherwise than it stood";
    }
    // The view as predicted, and as Redraw draws it.
    ScreenRect expect_repaint(const ViewPrediction& view, const std::string& what)
    {
        const ScreenRect shown = expect_view(view, what);
        expect_repaint_equals_redraw(what);
        return shown;
    }
    void click_times(int x, int y, int times)
    {
        for (int i = 0; i < times; ++i)
            click(frame_, x, y);
    }
    // The scroll bars' parts (the arrows are as long as the bar is thick).
    int horizontal_bar_y() const { return content_.bottom + kBar / 2; }
    int vertical_bar_x() const { return content_.right + kBar / 2; }
    int left_arrow_x() const { return content_.left + kHorizontalBarLeft + kBar / 2; }
    int right_arrow_x() const { return content_.right - kBar / 2 - 1; }
    int up_arrow_y() const { return content_.top + kVerticalBarTop + kBar / 2; }
    int down_arrow_y() const { return content_.bottom - kBar / 2 - 1; }
    ScreenRect title_bar() const
    {
        return ScreenRect{content_.left, content_.top - 18, content_.right, content_.top - 2};
    }
};

TEST_F(RepaintScreen, EveryRepaintEqualsAFreshRedraw)
{
    ASSERT_TRUE(open_document(kRepaintWidth, kRepaintHeight, kRepaintPaper)) << read_text(log_);
    // The window opens fitted: 2000 x 1500 at 50 %.
    expect_view(ViewPrediction{kRepaintWidth, kRepaintHeight, 0.5}, "opened");
    const Shot at_half = settled();
    const Shot title_at_half = part(at_half, title_bar());
    const Shot field_at_half = part(at_half, zoom_field());
    EXPECT_GT(dark_pixels(at_half, zoom_field()), 20) << "the zoom field shows no text";

    // The zoom field takes 40: the canvas, the title and the field follow.
    type_zoom("40");
    const double zoom = zoom_for_typed_percent(40);
    const ViewPrediction centred{kRepaintWidth, kRepaintHeight, zoom};
    expect_view(centred, "40% typed");
    const Shot at_40 = settled();
    EXPECT_FALSE(part(at_40, title_bar()) == title_at_half) << "the title kept its zoom";
    EXPECT_FALSE(part(at_40, zoom_field()) == field_at_half) << "the zoom field kept its text";
    EXPECT_GT(dark_pixels(at_40, zoom_field()), 20) << "the zoom field shows no text";

    // Redraw draws the whole window again: what was painted over it by
    // another hand goes.
    {
        GC gc = XCreateGC(display_, frame_, 0, nullptr);
        XSetForeground(display_, gc, 0xFF00FF);
        XFillRectangle(display_, frame_, gc, content_.left, content_.top, unsigned(content_.width() + kBar),
                       unsigned(content_.height() + kBar));
        XFreeGC(display_, gc);
        XSync(display_, False);
        ASSERT_FALSE(settled() == at_40);
        ASSERT_TRUE(choose_view_item(kRedraw));
        EXPECT_TRUE(wait_until([&] { return settled() == at_40; }, 5)) << "Redraw left some of the window";
    }

    // Dialogs closing over the canvas: Save As, then New, each cancelled.
    ASSERT_TRUE(choose_menu_item(frame_, 1, kFileSaveAs, kFileSeparators));
    ASSERT_TRUE(wait_until([&] { return !(settled() == at_40); }, 5)) << "no Save As dialog";
    key(frame_, XK_Escape);
    EXPECT_TRUE(wait_until([&] { return settled() == at_40; }, 5)) << "Save As left its dialog's area";
    command_key(frame_, XK_n);
    ASSERT_TRUE(wait_until([&] { return !(settled() == at_40); }, 5)) << "no New dialog";
    key(frame_, XK_Escape);
    EXPECT_TRUE(wait_until([&] { return settled() == at_40; }, 5)) << "New left its dialog's area";
    expect_repaint_equals_redraw("after the dialogs");

    // The arrows: 8 pixels a click, the picture moving the other way.
    click_times(right_arrow_x(), horizontal_bar_y(), 3);
    expect_repaint({kRepaintWidth, kRepaintHeight, zoom, 0.0, -3 * kArrowStep, 0}, "right arrow");
    click_times(vertical_bar_x(), down_arrow_y(), 3);
    expect_repaint({kRepaintWidth, kRepaintHeight, zoom, 0.0, -3 * kArrowStep, -3 * kArrowStep},
                   "down arrow");
    click_times(left_arrow_x(), horizontal_bar_y(), 3);
    expect_repaint({kRepaintWidth, kRepaintHeight, zoom, 0.0, 0, -3 * kArrowStep}, "left arrow");
    click_times(vertical_bar_x(), up_arrow_y(), 3);
    expect_repaint(centred, "up arrow");

    // The grabber: the picture follows the hand, and back.
    const int cx = content_.left + content_.width() / 2, cy = content_.top + content_.height() / 2;
    hold_key(XK_space, true);
    drag(cx, cy, cx + 60, cy + 40);
    hold_key(XK_space, false);
    expect_repaint({kRepaintWidth, kRepaintHeight, zoom, 0.0, 60, 40}, "grabbed");
    hold_key(XK_space, true);
    drag(cx + 60, cy + 40, cx, cy);
    hold_key(XK_space, false);
    expect_repaint(centred, "grabbed back");

    // The troughs: half the content a click, and back.
    const int half_width = content_.width() / 2, half_height = content_.height() / 2;
    click(frame_, content_.right - kBar - 10, horizontal_bar_y());
    expect_repaint({kRepaintWidth, kRepaintHeight, zoom, 0.0, -half_width, 0}, "horizontal trough");
    click(frame_, left_arrow_x() + kBar + 10, horizontal_bar_y());
    expect_repaint(centred, "horizontal trough back");
    click(frame_, vertical_bar_x(), content_.bottom - kBar - 10);
    expect_repaint({kRepaintWidth, kRepaintHeight, zoom, 0.0, 0, -half_height}, "vertical trough");
    click(frame_, vertical_bar_x(), up_arrow_y() + kBar + 10);
    expect_repaint(centred, "vertical trough back");

    // Zooming in and out through the View menu: a ninth more, a tenth less
    // (of the 16.16 scale), about the window's centre.
    const auto scale = int64_t(std::lround(zoom * 65536.0));
    const double zoomed_in = stored_zoom(scale * 10 / 9);
    ASSERT_TRUE(choose_view_item(kZoomIn));
    expect_repaint({kRepaintWidth, kRepaintHeight, zoomed_in}, "zoom in");
    const double zoomed_out = stored_zoom(int64_t(std::lround(zoomed_in * 65536.0)) * 9 / 10);
    ASSERT_TRUE(choose_view_item(kZoomOut));
    expect_repaint({kRepaintWidth, kRepaintHeight, zoomed_out}, "zoom out");

    // The horizontal thumb dragged 40 pixels: the view moves by the value
    // the thumb's new place stands for, the picture still whole and straight.
    const ScreenRect before = expect_view({kRepaintWidth, kRepaintHeight, zoomed_out}, "before the thumb");
    const int bar_left = content_.left + kHorizontalBarLeft, bar_length = content_.right - bar_left;
    const int travel = bar_length - 3 * kBar; // the track less the square thumb
    const int thumb_x = bar_left + kBar + travel / 2 + kBar / 2;
    drag(thumb_x, horizontal_bar_y(), thumb_x + 40, horizontal_bar_y());
    Shot moved = settled();
    ScreenRect shown;
    std::string problem;
    // The canvas moved left, by about 40 x (scrollable range / travel) pixels.
    ASSERT_TRUE(wait_until(
        [&] {
            moved = settled();
            ScreenRect paper;
            view_shows(moved, ViewPrediction{kRepaintWidth, kRepaintHeight, zoomed_out}, &paper, &problem);
            shown = paper;
            return shown.left < before.left;
        },
        5));
    const int range = (kRepaintWidth * zoomed_out + 2 * (content_.width() * 4 / 5)) - content_.width();
    EXPECT_NEAR(before.left - shown.left, 40.0 * range / travel, 3.0);
    expect_repaint({kRepaintWidth, kRepaintHeight, zoomed_out, 0.0, shown.left - before.left, 0}, "thumb");

    // 50 typed: the title and the field show what they showed at 50 %.
    type_zoom("50");
    expect_view(ViewPrediction{kRepaintWidth, kRepaintHeight, zoom_for_typed_percent(50), 0.0,
                               int(std::lround((shown.left - before.left) * 0.5 / zoomed_out)), 0},
                "50% typed");
    const Shot back_at_half = settled();
    EXPECT_TRUE(part(back_at_half, title_bar()) == title_at_half) << "the title does not say 50%";
    EXPECT_TRUE(part(back_at_half, zoom_field()) == field_at_half) << "the zoom field does not say 50%";
    quit();
}

// An alert closing over a window's scroll bars and bottom bar: a 640 x 480
// document's window has its bottom right corner under the middle of the
// screen, where the note shows that the key "N" (the colour formula over
// every frame of a movie, which is not available yet) gives.
TEST_F(RepaintScreen, AnAlertClosingOverTheScrollBarsLeavesTheWindowAsItStood)
{
    ASSERT_TRUE(open_document(640, 480, kRepaintPaper)) << read_text(log_);
    const Shot before = settled();
    const ScreenRect vertical_bar{content_.right, content_.top, content_.right + kBar, content_.bottom};
    const ScreenRect bottom_bar{content_.left, content_.bottom, content_.right, content_.bottom + kBar};
    hold_key(XK_Shift_L, true);
    key(frame_, XK_n);
    hold_key(XK_Shift_L, false);
    ASSERT_TRUE(wait_until([&] { return !(settled() == before); }, 5)) << "no note";
    const Shot with_note = settled();
    ASSERT_FALSE(part(with_note, vertical_bar) == part(before, vertical_bar))
        << "the note missed the scroll bar";
    ASSERT_FALSE(part(with_note, bottom_bar) == part(before, bottom_bar)) << "the note missed the bottom bar";
    key(frame_, XK_Return);
    EXPECT_TRUE(wait_until([&] { return settled() == before; }, 5)) << "the note left its area on the window";
    expect_repaint_equals_redraw("after the note");
    quit();
}

} // namespace
} // namespace program_test
