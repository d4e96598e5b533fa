/*
 * Turns plane codes into tile grids and prepares tiles for writing. A write first has the tile
 * saved into the open undo step, then holds it through a PinnedTile for as long as that object
 * lives. The rectangle walk does only the saving, for every tile the clipped rectangle touches.
 * The undo failure count is shared state that makes further saves fail once it is above zero.
 */
#include "plugins/host/brush_services.h"

#include <algorithm>

#include "brush/stroke_state.h"
#include "plugins/host/brush_services_internal.h"
#include "raster/picture.h"
#include "raster/raster_sampling.h"
#include "raster/tile_store.h"
#include "raster/undo/undo_record.h"
#include "shell/front_document.h"

TileGrid* brush_services_plane(FloaterRecord* picture, int16_t plane)
{
    // Plane 2 is another name of the colour plane here.
    TileGrid* grid = picture_plane(picture, plane == kKlwPlaneColorAlias ? kKlwPlaneColor : plane);
    // A grid that is present but not valid counts as missing, so callers need only test for null.
    return grid != nullptr && grid->valid ? grid : nullptr;
}

DocumentRecord* brush_services_canvas_under(FloaterRecord* picture)
{
    // The cast relies on is_document being set only in records that really are a DocumentRecord.
    if (picture != nullptr && picture->is_document)
        return static_cast<DocumentRecord*>(picture);
    return stroke_document != nullptr ? stroke_document : front_document();
}

namespace {

// The snapshot of the open step that keeps `plane` of its target.
TileGrid* snapshot_for_plane(UndoRecord* record, const FloaterRecord* picture, const TileGrid* plane)
{
    // Planes are told apart by address, so `plane` must point into `picture` itself; whatever
    // matches none of the three is taken for the colour plane.
    if (plane == &picture->second_plane)
        return &record->plane2_snapshot;
    if (plane == &picture->third_plane)
        return &record->plane3_snapshot;
    if (plane == &picture->fourth_plane)
        return &record->plane4_snapshot;
    return &record->colour_snapshot;
}

} // namespace

bool brush_services_save_tile(FloaterRecord* picture, TileGrid* plane, int16_t column, int16_t row)
{
    // One failed save blocks the later ones while the count stays above zero.
    if (undo_failure_count() > 0)
        return false;
    const DocumentRecord* document = brush_services_canvas_under(picture);
    // True means the caller may write, not that a snapshot was taken.
    if (!stroke_undo_snapshot || (document != nullptr && document->undo_off))
        return true;
    UndoRecord* record = undo_newest_record();
    if (record == nullptr || record->target != picture) {
        // Writing without a snapshot of this picture would make the step
        // unable to undo the stroke: the save counts as failed.
        undo_failure_raise();
        return false;
    }
    undo_save_tile_before_write(plane, column, row, 1, snapshot_for_plane(record, picture, plane));
    // A failure of the save shows only in the count, which was not above zero on entry.
    return undo_failure_count() <= 0;
}

PinnedTile::PinnedTile(TileGrid* grid, int16_t column, int16_t row)
{
    const TileSlotHandle handle = tile_grid_get_tile(grid, column, row, 1, 0);
    // flags_ and pixels_ stay null, so the destructor has nothing to restore.
    if (handle == nullptr)
        return;
    TileSlot* slot = tile_slot_of(handle);
    flags_ = &slot->flags;
    // Remembering the earlier lock bit lets pins nest: an inner holder leaves a slot locked if it
    // found it so.
    locked_before_ = slot->flags & SLOT_LOCKED;
    slot->flags |= SLOT_LOCKED;
    pixels_ = slot->data;
}

PinnedTile::~PinnedTile()
{
    // Only the lock bit is put back; changes to other flags during the pin survive.
    if (flags_ != nullptr)
        *flags_ = (*flags_ & ~SLOT_LOCKED) | locked_before_;
}

int32_t klwForEachTargetTile(const OktRect* rect, FloaterRecord* picture, int16_t plane)
{
    assert_stroke_thread();
    if (rect == nullptr || picture == nullptr || plane == kKlwPlaneColorAlias || plane == kKlwPlaneUnder)
        return kKlwParamError;
    TileGrid* grid = brush_services_plane(picture, plane);
    if (grid == nullptr)
        return kKlwParamError;
    const int32_t top = std::max<int32_t>(rect->top, 0);
    const int32_t left = std::max<int32_t>(rect->left, 0);
    const int32_t bottom = std::min<int32_t>(rect->bottom, picture->height);
    const int32_t right = std::min<int32_t>(rect->right, picture->width);
    if (top >= bottom || left >= right)
        return kKlwNoError;
    // bottom and right are exclusive, hence the - 1. With a side of 240, left 100 and right 480
    // cover columns 0 and 1, since 479 / 240 is 1. A failure stops the walk but keeps the tiles
    // saved so far.
    for (int32_t row = top / kTileSide; row <= (bottom - 1) / kTileSide; ++row) {
        for (int32_t column = left / kTileSide; column <= (right - 1) / kTileSide; ++column) {
            if (!brush_services_save_tile(picture, grid, int16_t(column), int16_t(row)))
                return kKlwMemoryError;
        }
    }
    return kKlwNoError;
}
