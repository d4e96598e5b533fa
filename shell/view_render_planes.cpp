// shell/view_render_planes.cpp: plane helpers of the view: inverting a packed
// 8-bit mask plane and counting the tiles a rectangle touches.
#include <algorithm>

#include "platform/okt_geometry.h"
#include "raster/picture.h"
#include "raster/tile_store.h"
#include "shell/view_render.h"

namespace {

// Mask values a tile row holds: four to a 32-bit element.
constexpr int32_t kMaskTileColumns = 4 * kTileSide;

// The tile for writing: a resident one is stamped and marked changed (its
// uniform flags cleared), any other is fetched with the write flag.
uint8_t* writable_mask_tile(TileGrid* plane, int16_t column, int16_t row)
{
    TileSlotHandle handle = tile_grid_get_tile(plane, column, row, 1, 0);
    return handle == nullptr ? nullptr : reinterpret_cast<uint8_t*>(tile_slot_of(handle)->data);
}

} // namespace

void invert_mask_plane(TileGrid* plane, int16_t rows, int16_t columns)
{
    if (plane == nullptr || plane->valid == 0 || rows <= 0 || columns <= 0)
        return;
    const int32_t tile_rows = std::min<int32_t>((rows + kTileSide - 1) / kTileSide, plane->rows);
    const int32_t tile_columns =
        std::min<int32_t>((columns + kMaskTileColumns - 1) / kMaskTileColumns, plane->columns);
    for (int32_t row = 0; row < tile_rows; ++row) {
        const int32_t height = std::min<int32_t>(rows - row * kTileSide, kTileSide);
        for (int32_t column = 0; column < tile_columns; ++column) {
            uint8_t* values = writable_mask_tile(plane, int16_t(column), int16_t(row));
            if (values == nullptr)
                continue;
            TileSlot* slot = tile_slot_of(plane->cells[row * plane->columns + column].tile);
            const uint32_t locked = slot->flags & SLOT_LOCKED;
            slot->flags |= SLOT_LOCKED;
            if (column + 1 < tile_columns)
                tile_grid_get_tile(plane, int16_t(column + 1), int16_t(row), 1, 0);
            const int32_t width = std::min<int32_t>(columns - column * kMaskTileColumns, kMaskTileColumns);
            for (int32_t y = 0; y < height; ++y) {
                uint8_t* line = values + y * kTileRowBytes;
                for (int32_t x = 0; x < width; ++x)
                    line[x] = uint8_t(255 - line[x]);
            }
            if (locked == 0)
                slot->flags &= ~SLOT_LOCKED;
        }
    }
}

int16_t count_tiles_in_rect(const FloaterRecord* layer, const OktRect* rect)
{
    const OktRect whole{0, 0, layer->height, layer->width};
    OktRect area = whole;
    if (rect != nullptr && !OktSectRect(rect, &whole, &area))
        return 0;
    if (OktEmptyRect(&area))
        return 0;
    const int32_t columns = (area.right - 1) / kTileSide - area.left / kTileSide + 1;
    const int32_t rows = (area.bottom - 1) / kTileSide - area.top / kTileSide + 1;
    return int16_t((columns + 1) * (rows + 1));
}
