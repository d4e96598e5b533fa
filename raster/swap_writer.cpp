// Background writing of dirty tiles and the idle reports of the main loop.
#include "raster/swap_file.h"

#include "raster/shell_services.h"
#include "raster/swap_file_internal.h"
#include "raster/tile_store.h"

#include "toolkit/handle_list.h"

namespace {

// The dirty slot serving a cell with the smallest stamp (the earlier in the
// list on equal stamps), or null.
TileSlotHandle oldest_dirty_slot()
{
    const OktHandle head = tile_slot_list();
    if (handle_list_is_empty(head))
        return nullptr;
    TileSlotHandle oldest = nullptr;
    for (OktHandle h = reinterpret_cast<HandleListLinks*>(*head)->next; h != head;
         h = reinterpret_cast<HandleListLinks*>(*h)->next) {
        const TileSlot* slot = tile_slot_of(h);
        if ((slot->flags & SLOT_DIRTY) == 0 || slot->cell == nullptr)
            continue;
        if (oldest == nullptr || slot->stamp < tile_slot_of(oldest)->stamp)
            oldest = h;
    }
    return oldest;
}

} // namespace

bool flush_oldest_dirty_tile()
{
    if (!swap_file_is_open())
        return false;
    const TileSlotHandle slot = oldest_dirty_slot();
    if (slot == nullptr)
        return false;
    if (write_tile_to_swap(slot, tile_slot_of(slot)->cell))
        tile_slot_move_to_end(slot);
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
