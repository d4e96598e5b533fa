// Asynchronous tile reads: the 24 read entries, the read-ahead of the row
// readers and the waits that unlock the slots.
#include "raster/swap_file.h"

#include "raster/swap_file_internal.h"
#include "raster/tile_cache_internal.h"
#include "raster/tile_store.h"

#include "platform/plat_async_file.h"

#include <cstring>

namespace {

struct TileReadEntry {
    PlatAsyncRequest request;
    TileSlotHandle slot = nullptr; // the slot being read into; null when free
};

struct SwapReads {
    PlatAsyncReader reader;
    TileReadEntry entries[kSwapReadEntries];
    int16_t usable = 0;         // entries that may be claimed
    int16_t claim_failures = 0; // since the last wait for all reads
};

SwapReads& swap_reads()
{
    static SwapReads reads;
    return reads;
}

constexpr uint32_t kReadingFlags = SLOT_LOCKED | SLOT_READING;

// Waits for one claimed entry and frees it; true when the whole slot arrived.
bool wait_entry(SwapReads& reads, int16_t entry)
{
    TileReadEntry& e = reads.entries[entry];
    size_t got = 0;
    const int error = reads.reader.wait(e.request, got);
    tile_slot_of(e.slot)->flags &= ~kReadingFlags;
    e.slot = nullptr;
    return error == 0 && got == swap_state().slot_size;
}

// A slot whose read failed holds no tile: it is detached from its cell, which
// keeps its stored copy and is read again on its next access.
void drop_unread_tile(TileSlotHandle slot)
{
    TileSlot* record = tile_slot_of(slot);
    if (record->cell != nullptr && record->cell->tile == slot)
        record->cell->tile = nullptr;
    reset_tile_slot(slot);
}

// The slot of a position that is being prefetched, set up as an access
// without write would set it up; null when no slot can be had without waiting.
TileSlotHandle prefetch_slot(TileGrid* grid, TileCell* cell, int16_t column, int16_t row)
{
    const bool uniform = (cell->flags & CELL_UNIFORM) != 0;
    TileSlotHandle handle = uniform ? acquire_tile_slot(kAcquireUniform, cell->value) : nullptr;
    if (handle == nullptr) {
        handle = acquire_tile_slot(kAcquirePrefetch, cell->value);
        if (handle == nullptr)
            return nullptr;
        if (uniform)
            fill_tile(tile_slot_of(handle)->data, cell->value);
    }
    TileSlot* slot = tile_slot_of(handle);
    slot->cell = cell;
    slot->value = cell->value;
    slot->grid = grid;
    touch_tile_slot(slot);
    slot->bounds = tile_bounds(column, row);
    slot->flags = uniform ? SLOT_UNIFORM : 0;
    cell->tile = handle;
    return handle;
}

// The stored copy of a shared cell is the snapshot's: its resident tile when
// it has a good one (copied at once, true), else a read from its offset.
bool copy_resident_snapshot(TileSlot* slot, TileCell* snapshot)
{
    if (snapshot->tile == nullptr)
        return false;
    TileSlot* source = tile_slot_of(snapshot->tile);
    if ((source->flags & kReadingFlags) == kReadingFlags && !wait_tile_read(snapshot->tile)) {
        drop_unread_tile(snapshot->tile);
        return false;
    }
    std::memcpy(slot->data, source->data, size_t(kTileBytes));
    return true;
}

} // namespace

void init_swap_io_events()
{
    SwapReads& reads = swap_reads();
    wait_all_tile_reads();
    const bool started = reads.reader.start() == 0;
    reads.usable = started ? kSwapReadEntries : 0;
    reads.claim_failures = 0;
    swap_state().overlapped = started ? 1 : 0;
}

void close_swap_io_events()
{
    SwapReads& reads = swap_reads();
    wait_all_tile_reads();
    reads.reader.stop();
    reads.usable = 0;
    swap_state().overlapped = 0;
}

int16_t claim_tile_read(TileSlotHandle slot)
{
    SwapReads& reads = swap_reads();
    for (int16_t i = 0; i < reads.usable; ++i) {
        if (reads.entries[i].slot == nullptr) {
            reads.entries[i].slot = slot;
            return i;
        }
    }
    return -1;
}

int16_t find_tile_read(TileSlotHandle slot)
{
    SwapReads& reads = swap_reads();
    for (int16_t i = 0; i < reads.usable; ++i) {
        if (reads.entries[i].slot == slot)
            return i;
    }
    return -1;
}

void clear_tile_read(int16_t entry)
{
    SwapReads& reads = swap_reads();
    if (entry < 0 || entry >= kSwapReadEntries)
        return;
    // A read still in flight would go on writing into a slot nobody tracks:
    // take it off the queue, or let it finish, before the entry is free.
    TileReadEntry& e = reads.entries[entry];
    reads.reader.cancel(e.request);
    size_t got = 0;
    (void)reads.reader.wait(e.request, got);
    e.slot = nullptr;
}

bool start_tile_read(TileSlotHandle slot, uint32_t offset)
{
    if (slot == nullptr || offset == 0)
        return false;
    SwapReads& reads = swap_reads();
    SwapFileState& state = swap_state();
    int16_t entry = claim_tile_read(slot);
    if (entry < 0) {
        // A dropped read-ahead costs nothing; only a run of them is worth a wait.
        if (++reads.claim_failures <= kSwapClaimFailures)
            return false;
        wait_all_tile_reads();
        reads.claim_failures = 0;
        entry = claim_tile_read(slot);
        if (entry < 0)
            return false;
    }
    TileSlot* record = tile_slot_of(slot);
    if (reads.reader.submit(reads.entries[entry].request, state.fd, record->data, state.slot_size, offset) !=
        0) {
        clear_tile_read(entry);
        state.swap_error = 1;
        return false;
    }
    record->flags |= kReadingFlags;
    return true;
}

bool wait_tile_read(TileSlotHandle slot)
{
    const int16_t entry = find_tile_read(slot);
    if (entry < 0)
        return false;
    return wait_entry(swap_reads(), entry);
}

void wait_all_tile_reads()
{
    SwapReads& reads = swap_reads();
    for (int16_t i = 0; i < reads.usable; ++i) {
        const TileSlotHandle slot = reads.entries[i].slot;
        if (slot != nullptr && !wait_entry(reads, i))
            drop_unread_tile(slot);
    }
}

void tile_grid_prefetch_tile(TileGrid* grid, int16_t column, int16_t row)
{
    if (!swap_overlapped() || grid == nullptr || !grid->valid)
        return;
    if (column < 0 || column >= grid->columns || row < 0 || row >= grid->rows)
        return;
    TileCell* cell = swap_grid_cell(grid, column, row);
    if (cell->tile != nullptr) {
        touch_tile_slot(tile_slot_of(cell->tile));
        return;
    }
    const TileSlotHandle slot = prefetch_slot(grid, cell, column, row);
    if (slot == nullptr || (cell->flags & CELL_UNIFORM) != 0)
        return;
    uint32_t offset = cell->swap_offset;
    if ((cell->flags & CELL_SHARED) != 0) {
        TileGrid* snapshot = grid->snapshot;
        offset = 0;
        if (snapshot != nullptr && snapshot->valid) {
            TileCell* source = swap_grid_cell(snapshot, column, row);
            if (copy_resident_snapshot(tile_slot_of(slot), source))
                return;
            offset = source->swap_offset;
        }
    }
    if (!start_tile_read(slot, offset)) {
        reset_tile_slot(slot);
        cell->tile = nullptr;
    }
}

void tile_grid_prefetch_rect(TileGrid* grid, int16_t first_column, int16_t first_row, int16_t last_column,
                             int16_t last_row)
{
    // 32-bit counters, so that a last index of 32767 still ends the loops.
    for (int32_t row = first_row; row <= last_row; ++row) {
        for (int32_t column = first_column; column <= last_column; ++column)
            tile_grid_prefetch_tile(grid, int16_t(column), int16_t(row));
    }
}
