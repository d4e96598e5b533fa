// Row members that work with the open undo step: reading the row as it was
// before the step, and writing a row after saving its tiles.
#include <gtest/gtest.h>

#include <vector>

#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "raster/undo/undo_record.h"
#include "raster/undo_rows.h"
#include "shell/front_document.h"
#include "tests/raster/tile_store_fixture.h"
#include "toolkit/circular_list.h"

namespace {

// A 480 x 240 front document with one open pixel step on its canvas.
class UndoRowsTest : public TileStoreTest {
  protected:
    // Builds the step by hand instead of opening one, so each test decides which tiles count as
    // saved. picture_new_default takes the height first and tile_grid_init_like the width. At 240
    // pixels a tile, the picture is one row of two tiles, split at x = 240, and every pixel starts
    // as 0x00000001.
    void SetUp() override
    {
        TileStoreTest::SetUp();
        document_ = picture_new_default(240, 480, nullptr, 0x00000001, 0);
        ASSERT_NE(document_, nullptr);
        g_front_document = document_;
        record_ = undo_record_alloc();
        ASSERT_NE(record_, nullptr);
        record_->kind = 1;
        record_->keeps_plane2 = 1;
        record_->document = document_;
        record_->target = document_;
        ASSERT_TRUE(
            tile_grid_init_like(&record_->colour_snapshot, nullptr, 480, 240, &document_->color_plane));
        ASSERT_TRUE(
            tile_grid_init_like(&record_->plane2_snapshot, nullptr, 480, 240, &document_->color_plane));
        // Inserted right after the list head, where the newest step of a document is looked up.
        list_insert_after(&document_->undo_list, &record_->link);
    }
    // The record goes first, while its document and the list it is linked into still exist. The
    // front document pointer is cleared before the picture is released so that it never dangles,
    // and the pool closes once no record is in use.
    void TearDown() override
    {
        undo_record_free(&record_->link);
        undo_close_step(); // resets the failure counter
        g_front_document = nullptr;
        picture_release(document_);
        undo_pool_close();
        TileStoreTest::TearDown();
    }

    static uint32_t at(TileGrid& grid, int16_t y, int16_t x)
    {
        // A failed read leaves this value in place, so the caller's comparison fails too instead
        // of reading an unset variable.
        uint32_t value = 0xDEADBEEF;
        EXPECT_TRUE(tile_grid_get_row(&grid, y, x, 1, &value));
        return value;
    }

    DocumentRecord* document_ = nullptr;
    UndoRecord* record_ = nullptr;
};

TEST_F(UndoRowsTest, SavedRowComesFromTheSnapshotWhereTheStepSavedTheTile)
{
    // Each value names its source and its column: 0x1000 + x in the document, 0x2000 + x in the
    // snapshot. A pixel taken from the wrong grid or shifted sideways cannot match.
    std::vector<uint32_t> row(480);
    for (int32_t x = 0; x < 480; ++x)
        row[size_t(x)] = 0x1000 + uint32_t(x);
    ASSERT_TRUE(tile_grid_put_row(&document_->color_plane, 7, 0, 480, row.data()));
    for (int32_t x = 0; x < 480; ++x)
        row[size_t(x)] = 0x2000 + uint32_t(x);
    ASSERT_TRUE(tile_grid_put_row(&record_->colour_snapshot, 7, 0, 480, row.data()));
    // The snapshot row was filled across both tiles but only this cell is flagged, so the reader
    // has to go by the flag and not by what the snapshot contains.
    record_->colour_snapshot.cells[1].flags |= CELL_IN_UNDO; // the step saved tile column 1

    std::vector<uint32_t> saved(20, 0);
    // The 20 pixels cross the tile edge: x 230 to 239 come from the document as 0x10E6 to 0x10EF,
    // x 240 to 249 from the snapshot as 0x20F0 to 0x20F9.
    ASSERT_TRUE(undo_get_saved_row(document_, 7, 230, 20, saved.data()));
    for (int32_t i = 0; i < 20; ++i) {
        const int32_t x = 230 + i;
        ASSERT_EQ(saved[size_t(i)], uint32_t(x < 240 ? 0x1000 + x : 0x2000 + x)) << x;
    }
    EXPECT_FALSE(undo_get_saved_row(document_, 7, 470, 20, saved.data())); // past the grids
    // Taking the record off the list leaves the document without a step. It is linked in again at
    // the end so that TearDown finds what SetUp built.
    list_unlink(&record_->link);
    list_init(&record_->link);
    EXPECT_FALSE(undo_get_saved_row(document_, 7, 0, 20, saved.data())); // no step
    list_insert_after(&document_->undo_list, &record_->link);
}

TEST_F(UndoRowsTest, WritingSavesEachTouchedTileOnceThenWrites)
{
    TileGrid& plane = document_->color_plane;
    const std::vector<uint32_t> first(20, 0xAAAAAAAA), second(20, 0xBBBBBBBB);
    // Pixels 230 to 249 touch both tiles, so the first write saves both. The second must find them
    // flagged and save nothing, or the snapshot would hold 0xAAAAAAAA instead of the original
    // fill.
    ASSERT_TRUE(tile_grid_put_row_saving_undo(&plane, 3, 230, 20, first.data()));
    ASSERT_TRUE(tile_grid_put_row_saving_undo(&plane, 3, 230, 20, second.data()));
    EXPECT_EQ(undo_failure_count(), 0);
    for (int16_t column = 0; column < 2; ++column)
        EXPECT_NE(record_->plane2_snapshot.cells[column].flags & CELL_IN_UNDO, 0u) << column;
    // The snapshot holds the tiles as they were before the first write.
    EXPECT_EQ(at(record_->plane2_snapshot, 3, 235), 0x00000001u);
    EXPECT_EQ(at(record_->plane2_snapshot, 3, 245), 0x00000001u);
    // Pixels 229 and 250 lie just outside the run and must keep the fill.
    EXPECT_EQ(at(plane, 3, 229), 0x00000001u);
    EXPECT_EQ(at(plane, 3, 230), 0xBBBBBBBBu);
    EXPECT_EQ(at(plane, 3, 249), 0xBBBBBBBBu);
    EXPECT_EQ(at(plane, 3, 250), 0x00000001u);
}

TEST_F(UndoRowsTest, UndoOffWritesWithoutSaving)
{
    document_->undo_off = 1;
    const std::vector<uint32_t> row(5, 0x12345678);
    // The run covers x 238 to 242, so the value at 242 shows that the writer carried on into the
    // second tile without saving the first.
    ASSERT_TRUE(tile_grid_put_row_saving_undo(&document_->color_plane, 0, 238, 5, row.data()));
    EXPECT_EQ(record_->plane2_snapshot.cells[0].flags & CELL_IN_UNDO, 0u);
    EXPECT_EQ(at(document_->color_plane, 0, 242), 0x12345678u);
}

TEST_F(UndoRowsTest, ATileThatCannotBeSavedStopsTheWriter)
{
    tile_grid_free(&record_->plane2_snapshot); // nowhere to save
    // Cleared together with the grid, so the record does not claim a snapshot it no longer holds.
    record_->keeps_plane2 = 0;
    const std::vector<uint32_t> row(20, 0x12345678);
    EXPECT_FALSE(tile_grid_put_row_saving_undo(&document_->color_plane, 0, 230, 20, row.data()));
    EXPECT_GT(undo_failure_count(), 0);
    // One pixel from each tile: the failed save must come before any write to the first tile, and
    // the writer must not go on to the second.
    EXPECT_EQ(at(document_->color_plane, 0, 230), 0x00000001u);
    EXPECT_EQ(at(document_->color_plane, 0, 245), 0x00000001u);
}

} // namespace
