// Mask generation as a painter meets it: a dark band painted across a new
// document, Super Soften from the Effects menu's Blur and Sharpen (dialog
// 192, a radius typed) spreading the band's edges by the two passes' reach
// and no further, Auto Select from the Select menu (dialog 118) selecting
// the band (a stroke painted across lands in it only), Feather (dialog
// 191); each with Undo and Redo.
#include <algorithm>
#include <cstdlib>

#include "tests/app/mask_generation_fixture.h"

namespace program_test {
namespace {

class MaskGenerationApp : public MaskGenerationProgram {
  protected:
    static constexpr int kWidth = 300, kHeight = 200;
    // Not white (the surround is), but nearly: its luminance of 253 leaves
    // it all but unselected. Each dab painted through the selection leaks
    // 2/255 of its paint into it, and the brush builds up, laying enough
    // dabs over one point for that to add up to several levels (seen up to
    // 7); unselected, the same stroke takes the paper most of the way to
    // black.
    static constexpr uint32_t kPaper = 0xFFFFF0;
    static constexpr int kLeak = 12;

    static bool near_paper(uint32_t p)
    {
        for (int shift : {0, 8, 16})
            if (std::abs(int((p >> shift) & 0xFF) - int((kPaper >> shift) & 0xFF)) > kLeak)
                return false;
        return true;
    }

    // A stroke painted down column `x` from 40 rows above the band (its inked
    // rows, softened) to 40 below: the band changes there, the paper above
    // and below, which the brush passes over, does not.
    bool stroke_lands_in_band_only(const Shot& before, const ScreenRect& band, int x)
    {
        drag(x, band.top - 40, x, band.bottom + 40, 32);
        const ScreenRect under{x - 6, band.top, x + 7, band.bottom};
        const bool landed = wait_until([&] { return part(settled(), under) != part(before, under); }, 10);
        const Shot now = settled();
        EXPECT_TRUE(landed) << "the stroke did not land in the band at column " << x;
        for (int y : {band.top - 18, band.top - 10, band.bottom + 10, band.bottom + 18})
            EXPECT_TRUE(near_paper(now.at(x, y)))
                << "the stroke landed outside the selection at row " << y << ": " << std::hex << now.at(x, y);
        return landed;
    }

    // The inked rows with the softening's reach of 4.
    static ScreenRect grown(const ScreenRect& r)
    {
        return ScreenRect{r.left, r.top - 4, r.right, r.bottom + 4};
    }

    // The first row from `top` down column `x` that is not the paper.
    static int first_inked(const Shot& s, int x, int top, int bottom, uint32_t paper)
    {
        for (int y = top; y < bottom; ++y)
            if (s.at(x, y) != paper)
                return y;
        return bottom;
    }
};

TEST_F(MaskGenerationApp, SoftenSelectAndFeatherWithUndoAndRedo)
{
    ASSERT_TRUE(open_document(kWidth, kHeight, kPaper)) << read_text(log_);
    const ScreenRect canvas = expect_view(ViewPrediction{kWidth, kHeight, 1.0}, "opened");
    const ScreenRect band{canvas.left + 60, canvas.top + 90, canvas.left + 240, canvas.top + 110};
    ASSERT_TRUE(paint_band(band)) << "the band did not show";
    const Shot painted = settled();
    // The brush's reach: the painted rows, over every column of the canvas.
    int edge = canvas.bottom, last = canvas.top;
    for (int column = canvas.left; column < canvas.right; ++column) {
        edge = std::min(edge, first_inked(painted, column, canvas.top, canvas.bottom, kPaper));
        for (int y = canvas.bottom - 1; y > last; --y)
            if (painted.at(column, y) != kPaper)
                last = y;
    }
    ASSERT_LT(edge, band.top + 4) << "no band";
    ASSERT_GT(edge, canvas.top + 50) << "the band reaches too high";
    ASSERT_LT(last, canvas.bottom - 50) << "the band reaches too low";
    const ScreenRect inked{canvas.left, edge, canvas.right, last + 1};

    // Super Soften of radius 4 over the whole canvas: two passes of
    // half-width 2 reach 4 rows past the band's edge, no further.
    ASSERT_TRUE(run_dialog(
        [&] { return submenu_item(kEffectsMenuTitle, kEffectsSeparators, kBlurItem, kSuperSoftenItem); },
        kSuperSoftenDialog, "4"))
        << "no Super Soften dialog";
    ASSERT_TRUE(wait_until([&] { return settled() != painted; }, 10)) << "Super Soften changed nothing";
    const Shot softened = settled();
    const auto row_is_paper = [&](int y) {
        for (int column = canvas.left; column < canvas.right; ++column)
            if (softened.at(column, y) != kPaper)
                return false;
        return true;
    };
    EXPECT_FALSE(row_is_paper(edge - 2)) << "the edge did not spread";
    EXPECT_TRUE(row_is_paper(edge - 5)) << "softening reached too far";
    EXPECT_TRUE(row_is_paper(last + 5)) << "softening reached too far";
    EXPECT_EQ(part(softened, ScreenRect{canvas.left, canvas.top, canvas.left + 40, canvas.top + 40}),
              part(painted, ScreenRect{canvas.left, canvas.top, canvas.left + 40, canvas.top + 40}));
    ASSERT_TRUE(undo());
    EXPECT_TRUE(wait_until([&] { return settled() == painted; }, 10)) << "Undo did not put the band back";
    ASSERT_TRUE(redo());
    EXPECT_TRUE(wait_until([&] { return settled() == softened; }, 10)) << "Redo did not soften again";

    // Auto Select on the image's luminance selects the dark band: a stroke
    // painted down across it lands in the band only.
    const auto select = [&] {
        return run_dialog(
            [&] { return choose_menu_item(frame_, kSelectMenuTitle, kAutoSelectItem, kSelectSeparators); },
            kAutoSelectDialog, "");
    };
    ASSERT_TRUE(select()) << "no Auto Select dialog";
    // The marching ants never settle: hidden, the picture can be compared.
    ASSERT_TRUE(choose_menu_item(frame_, kSelectMenuTitle, kHideMarqueeItem, kSelectSeparators));
    EXPECT_TRUE(stroke_lands_in_band_only(softened, grown(inked), band.left + 30));
    ASSERT_TRUE(undo());
    EXPECT_TRUE(wait_until([&] { return settled() == softened; }, 10)) << "Undo left the stroke";
    // Undo and Redo of the selection itself: painted through again.
    ASSERT_TRUE(undo());
    ASSERT_TRUE(redo());
    EXPECT_TRUE(stroke_lands_in_band_only(softened, grown(inked), band.left + 60));
    ASSERT_TRUE(undo());
    // Feather of 3 pixels: its dialog takes the radius; still nothing lands far from the band.
    ASSERT_TRUE(run_dialog(
        [&] { return choose_menu_item(frame_, kSelectMenuTitle, kFeatherItem, kSelectSeparators); },
        kFeatherDialog, "3"))
        << "no Feather dialog";
    EXPECT_TRUE(stroke_lands_in_band_only(softened, grown(inked), band.left + 90));
    // The stroke, the feathering and the selection undone: the picture as softened.
    ASSERT_TRUE(undo());
    ASSERT_TRUE(undo());
    ASSERT_TRUE(undo());
    EXPECT_TRUE(wait_until([&] { return settled() == softened; }, 10)) << "three Undos left something";
}

} // namespace
} // namespace program_test
