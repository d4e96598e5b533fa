// Sampling the picture as the open undo step saved it: reads come from the
// step's colour snapshot, not the live plane, clamped to the size of the
// step's target (a layer's, not its whole tiles) and never wrapped.
#include <gtest/gtest.h>

#include <vector>

#include "raster/picture.h"
#include "raster/raster_sampling.h"
#include "raster/tile_rows.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_record.h"
#include "tests/raster/raster_sampling_fixture.h"
#include "tests/raster/undo/undo_fixture.h"

namespace {

using sampling_test::centre_of;
using sampling_test::PinnedFormula;

class UndoSamplingTest : public UndoTest {
  protected:
    // Paints the canvas with seed 1, opens a step that saves all of it, then
    // paints the live canvas with seed 2 and turns the tile wrap on.
    void open_canvas_step()
    {
        const OktRect whole{0, 0, kHeight, kWidth};
        paint(&document_->color_plane, whole, 1);
        ASSERT_TRUE(undo_begin_canvas_area(document_, nullptr, 1));
        paint(&document_->color_plane, whole, 2);
        document_->wrap_on = 1;
        document_->wrap_kind = 1;
    }
    static uint32_t saved(int32_t x, int32_t y) { return paint_value(1, y, x); }
};

TEST_F(UndoSamplingTest, PointReadsComeFromTheSnapshotClampedNeverWrapped)
{
    open_canvas_step();
    struct Case {
        int16_t x, y;
        int32_t saved_x, saved_y;
    };
    const Case cases[] = {
        {350, 250, 350, 250},
        {239, 240, 239, 240},
        {-5, 3, 0, 3},
        {350, -1, 350, 0},
        {kWidth + 10, 2, kWidth - 1, 2},
        {kWidth, kHeight, kWidth - 1, kHeight - 1},
        {-300, -300, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(undo_get_pixel(document_, c.x, c.y), saved(c.saved_x, c.saved_y)) << c.x << "," << c.y;
}

TEST_F(UndoSamplingTest, BilinearSamplesComeFromTheSnapshot)
{
    open_canvas_step();
    for (const bool vector : {false, true}) {
        PinnedFormula pin(vector);
        // Pixel centres are exact, tile edges included.
        for (const int32_t x : {0, 239, 240, 500})
            for (const int32_t y : {0, 239, 480})
                EXPECT_EQ(undo_sample_bilinear(document_, centre_of(x), centre_of(y)), saved(x, y))
                    << x << "," << y;
    }
    // Between four pixels across a tile corner: the scalar mix of the saved taps.
    PinnedFormula pin(false);
    const uint32_t top[2] = {saved(239, 239), saved(240, 239)};
    const uint32_t bottom[2] = {saved(239, 240), saved(240, 240)};
    EXPECT_EQ(undo_sample_bilinear(document_, centre_of(239) + 0x6000, centre_of(239) + 0x2000),
              bilinear_mix_2x2(top, bottom, 0x3000, 0x1000));
    // Beyond the last column: the last two columns at fraction 0x7FFF, not the wrapped column 0.
    const uint32_t last_top[2] = {saved(kWidth - 2, 5), saved(kWidth - 1, 5)};
    const uint32_t last_bottom[2] = {saved(kWidth - 2, 6), saved(kWidth - 1, 6)};
    EXPECT_EQ(undo_sample_bilinear(document_, (kWidth + 3) * 0x10000, centre_of(5) + 0x8000),
              bilinear_mix_2x2(last_top, last_bottom, 0x7FFF, 0x4000));
}

TEST_F(UndoSamplingTest, TheStepsLayerSizeBoundsTheClamp)
{
    // A layer 5 wide and 3 high whose only tile holds, past its width, words
    // that a clamp to the tile's extent would read.
    FloaterRecord* layer = layer_new_image(3, 5, 0);
    ASSERT_NE(layer, nullptr);
    std::vector<uint32_t> row(kTileSide, 0x12345678u);
    row[3] = 0x00000000u;
    row[4] = 0xFFFFFFFFu;
    for (int16_t y = 0; y < kTileSide; ++y)
        ASSERT_TRUE(tile_grid_put_row(&layer->color_plane, y, 0, kTileSide, row.data()));
    ASSERT_TRUE(undo_begin_layer(document_, layer, 0, 1, nullptr));
    ASSERT_TRUE(undo_save_area(document_, layer, OktRect{0, 0, 3, 5}, 0));
    std::fill(row.begin(), row.end(), 0x55555555u);
    ASSERT_TRUE(tile_grid_put_row(&layer->color_plane, 1, 0, kTileSide, row.data()));
    layer->wrap_on = 1;
    layer->wrap_kind = 1;

    EXPECT_EQ(undo_get_pixel(document_, 4, 1), 0xFFFFFFFFu);
    EXPECT_EQ(undo_get_pixel(document_, 10, 7), 0xFFFFFFFFu);
    EXPECT_EQ(undo_get_pixel(document_, 3, 1), 0u);
    for (const bool vector : {false, true}) {
        PinnedFormula pin(vector);
        // The step from 0 to 255 between the last two columns reads 254 there and beyond.
        for (const int32_t x : {centre_of(4), 5 * 0x10000, 40 * 0x10000})
            EXPECT_EQ(undo_sample_bilinear(document_, x, centre_of(1)), 0xFEFEFEFEu) << vector << "," << x;
        EXPECT_EQ(undo_sample_bilinear(document_, centre_of(3), -0x50000), 0u) << vector;
    }
    picture_release(document_); // frees the step before the layer it names
    document_ = nullptr;
    g_front_document = nullptr;
    picture_release(layer);
}

TEST_F(UndoSamplingTest, NothingSavedReadsZero)
{
    EXPECT_EQ(undo_get_pixel(nullptr, 1, 1), 0u);
    EXPECT_EQ(undo_sample_bilinear(nullptr, 0x18000, 0x18000), 0u);
    // A document without a step.
    EXPECT_EQ(undo_get_pixel(document_, 1, 1), 0u);
    EXPECT_EQ(undo_sample_bilinear(document_, 0x18000, 0x18000), 0u);
    // A step that keeps no colour snapshot (an object step).
    ASSERT_NE(undo_begin_objects(5), nullptr);
    EXPECT_EQ(undo_get_pixel(document_, 1, 1), 0u);
    EXPECT_EQ(undo_sample_bilinear(document_, 0x18000, 0x18000), 0u);
}

TEST_F(UndoSamplingTest, AnUnreadableSavedTileReadsZero)
{
    open_canvas_step();
    undo_close_step(); // every tile was repainted: the snapshot keeps them all
    UndoRecord* record = undo_record_of(document_->undo_list.next);
    make_unreadable(&record->colour_snapshot, 1, 0);
    EXPECT_EQ(undo_get_pixel(document_, 300, 5), 0u);
    EXPECT_EQ(undo_sample_bilinear(document_, centre_of(239) + 0x4000, centre_of(5)), 0u);
    EXPECT_EQ(undo_get_pixel(document_, 5, 5), saved(5, 5));
}

} // namespace
