// Canvas > Canvas Size as a person uses it, on a 300 x 200 document viewed
// at 50 %: the dialog takes 10 in its top field and OK adds ten rows of
// paper above the picture while nothing already on the page moves (the view
// as its transform predicts: 300 x 210, the picture's middle 2.5 window rows
// above the window's), Undo and Redo take it back and forth, and the grown
// canvas viewed at 25 % shows as a golden picture looked at by hand.
#include "tests/app/fill_flip_fixture.h"
#include "tests/app/palette_fixture.h"

namespace program_test {
namespace {

class CanvasSizeApp : public FillFlipProgram {
  protected:
    static constexpr int kWidth = 300, kHeight = 200;
    static constexpr uint32_t kPaper = 0xC0D0E0;
    // Canvas (title 3): 2 Canvas Size, above the menu's first separator.
    static constexpr size_t kCanvasMenuTitle = 3;
    static constexpr int kCanvasSizeItem = 2;
    // Dialog 163's content.
    static constexpr int kDialogWidth = 320, kDialogHeight = 304;

    // Canvas > Canvas Size, `top` typed into the top field (it opens
    // selected, so typing replaces its 0), and OK.
    bool change_by_dialog(const std::string& top)
    {
        if (!choose_menu_item(frame_, kCanvasMenuTitle, kCanvasSizeItem, {}))
            return false;
        if (!wait_until([&] { return framed_window(kDialogWidth, kDialogHeight).has_value(); }, 10)) {
            ADD_FAILURE() << "the Canvas Size dialog did not show";
            return false;
        }
        settled();
        type_text(frame_, top);
        key(frame_, XK_Return);
        return wait_until([&] { return !framed_window(kDialogWidth, kDialogHeight); }, 10);
    }
};

TEST_F(CanvasSizeApp, TenRowsOnTopUndoRedoAndAQuarterView)
{
    ASSERT_TRUE(open_document(kWidth, kHeight, kPaper)) << read_text(log_);
    expect_view(ViewPrediction{kWidth, kHeight, 1.0}, "opened");
    // At 50 % the whole picture and room around it are in the window.
    type_zoom("50");
    const ScreenRect before = expect_view(ViewPrediction{kWidth, kHeight, 0.5}, "at 50 %");
    ASSERT_EQ(before.height(), kHeight / 2);

    ASSERT_TRUE(change_by_dialog("10"));

    // Ten rows more, all above: the old picture stays where it stood on the
    // screen and five window rows of paper join it on top (the picture's
    // middle now 2.5 window rows above the window's).
    const ViewPrediction grown{kWidth, kHeight + 10, 0.5, 0.0, 0, -2};
    const ScreenRect after = expect_view(grown, "after Canvas Size +10 top");
    EXPECT_EQ(after.top, before.top - 5);
    EXPECT_EQ(after.bottom, before.bottom);
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.right, before.right);

    command_key(frame_, XK_z);
    EXPECT_EQ(expect_view(ViewPrediction{kWidth, kHeight, 0.5}, "after Undo"), before);
    command_key(frame_, XK_y);
    EXPECT_EQ(expect_view(grown, "after Redo"), after);

    // The grown canvas at 25 %: every fourth picture pixel, its edges on
    // the surround, against the golden picture (with a margin of surround).
    type_zoom("25");
    ScreenRect quarter{};
    ASSERT_TRUE(wait_until(
        [&] {
            const Shot s = settled();
            int left = content_.right, top = content_.bottom, right = content_.left, bottom = content_.top;
            for (int y = content_.top; y < content_.bottom; ++y)
                for (int x = content_.left; x < content_.right; ++x)
                    if (s.at(x, y) != kSurround) {
                        left = std::min(left, x);
                        top = std::min(top, y);
                        right = std::max(right, x + 1);
                        bottom = std::max(bottom, y + 1);
                    }
            quarter = ScreenRect{left, top, right, bottom};
            return quarter.width() == kWidth / 4 && std::abs(quarter.height() - (kHeight + 10) / 4) <= 1;
        },
        10))
        << "the 25 % view shows " << quarter.width() << " x " << quarter.height();
    const ScreenRect framed{quarter.left - 4, quarter.top - 4, quarter.right + 4, quarter.bottom + 4};
    const Shot seen = part(settled(), framed);
    palette_app::expect_golden(std::vector<unsigned long>(seen.pixels.begin(), seen.pixels.end()),
                               palette_app::Box{framed.left, framed.top, framed.width(), framed.height()},
                               "canvas_size_quarter_view.ppm");
}

} // namespace
} // namespace program_test
