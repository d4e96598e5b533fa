// Kind 40: a layer mask applied to a layer's colour plane. The record holds
// the layer's colour plane and its layer mask from before the application;
// exchanging both takes the application back and puts it forward again.
#include "raster/undo/undo_kinds_internal.h"

#include <algorithm>
#include <utility>

#include "platform/okt_memory.h"
#include "raster/layer_services.h"
#include "raster/picture.h"
#include "raster/shell_services.h"
#include "raster/tile_rows.h"
#include "raster/undo/undo_record.h"
#include "raster/view_mapping.h"

namespace {

// Exchanges the rows of two planes over the larger of their tile extents. The
// readers give the fill beyond a plane's extent; each plane is written only
// within its own, so planes of different extents exchange what they share.
void swap_plane_rows(TileGrid& a, TileGrid& b, uint32_t* row_a, uint32_t* row_b, int16_t width)
{
    const int16_t height = int16_t(std::max(a.rows, b.rows) * kTileSide);
    const int16_t width_a = int16_t(a.columns * kTileSide), height_a = int16_t(a.rows * kTileSide);
    const int16_t width_b = int16_t(b.columns * kTileSide), height_b = int16_t(b.rows * kTileSide);
    for (int16_t y = 0; y < height; ++y) {
        tile_grid_get_row_clipped(&a, y, 0, width, row_a);
        tile_grid_get_row_clipped(&b, y, 0, width, row_b);
        if (y < height_a)
            tile_grid_put_row(&a, y, 0, width_a, row_b);
        if (y < height_b)
            tile_grid_put_row(&b, y, 0, width_b, row_a);
    }
}

} // namespace

bool undo_swap_layer_mask_applied(UndoRecord& record)
{
    FloaterRecord* layer = record.layer;
    if (layer == nullptr)
        return true;
    swap_layer_mask(layer, record.saved_layer_mask);
    TileGrid& live = layer->color_plane;
    TileGrid& kept = record.layer_copy;
    if (live.valid && kept.valid) {
        const int16_t width = int16_t(std::max(live.columns, kept.columns) * kTileSide);
        auto* row_a = reinterpret_cast<uint32_t*>(OktNewPtr(int32_t(width) * 4));
        auto* row_b = reinterpret_cast<uint32_t*>(OktNewPtr(int32_t(width) * 4));
        // Without both row buffers only the mask is exchanged.
        if (row_a != nullptr && row_b != nullptr)
            swap_plane_rows(live, kept, row_a, row_b, width);
        OktDisposePtr(row_b);
        OktDisposePtr(row_a);
    }
    if (record.document != nullptr)
        picture_invalidate_rect(record.document, layer->bounds);
    if (g_front_document != nullptr)
        set_picture_changed(g_front_document, 1);
    rebuild_channel_list();
    update_ui_for_current_floater(1);
    return true;
}
