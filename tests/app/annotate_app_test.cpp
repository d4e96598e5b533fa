// Canvas > Annotations as a person uses them over a flat canvas: Annotate…
// opens its small dialog; a drag in the picture draws the annotation's line
// and, the new one selected, its label inverted where the label rectangle
// says (right of the drag's end for a line that runs mostly rightward);
// Delete takes it away again. A second one stays when Done closes the
// dialog, and Show Annotations hides it and shows it again.
#include "tests/app/fill_flip_fixture.h"

namespace program_test {
namespace {

class AnnotateApp : public FillFlipProgram {
  protected:
    // The bar's titles from 0: Canvas 3 (separators 4, 9, 14); its item 13
    // is Annotations: 1 Annotate…, 2 Show Annotations.
    static constexpr size_t kCanvasTitle = 3;
    inline static const std::set<int> kCanvasSeparators{4, 9, 14};
    static constexpr int kAnnotations = 13, kAnnotate = 1, kToggle = 2;
    static constexpr int kDialogWidth = 440, kDialogHeight = 100;
    static constexpr OktRect kDone{66, 344, 86, 424};
    static constexpr uint32_t kPaper = 0x6A9AC8; // a blue the chrome does not use
    static constexpr int kWidth = 400, kHeight = 300;

    bool annotations_item(int item)
    {
        return submenu_item(kCanvasTitle, kCanvasSeparators, kAnnotations, item);
    }
    // Pixels of `r` (screen) that are not the paper.
    static int inked(const Shot& s, const ScreenRect& r)
    {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                n += s.at(x, y) != kPaper ? 1 : 0;
        return n;
    }
    // Pixels of `r` that are black.
    static int black(const Shot& s, const ScreenRect& r)
    {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                n += (s.at(x, y) & 0xFFFFFF) == 0 ? 1 : 0;
        return n;
    }
    // Pixels of `r` that show the paper inverted (a selected label's ground).
    static int inverted(const Shot& s, const ScreenRect& r)
    {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                n += (s.at(x, y) & 0xFFFFFF) == (kPaper ^ 0xFFFFFF) ? 1 : 0;
        return n;
    }
    // The column just inside the left end of a rightward line's label,
    // ending at (x, y): every label's rectangle holds it, the text does not.
    static ScreenRect label_edge(int x, int y) { return ScreenRect{x + 1, y - 8, x + 2, y + 2}; }
    // The line's middle stretch, a pixel either way of it: from (x0, y) to (x1, y).
    static ScreenRect along(int x0, int x1, int y) { return ScreenRect{x0, y - 1, x1, y + 2}; }
};

TEST_F(AnnotateApp, ADragAddsALabelledLineDeleteTakesItAndTheToggleHidesThem)
{
    ASSERT_TRUE(open_document(kWidth, kHeight, kPaper)) << read_text(log_);
    const ScreenRect canvas = expect_view(ViewPrediction{kWidth, kHeight, 1.0}, "opened");
    Shot paper;
    ASSERT_TRUE(settle_canvas(canvas, &paper));

    ASSERT_TRUE(annotations_item(kAnnotate));
    std::optional<OktPoint> dialog;
    ASSERT_TRUE(
        wait_until([&] { return (dialog = framed_window(kDialogWidth, kDialogHeight)).has_value(); }, 10))
        << "the Annotate dialog did not show\n"
        << read_text(log_);

    // From (30, 40) to (110, 40), a level line running right: the label's
    // rectangle starts at the end, from 9 rows above it to 3 below.
    const int sx = canvas.left + 30, ex = canvas.left + 110, y = canvas.top + 40;
    drag(sx, y, ex, y, 16);
    ASSERT_TRUE(wait_until([&] { return inverted(settled(), label_edge(ex, y)) >= 8; }, 10))
        << "no inverted label right of the line's end\n"
        << read_text(log_);
    const Shot drawn = settled();
    EXPECT_GT(black(drawn, along(sx + 10, ex - 10, y)), 40) << "no line from the spot to the label";
    EXPECT_EQ(inked(drawn, ScreenRect{ex - 10, y - 20, ex + 60, y - 11}), 0) << "something above the label";
    EXPECT_EQ(inked(drawn, ScreenRect{sx - 20, y + 6, ex + 60, y + 30}), 0) << "something below the label";

    // Delete takes the selected one away.
    key(frame_, XK_Delete);
    ASSERT_TRUE(wait_until(
        [&] {
            return inked(settled(), ScreenRect{sx, y - 10, ex + 200, y + 4}) == 0;
        },
        10))
        << "Delete left the annotation";

    // A second one, kept when Done closes the dialog: its label is then drawn plain.
    const int y2 = canvas.top + 120;
    drag(sx, y2, ex, y2, 16);
    ASSERT_TRUE(wait_until([&] { return black(settled(), along(sx + 10, ex - 10, y2)) > 40; }, 10));
    press_item(*dialog, kDone);
    ASSERT_TRUE(wait_until([&] { return !framed_window(kDialogWidth, kDialogHeight); }, 5));
    ASSERT_TRUE(wait_until([&] { return inverted(settled(), label_edge(ex, y2)) < 3; }, 10))
        << "the label stayed inverted after Done";
    EXPECT_GT(black(settled(), along(sx + 10, ex - 10, y2)), 40);

    // Hidden, the canvas shows its paper alone; shown, the line is back.
    ASSERT_TRUE(annotations_item(kToggle));
    ASSERT_TRUE(wait_until([&] { return part(settled(), canvas) == paper; }, 10))
        << "Show Annotations did not hide them";
    ASSERT_TRUE(annotations_item(kToggle));
    EXPECT_TRUE(wait_until([&] { return black(settled(), along(sx + 10, ex - 10, y2)) > 40; }, 10))
        << "Show Annotations did not show them again";
    EXPECT_EQ(read_text(log_).find("not available"), std::string::npos) << read_text(log_);
}

} // namespace
} // namespace program_test
