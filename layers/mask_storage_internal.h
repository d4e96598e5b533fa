// layers/mask_storage_internal.h: single values of a mask plane.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"
#include "raster/tile_store.h"

namespace mask_storage {

// A mask grid of `width` x `height` values (four to an element), every value `fill`.
[[nodiscard]] bool init_mask_grid(TileGrid* grid, void* owner, int32_t width, int32_t height, uint8_t fill);

// `count` values of row y from column x; positions outside the plane read its fill.
void read_row_clipped(TileGrid* grid, int32_t y, int32_t x, int32_t count, uint8_t* values);
// The picture rectangle the plane's elements cover when its value (0, 0) is at `origin`.
OktRect plane_rect(const TileGrid& grid, OktPoint origin);

// The bytes of the cell's resident tile, null when it has none or its read
// is still outstanding. Valid until the next tile is acquired.
inline const uint8_t* resident_bytes(const TileCell& cell)
{
    if (cell.tile == nullptr)
        return nullptr;
    const TileSlot* slot = tile_slot_of(cell.tile);
    if ((slot->flags & (SLOT_LOCKED | SLOT_READING)) == (SLOT_LOCKED | SLOT_READING))
        return nullptr;
    return reinterpret_cast<const uint8_t*>(slot->data);
}

// Reads values one at a time, keeping the tile of the last one: a uniform
// tile's value, a resident tile (touched) or one loaded; the grid's fill
// outside it; 0 where no tile can be had.
class MaskTileReader {
  public:
    explicit MaskTileReader(TileGrid* grid) : grid_(grid) {}
    uint8_t value(int32_t x, int32_t y);

  private:
    TileGrid* grid_;
    int32_t column_ = -1, row_ = -1;
    const uint8_t* data_ = nullptr;
    uint32_t uniform_ = 0;
};

} // namespace mask_storage
