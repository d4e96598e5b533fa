// A layer mask through the Layers > Layer Mask submenu, as a person uses it:
// a new layer painted, a new (white) layer mask over it, the mask disabled
// (the layer shows whole again) and enabled, applied; each step undone and
// redone; then the document saved, the program started again on the file
// and the reopened picture compared with what the screen showed.
#include <algorithm>

#include "tests/app/layer_drops_fixture.h"

namespace program_test {
namespace {

class LayerMaskApp : public LayerDropsProgram {
  protected:
    static constexpr int kWidth = 300, kHeight = 200;
    static constexpr int kRow = 60, kFrom = 40, kTo = 260;
    // Layers item 21 opens the Layer Mask submenu: 1 New, 2 New from
    // Transparency, 3 Enable, 4 Apply, 5 Delete.
    static constexpr int kLayerMask = 21, kMaskNew = 1, kMaskEnable = 3, kMaskApply = 4;

    bool mask_item(int item) { return submenu_item(kLayersTitle, kLayersSeparators, kLayerMask, item); }
    ScreenRect stroke_area(const ScreenRect& canvas) const
    {
        return ScreenRect{canvas.left + kFrom + 20, canvas.top + kRow - 6, canvas.left + kTo - 20,
                          canvas.top + kRow + 7};
    }
    // The largest difference of any colour channel between two shots of one area.
    static int largest_difference(const Shot& a, const Shot& b)
    {
        int largest = 0;
        for (size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i)
            for (int shift : {0, 8, 16})
                largest = std::max(largest, std::abs(int((a.pixels[i] >> shift) & 0xFF) -
                                                     int((b.pixels[i] >> shift) & 0xFF)));
        return largest;
    }
    bool becomes(const ScreenRect& area, const Shot& expected)
    {
        return wait_until([&] { return part(settled(), area) == expected; }, 10);
    }
};

TEST_F(LayerMaskApp, NewEnableApplyEachUndoneAndRedoneThenSavedAndReopened)
{
    ASSERT_TRUE(open_document(kWidth, kHeight, 0xFFFFFF)) << read_text(log_);
    const ScreenRect canvas = expect_view(ViewPrediction{kWidth, kHeight, 1.0}, "opened");
    const ScreenRect painted = stroke_area(canvas);
    ASSERT_TRUE(layers_item(kNewLayer));
    drag(canvas.left + kFrom, canvas.top + kRow, canvas.left + kTo, canvas.top + kRow, 16);
    ASSERT_TRUE(wait_until([&] { return dark_in(painted) > 20; }, 10)) << "the stroke did not show";
    const Shot unmasked = part(settled(), canvas);

    // A new layer mask is white: every pixel shows, an opaque one with
    // transparency 1 (255 - (255 x 255 >> 8)), a step no eye can see.
    ASSERT_TRUE(mask_item(kMaskNew)) << "New Layer Mask is dimmed";
    ASSERT_TRUE(wait_until([&] { return part(settled(), canvas) != unmasked; }, 10))
        << "the white mask changed nothing";
    const Shot masked = part(settled(), canvas);
    EXPECT_LE(largest_difference(masked, unmasked), 2);
    EXPECT_GT(dark_pixels(settled(), painted), 20);
    ASSERT_TRUE(edit_item(kUndo));
    EXPECT_TRUE(becomes(canvas, unmasked)) << "Undo left the mask";
    ASSERT_TRUE(edit_item(kRedo));
    EXPECT_TRUE(becomes(canvas, masked)) << "Redo did not bring the mask back";

    // Disabled, the mask takes nothing: the layer shows whole, as before it.
    ASSERT_TRUE(mask_item(kMaskEnable));
    EXPECT_TRUE(becomes(canvas, unmasked)) << "the disabled mask still shows";
    ASSERT_TRUE(mask_item(kMaskEnable));
    EXPECT_TRUE(becomes(canvas, masked)) << "the enabled mask does not show";

    // Applied, the pixels keep the look; Undo gives the mask back.
    ASSERT_TRUE(mask_item(kMaskApply));
    EXPECT_TRUE(becomes(canvas, masked)) << "applying changed the look";
    EXPECT_FALSE(mask_item(kMaskApply)) << "Apply is still offered without a mask";
    ASSERT_TRUE(edit_item(kUndo));
    EXPECT_TRUE(becomes(canvas, masked));
    ASSERT_TRUE(mask_item(kMaskEnable)) << "Undo did not bring the mask back";
    EXPECT_TRUE(becomes(canvas, unmasked));
    ASSERT_TRUE(mask_item(kMaskEnable));
    EXPECT_TRUE(becomes(canvas, masked));

    // Saved with the mask, the reopened document shows the same picture
    // and still has its mask to disable.
    ASSERT_FALSE(save_as_quit_and_reopen("masked.rif").empty());
    ASSERT_TRUE(wait_until([&] { return part(shot(whole_frame()), canvas) == masked; }, 20))
        << "the reopened picture differs\n"
        << read_text(log_);
    ASSERT_TRUE(mask_item(kMaskEnable)) << "the reopened layer lost its mask";
    EXPECT_TRUE(becomes(canvas, unmasked));
}

} // namespace
} // namespace program_test
