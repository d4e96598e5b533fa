// The memory budget: what the cache can spare, giving slots back, and loading
// resources after making room.
#include "raster/tile_cache_internal.h"

#include <algorithm>

#include "platform/okt_memory.h"
#include "platform/okt_resources.h"
#include "raster/picture.h"
#include "raster/swap_file.h"
#include "shell/app_startup.h"
#include "shell/front_document.h"

namespace {

constexpr int16_t kReserveWithoutDocument = 5;
constexpr int64_t kTrimThreshold = 0x200000; // 2 MB

// Slot counts times the slot size can pass 32 bits; the result saturates instead of wrapping.
int32_t clamp_bytes(int64_t bytes)
{
    return int32_t(std::clamp<int64_t>(bytes, INT32_MIN, INT32_MAX));
}

// Slots kept for a picture: 2 x its tile columns + 1, at least 8; `none`
// without a picture; 1 in minimal mode.
int32_t reserve_for(const DocumentRecord* picture, int32_t none)
{
    // Minimal mode is tested first, so it overrides the picture. Otherwise 10 tile columns reserve
    // 21 slots, while 3 columns give 7, raised to the minimum.
    if (g_tile_cache.minimal)
        return kMinimalSlots;
    if (!picture)
        return none;
    return std::max<int32_t>(2 * picture->color_plane.columns + 1, kMinimumSlots);
}

// Gives back up to `bytes` worth of slots while more than `reserve` are committed.
int32_t release_keeping(int32_t bytes, int32_t reserve)
{
    // Rounds the request up to whole slots, so 1 byte gives back a full slot and the result can
    // exceed the request. It is smaller when the reserve is reached or no slot can be had.
    if (bytes < 0)
        return 0;
    int64_t slots = (int64_t(bytes) + kSlotAccountingSize - 1) / kSlotAccountingSize;
    int32_t freed = 0;
    while (slots > 0 && g_tile_cache.committed > reserve) {
        // This mode never commits a new slot; it evicts the oldest candidate, writing a dirty tile
        // out first.
        const TileSlotHandle slot = acquire_tile_slot(kAcquireRelease, 0);
        if (!slot)
            break;
        // The list links live in the slot's own memory, so the slot must leave the list before
        // that memory is given up.
        handle_list_unlink(slot);
        decommit_tile_slot(slot);
        --g_tile_cache.committed;
        freed += kSlotAccountingSize;
        --slots;
    }
    return freed;
}

int32_t release_from_cache(int64_t bytes)
{
    return tile_cache_release(clamp_bytes(bytes));
}

void open_swap_file_if_needed()
{
    if (!swap_file_is_open())
        open_swap_file(0);
}

// Holds one free slot back; with none free the result is negative, which fails the trim threshold.
int64_t spare_free_slots()
{
    return (int64_t(tile_cache_count_free()) - 1) * kSlotAccountingSize;
}

int32_t spare_keeping(int32_t reserve)
{
    return clamp_bytes(
        std::max<int64_t>(0, (int64_t(g_tile_cache.committed) - reserve) * kSlotAccountingSize));
}

} // namespace

int32_t tile_cache_spare_bytes()
{
    return tile_cache_spare_bytes_for(front_document());
}

// Counts committed slots above the reserve whether free or in use, so releasing them may mean
// writing tiles out.
int32_t tile_cache_spare_bytes_for(const DocumentRecord* picture)
{
    return spare_keeping(reserve_for(picture, kReserveWithoutDocument));
}

int32_t tile_cache_release(int32_t bytes)
{
    return release_keeping(bytes, g_tile_cache.minimal ? kMinimalSlots : kMinimumSlots);
}

int32_t tile_cache_release_for(const DocumentRecord* picture, int32_t bytes)
{
    if (bytes < 0)
        return 0;
    // Rounded the same way as in release_keeping. Wanting more slots than are free means evicting
    // tiles, which may need the swap file.
    const int64_t wanted = (int64_t(bytes) + kSlotAccountingSize - 1) / kSlotAccountingSize;
    if (wanted > tile_cache_count_free())
        open_swap_file_if_needed();
    return release_keeping(bytes, reserve_for(picture, kMinimumSlots));
}

// With 2 MB or more to spare, only free slots go, capped at half the cache. Otherwise half the
// cache is released, tiles included: 9 slots give 4.5 slots of bytes, rounded up to 5.
void tile_cache_trim()
{
    const int64_t total = int64_t(g_tile_cache.committed) * kSlotAccountingSize;
    const int64_t half = total - total / 2;
    const int64_t spare = std::min(spare_free_slots(), half);
    if (spare >= kTrimThreshold) {
        release_from_cache(spare);
        return;
    }
    open_swap_file_if_needed();
    release_from_cache(half);
}

void tile_cache_trim_for_picture()
{
    const DocumentRecord* front = front_document();
    const int64_t width = front ? front->width : 0;
    // Tile columns across the front picture: a width of 1000 gives 1239 / 240 = 5.
    const int64_t needed = (width + kTileSide - 1) / kTileSide;
    const int64_t spare = spare_free_slots();
    if (spare >= kTrimThreshold) {
        release_from_cache(spare);
        return;
    }
    open_swap_file_if_needed();
    // Asks to keep one tile row plus one slot, though tile_cache_release still stops at its own
    // minimum. A negative amount releases nothing.
    release_from_cache((int64_t(g_tile_cache.committed) - needed - 1) * kSlotAccountingSize);
}

// Always returns true, even when less was released than wanted.
bool tile_cache_make_room(int32_t bytes)
{
    const int64_t free = OktFreeMem();
    const int64_t wanted = int64_t(bytes) + kRoomMargin;
    if (free < wanted)
        release_from_cache(wanted - free);
    return true;
}

OktHandle get_resource_making_room_impl(uint32_t type, int16_t id)
{
    // Loading is switched off so that the size is known, and room made, before the data is read.
    // It is switched back on ahead of the null return.
    OktSetResLoad(false);
    const OktHandle resource = OktGet1Resource(type, id);
    OktSetResLoad(true);
    if (!resource)
        return nullptr;
    tile_cache_make_room(OktSizeResource(resource));
    OktLoadResource(resource);
    return resource;
}

bool load_resource_making_room(OktHandle resource)
{
    if (!resource)
        return false;
    // A null master pointer means the data isn't in memory; the final test tells whether the load
    // succeeded.
    if (!*resource) {
        tile_cache_make_room(OktSizeResource(resource));
        OktLoadResource(resource);
    }
    return *resource != nullptr;
}

void max_heap_block()
{
    if (large_memory)
        return;
    int32_t grow = 0;
    OktMaxMem(&grow);
}
