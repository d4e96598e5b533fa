// Grids: creation, ranges, resizing, exchanging cells and snapshot sharing.
#include <gtest/gtest.h>

#include "raster/tile_store.h"
#include "tests/raster/tile_store_fixture.h"

namespace {

// Drives grids through the tile_grid_* calls and then inspects the cell and slot records directly.
// A cell is either uniform, holding one value and no tile, or has content in a resident tile, in
// the swap file or in both. A resident tile's slot points back at its cell and grid and carries
// the pixel bounds of its position, so calls that move cells or grid records must update both
// sides of that link. Counts of free cache slots taken before and after a call show whether tiles
// were given back.
struct SizeCase {
    int16_t width, height;
    int16_t columns, rows;
};

// Tiles are 240 elements on a side and a partly covered tile counts as a whole one. A width of 240
// gives 1 column and 241 gives 2; 16382 gives 69, because 68 columns reach only 16320.
TEST_F(TileStoreTest, InitRoundsSizeUpToWholeTilesAndMakesEveryCellUniform)
{
    const SizeCase cases[] = {
        {1, 1, 1, 1}, {240, 240, 1, 1}, {241, 480, 2, 2}, {481, 1, 3, 1}, {16382, 719, 69, 3},
    };
    // Only the address matters here: the grid has to hand back the same pointer it was given.
    int owner = 0;
    for (const SizeCase& c : cases) {
        ScopedGrid g;
        ASSERT_TRUE(
            tile_grid_init(&g.grid, &owner, c.width, c.height, 0xCAFE0001, kElementPacked, 1, 0.0, 0.0));
        EXPECT_EQ(g.grid.valid, 1);
        EXPECT_EQ(g.grid.in_use, 1);
        EXPECT_EQ(g.grid.owner, &owner);
        EXPECT_EQ(g.grid.columns, c.columns) << c.width;
        EXPECT_EQ(g.grid.rows, c.rows) << c.height;
        for (int32_t i = 0; i < c.columns * c.rows; ++i) {
            const TileCell& cell = g.grid.cells[i];
            ASSERT_EQ(cell.flags, CELL_UNIFORM);
            ASSERT_EQ(cell.value, 0xCAFE0001u);
            ASSERT_EQ(cell.tile, nullptr);
            ASSERT_EQ(cell.swap_offset, 0u);
        }
    }
}

// The given_ pair is what the caller passes to init; min and max are what the grid must hold
// afterwards.
struct RangeCase {
    int32_t type;
    double given_min, given_max;
    double min, max;
};

// A range of 0.0 to 0.0 asks for the element type's default, which stays 0 to 0 for the packed and
// RGB10 types. The int32 default is symmetric, so it starts at -2147483647 and not at the type's
// lowest value. A single zero bound does not trigger the default: 0.0 to 1.0 is kept as given.
TEST_F(TileStoreTest, InitDefaultsTheRangeByElementType)
{
    const RangeCase cases[] = {
        {kElementPacked, 0.0, 0.0, 0.0, 0.0},
        {kElementInt32, 0.0, 0.0, -2147483647.0, 2147483647.0},
        {kElementFloat, 0.0, 0.0, -3.4028234663852886e38, 3.4028234663852886e38},
        {kElementRgb10, 0.0, 0.0, 0.0, 0.0},
        {kElementInt32, -5.0, 5.0, -5.0, 5.0},
        {kElementFloat, 0.0, 1.0, 0.0, 1.0},
    };
    for (const RangeCase& c : cases) {
        ScopedGrid g;
        ASSERT_TRUE(tile_grid_init(&g.grid, nullptr, 10, 10, 0, c.type, 0, c.given_min, c.given_max));
        EXPECT_EQ(g.grid.range_min, c.min) << c.type;
        EXPECT_EQ(g.grid.range_max, c.max) << c.type;
        EXPECT_EQ(g.grid.element_type, c.type);
    }
}

TEST_F(TileStoreTest, InitLikeCopiesTheModelsSettings)
{
    ScopedGrid model, copy;
    ASSERT_TRUE(tile_grid_init(&model.grid, nullptr, 10, 10, 0x8000, kElementInt32, 1, 0.0, 0.0));
    // The size comes from the arguments and not from the model: 500 x 250 needs 3 x 2 tiles, while
    // the model has a single one.
    ASSERT_TRUE(tile_grid_init_like(&copy.grid, &model, 500, 250, &model.grid));
    EXPECT_EQ(copy.grid.fill, 0x8000u);
    EXPECT_EQ(copy.grid.element_type, kElementInt32);
    EXPECT_EQ(copy.grid.in_use, 1);
    EXPECT_EQ(copy.grid.range_max, 2147483647.0);
    EXPECT_EQ(copy.grid.columns, 3);
    EXPECT_EQ(copy.grid.rows, 2);
}

TEST_F(TileStoreTest, CellArrayThatCannotBeHadFailsInitAndExtend)
{
    ScopedGrid g;
    ASSERT_TRUE(tile_grid_init(&g.grid, nullptr, 480, 480, 7, kElementPacked, 1, 0.0, 0.0));
    TileCell* const cells = g.grid.cells;
    // The budget is set after the small grid has its cells, leaving 64 bytes to spare. That is too
    // little for the 67 x 67 cells of the 16000 x 16000 grid, and for the 22 x 22 cells the extend
    // below would need.
    OktSetMemoryBudget(OktLiveBytes() + 64);

    // Stale values are planted first, so the checks prove that a failed init resets the record and
    // does not merely leave it alone.
    TileGrid big;
    big.valid = 1;
    big.columns = 99;
    EXPECT_FALSE(tile_grid_init(&big, nullptr, 16000, 16000, 7, kElementPacked, 1, 0.0, 0.0));
    EXPECT_EQ(big.valid, 0);
    EXPECT_EQ(big.cells, nullptr);
    EXPECT_EQ(big.columns, 0);

    EXPECT_FALSE(tile_grid_extend(&g.grid, 10, 10, 10, 10));
    // The same pointer and the same counts show that a failed extend keeps the old array in use.
    EXPECT_EQ(g.grid.cells, cells);
    EXPECT_EQ(g.grid.columns, 2);
    EXPECT_EQ(g.grid.rows, 2);
    OktSetMemoryBudget(0);
}

TEST_F(TileStoreTest, GetTileOutsideTheGridReturnsNullWithoutSideEffects)
{
    ScopedGrid g;
    ASSERT_TRUE(tile_grid_init(&g.grid, nullptr, 480, 240, 0, kElementPacked, 1, 0.0, 0.0));
    // The grid has 2 columns and 1 row, so these positions lie just past its edges; the last one
    // is outside both ways.
    const int16_t positions[][2] = {{-1, 0}, {0, -1}, {2, 0}, {0, 1}, {-1, -1}};
    // Taken before the refused lookups, to show that they neither advance the clock nor take a
    // slot.
    const uint32_t clock = tile_clock();
    const int16_t free = tile_cache_count_free();
    for (const auto& p : positions)
        EXPECT_EQ(tile_grid_get_tile(&g.grid, p[0], p[1], 1, 0), nullptr) << p[0] << "," << p[1];
    TileGrid absent;
    EXPECT_EQ(tile_grid_get_tile(&absent, 0, 0, 0, 0), nullptr);
    EXPECT_EQ(tile_grid_get_tile(nullptr, 0, 0, 0, 0), nullptr);
    EXPECT_EQ(tile_clock(), clock);
    EXPECT_EQ(tile_cache_count_free(), free);
    EXPECT_EQ(g.cell(0, 0).flags, CELL_UNIFORM);
}

TEST_F(TileStoreTest, ExtendMovesKeptCellsAndDropsRemovedOnes)
{
    ScopedGrid g;
    ASSERT_TRUE(tile_grid_init(&g.grid, nullptr, 720, 720, 5, kElementPacked, 1, 0.0, 0.0));
    TileSlotHandle middle = tile_grid_get_tile(&g.grid, 1, 1, 1, 0);
    ASSERT_NE(middle, nullptr);
    write_pattern(slot_of(middle)->data, 11);
    TileSlotHandle corner = tile_grid_get_tile(&g.grid, 0, 0, 1, 0);
    ASSERT_NE(corner, nullptr);

    // The arguments are rows added at the top, columns at the left, rows at the bottom and columns
    // at the right. One row and two columns move the tile at column 1, row 1 to column 3, row 2.
    ASSERT_TRUE(tile_grid_extend(&g.grid, 1, 2, 0, 0));
    EXPECT_EQ(g.grid.columns, 5);
    EXPECT_EQ(g.grid.rows, 4);
    EXPECT_EQ(g.cell(3, 2).tile, middle);
    // The cell now has another address, so the slot's back pointer has to be renewed along with
    // the move.
    EXPECT_EQ(slot_of(middle)->cell, &g.cell(3, 2));
    // Bounds run top, left, bottom, right: row 2 starts at 480 and column 3 at 720.
    EXPECT_EQ(slot_of(middle)->bounds, (OktRect{480, 720, 720, 960}));
    EXPECT_EQ(g.cell(0, 0).flags, CELL_UNIFORM);
    EXPECT_EQ(g.cell(0, 0).value, 5u);
    EXPECT_EQ(pattern_mismatch(slot_of(middle)->data, 11), -1);

    // Dropping the first three columns releases the corner tile (now at 2, 1).
    const int16_t free_before = tile_cache_count_free();
    ASSERT_TRUE(tile_grid_extend(&g.grid, 0, -3, 0, 0));
    EXPECT_EQ(g.grid.columns, 2);
    EXPECT_EQ(g.cell(0, 2).tile, middle);
    EXPECT_EQ(tile_cache_count_free(), free_before + 1);
    EXPECT_EQ(slot_of(corner)->flags, SLOT_FREE);

    // Both calls are refused because nothing would be left: 2 - 1 - 1 columns, then 4 - 2 - 2
    // rows.
    EXPECT_FALSE(tile_grid_extend(&g.grid, 0, -1, 0, -1));
    EXPECT_FALSE(tile_grid_extend(&g.grid, -2, 0, -2, 0));
    EXPECT_EQ(g.grid.columns, 2);
    EXPECT_EQ(g.grid.rows, 4);
}

TEST_F(TileStoreTest, ClearAndFillReleaseTilesAndSwapSlotsAndMakeCellsUniform)
{
    // Both calls must leave the same state here, so one body checks them in turn.
    for (void (*release)(TileGrid*) : {&tile_grid_clear, &tile_grid_fill}) {
        ScopedGrid g;
        ASSERT_TRUE(tile_grid_init(&g.grid, nullptr, 480, 240, 9, kElementPacked, 1, 0.0, 0.0));
        const int16_t free_before = tile_cache_count_free();
        for (int16_t column = 0; column < 2; ++column) {
            const TileSlotHandle tile = tile_grid_get_tile(&g.grid, column, 0, 1, 0);
            ASSERT_NE(tile, nullptr);
            write_pattern(tile_slot_of(tile)->data, uint32_t(column));
        }
        ASSERT_TRUE(flush_tile(g.cell(1, 0).tile, 1)); // column 1 is stored in the swap file
        ASSERT_EQ(g.cell(1, 0).flags & CELL_HAS_SWAP, CELL_HAS_SWAP);
        // Two tiles were taken and the flush gave one slot back, so the release below meets one
        // resident tile and one that is only in the swap file.
        EXPECT_EQ(tile_cache_count_free(), free_before - 1);
        release(&g.grid);
        EXPECT_EQ(tile_cache_count_free(), free_before);
        for (int16_t column = 0; column < 2; ++column) {
            EXPECT_EQ(g.cell(column, 0).tile, nullptr);
            EXPECT_EQ(g.cell(column, 0).flags, CELL_UNIFORM);
            EXPECT_EQ(g.cell(column, 0).value, 9u);
            EXPECT_EQ(g.cell(column, 0).swap_offset, 0u);
        }
    }
}

TEST_F(TileStoreTest, FreeDisposesAValidGridOnly)
{
    ScopedGrid g;
    ASSERT_TRUE(tile_grid_init(&g.grid, nullptr, 480, 240, 9, kElementPacked, 1, 0.0, 0.0));
    ASSERT_NE(tile_grid_get_tile(&g.grid, 0, 0, 1, 0), nullptr);
    // Measured while the grid still holds its cell array, so the strict comparison below fails if
    // the free releases no memory.
    const int64_t live = OktLiveBytes();
    tile_grid_free(&g.grid);
    EXPECT_LT(OktLiveBytes(), live);
    EXPECT_EQ(g.grid.valid, 0);
    EXPECT_EQ(g.grid.cells, nullptr);
    tile_grid_free(&g.grid); // an invalid grid is ignored
}

TEST_F(TileStoreTest, SetOwnerPointsResidentTilesAtTheMovedRecord)
{
    ScopedGrid g;
    ASSERT_TRUE(tile_grid_init(&g.grid, nullptr, 240, 240, 0, kElementPacked, 1, 0.0, 0.0));
    const TileSlotHandle tile = tile_grid_get_tile(&g.grid, 0, 0, 1, 0);
    ASSERT_NE(tile, nullptr);
    ScopedGrid moved;
    moved.grid = g.grid;
    // Resetting the old record leaves a single owner of the cell array; otherwise both records
    // would point at it when they go out of scope.
    g.grid = TileGrid{};
    int owner = 0;
    // The slot's grid pointer has to follow the record to its new address, so this call belongs
    // after the move.
    tile_grid_set_owner(&moved.grid, &owner);
    EXPECT_EQ(moved.grid.owner, &owner);
    EXPECT_EQ(slot_of(tile)->grid, &moved.grid);
}

TEST_F(TileStoreTest, SwapCellsExchangesContentAndRehomesSlots)
{
    ScopedGrid a, b;
    ASSERT_TRUE(tile_grid_init(&a.grid, nullptr, 480, 480, 1, kElementPacked, 1, 0.0, 0.0));
    ASSERT_TRUE(tile_grid_init(&b.grid, nullptr, 240, 240, 2, kElementPacked, 1, 0.0, 0.0));
    const TileSlotHandle tile = tile_grid_get_tile(&a.grid, 1, 1, 1, 0);
    ASSERT_NE(tile, nullptr);
    // Set on one side only, to tell content that travels with the swap from bits that stay behind.
    a.cell(1, 1).flags |= CELL_IN_UNDO;

    tile_grid_swap_cells(&a.grid, 1, 1, &b.grid, 0, 0);
    EXPECT_EQ(b.cell(0, 0).tile, tile);
    EXPECT_EQ(b.cell(0, 0).flags & CELL_UNIFORM, 0u);
    EXPECT_EQ(a.cell(1, 1).tile, nullptr);
    EXPECT_EQ(a.cell(1, 1).flags, CELL_UNIFORM | CELL_IN_UNDO); // other bits stay with the position
    // The single value of b's uniform cell crosses over, replacing a's own fill of 1.
    EXPECT_EQ(a.cell(1, 1).value, 2u);
    EXPECT_EQ(slot_of(tile)->cell, &b.cell(0, 0));
    EXPECT_EQ(slot_of(tile)->grid, &b.grid);
    // The bounds follow the new position; at column 1, row 1 the tile covered 240 to 480 both
    // ways.
    EXPECT_EQ(slot_of(tile)->bounds, (OktRect{0, 0, 240, 240}));
}

TEST_F(TileStoreTest, SaveCellToSnapshotHandsTheStoredCopyOver)
{
    ScopedGrid live, snapshot;
    ASSERT_TRUE(tile_grid_init(&live.grid, nullptr, 240, 240, 0, kElementPacked, 1, 0.0, 0.0));
    ASSERT_TRUE(tile_grid_init_like(&snapshot.grid, nullptr, 240, 240, &live.grid));
    TileSlotHandle tile = tile_grid_get_tile(&live.grid, 0, 0, 1, 0);
    ASSERT_NE(tile, nullptr);
    write_pattern(tile_slot_of(tile)->data, 50);
    // With no swap file open there is nowhere to store the copy, so the save is refused; the same
    // call succeeds once the file is open.
    EXPECT_FALSE(tile_grid_save_cell_to_snapshot(&live.cell(0, 0), &snapshot.cell(0, 0), &live.grid, 0, 0));
    ASSERT_TRUE(open_swap_file(0));
    ASSERT_TRUE(tile_grid_save_cell_to_snapshot(&live.cell(0, 0), &snapshot.cell(0, 0), &live.grid, 0, 0));
    EXPECT_EQ(live.cell(0, 0).tile, tile);
    // The stored copy now belongs to the snapshot alone. The live cell has no swap copy of its
    // own, which is why its tile must stay marked dirty.
    EXPECT_EQ(live.cell(0, 0).flags & (CELL_UNIFORM | CELL_SHARED | CELL_HAS_SWAP), 0u);
    EXPECT_EQ(tile_slot_of(tile)->flags & SLOT_DIRTY, SLOT_DIRTY);
    EXPECT_EQ(snapshot.cell(0, 0).flags, CELL_HAS_SWAP);

    // The live tile changes; the snapshot still reads the saved content.
    write_pattern(tile_slot_of(tile)->data, 51);
    // The snapshot's cell has no resident tile yet, so this lookup reads the stored copy into a
    // slot of its own, and both contents can be compared side by side.
    const TileSlotHandle saved = tile_grid_get_tile(&snapshot.grid, 0, 0, 0, 0);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(pattern_mismatch(tile_slot_of(saved)->data, 50), -1);
    EXPECT_EQ(pattern_mismatch(tile_slot_of(tile)->data, 51), -1);
}

} // namespace
