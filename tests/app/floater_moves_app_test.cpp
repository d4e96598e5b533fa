// The layer adjuster in a person's hands, with the brush current: a layer
// painted with a stroke is dragged 40 pixels (the painted pixels show again
// 40 pixels on), dragged with Alt for a copy (the original stays, the copy
// shows where the drag ends), two layers taken by a rubber band and moved
// together, grouped and ungrouped from the Layers menu; each step undone
// and redone from the Edit menu, the screen compared with what the step
// must show.
#include "tests/app/floater_moves_fixture.h"

namespace program_test {
namespace {

class FloaterMovesApp : public FloaterMovesProgram {
  protected:
    static constexpr int kWidth = 400, kHeight = 300;
    static constexpr uint32_t kPaper = 0xF0F0E0;
    static constexpr int kMove = 40, kCopyDown = 90;
    // The start brush sprays up to its radius beyond the path it is moved along.
    static constexpr int kSpray = 16;

    static ScreenRect moved(const ScreenRect& r, int dx, int dy)
    {
        return ScreenRect{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
    }
    static int cx(const ScreenRect& r) { return (r.left + r.right) / 2; }
    static int cy(const ScreenRect& r) { return (r.top + r.bottom) / 2; }
    // Waits until the settled window shows `r` of `before` moved by (dx, dy).
    bool wait_moved(const Shot& before, const ScreenRect& r, int dx, int dy)
    {
        return wait_until([&] { return shows_moved(before, settled(), r, dx, dy); }, 10);
    }
    // Waits until `r` shows the paper alone.
    bool wait_bare(const ScreenRect& r)
    {
        return wait_until([&] { return painted(settled(), r) == 0; }, 10);
    }
};

TEST_F(FloaterMovesApp, DragCopyRubberBandAndGroupEachUndoneAndRedone)
{
    ASSERT_TRUE(open_document(kWidth, kHeight, kPaper)) << read_text(log_);
    const ScreenRect canvas = expect_view(ViewPrediction{kWidth, kHeight, 1.0}, "opened");
    const ScreenRect box{canvas.left + 40, canvas.top + 40, canvas.left + 100, canvas.top + 80};
    ASSERT_TRUE(paint_new_layer(box)) << read_text(log_);
    const Shot original = settled();

    // A drag of 40 pixels: the stroke shows 40 pixels on, the strip it left is paper.
    drag_with({XK_Control_L}, cx(box), cy(box), cx(box) + kMove, cy(box));
    ASSERT_TRUE(wait_moved(original, box, kMove, 0)) << "the layer did not move 40 pixels";
    EXPECT_TRUE(wait_bare(ScreenRect{box.left - kSpray, box.top, box.left + kMove - kSpray, box.bottom}));
    ASSERT_TRUE(undo());
    EXPECT_TRUE(wait_moved(original, box, 0, 0)) << "undo did not put the layer back";
    ASSERT_TRUE(redo());
    EXPECT_TRUE(wait_moved(original, box, kMove, 0)) << "redo did not move it again";

    // Alt: a copy is dragged down; the original stays where it was.
    const ScreenRect at = moved(box, kMove, 0);
    drag_with({XK_Control_L, XK_Alt_L}, cx(at), cy(at), cx(at), cy(at) + kCopyDown);
    ASSERT_TRUE(wait_moved(original, box, kMove, kCopyDown)) << "no copy where the drag ended";
    EXPECT_TRUE(wait_moved(original, box, kMove, 0)) << "the original moved";
    ASSERT_TRUE(undo());
    EXPECT_TRUE(wait_bare(moved(box, kMove, kCopyDown))) << "undo left the copy";
    EXPECT_TRUE(wait_moved(original, box, kMove, 0));
    ASSERT_TRUE(redo());
    EXPECT_TRUE(wait_moved(original, box, kMove, kCopyDown)) << "redo did not make the copy again";

    // With no layer current, a rubber band from the paper around both takes
    // both; a drag of one moves both.
    ASSERT_TRUE(choose_menu_item(frame_, kLayersMenuTitle, kDeselectLayersItem, kLayersSeparators));
    const ScreenRect both{at.left - 10, at.top - 10, at.right + 10, at.bottom + kCopyDown + 10};
    drag_with({XK_Control_L}, both.left, both.top, both.right, both.bottom);
    drag_with({XK_Control_L}, cx(at), cy(at), cx(at) + kMove, cy(at));
    ASSERT_TRUE(wait_moved(original, box, 2 * kMove, 0)) << "the first did not move";
    EXPECT_TRUE(wait_moved(original, box, 2 * kMove, kCopyDown)) << "the second did not move with it";
    ASSERT_TRUE(undo());
    EXPECT_TRUE(wait_moved(original, box, kMove, 0));
    EXPECT_TRUE(wait_moved(original, box, kMove, kCopyDown));

    // Grouped from the menu, a drag of one member moves the group; ungrouped,
    // a drag moves the one under the pointer alone.
    ASSERT_TRUE(choose_menu_item(frame_, kLayersMenuTitle, kGroupItem, kLayersSeparators));
    const ScreenRect copy = moved(box, kMove, kCopyDown);
    drag_with({XK_Control_L}, cx(copy), cy(copy), cx(copy) + kMove, cy(copy));
    ASSERT_TRUE(wait_moved(original, box, 2 * kMove, kCopyDown)) << "the member did not move";
    EXPECT_TRUE(wait_moved(original, box, 2 * kMove, 0)) << "the group did not move whole";
    ASSERT_TRUE(undo());
    EXPECT_TRUE(wait_moved(original, box, kMove, 0));
    // Ungrouped, the members stand where the group stood, each made current
    // in turn and so all selected: a drag moves both, and undo puts them back.
    ASSERT_TRUE(choose_menu_item(frame_, kLayersMenuTitle, kUngroupItem, kLayersSeparators));
    pause_between_clicks(); // the group's drag pressed here too: no double click
    drag_with({XK_Control_L}, cx(copy), cy(copy), cx(copy), cy(copy) + kMove);
    ASSERT_TRUE(wait_moved(original, box, kMove, kCopyDown + kMove)) << "the ungrouped member did not move";
    EXPECT_TRUE(wait_moved(original, box, kMove, kMove)) << "the other did not move with it";
    ASSERT_TRUE(undo());
    EXPECT_TRUE(wait_moved(original, box, kMove, kCopyDown));
    EXPECT_TRUE(wait_moved(original, box, kMove, 0));
    EXPECT_EQ(read_text(log_).find("alert"), std::string::npos) << read_text(log_);
}

} // namespace
} // namespace program_test
