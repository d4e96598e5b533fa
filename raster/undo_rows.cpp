/*
 * Moves rows of 32-bit pixels between a flat buffer and tiled planes, in step with a document's
 * newest undo record. Both calls check the whole run first, then walk it tile by tile through one
 * splitter. The read picks the snapshot or the live plane for each tile; the write has a tile
 * saved before changing it.
 */
#include "raster/undo_rows.h"

#include <algorithm>

#include "raster/picture.h"
#include "raster/tile_run_internal.h"
#include "raster/tile_store.h"
#include "raster/undo/undo_record.h"
#include "shell/front_document.h"
#include "toolkit/circular_list.h"

namespace {

using namespace tile_run;

// Calls part(column, x, n) for each tile's part of the row run x .. x + count - 1.
template <class Part> bool for_each_tile_part(int32_t x, int32_t count, Part part)
{
    bool all_moved = true;
    for (int32_t p = x; p < x + count;) {
        // A part ends at the tile's edge or the run's end: with side S, a run of 5 from S - 2
        // gives 2, then 3. A negative p would upset the remainder, so callers check the run first.
        const int32_t n = std::min(kTileSide - p % kTileSide, x + count - p);
        // A failed part does not end the walk; a caller that must stop has to refuse the later
        // parts itself.
        if (!part(int16_t(p / kTileSide), int16_t(p), int16_t(n)))
            all_moved = false;
        p += n;
    }
    return all_moved;
}

UndoRecord* newest_record_of(DocumentRecord* document)
{
    if (document == nullptr || list_is_empty(&document->undo_list))
        return nullptr;
    return undo_record_of(document->undo_list.next);
}

} // namespace

bool undo_get_saved_row(DocumentRecord* document, int16_t y, int16_t x, int16_t count, uint32_t* destination)
{
    UndoRecord* record = newest_record_of(document);
    if (record == nullptr || record->target == nullptr)
        return false;
    TileGrid* snapshot = &record->colour_snapshot;
    FloaterRecord* target = record->target;
    TileGrid* live = target->type == kFloaterWaterColor ? &target->second_plane : &target->color_plane;
    if (!snapshot->valid || !live->valid)
        return false;
    if (count <= 0)
        return true;
    if (!run_inside<Row32>(snapshot, x, y, count) || !run_inside<Row32>(live, x, y, count))
        return false;
    const int16_t row = int16_t(y / kTileSide);
    return for_each_tile_part(x, count, [&](int16_t column, int16_t from, int16_t n) {
        const bool saved = (snapshot->cells[row * snapshot->columns + column].flags & CELL_IN_UNDO) != 0;
        // The offset from x puts each part at its own place in the caller's buffer.
        Elements<false> mover{destination + (from - x)};
        return move_tiles<Row32>(saved ? snapshot : live, from, y, n, mover, kNoHints);
    });
}

bool tile_grid_put_row_saving_undo(TileGrid* grid, int16_t y, int16_t x, int16_t count,
                                   const uint32_t* source)
{
    if (grid == nullptr || grid->valid == 0)
        return false;
    if (count <= 0)
        return true;
    if (!run_inside<Row32>(grid, x, y, count))
        return false;
    DocumentRecord* front = front_document();
    const bool saving = front == nullptr || front->undo_off == 0;
    UndoRecord* record = newest_record_of(front);
    TileGrid* snapshot = record != nullptr ? &record->plane2_snapshot : nullptr;
    const int16_t row = int16_t(y / kTileSide);
    bool stopped = false;
    const bool all_moved = for_each_tile_part(x, count, [&](int16_t column, int16_t from, int16_t n) {
        if (stopped)
            return false;
        if (saving) {
            undo_save_tile_before_write(grid, column, row, 1, snapshot);
            // The outcome of the save is read from a counter, so a failure counted earlier also
            // stops the write at its first tile.
            if (undo_failure_count() > 0) {
                stopped = true;
                return false;
            }
        }
        Elements<true> mover{source + (from - x)};
        return move_tiles<Row32>(grid, from, y, n, mover, kNoHints);
    });
    return all_moved;
}
