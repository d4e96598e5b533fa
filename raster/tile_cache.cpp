// The slot cache: start-up, replacement, writing out and bulk eviction.
#include "raster/tile_cache_internal.h"

#include <array>

#include "platform/okt_memory.h"
#include "platform/plat_vm.h"
#include "raster/swap_file.h"
#include "shell/alerts.h"
#include "toolkit/tile_memory.h"

namespace {

constexpr uint32_t kLostSlotBits = SLOT_UNIFORM | CELL_LOST;    // 0x88000
constexpr uint32_t kUnwritten = SLOT_DIRTY | SLOT_WRITE_FAILED; // cleared once the tile is stored

bool fail_start()
{
    alert_message(kAlertTileCacheCannotStart);
    free_swap_slot_map();
    release_tile_slots();
    return false;
}

void append_new_slot(TileSlotHandle slot)
{
    reset_tile_slot(slot);
    handle_list_insert_after(slot_list_links(tile_slot_list()).previous, slot);
    ++g_tile_cache.committed;
}

// The least recently used slot the mode may take, or null; `found_free` tells
// whether the scan stopped at a slot with stamp 0. A slot whose write failed
// is the answer only when no other slot will do.
TileSlot* find_candidate(int16_t mode, uint32_t value, bool& found_free)
{
    const OktHandle head = tile_slot_list();
    TileSlot* best = nullptr;
    TileSlot* best_unwritable = nullptr;
    found_free = false;
    for (OktHandle h = slot_list_links(head).next; h != head; h = slot_list_links(h).next) {
        TileSlot* slot = tile_slot_of(h);
        if (slot->flags & (SLOT_LOCKED | SLOT_READING))
            continue;
        if (mode == kAcquireUniform && (!(slot->flags & SLOT_UNIFORM) || slot->value != value))
            continue;
        TileSlot*& tier = (slot->flags & SLOT_WRITE_FAILED) ? best_unwritable : best;
        if (!tier || slot->stamp < tier->stamp)
            tier = slot;
        if (slot->stamp == 0) {
            found_free = true;
            break;
        }
    }
    return best ? best : best_unwritable;
}

// The file takes writes again: slots passed over since a write failed are
// ordinary candidates once more.
void forget_write_failures()
{
    const OktHandle head = tile_slot_list();
    for (OktHandle h = slot_list_links(head).next; h != head; h = slot_list_links(h).next)
        tile_slot_of(h)->flags &= ~SLOT_WRITE_FAILED;
}

enum class Eviction : uint8_t {
    freed, // written out when dirty, detached and reset
    lost,  // no swap slot could be had: the tile became its error value
    kept,  // the write failed: the tile stays in the slot, dirty
};

Eviction evict(TileSlotHandle handle)
{
    TileSlot* slot = tile_slot_of(handle);
    TileCell* cell = slot->cell;
    const bool dirty = slot->flags & SLOT_DIRTY;
    // flush_tile's result also reflects an earlier write error not yet
    // reported; what matters here is where this slot's tile went.
    (void)flush_tile(handle, 1);
    if (slot->flags & SLOT_DIRTY)
        return Eviction::kept;
    return dirty && cell && (cell->flags & CELL_LOST) ? Eviction::lost : Eviction::freed;
}

// Committed slots whose flags satisfy `test`.
template <class Test> int16_t count_slots(Test test)
{
    int16_t count = 0;
    const OktHandle head = tile_slot_list();
    if (!slot_list_links(head).next)
        return 0;
    for (OktHandle h = slot_list_links(head).next; h != head; h = slot_list_links(h).next)
        count += test(tile_slot_of(h)->flags) ? 1 : 0;
    return count;
}

bool may_commit(int16_t mode, bool found_free)
{
    return (mode == kAcquireNormal || mode == kAcquirePrefetch) && !found_free &&
           g_tile_cache.committed < g_tile_cache.limit && OktFreeMem() > g_tile_cache.min_free;
}

// The cache's memory operations, lent to toolkit code that cannot link the raster core.
constexpr TileMemoryHooks kTileMemoryHooks{
    [] { return tile_cache_spare_bytes(); },
    [](int32_t bytes) { return tile_cache_release(bytes); },
    [](int32_t bytes) { return tile_cache_make_room(bytes); },
};

} // namespace

bool init_tile_cache()
{
    const TileSlotSizes sizes = tile_slot_sizes_for(plat_physical_memory());
    g_tile_cache.max = sizes.max;
    g_tile_cache.base = sizes.base;
    g_tile_cache.limit = tile_slot_limit_from_prefs(sizes.max, sizes.base);
    open_swap_file(1);
    if (!reserve_tile_slots(g_tile_cache.limit + 10) || !init_swap_slot_map())
        return fail_start();

    handle_list_init(tile_slot_list());
    g_tile_cache.committed = 0;
    while (g_tile_cache.committed < kFirstCommit && g_tile_cache.committed < g_tile_cache.limit) {
        const TileSlotHandle slot = commit_tile_slot();
        if (!slot)
            break;
        append_new_slot(slot);
    }
    if (g_tile_cache.committed < kMinimumSlots)
        return fail_start();
    while (OktFreeMem() < g_tile_cache.min_free) {
        if (g_tile_cache.committed <= kMinimumSlots)
            return fail_start();
        const TileSlotHandle first = slot_list_links(tile_slot_list()).next;
        handle_list_unlink(first);
        decommit_tile_slot(first);
        --g_tile_cache.committed;
    }
    set_tile_memory_hooks(&kTileMemoryHooks);
    return true;
}

void close_tile_cache()
{
    set_tile_memory_hooks(nullptr);
    close_swap_file();
    close_swap_io_events();
    free_swap_slot_map();
    release_tile_slots();
    g_tile_cache = TileCache{};
}

TileSlotHandle acquire_tile_slot(int16_t mode, uint32_t value)
{
    if (!g_tile_cache.slots)
        return nullptr;
    bool waited = false;
    for (;;) {
        bool found_free = false;
        TileSlot* best = find_candidate(mode, value, found_free);
        if (may_commit(mode, found_free)) {
            if (const TileSlotHandle slot = commit_tile_slot()) {
                append_new_slot(slot);
                return slot;
            }
        }
        if (!best) {
            if (mode == kAcquirePrefetch || waited)
                return nullptr;
            wait_all_tile_reads();
            waited = true;
            continue;
        }
        const TileSlotHandle slot = tile_slot_handle(best);
        if (best->flags & SLOT_TEMPORARY) {
            reset_tile_slot(slot);
        } else if (!(best->flags & SLOT_FREE)) {
            const bool retried = best->flags & SLOT_WRITE_FAILED;
            switch (evict(slot)) {
            case Eviction::freed:
                break;
            case Eviction::lost:
                return nullptr;
            case Eviction::kept:
                // Now marked: the next scan passes over it. A retry that
                // failed again means no slot at all can be written out.
                if (retried)
                    return nullptr;
                continue;
            }
        }
        tile_slot_move_to_end(slot);
        return slot;
    }
}

TileSlotHandle acquire_locked_tile()
{
    const TileSlotHandle slot = acquire_tile_slot(kAcquireNormal, 0);
    if (slot)
        tile_slot_of(slot)->flags |= SLOT_LOCKED | SLOT_HELD;
    return slot;
}

void free_tile_slot(TileSlotHandle slot)
{
    if (!slot)
        return;
    reset_tile_slot(slot);
    tile_slot_move_to_front(slot);
}

void reset_tile_slot(TileSlotHandle handle)
{
    TileSlot* slot = tile_slot_of(handle);
    slot->flags = SLOT_FREE;
    slot->cell = nullptr;
    slot->stamp = 0;
    slot->grid = nullptr;
    slot->bounds = OktRect{};
}

bool flush_tile(TileSlotHandle handle, uint8_t reset)
{
    TileSlot* slot = tile_slot_of(handle);
    const bool written = !(slot->flags & SLOT_DIRTY) || write_tile_to_swap(handle, slot->cell);
    // A slot still dirty holds the only good copy of its tile: it stays attached.
    if (reset && !(slot->flags & SLOT_DIRTY)) {
        if (slot->cell)
            slot->cell->tile = nullptr;
        reset_tile_slot(handle);
    }
    return written;
}

void flush_tile_slots(int16_t count)
{
    int32_t n = count;
    if (g_tile_cache.committed - kMinimumSlots < n)
        n = g_tile_cache.committed - kMinimumSlots;
    if (n > kBulkFlushCap)
        n = kBulkFlushCap;
    if (n < 2)
        return;
    std::array<TileSlotHandle, kBulkFlushCap> taken{};
    int32_t got = 0;
    while (got < n) {
        const TileSlotHandle slot = acquire_tile_slot(kAcquireNormal, 0);
        if (!slot)
            break;
        tile_slot_of(slot)->flags |= SLOT_LOCKED;
        taken[std::size_t(got++)] = slot;
    }
    for (int32_t i = 0; i < got; ++i)
        tile_slot_of(taken[std::size_t(i)])->flags &= ~SLOT_LOCKED;
}

bool tile_is_uniform(const uint32_t* data)
{
    const uint32_t first = data[0];
    for (int32_t probe : {1, 239, 57360, 57599, 28800})
        if (data[probe] != first)
            return false;
    for (int32_t i = 1; i < kTileElements; ++i)
        if (data[i] != first)
            return false;
    return true;
}

bool write_tile_to_swap(TileSlotHandle handle, TileCell* cell)
{
    TileSlot* slot = tile_slot_of(handle);
    if (!cell)
        return false;
    if (tile_is_uniform(slot->data)) {
        cell->value = slot->value = slot->data[0];
        cell->flags = (cell->flags | CELL_UNIFORM) & ~CELL_LOST;
        slot->flags = (slot->flags | SLOT_UNIFORM) & ~kUnwritten;
        free_swap_slot(cell);
        return true;
    }
    const bool had_swap = cell->flags & CELL_HAS_SWAP;
    if (!had_swap && !alloc_swap_slot(cell)) {
        // The tile is lost; its buffer takes the error value so that the slot
        // matches its cell again.
        const uint32_t lost = lost_tile_value(slot->grid);
        fill_tile(slot->data, lost);
        cell->value = slot->value = lost;
        cell->flags |= CELL_UNIFORM | CELL_LOST;
        slot->flags = (slot->flags | kLostSlotBits) & ~kUnwritten;
        g_tile_cache.tile_lost = 1;
        return false;
    }
    cell->flags &= ~CELL_LOST;
    const bool failing = swap_write_failing();
    if (!write_tile_slot_to_swap(handle, cell->swap_offset)) {
        if (!had_swap)
            free_swap_slot(cell);
        slot->flags |= SLOT_WRITE_FAILED;
        return false;
    }
    slot->flags &= ~kUnwritten;
    if (failing)
        forget_write_failures();
    return !swap_error_flag();
}

int16_t tile_cache_count_free()
{
    return count_slots([](uint32_t flags) { return (flags & SLOT_FREE) != 0; });
}

int16_t tile_cache_count_locked()
{
    return count_slots([](uint32_t flags) { return (flags & (SLOT_LOCKED | SLOT_HELD)) != 0; });
}

int16_t tile_cache_count_idle()
{
    return count_slots(
        [](uint32_t flags) { return (flags & SLOT_FREE) && !(flags & (SLOT_LOCKED | SLOT_HELD)); });
}

void tile_cache_idle() {}
