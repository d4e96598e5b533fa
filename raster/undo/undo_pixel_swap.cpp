// The pixel exchange: saved tiles go back and forth between a record's
// snapshots and the live planes of its target; a layer whose size changed
// during the step exchanges its whole plane records and its geometry instead.
#include "raster/undo/undo_kinds_internal.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "brush/stroke_state.h"
#include "layers/floater_tree.h"
#include "layers/layer_services.h"
#include "layers/mask_records.h"
#include "platform/okt_geometry.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "raster/tile_store.h"
#include "raster/undo/undo_kinds.h"
#include "raster/undo/undo_record.h"
#include "raster/view_mapping.h"

namespace {

// The empty accumulator of the changed area.
constexpr OktRect kEmptyArea{32767, 32767, -32767, -32767};

struct PlanePair {
    TileGrid* live;
    TileGrid* saved;
};

// The planes the record keeps, paired with their snapshots: the mask plane
// alone, or the colour plane and the second, third and fourth planes it keeps.
int kept_planes(UndoRecord& record, FloaterRecord& target, TileGrid* mask_plane, PlanePair (&out)[4])
{
    if (mask_plane != nullptr) {
        out[0] = {mask_plane, &record.colour_snapshot};
        return 1;
    }
    int count = 0;
    out[count++] = {&target.color_plane, &record.colour_snapshot};
    if (undo_keeps_plane2(&record))
        out[count++] = {&target.second_plane, &record.plane2_snapshot};
    if (undo_keeps_plane3(&record))
        out[count++] = {&target.third_plane, &record.plane3_snapshot};
    if (undo_keeps_plane4(&record))
        out[count++] = {&target.fourth_plane, &record.plane4_snapshot};
    return count;
}

// Exchanges the saved cells of the planes into a fresh changed area, moved by
// the layer's origin. An area with no tile stays empty (moving the empty
// accumulator would wrap into a real rectangle).
void swap_cells_of(UndoRecord& record, FloaterRecord& target, TileGrid* mask_plane, uint8_t mask_flag)
{
    OktRect& area = undo_changed_area();
    area = kEmptyArea;
    PlanePair planes[4];
    const int count = kept_planes(record, target, mask_plane, planes);
    for (int i = 0; i < count; ++i)
        undo_swap_saved_cells(planes[i].live, planes[i].saved, mask_flag);
    if (OktEmptyRect(&area))
        return;
    // A layer mask's tiles start at its own rectangle, a layer's at its origin.
    if (mask_plane != nullptr && record.keeps_layer_mask) {
        const OktRect bounds = static_cast<LayerMaskRecord*>(record.mask_record)->GetBounds();
        OktOffsetRect(&area, bounds.left, bounds.top);
    } else if (&target != record.document) {
        OktOffsetRect(&area, target.h, target.v);
    }
}

// A layer mask refitted since its tiles were saved holds its values
// elsewhere in another grid, so the saved cells no longer pair with the
// live ones. The snapshot is made again like the live grid: the live tiles
// that the moved saved tiles fall on, with the saved values laid over them
// where the refits moved them. False when memory runs out (nothing changed).
bool realign_layer_mask_snapshot(UndoRecord& record)
{
    auto* mask = static_cast<LayerMaskRecord*>(record.mask_record);
    const int32_t dh = mask->grid_shift_h - record.mask_shift_h;
    const int32_t dv = mask->grid_shift_v - record.mask_shift_v;
    if (dh == 0 && dv == 0)
        return true;
    TileGrid* live = &mask->mask_pixels;
    TileGrid& saved = record.colour_snapshot;
    TileGrid moved;
    const int32_t live_width = int32_t(live->columns) * kMaskColumnsPerTile;
    const int32_t live_height = int32_t(live->rows) * kTileSide;
    const uint8_t was_building = record.building;
    record.building = 1;
    bool made =
        tile_grid_init_like(&moved, &record, int16_t(live->columns * kTileSide), int16_t(live_height), live);
    std::vector<uint8_t> row(kMaskColumnsPerTile);
    for (int16_t r = 0; made && r < saved.rows; ++r) {
        for (int16_t c = 0; made && c < saved.columns; ++c) {
            if ((saved.cells[r * saved.columns + c].flags & CELL_IN_UNDO) == 0)
                continue;
            const int32_t left = std::max(c * kMaskColumnsPerTile + dh, 0);
            const int32_t right = std::min((c + 1) * kMaskColumnsPerTile + dh, live_width);
            const int32_t top = std::max(r * kTileSide + dv, 0);
            const int32_t bottom = std::min((r + 1) * kTileSide + dv, live_height);
            if (right <= left || bottom <= top)
                continue;
            made = undo_snapshot_tiles(&record, live, &moved, int16_t(top / kTileSide),
                                       int16_t(left / kMaskColumnsPerTile), int16_t((bottom - 1) / kTileSide),
                                       int16_t((right - 1) / kMaskColumnsPerTile));
            const auto n = int16_t(right - left);
            for (int32_t y = top; made && y < bottom; ++y)
                made =
                    tile_grid_get_byte_row(&saved, int16_t(y - dv), int16_t(left - dh), n, row.data(), 0) &&
                    tile_grid_put_byte_row(&moved, int16_t(y), int16_t(left), n, row.data());
        }
    }
    record.building = was_building;
    if (!made) {
        tile_grid_free(&moved);
        return false;
    }
    tile_grid_free(&saved);
    saved = moved;
    tile_grid_set_owner(&saved, &record);
    record.mask_shift_h = mask->grid_shift_h;
    record.mask_shift_v = mask->grid_shift_v;
    return true;
}

// Canvas records and layer records that exchange tile contents only.
void swap_cells_only(UndoRecord& record, FloaterRecord& target)
{
    std::swap(record.stroke_point, g_last_stroke_point);
    TileGrid* mask_plane =
        record.selection_step && record.mask_record ? mask_record_plane(record.mask_record) : nullptr;
    swap_cells_of(record, target, mask_plane, mask_plane != nullptr);
}

// Whole plane records and the size go back and forth; the changed area stays
// the whole picture.
void swap_whole_planes(UndoRecord& record, FloaterRecord& target, TileGrid* mask_plane)
{
    PlanePair planes[4];
    const int count = kept_planes(record, target, mask_plane, planes);
    for (int i = 0; i < count; ++i) {
        std::swap(*planes[i].live, *planes[i].saved);
        tile_grid_set_owner(planes[i].live, &target);
        tile_grid_set_owner(planes[i].saved, record.document);
    }
    std::swap(record.saved_height, target.height);
    std::swap(record.saved_width, target.width);
    std::swap(record.saved_content_h, target.content_h);
    std::swap(record.saved_content_v, target.content_v);
}

// Layer records that restore the layer's geometry.
void swap_layer(UndoRecord& record, FloaterRecord& target)
{
    TileGrid* mask_plane = record.mask_record ? mask_record_plane(record.mask_record) : nullptr;
    if (target.height != record.saved_height || target.width != record.saved_width)
        swap_whole_planes(record, target, mask_plane);
    else
        swap_cells_of(record, target, mask_plane, mask_plane != nullptr);
    std::swap(record.saved_origin_h, target.h);
    std::swap(record.saved_origin_v, target.v);
    std::swap(record.saved_bounds, target.bounds);
    if (record.keeps_mask_view) {
        std::swap(record.saved_view_2, target.mask_in_use);
        std::swap(record.saved_view_1, target.mask_inverted);
    }
    FloaterRecord* top = find_top_level_ancestor(record.document, &target);
    if (top != nullptr && top->type == kFloaterGroup)
        compute_group_bounds(top);
}

// A mask's plane belongs to the mask code, which does not exist yet.
bool needs_missing_objects(const UndoRecord& record)
{
    return record.mask_record != nullptr && mask_record_plane(record.mask_record) == nullptr;
}

// A step that keeps the selection rectangle or the marquee bounds without
// the rest of the selection state exchanges just those.
void swap_kept_rectangles(UndoRecord& record)
{
    DocumentRecord* document = record.document;
    if (record.saved_selection.kept)
        return;
    if (!OktEmptyRect(&record.saved_selection_rect)) {
        std::swap(record.saved_selection_rect, document->selection_rect);
        document->selection_window_rect = picture_rect_to_window_clip(*document, &document->selection_rect);
    }
    if (!OktEmptyRect(&record.saved_marquee_bounds))
        std::swap(record.saved_marquee_bounds, document->marquee_bounds);
}

} // namespace

UndoSwapResult undo_swap_pixels(UndoRecord& record)
{
    FloaterRecord* target = record.target;
    if (target == nullptr || record.document == nullptr)
        return kUndoSwapDone;
    const bool canvas = target == record.document;
    if (needs_missing_objects(record))
        return kUndoSwapNotAvailable;
    if (record.keeps_layer_mask && !realign_layer_mask_snapshot(record))
        return kUndoSwapFailed;
    swap_kept_rectangles(record);
    if (canvas || record.cells_only)
        swap_cells_only(record, *target);
    else
        swap_layer(record, *target);
    if (canvas && record.selection_step && record.mask_record == nullptr)
        return undo_swap_selection_state(record);
    return kUndoSwapDone;
}
