/*
 * Recombines a layer's present colours with those its document's newest undo step saved, row by
 * row inside a rectangle. The saved plane is looked up first; without one the layer is left as it
 * is and the answer is false. Each row is then read from both planes, mixed by
 * layer_blend_row_with_canvas and written back, so the step holding the earlier colours must still
 * be the newest when this runs.
 */
#include "layers/selection_rows.h"

#include <algorithm>
#include <cstdint>

#include "raster/layer_rows.h"
#include "raster/picture.h"
#include "raster/row_buffer.h"
#include "raster/tile_rows.h"
#include "raster/tile_store.h"
#include "raster/undo/undo_record.h"
#include "shell/front_document.h"
#include "toolkit/circular_list.h"

namespace {

// The colour plane the newest undo step of the layer's document saved, or null.
TileGrid* filter_saved_colour_plane(FloaterRecord* layer)
{
    // The downcast holds only for a record flagged is_document; for a plain floater the front
    // document's undo list is used.
    DocumentRecord* document =
        layer->is_document != 0 ? static_cast<DocumentRecord*>(layer) : front_document();
    if (document == nullptr || document->undo_list.next == nullptr || list_is_empty(&document->undo_list))
        return nullptr;
    // Points into the undo record, which keeps ownership: the grid must not be used once that step
    // is gone.
    TileGrid* grid = &undo_record_of(document->undo_list.next)->colour_snapshot;
    return grid->valid ? grid : nullptr;
}

} // namespace

bool blend_filter_result_by_selection(FloaterRecord* layer, OktRect rect)
{
    TileGrid* saved = filter_saved_colour_plane(layer);
    if (saved == nullptr)
        return false;
    const int32_t top = std::max<int32_t>(rect.top, 0), left = std::max<int32_t>(rect.left, 0);
    // Clipped to the layer and also to the saved grid, whose extent is a whole number of tiles. An
    // area that is empty after clipping counts as success.
    const int32_t bottom = std::min({int32_t(rect.bottom), int32_t(layer->height), saved->rows * kTileSide});
    const int32_t right = std::min({int32_t(rect.right), int32_t(layer->width), saved->columns * kTileSide});
    if (bottom <= top || right <= left)
        return true;
    const int16_t count = int16_t(right - left);
    // One allocation holds both rows: with count 100 it has 200 pixels, and `before` starts at
    // 100.
    RowBuffer<uint32_t> rows(2 * int32_t(count));
    if (!rows)
        return false;
    uint32_t* result = rows.get();
    uint32_t* before = rows.get() + count;
    for (int32_t y = top; y < bottom; ++y) {
        const int16_t row = int16_t(y), x = int16_t(left);
        // The write comes last in the chain, so a row that fails to read or blend is not stored;
        // rows already written stay changed.
        if (!tile_grid_get_row(&layer->color_plane, row, x, count, result) ||
            !tile_grid_get_row(saved, row, x, count, before) ||
            !layer_blend_row_with_canvas(layer, row, x, count, result, before, 0) ||
            !tile_grid_put_row(&layer->color_plane, row, x, count, result))
            return false;
    }
    return true;
}
