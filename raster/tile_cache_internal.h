// raster/tile_cache_internal.h: the slot block behind the tile cache, shared
// by the tile store's own files.
#pragma once
#include <cstdint>

#include "raster/tile_store.h"

// The list links at the start of a listed slot (or of the list head).
inline HandleListLinks& slot_list_links(OktHandle handle)
{
    return *reinterpret_cast<HandleListLinks*>(*handle);
}

// The slot counts start-up derives from the machine's physical memory.
struct TileSlotSizes {
    int16_t max = 0;
    int16_t base = 0;
};
TileSlotSizes tile_slot_sizes_for(uint64_t physical_bytes);
// The limit start-up picks from `max`, `base` and the memory preference.
int16_t tile_slot_limit_from_prefs(int16_t max, int16_t base);

// Reserves address space for `count` slots and makes their records; false
// when fewer than 18 slots can be had (may shrink `max`, `base` and `limit`).
bool reserve_tile_slots(int32_t count);
// Commits the first uncommitted slot; null when none is left or it fails.
TileSlotHandle commit_tile_slot();
void decommit_tile_slot(TileSlotHandle slot);
// Decommits and releases the whole block and frees the records.
void release_tile_slots();

// Stamps the slot with the clock, then advances the clock. Inline: the row
// loops touch a tile for every part of every run.
inline void touch_tile_slot(TileSlot* slot)
{
    slot->stamp = g_tile_cache.clock++;
}
// The rectangle of tile (column, row) in grid element coordinates.
OktRect tile_bounds(int16_t column, int16_t row);
// The value a lost tile of this grid holds.
uint32_t lost_tile_value(const TileGrid* grid);
// Sets all 57600 elements to `value`.
void fill_tile(uint32_t* data, uint32_t value);
