// New Layer, Drop and Drop All from the menus, as a person uses them: paint
// lands in the new layer, not the canvas; a drop lays it into the canvas
// and removes the layer; each drop undoes and redoes.
#include "tests/app/layer_drops_fixture.h"

namespace program_test {
namespace {

class LayerDropsApp : public LayerDropsProgram {
  protected:
    static constexpr int kWidth = 300, kHeight = 200;
    // A stroke of the start brush across the picture at row kRow; the
    // rectangle around it that must show its paint.
    static constexpr int kRow = 60, kFrom = 40, kTo = 260;

    void paint_stroke(const ScreenRect& canvas, int row)
    {
        drag(canvas.left + kFrom, canvas.top + row, canvas.left + kTo, canvas.top + row, 16);
    }
    static ScreenRect around(const ScreenRect& canvas, int row)
    {
        return ScreenRect{canvas.left + kFrom + 20, canvas.top + row - 6, canvas.left + kTo - 20,
                          canvas.top + row + 7};
    }
    // Waits for the stroke's rectangle to show paint (or none).
    bool shows_paint(const ScreenRect& r, bool painted)
    {
        return wait_until([&] { return (dark_in(r) > 20) == painted; }, 10);
    }
};

TEST_F(LayerDropsApp, NewLayerTakesThePaintAndDropsUndoAndRedo)
{
    ASSERT_TRUE(open_document(kWidth, kHeight, 0xFFFFFF)) << read_text(log_);
    const ScreenRect canvas = expect_view(ViewPrediction{kWidth, kHeight, 1.0}, "opened");
    const ScreenRect first = around(canvas, kRow), second = around(canvas, kRow + 60);

    // The paint goes into the new layer: deleting the layer takes it away.
    ASSERT_TRUE(layers_item(kNewLayer));
    paint_stroke(canvas, kRow);
    ASSERT_TRUE(shows_paint(first, true)) << "the stroke did not show";
    ASSERT_TRUE(layers_item(kDeleteLayer));
    EXPECT_TRUE(shows_paint(first, false)) << "the paint was not in the layer";

    // Drop lays the layer into the canvas, as the screen showed it.
    ASSERT_TRUE(layers_item(kNewLayer));
    paint_stroke(canvas, kRow);
    ASSERT_TRUE(shows_paint(first, true));
    const Shot before = part(settled(), first);
    ASSERT_TRUE(drop_layers_item(kDrop));
    EXPECT_TRUE(wait_until([&] { return part(settled(), first) == before; }, 10))
        << "the drop changed the look";
    // Undo brings the layer back and Redo drops it again: the look stays.
    ASSERT_TRUE(edit_item(kUndo));
    EXPECT_EQ(part(settled(), first), before);
    ASSERT_TRUE(edit_item(kRedo));
    EXPECT_EQ(part(settled(), first), before);
    // Dropped, the paint is the canvas's: no layer is left to delete (the
    // item is dimmed: it does not highlight).
    EXPECT_FALSE(layers_item(kDeleteLayer)) << "a layer was left after the drop";
    EXPECT_TRUE(shows_paint(first, true));
    // Undone once more, the paint is the layer's again: deleting it takes it.
    // The undo shows nothing: the menu is tried until the layer is back
    // (a loaded machine takes a moment).
    ASSERT_TRUE(edit_item(kUndo));
    ASSERT_TRUE(wait_until([&] { return layers_item(kDeleteLayer); }, 10));
    EXPECT_TRUE(shows_paint(first, false)) << "undo did not bring the layer back";

    // Drop All keeps the look, and so do its undo and redo; redone, no
    // layer is left.
    ASSERT_TRUE(layers_item(kNewLayer));
    paint_stroke(canvas, kRow + 60);
    ASSERT_TRUE(shows_paint(second, true));
    const Shot painted = part(settled(), second);
    ASSERT_TRUE(drop_layers_item(kDropAll));
    EXPECT_TRUE(wait_until([&] { return part(settled(), second) == painted; }, 10));
    ASSERT_TRUE(edit_item(kUndo));
    EXPECT_EQ(part(settled(), second), painted);
    ASSERT_TRUE(edit_item(kRedo));
    EXPECT_EQ(part(settled(), second), painted);
    EXPECT_FALSE(layers_item(kDeleteLayer)) << "Drop All left a layer";
    EXPECT_TRUE(shows_paint(second, true));
    EXPECT_TRUE(shows_paint(first, false));
    EXPECT_EQ(read_text(log_).find("alert"), std::string::npos) << read_text(log_);
}

} // namespace
} // namespace program_test
