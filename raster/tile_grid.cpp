// Grid operations: creating, resizing, clearing and exchanging cells, and
// sharing cells with undo snapshots.
#include "raster/tile_cache_internal.h"

#include <new>
#include <utility>

#include "platform/okt_memory.h"
#include "raster/swap_file.h"

namespace {

// The negated bound is used as the minimum, so the default int32 range starts at -2147483647, one
// above the smallest int32.
constexpr double kInt32RangeMax = 2147483647.0;
constexpr double kFloatRangeMax = 3.4028234663852886e38;

TileCell uniform_cell(uint32_t value)
{
    TileCell cell;
    cell.flags = CELL_UNIFORM;
    cell.value = value;
    return cell;
}

// A cell array of rows x columns, every cell uniform with `fill`; null when
// it cannot be had.
TileCell* new_cells(int32_t columns, int32_t rows, uint32_t fill)
{
    // The product is taken in 64 bits so that it cannot wrap before the test against INT32_MAX.
    // That test also keeps columns * rows within int32 for the loop below.
    const int64_t bytes = int64_t(columns) * rows * int64_t(sizeof(TileCell));
    if (columns < 1 || rows < 1 || bytes > INT32_MAX)
        return nullptr;
    auto* cells = reinterpret_cast<TileCell*>(OktNewPtr(int32_t(bytes)));
    if (!cells)
        return nullptr;
    for (int32_t i = 0; i < columns * rows; ++i)
        new (cells + i) TileCell(uniform_cell(fill));
    return cells;
}

int16_t tiles_for(int16_t size)
{
    // Rounds up, so a partly covered tile counts: with a side of 240, size 240 gives 479 / 240 = 1
    // and 241 gives 480 / 240 = 2. Size 0 gives 0, which new_cells refuses.
    return int16_t((int32_t(size) + kTileSide - 1) / kTileSide);
}

TileCell* grid_cell(TileGrid* grid, int16_t column, int16_t row)
{
    if (!grid || !grid->valid || column < 0 || row < 0 || column >= grid->columns || row >= grid->rows)
        return nullptr;
    return &grid->cells[int32_t(row) * grid->columns + column];
}

// Points a resident slot at its cell's new home.
void rehome_slot(TileCell* cell, TileGrid* grid, int16_t column, int16_t row)
{
    if (!cell->tile)
        return;
    // A slot points back at its cell and grid and records its bounds. All three must follow
    // whenever a cell moves, or the slot would still refer to the old place.
    TileSlot* slot = tile_slot_of(cell->tile);
    slot->cell = cell;
    slot->grid = grid;
    slot->bounds = tile_bounds(column, row);
}

// Waits for a read still filling the slot.
void settle_slot(TileSlotHandle slot)
{
    // Both bits must be set: a slot that is locked for another reason is not waited for.
    if ((tile_slot_of(slot)->flags & (SLOT_LOCKED | SLOT_READING)) == (SLOT_LOCKED | SLOT_READING))
        (void)wait_tile_read(slot);
}

// Gives up the cell's resident tile after writing it out when dirty; false
// when the write failed (the tile then stays resident and dirty).
bool release_written(TileCell* cell)
{
    if (!cell->tile)
        return true;
    // The handle is kept because flush_tile may clear cell->tile, and the slot is still needed
    // afterwards to move it to the front.
    const TileSlotHandle slot = cell->tile;
    settle_slot(slot);
    const bool written = flush_tile(slot, 1);
    if (!cell->tile)
        tile_slot_move_to_front(slot);
    return written && !cell->tile;
}

// Sharing needs the live tile's current content in the swap file. A dirty
// tile without a swap slot gets one first (older undo steps may be given up
// for it); when none can be had the sharing fails and the tile stays dirty
// in memory. Writing it without a slot would lose it in the error colour,
// although nothing needed its memory.
bool write_live_tile(TileCell* live)
{
    if (!live->tile || (tile_slot_of(live->tile)->flags & SLOT_DIRTY) == 0)
        return true;
    if ((live->flags & CELL_HAS_SWAP) == 0 && !tile_is_uniform(tile_slot_of(live->tile)->data) &&
        !alloc_swap_slot(live))
        return false;
    return flush_tile(live->tile, 0);
}

void exchange_swap(TileCell* a, TileCell* b)
{
    // The offset and the bit that says it counts travel together. Tiles, values and the other
    // flags stay where they are.
    const uint32_t a_bit = a->flags & CELL_HAS_SWAP;
    a->flags = (a->flags & ~CELL_HAS_SWAP) | (b->flags & CELL_HAS_SWAP);
    b->flags = (b->flags & ~CELL_HAS_SWAP) | a_bit;
    std::swap(a->swap_offset, b->swap_offset);
}

void release_all(TileGrid* grid, bool make_uniform)
{
    // Reads in flight are finished first, so that none is still filling a slot while the cells are
    // discarded.
    wait_all_tile_reads();
    const int32_t count = int32_t(grid->columns) * grid->rows;
    for (int32_t i = 0; i < count; ++i) {
        tile_grid_discard_cell(&grid->cells[i]);
        if (make_uniform)
            grid->cells[i] = uniform_cell(grid->fill);
    }
}

} // namespace

bool tile_grid_init(TileGrid* grid, void* owner, int16_t width, int16_t height, uint32_t fill,
                    int32_t element_type, uint8_t in_use, double range_min, double range_max)
{
    *grid = TileGrid{};
    grid->owner = owner;
    grid->fill = fill;
    grid->element_type = element_type;
    grid->in_use = in_use;
    grid->columns = tiles_for(width);
    grid->rows = tiles_for(height);
    // A range of 0 to 0 asks for the element type's default. A type other than int32 or float
    // keeps 0 to 0.
    if (range_min == 0.0 && range_max == 0.0) {
        if (element_type == kElementInt32) {
            range_min = -kInt32RangeMax;
            range_max = kInt32RangeMax;
        } else if (element_type == kElementFloat) {
            range_min = -kFloatRangeMax;
            range_max = kFloatRangeMax;
        }
    }
    grid->range_min = range_min;
    grid->range_max = range_max;
    grid->cells = new_cells(grid->columns, grid->rows, fill);
    if (!grid->cells) {
        *grid = TileGrid{};
        return false;
    }
    // Set last, so a grid whose cells could not be allocated stays zeroed and invalid, and the
    // other calls that test this field refuse it.
    grid->valid = 1;
    return true;
}

bool tile_grid_init_like(TileGrid* grid, void* owner, int16_t width, int16_t height, const TileGrid* model)
{
    return tile_grid_init(grid, owner, width, height, model->fill, model->element_type, model->in_use,
                          model->range_min, model->range_max);
}

void tile_grid_reset_cells(TileGrid* grid)
{
    // Overwrites the cells without giving back their tiles or swap slots. Cells that may hold
    // either must be discarded first, as tile_grid_clear does.
    const int32_t count = int32_t(grid->columns) * grid->rows;
    for (int32_t i = 0; i < count; ++i)
        grid->cells[i] = uniform_cell(grid->fill);
}

void tile_grid_set_owner(TileGrid* grid, void* owner)
{
    // Also points the resident slots at this TileGrid, which matters when the structure now lives
    // at another address than the one they recorded.
    grid->owner = owner;
    const int32_t count = int32_t(grid->columns) * grid->rows;
    for (int32_t i = 0; i < count && grid->cells; ++i)
        if (grid->cells[i].tile)
            tile_slot_of(grid->cells[i].tile)->grid = grid;
}

bool tile_grid_extend(TileGrid* grid, int16_t top, int16_t left, int16_t bottom, int16_t right)
{
    if (!grid || !grid->valid)
        return false;
    // Amounts count tiles and may be negative to crop. With 4 columns, left -1 and right 2 the
    // result has 5: old column 0 is dropped, old 1 to 3 become 0 to 2, and 3 and 4 are new fill
    // cells.
    const int32_t columns = int32_t(grid->columns) + left + right;
    const int32_t rows = int32_t(grid->rows) + top + bottom;
    if (columns < 1 || rows < 1 || columns > INT16_MAX || rows > INT16_MAX)
        return false;
    // Allocated before anything is changed, so a failure leaves the grid as it was.
    TileCell* cells = new_cells(columns, rows, grid->fill);
    if (!cells)
        return false;
    // A temporary copy with the new size lets grid_cell decide which old cells still fit.
    TileGrid resized = *grid;
    resized.cells = cells;
    resized.columns = int16_t(columns);
    resized.rows = int16_t(rows);
    for (int16_t row = 0; row < grid->rows; ++row) {
        for (int16_t column = 0; column < grid->columns; ++column) {
            TileCell* old_cell = &grid->cells[int32_t(row) * grid->columns + column];
            TileCell* new_cell = grid_cell(&resized, int16_t(column + left), int16_t(row + top));
            if (!new_cell) {
                tile_grid_discard_cell(old_cell);
                continue;
            }
            *new_cell = *old_cell;
            // The slot gets `grid`, not the temporary `resized`, which is gone after this call.
            rehome_slot(new_cell, grid, int16_t(column + left), int16_t(row + top));
        }
    }
    // The tiles and swap slots now belong to the copied cells, so the old array is released
    // without discarding its cells.
    OktDisposePtr(grid->cells);
    grid->cells = cells;
    grid->columns = int16_t(columns);
    grid->rows = int16_t(rows);
    return true;
}

void tile_grid_clear(TileGrid* grid)
{
    release_all(grid, false);
    tile_grid_reset_cells(grid);
}

void tile_grid_fill(TileGrid* grid)
{
    release_all(grid, true);
}

void tile_grid_free(TileGrid* grid)
{
    // A second call finds `valid` at 0 and does nothing. The TileGrid structure itself stays with
    // the caller.
    if (!grid || !grid->valid || !grid->cells)
        return;
    tile_grid_clear(grid);
    OktDisposePtr(grid->cells);
    grid->cells = nullptr;
    grid->valid = 0;
}

void tile_grid_check(TileGrid*) {}

void tile_grid_discard_cell(TileCell* cell)
{
    if (cell->tile) {
        // A read still under way must end before its slot is freed. The cell's value and its
        // uniform flag are left as they are, so a caller that keeps the cell has to reset it.
        settle_slot(cell->tile);
        free_tile_slot(cell->tile);
        cell->tile = nullptr;
    }
    free_swap_slot(cell);
}

void tile_grid_swap_cells(TileGrid* grid_a, int16_t column_a, int16_t row_a, TileGrid* grid_b,
                          int16_t column_b, int16_t row_b)
{
    TileCell* a = grid_cell(grid_a, column_a, row_a);
    TileCell* b = grid_cell(grid_b, column_b, row_b);
    if (!a || !b || a == b)
        return;
    // Just these two bits move with the content; the shared and lost bits stay with the position.
    constexpr uint32_t kExchanged = CELL_UNIFORM | CELL_HAS_SWAP;
    const uint32_t a_bits = a->flags & kExchanged;
    a->flags = (a->flags & ~kExchanged) | (b->flags & kExchanged);
    b->flags = (b->flags & ~kExchanged) | a_bits;
    std::swap(a->tile, b->tile);
    std::swap(a->value, b->value);
    std::swap(a->swap_offset, b->swap_offset);
    rehome_slot(a, grid_a, column_a, row_a);
    rehome_slot(b, grid_b, column_b, row_b);
}

bool tile_grid_share_cell_with_snapshot(TileCell* live, TileCell* snapshot)
{
    if (!swap_file_is_open() || ((live->flags | snapshot->flags) & CELL_LOST))
        return false;
    if (!release_written(snapshot))
        return false;
    if (!write_live_tile(live))
        return false;
    // Checked again because the writes above may have marked a cell lost.
    if ((live->flags | snapshot->flags) & CELL_LOST)
        return false;
    // If live has a swap slot at offset A and the snapshot has none, the snapshot now holds A and
    // live has none. CELL_SHARED records that live's stored content is in the snapshot.
    exchange_swap(live, snapshot);
    snapshot->value = live->value;
    snapshot->flags = (snapshot->flags & ~CELL_UNIFORM) | (live->flags & CELL_UNIFORM);
    live->flags |= CELL_SHARED;
    return true;
}

bool tile_grid_take_back_cell(TileCell* live, TileCell* snapshot)
{
    if (!swap_file_is_open() || !(live->flags & CELL_SHARED))
        return false;
    if (!release_written(snapshot))
        return false;
    // The second exchange undoes the one made when sharing, so the swap slot at A returns to live.
    // Without CELL_SHARED there is nothing to undo, hence the test above.
    exchange_swap(live, snapshot);
    live->flags &= ~CELL_SHARED;
    return true;
}

bool tile_grid_save_cell_to_snapshot(TileCell* live, TileCell* snapshot, TileGrid* grid, int16_t column,
                                     int16_t row)
{
    if (!swap_file_is_open() || !release_written(snapshot) || !write_live_tile(live))
        return false;
    snapshot->value = live->value;
    snapshot->flags = (snapshot->flags & ~CELL_UNIFORM) | (live->flags & CELL_UNIFORM);
    // The live tile must be resident before the exchange, because afterwards its stored copy
    // belongs to the snapshot. `live` has to be the cell at this column and row of `grid`.
    if (!tile_grid_get_tile(grid, column, row, 1, 0))
        return false;
    exchange_swap(live, snapshot);
    live->flags &= ~(CELL_UNIFORM | CELL_SHARED);
    TileSlot* slot = tile_slot_of(live->tile);
    // The swap slot live received does not hold this content, so the tile is marked dirty to have
    // it written before its memory is given up.
    slot->flags = (slot->flags & ~SLOT_UNIFORM) | SLOT_DIRTY;
    return true;
}
