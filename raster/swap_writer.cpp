// Background writing of dirty tiles and the idle reports of the main loop.
#include "raster/swap_file.h"

#include "raster/swap_file_internal.h"
#include "raster/tile_store.h"
#include "shell/alerts.h"
#include "shell/general_prefs.h"

#include "toolkit/handle_list.h"

namespace {

// The dirty slot serving a cell with the smallest stamp (the earlier in the
// list on equal stamps), passing over slots whose write failed while another
// one is dirty; null when none is dirty.
TileSlotHandle oldest_dirty_slot()
{
    const OktHandle head = tile_slot_list();
    if (handle_list_is_empty(head))
        return nullptr;
    TileSlotHandle oldest = nullptr;
    TileSlotHandle oldest_unwritable = nullptr;
    for (OktHandle h = reinterpret_cast<HandleListLinks*>(*head)->next; h != head;
         h = reinterpret_cast<HandleListLinks*>(*h)->next) {
        const TileSlot* slot = tile_slot_of(h);
        if ((slot->flags & SLOT_DIRTY) == 0 || slot->cell == nullptr)
            continue;
        TileSlotHandle& tier = (slot->flags & SLOT_WRITE_FAILED) != 0 ? oldest_unwritable : oldest;
        if (tier == nullptr || slot->stamp < tile_slot_of(tier)->stamp)
            tier = h;
    }
    return oldest != nullptr ? oldest : oldest_unwritable;
}

} // namespace

bool flush_oldest_dirty_tile()
{
    if (!swap_file_is_open())
        return false;
    const TileSlotHandle handle = oldest_dirty_slot();
    if (handle == nullptr)
        return false;
    TileSlot* slot = tile_slot_of(handle);
    TileCell* cell = slot->cell;
    // Background writing only runs ahead of eviction: a tile that needs a
    // swap slot gets one when one is free or the file can grow, never by
    // giving up an undo step or by losing the tile, which then stays dirty in
    // memory instead.
    const bool had_swap = (cell->flags & CELL_HAS_SWAP) != 0;
    if (!had_swap && !tile_is_uniform(slot->data) && !take_swap_slot(cell))
        return false;
    (void)write_tile_to_swap(handle, cell);
    if ((slot->flags & SLOT_DIRTY) != 0) {
        if (!had_swap)
            free_swap_slot(cell); // taken for this write, which failed
        return false;
    }
    tile_slot_move_to_end(handle);
    return true;
}

void swap_idle_pass(bool work_due, bool updated_bounds)
{
    if (swap_error_flag()) {
        alert_message(kAlertSwapError);
        set_swap_error_flag(false);
    }
    bool wrote = false;
    if (work_due) {
        tile_cache_idle();
        if (!updated_bounds && !general_prefs().background_writing_off)
            wrote = flush_oldest_dirty_tile();
    }
    if (!updated_bounds && !wrote && tile_lost_flag()) {
        alert_message(kAlertTileLost);
        set_tile_lost_flag(false);
    }
}
