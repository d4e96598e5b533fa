// The area fills drawn into the Fill dialog's preview pane: the pane shows
// the fill, and the target keeps every pixel and gains no undo step.
#include <gtest/gtest.h>

#include <vector>

#include "layers/area_fills.h"
#include "layers/fill_engine.h"
#include "layers/fill_source.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_record.h"
#include "shell/general_prefs.h"
#include "tests/raster/layer_stack_fixture.h"
#include "tests/raster/undo/undo_fixture.h"
#include "tests/shell/fill_dialog_fixture.h"

namespace area_fills_preview_test {
namespace {

using fill_dialog_test::kPane;
constexpr int16_t kSide = 100;
constexpr int16_t kLabel = 48;

// Red holds the column, green the row and blue a fixed 0x40, so no two pixels of the canvas share
// a word: (50, 29) gives 0x00321D40. The top byte stays 0, which leaves the whole canvas selected.
uint32_t canvas_word(int32_t x, int32_t y)
{
    return uint32_t((x & 0xFF) << 16 | (y & 0xFF) << 8 | 0x40);
}

class AreaFillPreview : public fill_dialog_test::FillDialogTest {
  protected:
    void SetUp() override
    {
        FillDialogTest::SetUp();
        ASSERT_TRUE(undo_pool_init());
        make_document(kSide, kSide, canvas_word);
        g_front_document = document_;
        // The preference is global, so its old value is kept for TearDown to put back.
        saved_preserve_ = general_prefs().preserve_transparency;
        general_prefs().preserve_transparency = 0;
        fill_source = kFillSourceColor;
        fill_state.fill_color = 0x00336699;
    }
    void TearDown() override
    {
        general_prefs().preserve_transparency = saved_preserve_;
        FillDialogTest::TearDown();
        // Closed last, so the pool is still open while the base fixture takes down its own state.
        undo_pool_close();
    }
    // Copies the whole colour plane row by row, top bytes included, so comparing two copies also
    // catches a changed mask or transparency byte. A row that cannot be read fails the test but
    // does not stop the copy.
    static std::vector<uint32_t> plane_of(FloaterRecord* record)
    {
        std::vector<uint32_t> pixels(size_t(record->height) * size_t(record->width));
        for (int16_t y = 0; y < record->height; ++y)
            EXPECT_TRUE(tile_grid_get_row(&record->color_plane, y, 0, record->width,
                                          pixels.data() + size_t(y) * size_t(record->width)));
        return pixels;
    }

    uint8_t saved_preserve_ = 0;
};

TEST_F(AreaFillPreview, TheCanvasFillShowsInThePaneAndNotOnTheCanvas)
{
    ASSERT_TRUE(effect_preview_open(dialog_, document_, OktRect{0, 0, kSide, kSide}, kPane, 1, 0));
    const std::vector<uint32_t> before = plane_of(document_);
    // Rectangles run top, left, bottom, right with the last two exclusive: this one covers rows 10
    // to 29 and columns 20 to 49, while display_at takes the column first. The 1 before the label
    // asks for a preview.
    ASSERT_TRUE(fill_rect_with_source(document_, OktRect{10, 20, 30, 50}, 1.0, 1, kLabel));
    EXPECT_EQ(undo_newest_record(), nullptr) << "a preview opens no step";
    EXPECT_EQ(plane_of(document_), before) << "a preview leaves the target as it was";
    // The first and the last pixel of the area come first, then column 50, the first one past its
    // right edge. The top byte is masked off because only the colour is compared.
    EXPECT_EQ(display_at(20, 10) & 0xFFFFFF, 0x336699u);
    EXPECT_EQ(display_at(49, 29) & 0xFFFFFF, 0x336699u);
    EXPECT_EQ(display_at(50, 29) & 0xFFFFFF, canvas_word(50, 29) & 0xFFFFFF) << "beside the area";
    EXPECT_EQ(display_at(kSide, 0) & 0xFFFFFF, 0xFFFFFFu) << "beyond the source, white";
}

TEST_F(AreaFillPreview, ALayersFillThroughTheSelectionShowsOverTheCanvas)
{
    FloaterRecord* layer = add_flat_layer(&document_->floaters, 0, 0, kSide, kSide, layer_stack_test::kClear);
    ASSERT_NE(layer, nullptr);
    document_->current_floater = layer;
    ASSERT_TRUE(effect_preview_open(dialog_, layer, OktRect{0, 0, kSide, kSide}, kPane, 1, 0));
    const std::vector<uint32_t> before = plane_of(layer);
    // The canvas's mask bytes are 0: all selected.
    ASSERT_TRUE(fill_through_selection(layer, OktRect{0, 0, 40, 40}, 0, 1.0, 1, kLabel));
    EXPECT_EQ(undo_newest_record(), nullptr);
    EXPECT_EQ(plane_of(layer), before);
    // Column 5 lies in the 40 x 40 area and column 45 beside it, where the layer is still clear.
    EXPECT_EQ(display_at(5, 5) & 0xFFFFFF, 0x336699u);
    EXPECT_EQ(display_at(45, 5) & 0xFFFFFF, canvas_word(45, 5) & 0xFFFFFF)
        << "the transparent layer shows the canvas";
}

TEST_F(AreaFillPreview, AMaskFillShowsItsValuesAsGrey)
{
    ASSERT_TRUE(effect_preview_open(dialog_, document_, OktRect{0, 0, kSide, kSide}, kPane, 1, 0));
    // Equal channels make the source its own grey, 128, so the pane must show 0x80 in all three.
    fill_state.fill_color = 0x808080;
    const std::vector<uint32_t> before = plane_of(document_);
    ASSERT_TRUE(fill_mask_with_source(document_, OktRect{0, 0, 10, 10}, 1.0, 1, kLabel, 0));
    EXPECT_EQ(undo_newest_record(), nullptr);
    EXPECT_EQ(plane_of(document_), before);
    EXPECT_EQ(display_at(3, 3) & 0xFFFFFF, 0x808080u);
}

TEST_F(AreaFillPreview, WithoutAnOpenPreviewAPreviewFillFails)
{
    const std::vector<uint32_t> before = plane_of(document_);
    // Same kind of call as in the first test, but no effect_preview_open came before it, so there
    // is no pane to draw into and the fill must report failure.
    EXPECT_FALSE(fill_rect_with_source(document_, OktRect{0, 0, 10, 10}, 1.0, 1, kLabel));
    EXPECT_EQ(plane_of(document_), before);
}

} // namespace
} // namespace area_fills_preview_test
