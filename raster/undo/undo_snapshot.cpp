// Pixel snapshots of undo records: saving tile ranges and single tiles before
// they are written, and closing a step, which hands unchanged shared tiles
// back to the live grids.
#include "raster/undo/undo_record.h"

#include <algorithm>

#include "layers/layer_services.h"
#include "layers/mask_records.h"
#include "raster/picture.h"
#include "raster/stream_copy.h"
#include "raster/tile_run_internal.h"
#include "raster/undo/undo_kinds.h"
#include "shell/front_document.h"

namespace {

int32_t g_failure_count = 0;

TileCell* cell_at(TileGrid* grid, int16_t column, int16_t row)
{
    return &grid->cells[int32_t(row) * grid->columns + column];
}

// Copies the live tile into the snapshot tile; the live slot is locked so that
// taking the snapshot's slot cannot evict it.
bool copy_tile(TileGrid* live, TileGrid* snapshot, int16_t column, int16_t row, uint8_t write_live)
{
    const TileSlotHandle source = tile_grid_get_tile(live, column, row, write_live, 0);
    if (source == nullptr)
        return false;
    TileSlot* source_slot = tile_slot_of(source);
    const uint32_t was_locked = source_slot->flags & SLOT_LOCKED;
    source_slot->flags |= SLOT_LOCKED;
    const TileSlotHandle target = tile_grid_get_tile(snapshot, column, row, 1, 1);
    source_slot->flags = (source_slot->flags & ~SLOT_LOCKED) | was_locked;
    TileCell* cell = cell_at(snapshot, column, row);
    if (target == nullptr || (cell->flags & CELL_LOST))
        return false;
    // The snapshot is read again only by an undo.
    stream_copy(tile_slot_of(target)->data, source_slot->data, kTileElements);
    stream_fence();
    cell->flags |= CELL_IN_UNDO;
    return true;
}

// Marks a record as being built while its snapshots take tiles: making room
// for them may give up old steps, and never this one.
class BuildingScope {
  public:
    explicit BuildingScope(UndoRecord* record) : record_(record), was_(record->building)
    {
        record->building = 1;
    }
    ~BuildingScope() { record_->building = was_; }
    BuildingScope(const BuildingScope&) = delete;
    BuildingScope& operator=(const BuildingScope&) = delete;

  private:
    UndoRecord* record_;
    uint8_t was_;
};

// The last row or column index of a picture extent, in tiles of `side`.
int16_t last_tile(int16_t extent, int16_t side)
{
    return int16_t((extent - 1) / side);
}

bool save_mask_area(UndoRecord* record, FloaterRecord* target, const OktRect& rect);

} // namespace

int32_t undo_failure_count()
{
    return g_failure_count;
}

void undo_failure_raise()
{
    ++g_failure_count;
}

UndoRecord* undo_newest_record()
{
    DocumentRecord* document = g_front_document;
    if (document == nullptr || list_is_empty(&document->undo_list))
        return nullptr;
    return undo_record_of(document->undo_list.next);
}

bool undo_snapshot_tiles(UndoRecord* record, TileGrid* live, TileGrid* snapshot, int16_t r0, int16_t c0,
                         int16_t r1, int16_t c1)
{
    if (!live->valid || !snapshot->valid)
        return false;
    // Ranges are clipped to both grids so that no cell outside them is touched.
    r0 = std::max<int16_t>(r0, 0);
    c0 = std::max<int16_t>(c0, 0);
    r1 = std::min<int16_t>(r1, int16_t(std::min(live->rows, snapshot->rows) - 1));
    c1 = std::min<int16_t>(c1, int16_t(std::min(live->columns, snapshot->columns) - 1));
    const int32_t tiles = int32_t(r1 - r0 + 1) * int32_t(c1 - c0 + 1);
    if (record->copy_on_write) {
        live->snapshot = snapshot;
        if (tiles > 0 && tile_cache_committed() < 3 * tiles)
            tile_grid_check(live);
    }
    snapshot->live = live;
    const BuildingScope building(record);
    for (int16_t row = r0; row <= r1; ++row) {
        for (int16_t column = c0; column <= c1; ++column) {
            TileCell* saved = cell_at(snapshot, column, row);
            // A tile already saved in this step holds the content before the
            // step; saving it again would replace that with later content.
            if (saved->flags & CELL_IN_UNDO)
                continue;
            if (record->copy_on_write) {
                if (!tile_grid_share_cell_with_snapshot(cell_at(live, column, row), saved))
                    return false;
                saved->flags |= CELL_IN_UNDO;
            } else if (!copy_tile(live, snapshot, column, row, 0)) {
                return false;
            }
        }
    }
    return true;
}

bool undo_save_area(DocumentRecord* document, FloaterRecord* target, const OktRect& rect, uint8_t)
{
    if (document->undo_off)
        return false;
    UndoRecord* record =
        list_is_empty(&document->undo_list) ? nullptr : undo_record_of(document->undo_list.next);
    if (record == nullptr || target == nullptr)
        return false;
    // A step that keeps a mask keeps nothing else: its snapshot holds that
    // mask's tiles, whatever the caller's flag.
    if (record->mask_record != nullptr)
        return save_mask_area(record, target, rect);
    const int16_t top = std::max<int16_t>(rect.top, 0);
    const int16_t left = std::max<int16_t>(rect.left, 0);
    const int16_t bottom = std::min(rect.bottom, target->height);
    const int16_t right = std::min(rect.right, target->width);
    if (bottom <= top || right <= left)
        return true;
    const int16_t r0 = int16_t(top / kTileSide);
    const int16_t r1 = last_tile(bottom, kTileSide);
    const int16_t c0 = int16_t(left / kTileSide);
    const int16_t c1 = last_tile(right, kTileSide);
    bool saved = undo_snapshot_tiles(record, &target->color_plane, &record->colour_snapshot, r0, c0, r1, c1);
    const struct {
        uint8_t keeps;
        TileGrid* live;
        TileGrid* snapshot;
    } planes[] = {
        {record->keeps_plane2, &target->second_plane, &record->plane2_snapshot},
        {record->keeps_plane3, &target->third_plane, &record->plane3_snapshot},
        {record->keeps_plane4, &target->fourth_plane, &record->plane4_snapshot},
    };
    // A step that kept only some of its planes cannot take the change back: any
    // plane's failure is the opener's.
    for (const auto& plane : planes)
        if (saved && plane.keeps)
            saved = undo_snapshot_tiles(record, plane.live, plane.snapshot, r0, c0, r1, c1);
    return saved;
}

namespace {

// The live tile made ready for writing. Runs for every dab: a resident tile
// is marked in place, without a call into the tile store.
void make_writable(TileGrid* grid, int16_t column, int16_t row)
{
    if (grid != nullptr && grid->valid && column >= 0 && row >= 0 && column < grid->columns &&
        row < grid->rows)
        (void)tile_run::tile_for_writing(grid, cell_at(grid, column, row), column, row);
}

} // namespace

void undo_save_tile_before_write(TileGrid* grid, int16_t column, int16_t row, uint8_t save,
                                 TileGrid* snapshot)
{
    if (!save) {
        make_writable(grid, column, row);
        return;
    }
    UndoRecord* record = undo_newest_record();
    if (record != nullptr && snapshot == nullptr)
        snapshot = &record->colour_snapshot;
    if (record == nullptr || !snapshot->valid || column < 0 || row < 0 || column >= snapshot->columns ||
        row >= snapshot->rows) {
        undo_failure_raise();
        return;
    }
    if (cell_at(snapshot, column, row)->flags & CELL_IN_UNDO) {
        make_writable(grid, column, row);
        return;
    }
    // A tile that cannot be saved must not be written: the writer stops on the counter.
    const BuildingScope building(record);
    if (!copy_tile(grid, snapshot, column, row, 1))
        undo_failure_raise();
}

void undo_return_unchanged_tiles(TileGrid* snapshot)
{
    // Only the snapshot the live grid reads through may take cells back.
    TileGrid* live = snapshot->live;
    if (live == nullptr || live->snapshot != snapshot)
        return;
    live->snapshot = nullptr;
    int32_t changed = 0;
    const int16_t rows = std::min(snapshot->rows, live->rows);
    const int16_t columns = std::min(snapshot->columns, live->columns);
    for (int16_t row = 0; row < rows; ++row) {
        for (int16_t column = 0; column < columns; ++column) {
            TileCell* live_cell = cell_at(live, column, row);
            TileCell* saved = cell_at(snapshot, column, row);
            if (!(live_cell->flags & CELL_SHARED)) {
                ++changed;
                continue;
            }
            saved->flags &= ~CELL_IN_UNDO;
            if (!tile_grid_take_back_cell(live_cell, saved))
                undo_failure_raise();
        }
    }
    if (2 * changed > tile_cache_committed())
        tile_grid_check(live);
}

void undo_return_record_tiles(UndoRecord* record)
{
    if (!record->copy_on_write)
        return;
    if (undo_kind_has_pixels(record))
        undo_return_unchanged_tiles(&record->colour_snapshot);
    const struct {
        uint8_t keeps;
        TileGrid* snapshot;
    } planes[] = {
        {record->keeps_plane2, &record->plane2_snapshot},
        {record->keeps_plane3, &record->plane3_snapshot},
        {record->keeps_plane4, &record->plane4_snapshot},
    };
    for (const auto& plane : planes)
        if (plane.keeps)
            undo_return_unchanged_tiles(plane.snapshot);
    if (record->object_entries.next != nullptr) {
        for (CircularList* node = record->object_entries.next; node != &record->object_entries;
             node = node->next) {
            auto* entry = reinterpret_cast<UndoObjectEntry*>(node);
            if (entry->type != UNDO_ENTRY_PIXELS)
                continue;
            auto* pixels = static_cast<UndoPixelsEntry*>(entry);
            if (pixels->keeps_colour)
                undo_return_unchanged_tiles(&pixels->colour);
            if (pixels->keeps_third)
                undo_return_unchanged_tiles(&pixels->third);
            if (pixels->keeps_fourth)
                undo_return_unchanged_tiles(&pixels->fourth);
        }
    }
    record->copy_on_write = 0;
}

void undo_settle_step()
{
    g_failure_count = 0;
    UndoRecord* record = undo_newest_record();
    if (record != nullptr)
        undo_return_record_tiles(record);
}

void undo_close_step()
{
    undo_settle_step();
    if (UndoRecord* record = undo_newest_record())
        undo_record_keep(record);
}

namespace {

// The mask plane of the record's mask over `rect` (target coordinates). A
// user mask lies on its owner; a layer mask covers its own rectangle (also
// when a canvas step keeps it), so the rectangle is moved into the mask's
// coordinates and cut to its extent. A
// mask tile covers 960 x 240 values: four 8-bit values to an element.
bool save_mask_area(UndoRecord* record, FloaterRecord* target, const OktRect& rect)
{
    TileGrid* plane = mask_record_plane(record->mask_record);
    if (plane == nullptr)
        return false;
    int32_t top = rect.top, left = rect.left, bottom = rect.bottom, right = rect.right;
    int32_t height = target->height, width = target->width;
    if (record->keeps_layer_mask) {
        const OktRect bounds = static_cast<LayerMaskRecord*>(record->mask_record)->GetBounds();
        const int32_t dv = int32_t(target->v) - bounds.top;
        const int32_t dh = int32_t(target->h) - bounds.left;
        top += dv;
        bottom += dv;
        left += dh;
        right += dh;
        height = bounds.bottom - bounds.top;
        width = bounds.right - bounds.left;
    }
    top = std::max<int32_t>(top, 0);
    left = std::max<int32_t>(left, 0);
    bottom = std::min(bottom, height);
    right = std::min(right, width);
    if (bottom <= top || right <= left)
        return true;
    return undo_snapshot_tiles(record, plane, &record->colour_snapshot, int16_t(top / kTileSide),
                               int16_t(left / kUndoMaskTileWidth), int16_t((bottom - 1) / kTileSide),
                               int16_t((right - 1) / kUndoMaskTileWidth));
}

} // namespace
