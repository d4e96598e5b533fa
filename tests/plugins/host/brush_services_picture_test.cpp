// The picture calls of the brush services: rows and pixels clipped to the
// picture and its plane, the read-only planes refused, every written tile
// saved for undo once per step before its first write (and a failed save
// stopping the write), tiles pinned while written, and the target-tile walk.
#include "plugins/host/brush_services.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "brush/stroke_state.h"
#include "plugins/host/brush_services_internal.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_record.h"
#include "raster/undo_rows.h"
#include "tests/raster/undo/undo_fixture.h"

namespace brush_services_picture_test {

// Runs the picture services on a document whose colour plane is painted with a value computed from
// row and column, so each expected pixel can be recomputed instead of stored. Reads are compared
// with that pattern, and writes are checked both in the plane and in the undo step that should
// hold the earlier content. Undo saving depends on two things together: an open step and the
// global stroke_undo_snapshot flag. open_stroke_step sets up both, while some tests set only the
// flag or neither. TearDown clears the flag and releases the layer before the base fixture goes.
class BrushPictureTest : public UndoTest {
  protected:
    void SetUp() override
    {
        UndoTest::SetUp();
        paint(&document_->color_plane, kWhole, 1);
    }
    void TearDown() override
    {
        // The flag is global, so a value left at 1 would make the next test's writes ask for undo
        // saves.
        stroke_undo_snapshot = 0;
        if (layer_ != nullptr)
            picture_release(layer_);
        UndoTest::TearDown();
    }
    // Opens a canvas step that saves tiles only as they are written, as a stroke does.
    void open_stroke_step()
    {
        ASSERT_TRUE(undo_begin_canvas(document_, 0, 7, nullptr));
        stroke_undo_snapshot = 1;
    }
    // Cells are stored row by row, and the answer concerns the newest undo record, so a step must
    // have been opened first.
    bool saved_in_step(int16_t column, int16_t row) const
    {
        const TileGrid& snapshot = undo_newest_record()->colour_snapshot;
        return (snapshot.cells[row * snapshot.columns + column].flags & CELL_IN_UNDO) != 0;
    }

    static constexpr OktRect kWhole{0, 0, kHeight, kWidth};
    FloaterRecord* layer_ = nullptr;
};

// ---- Reading rows and pixels

struct ReadCase {
    // The cases rely on tiles of 240 x 240 pixels, with edges at columns 240 and 480.
    const char* name;
    int16_t row, first_column, count;
};

class GetRowClipping : public BrushPictureTest, public testing::WithParamInterface<ReadCase> {};

TEST_P(GetRowClipping, InsideReadsThePlaneOutsideReadsItsFill)
{
    const ReadCase& c = GetParam();
    // One element more than the count holds a marker that shows an overrun; it also keeps data()
    // pointing at real storage when the count is 0.
    std::vector<uint32_t> row(size_t(c.count) + 1, 0xABCDEF01);
    ASSERT_EQ(klwGetRow(document_, kKlwPlaneColor, c.row, c.first_column, c.count, row.data()), kKlwNoError);
    for (int32_t i = 0; i < c.count; ++i) {
        // Computed in 32 bits, since a request may start left of the picture or run far past its
        // right edge.
        const int32_t x = c.first_column + i;
        const bool inside = c.row >= 0 && c.row < kHeight && x >= 0 && x < kWidth;
        ASSERT_EQ(row[size_t(i)], inside ? paint_value(1, c.row, x) : document_->color_plane.fill)
            << "x " << x;
    }
    EXPECT_EQ(row[size_t(c.count)], 0xABCDEF01u) << "nothing beyond count is written";
}

// Each row aims at one edge. Columns 200..499 cross both tile edges, at 240 and 480. Columns
// 680..719 of the last row end inside the third tile column, where the tile still has storage
// beyond the picture, yet the fill must be returned there.
const ReadCase kReadCases[] = {
    {"InsideOneTile", 10, 20, 30},
    {"AcrossTwoTileEdges", 300, 200, 300},
    {"StartsLeftOfThePicture", 5, -25, 40},
    {"EndsBeyondThePictureNotInTheTileMargin", 599, 680, 40},
    {"WholeRowAndMore", 240, -3, 820},
    {"RowAbove", -1, 0, 10},
    {"RowBelow", 600, 0, 10},
    {"EntirelyLeft", 50, -100, 60},
    {"FarRightWithoutWrapping", 50, 32000, 700},
    {"Empty", 50, 50, 0},
};
INSTANTIATE_TEST_SUITE_P(Cases, GetRowClipping, testing::ValuesIn(kReadCases),
                         [](const testing::TestParamInfo<ReadCase>& row) {
                             return std::string(row.param.name);
                         });

TEST_F(BrushPictureTest, PlaneFiveReadsTheCanvasUnderALayerAtItsOffset)
{
    layer_ = layer_new_image(100, 100, 0xFF000000);
    ASSERT_NE(layer_, nullptr);
    // Layer coordinates are shifted by h and v to reach the canvas: row 3 becomes canvas row 43,
    // and first column -10 becomes canvas column 640.
    layer_->h = 650; // the layer hangs over the canvas's right edge
    layer_->v = 40;
    std::vector<uint32_t> row(100);
    ASSERT_EQ(klwGetRow(layer_, kKlwPlaneUnder, 3, -10, 100, row.data()), kKlwNoError);
    for (int32_t i = 0; i < 100; ++i) {
        const int32_t x = 650 - 10 + i;
        EXPECT_EQ(row[size_t(i)], x < kWidth ? paint_value(1, 43, x) : kKlwOutsidePixel) << "x " << x;
    }
    uint32_t pixel = 0;
    // The pixel call takes the column before the row, the reverse of the row call. Row -41 plus
    // the offset 40 is canvas row -1, just above the top.
    ASSERT_EQ(klwGetPixel(layer_, kKlwPlaneUnder, &pixel, 0, -41), kKlwNoError);
    EXPECT_EQ(pixel, kKlwOutsidePixel) << "above the canvas";
}

TEST_F(BrushPictureTest, RequestsThatCannotBeHonouredAreRefused)
{
    uint32_t buffer[4] = {};
    struct Case {
        const char* name;
        int32_t result, expected;
    };
    int16_t height = 0, width = 0;
    // The calls run in order while the array is initialised, so all have finished before the first
    // result is compared. Plane 2 answers "not implemented" to a write, whereas plane 5 answers
    // with a parameter error.
    const Case cases[] = {
        {"write plane 2", klwPutRow(document_, kKlwPlaneColorAlias, 0, 0, 4, buffer), kKlwNotImplemented},
        {"write plane 5", klwPutRow(document_, kKlwPlaneUnder, 0, 0, 4, buffer), kKlwParamError},
        {"pixel of plane 2", klwGetPixel(document_, kKlwPlaneColorAlias, buffer, 0, 0), kKlwNotImplemented},
        {"plane the document lacks", klwGetRow(document_, kKlwPlaneSecond, 0, 0, 4, buffer), kKlwParamError},
        {"unknown plane", klwPutRow(document_, 7, 0, 0, 4, buffer), kKlwParamError},
        {"negative count", klwGetRow(document_, kKlwPlaneColor, 0, 0, -1, buffer), kKlwParamError},
        {"null buffer", klwPutRow(document_, kKlwPlaneColor, 0, 0, 4, nullptr), kKlwParamError},
        {"null picture row", klwGetRow(nullptr, kKlwPlaneColor, 0, 0, 4, buffer), kKlwNoDocument},
        {"null picture size", klwGetPictureSize(nullptr, &height, &width), kKlwNoDocument},
        {"sample mode 2", klwSamplePicture(document_, 2, buffer, 0, 0), kKlwNotImplemented},
        {"sample mode 5", klwSamplePicture(document_, 5, buffer, 0, 0), kKlwNotImplemented},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result, c.expected) << c.name;
    EXPECT_EQ(height, 0) << "a refused size leaves its outputs";
    // Comparing the whole plane also catches a refused write that landed somewhere other than its
    // requested position.
    EXPECT_EQ(read_plane(&document_->color_plane, kHeight, kWidth), [] {
        std::vector<uint32_t> expected;
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x)
                expected.push_back(paint_value(1, y, x));
        return expected;
    }()) << "no refused write changed a pixel";
    ASSERT_EQ(klwGetPictureSize(document_, &height, &width), kKlwNoError);
    EXPECT_EQ(height, kHeight);
    EXPECT_EQ(width, kWidth);
}

TEST_F(BrushPictureTest, PlaneTwoReadsTheColourPlane)
{
    // Row 250, column 260 lies in the second tile both ways, so a lookup stuck on the first tile
    // would fail.
    uint32_t pixel = 0;
    ASSERT_EQ(klwGetRow(document_, kKlwPlaneColorAlias, 250, 260, 1, &pixel), kKlwNoError);
    EXPECT_EQ(pixel, paint_value(1, 250, 260));
}

TEST_F(BrushPictureTest, SamplingIsExactAtCentresAndTreatsALayersTransparentBlackAsWhite)
{
    uint32_t pixel = 0;
    // Coordinates are 16.16 with the column first, and 0x8000 is the half that puts the point on a
    // pixel's centre, where mode 0 must blend in no neighbour.
    ASSERT_EQ(klwSamplePicture(document_, 0, &pixel, 250 * 0x10000 + 0x8000, 7 * 0x10000 + 0x8000),
              kKlwNoError);
    EXPECT_EQ(pixel, paint_value(1, 7, 250));
    // 250.75 must drop to 250; rounding to the nearest integer would read column 251.
    ASSERT_EQ(klwSamplePicture(document_, 1, &pixel, 250 * 0x10000 + 0xC000, 7 * 0x10000 + 0x1000),
              kKlwNoError);
    EXPECT_EQ(pixel, paint_value(1, 7, 250)) << "the other samplers take the pixel under the point";

    layer_ = layer_new_image(4, 4, 0xFF000000);
    ASSERT_NE(layer_, nullptr);
    // The high byte is transparency, so 0 is opaque and the layer's fill 0xFF000000 is transparent
    // black.
    const uint32_t opaque_black = 0x00000000;
    ASSERT_EQ(klwPutRow(layer_, kKlwPlaneColor, 0, 0, 1, &opaque_black), kKlwNoError);
    // Halfway between the opaque black pixel and its transparent neighbour:
    // half transparent mid-grey, not half transparent black.
    ASSERT_EQ(klwSamplePicture(layer_, 0, &pixel, 0x10000, 0x8000), kKlwNoError);
    // With the neighbour taken as 0xFFFFFFFF, every byte is the mean of 0 and 255, cut to 0x7F.
    // Blending with the stored black would give 0x7F000000 instead.
    EXPECT_EQ(pixel, 0x7F7F7F7Fu);
}

TEST_F(BrushPictureTest, TheStartColourIsTheTargetOrTheCloneSourceUnderThePoint)
{
    stroke_target_layer = document_;
    // The point is column 250.25, row 7.9375, and both fractions are dropped. The expected colour
    // has its high byte cleared.
    const FixedPoint inside{250 * 0x10000 + 0x4000, 7 * 0x10000 + 0xF000};
    EXPECT_EQ(klwGetSourceColor(inside, 0xFF123456, 0), paint_value(1, 7, 250) & 0x00FFFFFF);
    // Column -0.5 has to count as -1; truncating toward zero would wrongly find column 0. The
    // fallback is the passed colour without its high byte.
    EXPECT_EQ(klwGetSourceColor(FixedPoint{-0x8000, 0}, 0xFF123456, 0), 0x123456u) << "outside the target";
    EXPECT_EQ(klwGetSourceColor(inside, 0xFF123456, 1), 0x123456u) << "cloning without a clone source";
    stroke_target_layer = nullptr;
}

// ---- Writing rows

TEST_F(BrushPictureTest, PutRowWritesOnlyTheInsideOfThePicture)
{
    // 720 columns are three whole tiles, so this raw read of the grid includes the stored pixels
    // right of the picture, which the services do not expose.
    std::vector<uint32_t> margin_before(720);
    ASSERT_TRUE(tile_grid_get_row(&document_->color_plane, 450, 0, 720, margin_before.data()));
    std::vector<uint32_t> row(800);
    // Each source value carries its own index, so a shifted copy shows up: with the write starting
    // at -50, picture column x must receive element x + 50.
    for (size_t i = 0; i < row.size(); ++i)
        row[i] = 0x01000000u + uint32_t(i);
    ASSERT_EQ(klwPutRow(document_, kKlwPlaneColor, 450, -50, 800, row.data()), kKlwNoError);
    std::vector<uint32_t> written(720);
    ASSERT_TRUE(tile_grid_get_row(&document_->color_plane, 450, 0, 720, written.data()));
    for (int32_t x = 0; x < kWidth; ++x)
        ASSERT_EQ(written[size_t(x)], row[size_t(x + 50)]) << "x " << x;
    for (int32_t x = kWidth; x < 720; ++x)
        EXPECT_EQ(written[size_t(x)], margin_before[size_t(x)])
            << "the tile margin beyond the picture, x " << x;

    // Rows outside the picture write nothing and succeed.
    ASSERT_EQ(klwPutRow(document_, kKlwPlaneColor, -1, 0, 10, row.data()), kKlwNoError);
    ASSERT_EQ(klwPutRow(document_, kKlwPlaneColor, kHeight, 0, 10, row.data()), kKlwNoError);
    uint32_t pixel = 0;
    // Row 0 would have changed if row -1 had been clamped to the picture instead of skipped.
    ASSERT_EQ(klwGetPixel(document_, kKlwPlaneColor, &pixel, 0, 0), kKlwNoError);
    EXPECT_EQ(pixel, paint_value(1, 0, 0));
}

TEST_F(BrushPictureTest, TheFirstWriteOfATileInAStepSavesItOnceAndUndoRestoresEveryBit)
{
    open_stroke_step();
    const std::vector<uint32_t> first(300, 0x00112233), second(300, 0x00445566);
    // Columns 200..499 meet tile columns 0, 1 and 2 of tile row 1.
    ASSERT_EQ(klwPutRow(document_, kKlwPlaneColor, 250, 200, 300, first.data()), kKlwNoError);
    // The second write meets tiles already marked as saved; saving again would replace the
    // original pixels with the first write's values.
    ASSERT_EQ(klwPutRow(document_, kKlwPlaneColor, 250, 200, 300, second.data()), kKlwNoError);
    for (int16_t row = 0; row < 3; ++row)
        for (int16_t column = 0; column < 3; ++column)
            EXPECT_EQ(saved_in_step(column, row), row == 1) << column << "," << row;
    // The step kept the content from before the first write, not the first write.
    std::vector<uint32_t> saved(300);
    ASSERT_TRUE(undo_get_saved_row(document_, 250, 200, 300, saved.data()));
    for (int32_t i = 0; i < 300; ++i)
        ASSERT_EQ(saved[size_t(i)], paint_value(1, 250, 200 + i)) << i;
    EXPECT_EQ(undo_failure_count(), 0);

    // The step is closed before undo is performed, and the whole plane is then compared, so damage
    // outside the written row would show too.
    undo_close_step();
    ASSERT_TRUE(undo_perform(0));
    std::vector<uint32_t> expected;
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x)
            expected.push_back(paint_value(1, y, x));
    EXPECT_EQ(read_plane(&document_->color_plane, kHeight, kWidth), expected);
}

TEST_F(BrushPictureTest, AWriteWithoutAStepToSaveIntoIsCountedAndStops)
{
    stroke_undo_snapshot = 1; // a stroke asks for snapshots, but no step is open
    const uint32_t value = 0x00ABCDEF;
    EXPECT_EQ(klwPutRow(document_, kKlwPlaneColor, 5, 5, 1, &value), kKlwMemoryError);
    EXPECT_GT(undo_failure_count(), 0);
    uint32_t pixel = 0;
    // The write must stop before touching the plane, because a pixel changed without a saved copy
    // could not be undone.
    ASSERT_EQ(klwGetPixel(document_, kKlwPlaneColor, &pixel, 5, 5), kKlwNoError);
    EXPECT_EQ(pixel, paint_value(1, 5, 5));
    undo_close_step();
}

TEST_F(BrushPictureTest, AFailedTileSaveStopsTheRowAtThatTile)
{
    open_stroke_step();
    // Makes tile column 1 of tile row 0 fail. The request covers columns 50..649: 190 pixels in
    // the first tile, then the failing tile at 240..479, then 170 pixels in the third.
    make_unreadable(&document_->color_plane, 1, 0);
    const std::vector<uint32_t> row(600, 0x00010203);
    EXPECT_EQ(klwPutRow(document_, kKlwPlaneColor, 10, 50, 600, row.data()), kKlwMemoryError);
    EXPECT_GT(undo_failure_count(), 0);
    std::vector<uint32_t> after(600);
    ASSERT_TRUE(tile_grid_get_row(&document_->color_plane, 10, 50, 190, after.data()));
    // Work done before the failure is not rolled back, so a caller that gets the error may still
    // have a partly written row.
    for (int32_t i = 0; i < 190; ++i)
        ASSERT_EQ(after[size_t(i)], 0x00010203u) << "the tile before the failed one is written, x " << 50 + i;
    ASSERT_TRUE(tile_grid_get_row(&document_->color_plane, 10, 480, 170, after.data()));
    for (int32_t i = 0; i < 170; ++i)
        ASSERT_EQ(after[size_t(i)], paint_value(1, 10, 480 + i)) << "no tile after it is written";
    undo_close_step();
}

TEST_F(BrushPictureTest, AWrittenTileIsPinnedWhileHeldAndItsLockFlagRestored)
{
    TileGrid* grid = &document_->color_plane;
    // Declared outside the block so that the flag can be read after the pin's destructor has run.
    const TileSlot* slot = nullptr;
    {
        const PinnedTile tile(grid, 2, 1);
        ASSERT_NE(tile.pixels(), nullptr);
        slot = tile_slot_of(grid->cells[1 * grid->columns + 2].tile);
        EXPECT_NE(slot->flags & SLOT_LOCKED, 0u);
        EXPECT_EQ(slot->data, tile.pixels());
    }
    EXPECT_EQ(slot->flags & SLOT_LOCKED, 0u);

    // A tile someone else holds locked stays locked after the writer lets go.
    TileSlot* held = tile_slot_of(tile_grid_get_tile(grid, 0, 0, 0, 0));
    // Locking the slot before the pin exists checks that the destructor puts back the earlier
    // state rather than simply clearing the flag.
    held->flags |= SLOT_LOCKED;
    {
        const PinnedTile tile(grid, 0, 0);
    }
    EXPECT_NE(held->flags & SLOT_LOCKED, 0u);
    held->flags &= ~SLOT_LOCKED;
}

// ---- The target tiles of a rectangle

TEST_F(BrushPictureTest, TargetTilesSaveEveryTileTheRectangleMeetsClippedToThePicture)
{
    open_stroke_step();
    // Rows 230..249 cross the tile edge at 240. Columns -40..244 are cut to 0..244 and cross it as
    // well, giving tile rows 0 and 1 by tile columns 0 and 1.
    const OktRect straddling{230, -40, 250, 245}; // four tiles, starting left of the picture
    ASSERT_EQ(klwForEachTargetTile(&straddling, document_, kKlwPlaneColor), kKlwNoError);
    for (int16_t row = 0; row < 3; ++row)
        for (int16_t column = 0; column < 3; ++column)
            EXPECT_EQ(saved_in_step(column, row), row < 2 && column < 2) << column << "," << row;

    // A rectangle wholly outside the picture meets no tiles and still succeeds, unlike a missing
    // rectangle or a read-only plane, which are parameter errors.
    const OktRect beyond{700, 800, 900, 1000};
    EXPECT_EQ(klwForEachTargetTile(&beyond, document_, kKlwPlaneColor), kKlwNoError);
    EXPECT_EQ(klwForEachTargetTile(&straddling, document_, kKlwPlaneColorAlias), kKlwParamError);
    EXPECT_EQ(klwForEachTargetTile(&straddling, document_, kKlwPlaneUnder), kKlwParamError);
    EXPECT_EQ(klwForEachTargetTile(nullptr, document_, kKlwPlaneColor), kKlwParamError);
    EXPECT_EQ(undo_failure_count(), 0);
}

} // namespace brush_services_picture_test
