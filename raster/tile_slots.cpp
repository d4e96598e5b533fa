// The reserved slot block, the slot records and their list, the cache's
// sizing and its accessors.
#include "raster/tile_cache_internal.h"

#include <new>

#include "platform/okt_memory.h"
#include "platform/plat_vm.h"
#include "raster/swap_file.h"
#include "shell/general_prefs.h"

// Reserves one block of address space, cuts it into equal page-rounded slots and commits or
// decommits their memory one slot at a time. The sizing functions turn physical memory into slot
// counts, the reservation builds one record per slot, and the list functions keep those records in
// order of use. Everything works on g_tile_cache, so the records, block and slot size must change
// together.
TileCache g_tile_cache;

namespace {

constexpr int32_t kSlotHeadroom = 10; // slots reserved beyond the limit
constexpr int16_t kSlotCountCeiling = 32767;
constexpr int16_t kSlotCountFallback = 32255;

std::size_t round_up(std::size_t value, std::size_t unit)
{
    return (value + unit - 1) / unit * unit;
}

// Reads max and base, so it must run after both have been updated.
void choose_limit()
{
    g_tile_cache.limit = tile_slot_limit_from_prefs(g_tile_cache.max, g_tile_cache.base);
}

// Half of max, raised to 8 but never above max: 100 gives 50, 12 gives 8, and 5 gives 5.
int16_t base_for(int16_t max)
{
    int16_t base = max / 2;
    if (base < kMinimumSlots)
        base = kMinimumSlots;
    return base > max ? max : base;
}

} // namespace

TileSlotSizes tile_slot_sizes_for(uint64_t physical_bytes)
{
    // Compared as 64 bits before narrowing to int16_t. 8 GiB gives 37276 slots, halved to 18638;
    // 16 GiB gives 37276 after halving, which is above 32767, so 32255 is used.
    const uint64_t half = physical_bytes / uint64_t(kSlotAccountingSize) / 2;
    int16_t max = half > uint64_t(kSlotCountCeiling) ? kSlotCountFallback : int16_t(half);
    if (max < kMinimumSlots)
        max = kMinimumSlots;
    return {max, base_for(max)};
}

int16_t tile_slot_limit_from_prefs(int16_t max, int16_t base)
{
    return general_prefs().smaller_tile_budget ? base : max;
}

bool reserve_tile_slots(int32_t count)
{
    release_tile_slots();
    const std::size_t sector = swap_sector_size();
    const std::size_t slot_size = round_up(swap_slot_size(), plat_vm_page_size());
    void* block = nullptr;
    std::size_t block_size = 0;
    bool shrank = false;
    for (; count >= kMinimumSlots; --count, shrank = true) {
        // The extra sector leaves room for rounding the start up without pushing the last slot
        // past the end of the block.
        block_size = std::size_t(count) * slot_size + sector;
        block = plat_vm_reserve(block_size);
        if (block)
            break;
    }
    // The headroom comes off first, so at least 18 slots must have been reserved: 17 would leave
    // only 7.
    if (!block || count - kSlotHeadroom < kMinimumSlots) {
        plat_vm_release(block, block_size);
        return false;
    }
    // With fewer slots than asked for, the sizes must follow: 60 reserved slots give max 50 and
    // base 25.
    if (shrank) {
        g_tile_cache.max = int16_t(count - kSlotHeadroom);
        g_tile_cache.base = base_for(g_tile_cache.max);
        choose_limit();
    }
    auto* records = reinterpret_cast<TileSlot*>(OktNewPtrClear(int32_t(sizeof(TileSlot)) * count));
    if (!records) {
        plat_vm_release(block, block_size);
        return false;
    }
    char* start = reinterpret_cast<char*>(round_up(reinterpret_cast<std::size_t>(block), sector));
    for (int32_t i = 0; i < count; ++i) {
        TileSlot* slot = new (records + i) TileSlot;
        // A slot's handle is the address of this field, so the records must stay where they are
        // while handles exist.
        slot->master = reinterpret_cast<char*>(slot);
        slot->data = reinterpret_cast<uint32_t*>(start + std::size_t(i) * slot_size);
    }
    g_tile_cache.slots = records;
    g_tile_cache.slot_count = count;
    g_tile_cache.block = block;
    g_tile_cache.block_size = block_size;
    g_tile_cache.start = start;
    g_tile_cache.slot_size = int32_t(slot_size);
    return true;
}

// Takes the first uncommitted record; the committed count and the slot list are not touched here.
TileSlotHandle commit_tile_slot()
{
    for (int32_t i = 0; i < g_tile_cache.slot_count; ++i) {
        TileSlot* slot = &g_tile_cache.slots[i];
        if (slot->committed)
            continue;
        slot->data =
            reinterpret_cast<uint32_t*>(g_tile_cache.start + std::size_t(i) * g_tile_cache.slot_size);
        // A failure ends the search; the slot stays uncommitted, so the next call tries it again.
        if (!plat_vm_commit(slot->data, std::size_t(g_tile_cache.slot_size)))
            return nullptr;
        slot->committed = 1;
        OktAccountBytes(g_tile_cache.slot_size);
        return tile_slot_handle(slot);
    }
    return nullptr;
}

void decommit_tile_slot(TileSlotHandle handle)
{
    TileSlot* slot = tile_slot_of(handle);
    // Lets release_tile_slots sweep over every record and keeps the byte accounting from being
    // reduced twice.
    if (!slot->committed)
        return;
    plat_vm_decommit(slot->data, std::size_t(g_tile_cache.slot_size));
    slot->committed = 0;
    OktAccountBytes(-int64_t(g_tile_cache.slot_size));
}

void release_tile_slots()
{
    // Must come before the block and records go, since decommitting reads each record and the slot
    // size.
    for (int32_t i = 0; i < g_tile_cache.slot_count; ++i)
        decommit_tile_slot(tile_slot_handle(&g_tile_cache.slots[i]));
    plat_vm_release(g_tile_cache.block, g_tile_cache.block_size);
    OktDisposePtr(g_tile_cache.slots);
    g_tile_cache.slots = nullptr;
    g_tile_cache.slot_count = 0;
    g_tile_cache.block = nullptr;
    g_tile_cache.block_size = 0;
    g_tile_cache.start = nullptr;
}

OktHandle tile_slot_list()
{
    // Set on every call, so the list head needs no separate set-up.
    g_tile_cache.list_master = reinterpret_cast<char*>(&g_tile_cache.list_links);
    return &g_tile_cache.list_master;
}

void tile_slot_move_to_end(TileSlotHandle slot)
{
    // Unlinking comes first: if the slot is already last, the head's previous link would otherwise
    // name the slot itself.
    handle_list_unlink(slot);
    handle_list_insert_after(slot_list_links(tile_slot_list()).previous, slot);
}

void tile_slot_move_to_front(TileSlotHandle slot)
{
    handle_list_unlink(slot);
    handle_list_insert_after(tile_slot_list(), slot);
}

OktRect tile_bounds(int16_t column, int16_t row)
{
    // Column 2, row 1 gives top 240, left 480, bottom 480, right 720.
    const auto top = int16_t(row * kTileSide);
    const auto left = int16_t(column * kTileSide);
    return OktRect{top, left, int16_t(top + kTileSide), int16_t(left + kTileSide)};
}

uint32_t lost_tile_value(const TileGrid* grid)
{
    if (!grid)
        return kLostTilePacked;
    if (grid->element_type == kElementPacked)
        return kLostTilePacked;
    if (grid->element_type == kElementRgb10)
        return kLostTileRgb10;
    return grid->fill;
}

void fill_tile(uint32_t* data, uint32_t value)
{
    for (int32_t i = 0; i < kTileElements; ++i)
        data[i] = value;
}

// ---- accessors ----

uint32_t tile_clock()
{
    return g_tile_cache.clock;
}

bool tile_clock_tick()
{
    // Zero is the stamp of a free slot, hence the report when the clock wraps.
    return ++g_tile_cache.clock != 0;
}

bool tile_lost_flag()
{
    return g_tile_cache.tile_lost != 0;
}
void set_tile_lost_flag(bool lost)
{
    g_tile_cache.tile_lost = lost;
}
int32_t min_free_memory()
{
    return g_tile_cache.min_free;
}
void set_min_free_memory(int32_t bytes)
{
    // Zero is kept as a real floor; only negative values select the default.
    g_tile_cache.min_free = bytes < 0 ? kMinFreeMemory : bytes;
}
void set_tile_cache_minimal(bool minimal)
{
    g_tile_cache.minimal = minimal;
}
bool tile_cache_minimal()
{
    return g_tile_cache.minimal != 0;
}
int16_t tile_cache_committed()
{
    return g_tile_cache.committed;
}
void tile_cache_committed_inc()
{
    ++g_tile_cache.committed;
}

void tile_cache_committed_dec()
{
    if (g_tile_cache.committed > 0)
        --g_tile_cache.committed;
}

int16_t tile_slot_limit()
{
    return g_tile_cache.limit;
}
void set_tile_slot_limit(int16_t limit)
{
    g_tile_cache.limit = limit;
}
int16_t tile_slot_max()
{
    return g_tile_cache.max;
}
void set_tile_slot_max(int16_t max)
{
    g_tile_cache.max = max;
}
int16_t tile_slot_base()
{
    return g_tile_cache.base;
}
void set_tile_slot_base(int16_t base)
{
    g_tile_cache.base = base;
}
