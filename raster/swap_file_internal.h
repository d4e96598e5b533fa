// raster/swap_file_internal.h: the swap file's state, shared by the units of
// the swap file (opening and slots, reads, background writing) and by their
// tests. User-interface thread only.
#pragma once
#include <cstdint>

#include "raster/swap_file.h"
#include "raster/tile_store.h"

struct SwapFileState {
    int fd = -1; // the open swap file, or -1
    uint8_t swap_open = 0;
    uint32_t sector_size = kSwapDefaultSectorSize; // the unit of S: the page size once prepared
    uint32_t slot_size = kTileBytes;               // S: tile bytes rounded up to the unit
    int16_t swap_slots = 0;                        // slots in the file including slot 0
    uint8_t* slot_map = nullptr;                   // one byte per swap slot, 1 = in use
    int16_t slot_map_capacity = 0;
    uint8_t overlapped = 0;    // asynchronous reads are available
    uint8_t swap_error = 0;    // sticky until the main loop reports it
    uint8_t write_failing = 0; // the last write failed (its failure is already reported)
};

// The swap slot size for a sector size: 230400 rounded up to a multiple of
// it; 0 when the sector is 0 or the slot would pass the file limit.
uint32_t swap_slot_size_for(uint32_t sector);
// True for a plain file name: not empty, not "." or "..", no separator.
bool swap_name_is_plain(const char* name);

// alloc_swap_slot without giving up undo steps: the lowest free slot, growing
// the file while none is free; false when the file cannot grow.
[[nodiscard]] bool take_swap_slot(TileCell* cell);

// The one instance.
SwapFileState& swap_state();

// The cell of a grid position; the caller has checked the position.
inline TileCell* swap_grid_cell(TileGrid* grid, int16_t column, int16_t row)
{
    return grid->cells + int32_t(row) * grid->columns + column;
}
