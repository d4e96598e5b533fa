// The dab procedures that prepare more than one plane or a source before the
// span runs: wet layers, impasto depth and cloning.
#include <algorithm>
#include <cmath>

#include "brush/dab_builder.h"
#include "brush/dab_methods.h"
#include "brush/dab_methods_internal.h"
#include "brush/stroke_state.h"
#include "brush/variant_record.h"
#include "layers/row_compositor.h"
#include "plugins/host/brush_services.h"
#include "raster/picture.h"
#include "raster/raster_sampling.h"
#include "raster/tile_store.h"
#include "raster/undo/undo_record.h"
#include "toolkit/random.h"

// Written by lay_depth before it walks the tiles, for the plain and the clone depth procedure
// alike, so the value is ready when the rows of that dab are laid.
uint32_t depth_under_dab = 0;

namespace {

constexpr double kDepthFootprintFactor = 0.66;

// The snapshot of the open step for `plane` of the stroke's picture, or null
// without an open step (the save then counts as failed).
TileGrid* step_snapshot(TileGrid UndoRecord::*plane)
{
    UndoRecord* record = undo_newest_record();
    return record != nullptr ? &(record->*plane) : nullptr;
}

// Fetches a tile for writing and saves it into `snapshot` while pinned; false
// when the tile cannot be had or the save failed.
bool save_pinned(TileGrid* grid, const TileVisit& visit, TileGrid* snapshot)
{
    if (tile_grid_get_tile(grid, visit.column, visit.row, 1, 0) == nullptr)
        return false;
    // The pin lasts only until this function returns, so a callback must pin the tile again before
    // it writes rows.
    const TilePin pin(&grid->cells[int32_t(visit.row) * grid->columns + visit.column]);
    if (snapshot == nullptr)
        undo_failure_raise();
    else
        undo_save_tile_before_write(grid, visit.column, visit.row, dab_undo_snapshot_flag(), snapshot);
    // Tests the running failure count and not just this save, so a failure counted earlier also
    // stops the caller from painting.
    return undo_failure_count() <= 0;
}

bool cell_has_tile(const TileCell* cell)
{
    return cell != nullptr && cell->tile != nullptr;
}

} // namespace

void tile_callback_wet_layer(const TileVisitRequest& request, const TileVisit& visit)
{
    // The second grid's snapshot depends on the method, so its old tile goes to the plane that
    // method changes.
    TileGrid UndoRecord::*second_snapshot = current_variant.pen_type == kMethodWetRemoveDensity
                                                ? &UndoRecord::plane3_snapshot
                                                : &UndoRecord::plane2_snapshot;
    // All three saves must succeed before a row is written. The first failure skips the remaining
    // saves and the span, so this tile's pixels stay as they were.
    if (!save_pinned(visit.main_grid, visit, step_snapshot(&UndoRecord::colour_snapshot)) ||
        !save_pinned(visit.third_grid, visit, step_snapshot(&UndoRecord::plane4_snapshot)) ||
        !save_pinned(visit.second_grid, visit, step_snapshot(second_snapshot)))
        return;
    // Checked after the saves, since fetching the tiles there can fill the cells.
    if (paint_procs.span == nullptr || !cell_has_tile(visit.second_cell) || !cell_has_tile(visit.third_cell))
        return;
    // All three tiles stay put while the rows are written.
    const TilePin main(visit.main_cell), second(visit.second_cell), third(visit.third_cell);
    if (main.pixels() == nullptr)
        return;
    const auto* mask = static_cast<const DabMask*>(request.user);
    paint_procs.span(mask, dab_tile_offset(*request.rect, visit), visit, request.picture, request.paint);
}

// Only the depth tile is saved for undo. The colour tile is fetched and pinned as well, because
// the depth span is run with both resident.
void tile_callback_depth(const TileVisitRequest& request, const TileVisit& visit)
{
    if (tile_grid_get_tile(visit.main_grid, visit.column, visit.row, 1, 0) == nullptr)
        return;
    {
        const TilePin colour(visit.main_cell);
        TileGrid* snapshot = step_snapshot(&UndoRecord::plane3_snapshot);
        if (snapshot == nullptr)
            undo_failure_raise();
        else
            undo_save_tile_before_write(visit.third_grid, visit.column, visit.row, dab_undo_snapshot_flag(),
                                        snapshot);
    }
    // The inner pin has ended by now, so both tiles are pinned afresh below for the time the rows
    // are written.
    if (undo_failure_count() > 0 || paint_procs.depth_span == nullptr || !cell_has_tile(visit.third_cell))
        return;
    const TilePin colour(visit.main_cell), depth(visit.third_cell);
    if (colour.pixels() == nullptr)
        return;
    const auto* mask = static_cast<const DabMask*>(request.user);
    paint_procs.depth_span(mask, dab_tile_offset(*request.rect, visit), visit, request.picture,
                           request.paint);
}

void dab_proc_wet_layer(const DabMask* mask, OktPoint point, const OktRect*, FloaterRecord* picture,
                        DabPaintRecord* paint)
{
    // Set before the checks that may end the dab, so the paint record carries the mode even when
    // nothing is laid.
    paint->wet_mode = current_variant.post_diffuse > 0 ? 0 : 2;
    if (picture == nullptr || picture->type != kFloaterWaterColor)
        return;
    OktRect rect;
    if (!dab_preamble(mask, point, picture, 0, &rect))
        return;
    dab_visit_tiles(mask, rect, picture, paint, kTileModeWet, tile_callback_wet_layer);
}

namespace {

// Samples the depth under the dab centre and walks the depth tiles.
void lay_depth(const DabMask* mask, OktPoint point, const OktRect& rect, FloaterRecord* picture,
               DabPaintRecord* paint)
{
    // The footprint is 16.16: a radius of 10 gives 6.6 pixels, stored as 432538.
    const auto footprint = int32_t(std::lround(kDepthFootprintFactor * current_variant.radius * 65536.0));
    depth_under_dab = layer_sample_plane4_footprint(picture, point.h, point.v, footprint);
    // The sample above is refreshed even when this ends the dab for want of an impasto routine or
    // a valid third plane.
    if (paint_procs.impasto == nullptr || !picture->third_plane.valid)
        return;
    dab_visit_tiles(mask, rect, picture, paint, kTileModeDepth, tile_callback_depth);
}

// Maps and tests the rectangle without the other steps of dab_preamble, so the clone state, grain
// offset and clone point are left as they are.
bool dab_rect_in_picture(const DabMask* mask, OktPoint point, const FloaterRecord* picture, OktRect* rect)
{
    klwMapDabRect(mask, point, rect);
    return rect->top < picture->height && rect->bottom >= 0 && rect->left < picture->width &&
           rect->right >= 0;
}

// The clone source rows under the dab, read into the first work buffer, which
// becomes the colour well of `well`. False when the dab is skipped.
bool prepare_clone_rows(const OktRect& rect, ColorWellRows* well)
{
    FloaterRecord* source = nullptr;
    int32_t offset_v = 0, offset_h = 0;
    uint8_t composited = 0;
    uint32_t* buffer = nullptr;
    uint8_t* scratch = nullptr;
    int16_t height = 0, width = 0, row_length = 0;
    klwGetCloneSource(&source, &offset_v, &offset_h, &composited);
    klwGetDabBuffer(&buffer, &height, &width, &scratch, &row_length);
    if (source == nullptr || buffer == nullptr)
        return false;
    const bool typed = paint_procs.clone_type != nullptr;
    // A random lookup picks its own place further down, and a clone type does without the offsets,
    // so neither jitters the clone point here.
    if (dab_paint_record.random_clone_lookup == 0 && !typed)
        klwJitterClonePoint(
            OktPoint{int16_t((rect.top + rect.bottom) / 2), int16_t((rect.left + rect.right) / 2)});

    OktRect from = rect;
    int32_t dv = 0, dh = 0;
    // A source other than the stroke document has its own position, which is added to the dab's.
    // With left 100, source h 20 and clone offset -30, the source columns start at 90.
    if (source != stroke_document) {
        dv += source->v;
        dh += source->h;
    }
    if (!typed) {
        dv += offset_v;
        dh += offset_h;
    }
    from = OktRect{int16_t(from.top + dv), int16_t(from.left + dh), int16_t(from.bottom + dv),
                   int16_t(from.right + dh)};
    // Tested before any row is read, because the copy below writes the whole rectangle into the
    // work buffer.
    if (!clone_dab_fits_buffer(from))
        return false;
    // Picks a place for a rectangle of the same size within the source. With 400 free columns, a
    // random word of 0x8000 gives left 200; a source narrower than the dab has no free columns and
    // gives left 0.
    if (dab_paint_record.random_clone_lookup != 0) {
        const int32_t free_h = std::max<int32_t>(source->width - (from.right - from.left), 0);
        const int32_t free_v = std::max<int32_t>(source->height - (from.bottom - from.top), 0);
        const auto left = int16_t((int64_t(random_word()) * free_h) >> 16);
        const auto top = int16_t((int64_t(random_word()) * free_v) >> 16);
        from =
            OktRect{top, left, int16_t(top + from.bottom - from.top), int16_t(left + from.right - from.left)};
    }

    (void)composite_reset_row_cache();
    if (current_variant.resat != 1.0f)
        return true; // the clone-type routine and the row routine read the source
    well->base = buffer;
    well->stride = width;
    // The well keeps the dab's rectangle in the picture, not the source's, so a span can look up
    // its pixels by where they are painted.
    well->rect = rect;
    // With a clone type the well is set up but no source rows are copied into it here.
    if (typed)
        return true;
    const int16_t count = int16_t(from.right - from.left);
    // Rows are packed by the buffer's full width, matching the stride given to the well, and not
    // by the dab's width.
    for (int16_t y = from.top; y < from.bottom; ++y)
        klwGetRow(source, kKlwPlaneColor, y, from.left, count, buffer + (y - from.top) * width);
    return true;
}

} // namespace

void dab_proc_clone(const DabMask* mask, OktPoint point, const OktRect*, FloaterRecord* picture,
                    DabPaintRecord* paint)
{
    OktRect rect;
    // With any other resat the cloning code's dab hook has filled the well for this dab.
    if (current_variant.resat == 1.0f)
        color_well = {};
    // The preamble runs first because it fills `rect`, and a dab that misses the picture then
    // reads no source. The rows must be in the well before the tile walk, as the spans take them
    // from there.
    if (!dab_preamble(mask, point, picture, 1, &rect) || !prepare_clone_rows(rect, &color_well))
        return;
    dab_visit_tiles(mask, rect, picture, paint, kTileModeColor, tile_callback_standard);
}

void dab_proc_depth(const DabMask* mask, OktPoint point, const OktRect*, FloaterRecord* picture,
                    DabPaintRecord* paint)
{
    OktRect rect;
    if (picture == nullptr || !dab_rect_in_picture(mask, point, picture, &rect))
        return;
    lay_depth(mask, point, rect, picture, paint);
}

void dab_proc_clone_depth(const DabMask* mask, OktPoint point, const OktRect*, FloaterRecord* picture,
                          DabPaintRecord* paint)
{
    OktRect rect;
    // Cleared for every dab, whatever the resat, so a dab skipped below leaves a null base and not
    // the rows of the one before.
    depth_well = {};
    if (!dab_preamble(mask, point, picture, 1, &rect) || !prepare_clone_rows(rect, &depth_well))
        return;
    lay_depth(mask, point, rect, picture, paint);
}
