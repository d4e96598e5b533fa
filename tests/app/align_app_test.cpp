// Effects > Objects > Align… as a person uses it: two layers painted apart,
// both taken by a rubber band of the layer adjuster, aligned left (the
// dialog's first choice; vertically unchanged): the second layer's painted
// pixels show again unchanged, moved so that its leftmost painted column
// meets the first's, and Undo puts it back.
#include "tests/app/fill_flip_fixture.h"
#include "tests/app/floater_moves_fixture.h"

namespace program_test {
namespace {

class AlignApp : public FillFlipProgram {
  protected:
    // Effects > Objects (six rows below Transform, no separator between) > 1 Align….
    static constexpr int kObjectsBelowTransform = 6, kAlign = 1;
    static constexpr int kDialogWidth = 380, kDialogHeight = 200;
    static constexpr OktRect kOk{164, 280, 184, 360};
    static constexpr uint32_t kPaper = 0xF0F0E0;

    // A new layer, a dense stroke on it over `box` (screen).
    bool paint_new_layer(const ScreenRect& box)
    {
        const Shot before = settled();
        if (!choose_menu_item(frame_, kLayersMenuTitle, kNewLayerItem, kLayersSeparators))
            return false;
        scribble(box);
        return wait_until([&] { return settled() != before; }, 10);
    }
    // Item `item` of Effects > Objects. With two layers selected the
    // Effects menu's first items are dimmed: the pointer goes down the menu
    // to the first item that lights, Transform, and on to Objects from there.
    bool objects_item(int item)
    {
        int column = 0, top = 0, line = 0;
        if (!press_menu_to_first_lit(kEffectsTitle, &column, &top, &line))
            return false;
        const int y = top + kObjectsBelowTransform * line;
        move_to(frame_, column, y + line / 2);
        int lit_top = 0, height = 0;
        if (!wait_until([&] { return highlight_in_column(column, &lit_top, &height) && lit_top == y; }, 10))
            return release_outside(menu_titles(frame_));
        return into_submenu(menu_titles(frame_), column, y, line, item);
    }
    // The leftmost column of `band` (screen) that is not the paper, or with
    // `from_right` the rightmost; -1 for none.
    static int edge_column(const Shot& s, const ScreenRect& band, bool from_right = false)
    {
        for (int i = 0; i < band.width(); ++i) {
            const int x = from_right ? band.right - 1 - i : band.left + i;
            for (int y = band.top; y < band.bottom; ++y)
                if (s.at(x, y) != kPaper)
                    return x;
        }
        return -1;
    }
    static bool shows_moved(const Shot& before, const Shot& now, const ScreenRect& r, int dx)
    {
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if (now.at(x + dx, y) != before.at(x, y))
                    return false;
        return true;
    }
};

TEST_F(AlignApp, LeftAlignMovesTheSecondLayerToTheFirstsLeftEdge)
{
    ASSERT_TRUE(open_document(360, 260, kPaper)) << read_text(log_);
    const ScreenRect canvas = expect_view(ViewPrediction{360, 260, 1.0}, "opened");
    const ScreenRect first{canvas.left + 40, canvas.top + 40, canvas.left + 100, canvas.top + 80};
    const ScreenRect second{canvas.left + 200, canvas.top + 150, canvas.left + 260, canvas.top + 190};
    ASSERT_TRUE(paint_new_layer(first)) << read_text(log_);
    ASSERT_TRUE(paint_new_layer(second)) << read_text(log_);
    const Shot painted = settled();
    // Each stroke's band: the rows it painted and 20 either way, across the canvas.
    const ScreenRect first_band{canvas.left, first.top - 20, canvas.right, first.bottom + 20};
    const ScreenRect second_band{canvas.left, second.top - 20, canvas.right, second.bottom + 20};
    const int first_left = edge_column(painted, first_band), second_left = edge_column(painted, second_band);
    const int second_right = edge_column(painted, second_band, true);
    ASSERT_GT(first_left, 0);
    ASSERT_GT(second_left, first_left);

    ASSERT_TRUE(choose_menu_item(frame_, kLayersMenuTitle, kDeselectLayersItem, kLayersSeparators));
    hold_key(XK_Control_L, true);
    drag(canvas.left + 10, canvas.top + 10, canvas.left + 340, canvas.top + 245, 10);
    hold_key(XK_Control_L, false);
    wait_idle(frame_);

    ASSERT_TRUE(objects_item(kAlign)) << "Effects > Objects > Align… could not be chosen";
    std::optional<OktPoint> dialog;
    ASSERT_TRUE(
        wait_until([&] { return (dialog = framed_window(kDialogWidth, kDialogHeight)).has_value(); }, 10))
        << "the Align dialog did not show\n"
        << read_text(log_);
    press_item(*dialog, kOk);
    ASSERT_TRUE(wait_until([&] { return !framed_window(kDialogWidth, kDialogHeight); }, 5));

    const int dx = first_left - second_left;
    const ScreenRect second_area{second_left, second_band.top, second_right + 1, second_band.bottom};
    EXPECT_TRUE(wait_until([&] { return shows_moved(painted, settled(), second_area, dx); }, 10))
        << "the second layer did not move " << dx << " pixels";
    EXPECT_EQ(edge_column(settled(), first_band), first_left) << "the first layer moved";
    ASSERT_TRUE(choose_menu_item(frame_, kEditMenuTitle, kUndoItem, {4, 11}));
    EXPECT_TRUE(wait_until([&] { return part(settled(), canvas) == part(painted, canvas); }, 10))
        << "Undo did not put the layer back";
}

} // namespace
} // namespace program_test
