// raster/raster_sampling_undo.cpp: point reads and bilinear samples of the
// picture as the document's open undo step saved it (see raster_sampling.h).
#include <algorithm>
#include <cstdint>

#include "raster/picture.h"
#include "raster/raster_sampling.h"
#include "raster/raster_sampling_internal.h"
#include "raster/tile_rows.h"
#include "raster/tile_store.h"
#include "raster/undo/undo_record.h"
#include "toolkit/circular_list.h"

namespace {

// The saved colour plane of the document's newest step and the size reads
// are clamped to: the step's target, kept inside the snapshot grid should
// the target have grown since.
struct SavedPlane {
    TileGrid* grid = nullptr;
    int32_t width = 0, height = 0;
};

bool saved_plane_of(DocumentRecord* document, SavedPlane* saved)
{
    if (document == nullptr || list_is_empty(&document->undo_list))
        return false;
    UndoRecord* record = undo_record_of(document->undo_list.next);
    TileGrid* grid = &record->colour_snapshot;
    if (record->target == nullptr || !grid->valid)
        return false;
    saved->grid = grid;
    saved->width = std::min<int32_t>(record->target->width, int32_t(grid->columns) * kTileSide);
    saved->height = std::min<int32_t>(record->target->height, int32_t(grid->rows) * kTileSide);
    return saved->width > 0 && saved->height > 0;
}

} // namespace

uint32_t undo_get_pixel(DocumentRecord* document, int16_t x, int16_t y)
{
    SavedPlane saved;
    if (!saved_plane_of(document, &saved))
        return 0;
    uint32_t word = 0;
    const int16_t column = int16_t(std::clamp<int32_t>(x, 0, saved.width - 1));
    const int16_t row = int16_t(std::clamp<int32_t>(y, 0, saved.height - 1));
    return tile_grid_get_row(saved.grid, row, column, 1, &word) ? word : 0;
}

uint32_t undo_sample_bilinear(DocumentRecord* document, int32_t x, int32_t y)
{
    SavedPlane saved;
    if (!saved_plane_of(document, &saved))
        return 0;
    // Clamped so that the second tap stays inside; a plane one pixel wide or
    // high keeps its first column or row and reads it twice.
    x = std::max(0, std::min(x - 0x8000, saved.width * 0x10000 - 0x10001));
    y = std::max(0, std::min(y - 0x8000, saved.height * 0x10000 - 0x10001));
    const int16_t column = int16_t(x >> 16), row = int16_t(y >> 16);
    const int16_t below = int16_t(std::min<int32_t>(row + 1, saved.height - 1));
    uint32_t top[2] = {}, bottom[2] = {};
    bool ok = true;
    if (column + 1 < saved.width && row + 1 < saved.height && column % kTileSide < kTileSide - 1 &&
        row % kTileSide < kTileSide - 1) {
        // The common case: all four taps in one tile, read straight from it.
        const uint32_t* p = nullptr;
        uint32_t uniform = 0;
        ok = grid_block_at(saved.grid, column, row, &p, &uniform);
        top[0] = p != nullptr ? p[0] : uniform;
        top[1] = p != nullptr ? p[1] : uniform;
        bottom[0] = p != nullptr ? p[kTileSide] : uniform;
        bottom[1] = p != nullptr ? p[kTileSide + 1] : uniform;
    } else if (column + 1 < saved.width) {
        ok = tile_grid_get_row(saved.grid, row, column, 2, top) &&
             tile_grid_get_row(saved.grid, below, column, 2, bottom);
    } else {
        ok = tile_grid_get_row(saved.grid, row, column, 1, top) &&
             tile_grid_get_row(saved.grid, below, column, 1, bottom);
        top[1] = top[0];
        bottom[1] = bottom[0];
    }
    if (!ok)
        return 0;
    return bilinear_mix_2x2_switched(top, bottom, (x >> 1) & 0x7FFF, (y >> 1) & 0x7FFF);
}
