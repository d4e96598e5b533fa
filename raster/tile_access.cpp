// Tile access: making a tile resident (filled, reused or read back) and
// copying 240 x 240 blocks at any position.
#include "raster/tile_cache_internal.h"

#include <algorithm>
#include <cstring>

#include "raster/swap_file.h"

namespace {

// Both bits must be set: start_tile_read sets them together, while SLOT_LOCKED alone only marks a
// slot that may not be replaced.
bool is_reading(const TileSlot* slot)
{
    return (slot->flags & (SLOT_LOCKED | SLOT_READING)) == (SLOT_LOCKED | SLOT_READING);
}

// Without CELL_SHARED a later load uses the cell's own stored copy instead of the snapshot's, and
// SLOT_DIRTY makes eviction write the buffer out first.
void mark_written(TileCell* cell, TileSlot* slot)
{
    cell->flags &= ~(CELL_UNIFORM | CELL_SHARED);
    slot->flags = (slot->flags & ~SLOT_UNIFORM) | SLOT_DIRTY;
}

// Gives up a slot whose content could not be had; the cell keeps its stored copy.
void drop_slot(TileSlotHandle slot, TileCell* cell)
{
    // The reset clears the slot's pointer to the cell but not the cell's pointer to the slot, so
    // both ends are undone here.
    reset_tile_slot(slot);
    cell->tile = nullptr;
}

// Loads the content of a stored or shared cell into its new slot.
bool load_tile(TileGrid* grid, TileCell* cell, int16_t column, int16_t row, TileSlotHandle slot)
{
    TileGrid* snapshot = grid->snapshot;
    // A shared cell with no valid snapshot, or one beyond the snapshot's edge, falls back to its
    // own offset.
    const bool through_snapshot = (cell->flags & CELL_SHARED) && snapshot && snapshot->valid &&
                                  column < snapshot->columns && row < snapshot->rows;
    if (!through_snapshot)
        return read_tile_from_swap(slot, cell->swap_offset);
    const TileCell* shared = &snapshot->cells[int32_t(row) * snapshot->columns + column];
    // The stored copy of a shared cell belongs to the snapshot, so the snapshot's offset is used,
    // not the cell's.
    if (!shared->tile)
        return read_tile_from_swap(slot, shared->swap_offset);
    if (is_reading(tile_slot_of(shared->tile)) && !wait_tile_read(shared->tile))
        return read_tile_from_swap(slot, shared->swap_offset);
    std::memcpy(tile_slot_of(slot)->data, tile_slot_of(shared->tile)->data, kTileBytes);
    return true;
}

int16_t floor_tile(int16_t coordinate)
{
    // Rounds toward minus infinity, where plain division would round toward zero: -1 gives -(240 /
    // 240) = -1, -240 gives -(479 / 240) = -1 and -241 gives -2. The offsets taken from it
    // therefore stay within 0 to 239.
    return int16_t(coordinate >= 0 ? coordinate / kTileSide : -((kTileSide - 1 - coordinate) / kTileSide));
}

// Copies the part of tile (column, row) that lands at (dest_x, dest_y) of
// the block: `width` x `height` elements from (src_x, src_y) of the tile.
bool copy_quadrant(TileGrid* grid, int16_t column, int16_t row, int32_t src_x, int32_t src_y, int32_t dest_x,
                   int32_t dest_y, int32_t width, int32_t height, uint32_t* block)
{
    // An origin aligned on one axis leaves two quadrants empty; they count as copied and load no
    // tile.
    if (width <= 0 || height <= 0)
        return true;
    const bool inside = column >= 0 && row >= 0 && column < grid->columns && row < grid->rows;
    const TileCell* cell = inside ? &grid->cells[int32_t(row) * grid->columns + column] : nullptr;
    const uint32_t* source = nullptr;
    // A uniform cell is filled from its value, which spares a slot and a read.
    if (cell && !(cell->flags & CELL_UNIFORM)) {
        const TileSlotHandle tile = tile_grid_get_tile(grid, column, row, 0, 0);
        if (!tile)
            return false;
        source = tile_slot_of(tile)->data;
    }
    // Positions outside the grid read as the grid's fill value.
    const uint32_t value = cell ? cell->value : grid->fill;
    for (int32_t y = 0; y < height; ++y) {
        uint32_t* out = block + (dest_y + y) * kTileSide + dest_x;
        if (source)
            std::memcpy(out, source + (src_y + y) * kTileSide + src_x, std::size_t(width) * 4);
        else
            std::fill(out, out + width, value);
    }
    return true;
}

} // namespace

// Returns the resident slot, or takes a new one, ties it to the cell and loads it. Null means a
// bad position, no slot to be had or a failed read. The slot isn't locked, so a later
// acquire_tile_slot may evict it.
TileSlotHandle tile_grid_get_tile(TileGrid* grid, int16_t column, int16_t row, uint8_t write, uint8_t no_load)
{
    if (!grid || !grid->valid || column < 0 || row < 0 || column >= grid->columns || row >= grid->rows)
        return nullptr;
    TileCell* cell = &grid->cells[int32_t(row) * grid->columns + column];
    if (TileSlotHandle resident = cell->tile) {
        TileSlot* slot = tile_slot_of(resident);
        if (is_reading(slot) && !wait_tile_read(resident)) {
            drop_slot(resident, cell);
            return nullptr;
        }
        touch_tile_slot(slot);
        if (write)
            mark_written(cell, slot);
        return resident;
    }

    const bool uniform = cell->flags & CELL_UNIFORM;
    bool holds_value = false;
    TileSlotHandle handle = nullptr;
    // A slot that already holds this value everywhere needs no filling. A writer takes an ordinary
    // slot instead.
    if (uniform && !write) {
        handle = acquire_tile_slot(kAcquireUniform, cell->value);
        holds_value = handle != nullptr;
    }
    if (!handle) {
        handle = acquire_tile_slot(kAcquireNormal, 0);
        if (!handle)
            return nullptr;
        // With no_load the buffer keeps whatever the slot held before, so the caller has to
        // overwrite all of it.
        if (uniform && !no_load) {
            fill_tile(tile_slot_of(handle)->data, cell->value);
            holds_value = true;
        }
    }
    TileSlot* slot = tile_slot_of(handle);
    slot->cell = cell;
    slot->value = cell->value;
    slot->grid = grid;
    touch_tile_slot(slot);
    slot->bounds = tile_bounds(column, row);
    // Only a buffer that really holds the value everywhere is marked uniform.
    slot->flags = (uniform && !write && holds_value) ? SLOT_UNIFORM : 0;
    // The cell is attached before loading, which is why a failed load has to detach it again.
    cell->tile = handle;
    if (!uniform && !no_load && !load_tile(grid, cell, column, row, handle)) {
        drop_slot(handle, cell);
        return nullptr;
    }
    // Marked only after the load, since load_tile depends on CELL_SHARED to find the snapshot.
    if (write)
        mark_written(cell, slot);
    return handle;
}

// Gives the 240 x 240 block at any origin, pieced together from up to four tiles. For origin h =
// -10, v = 250 the first tile is column -1, row 1, with dx = 230 and dy = 10, so its part of the
// block is 10 wide and 230 high.
TileSlotHandle tile_grid_get_tile_at(TileGrid* grid, OktPoint origin, uint8_t force_copy)
{
    if (!grid || !grid->valid)
        return nullptr;
    const int16_t column = floor_tile(origin.h);
    const int16_t row = floor_tile(origin.v);
    const int32_t dx = origin.h - column * kTileSide;
    const int32_t dy = origin.v - row * kTileSide;
    // An aligned origin returns the grid's own tile, so changes to that buffer would reach the
    // grid; force_copy gives a separate block.
    if (dx == 0 && dy == 0 && !force_copy)
        return tile_grid_get_tile(grid, column, row, 0, 0);

    const TileSlotHandle handle = acquire_tile_slot(kAcquireNormal, 0);
    if (!handle)
        return nullptr;
    TileSlot* block = tile_slot_of(handle);
    // The lock keeps the block from being chosen when copy_quadrant acquires slots for its source
    // tiles. SLOT_TEMPORARY lets it be reused later without being written out.
    block->flags = SLOT_TEMPORARY | SLOT_LOCKED;
    const int32_t left_w = kTileSide - dx, top_h = kTileSide - dy;
    const auto next_column = int16_t(column + 1), next_row = int16_t(row + 1);
    const bool copied = copy_quadrant(grid, column, row, dx, dy, 0, 0, left_w, top_h, block->data) &&
                        copy_quadrant(grid, next_column, row, 0, dy, left_w, 0, dx, top_h, block->data) &&
                        copy_quadrant(grid, column, next_row, dx, 0, 0, top_h, left_w, dy, block->data) &&
                        copy_quadrant(grid, next_column, next_row, 0, 0, left_w, top_h, dx, dy, block->data);
    // The block's stamp is still 0, so from here on the next acquire_tile_slot may take it.
    block->flags &= ~SLOT_LOCKED;
    if (!copied)
        return nullptr;
    // A uniform acquire matches on both the flag and this value.
    block->value = block->data[0];
    if (tile_is_uniform(block->data))
        block->flags |= SLOT_UNIFORM;
    return handle;
}
