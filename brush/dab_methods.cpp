/*
 * Carries a dab from the dab procedures down to the tiles under it. A dab procedure runs the
 * preamble, which advances the stroke, maps the mask to a picture rectangle and turns away dabs
 * that miss the picture, and then visits the target tiles. For each tile the callback saves undo
 * data, pins the tile and calls the span procedure in paint_procs, which must be installed
 * beforehand for anything to be painted. The colour ramp for the paint methods is also built here,
 * from the colours in the shared paint record.
 */
#include "brush/dab_methods.h"

#include <algorithm>

#include "brush/dab_builder.h"
#include "brush/dab_methods_internal.h"
#include "brush/stroke_state.h"
#include "brush/variant_record.h"
#include "platform/okt_fixmath.h"
#include "platform/okt_memory.h"
#include "plugins/host/brush_services.h"
#include "raster/picture.h"
#include "raster/pixel_colour.h"
#include "raster/tile_store.h"
#include "raster/undo/undo_record.h"

PaintProcedureSlots paint_procs;
ColorWellRows color_well;
ColorWellRows depth_well;

// ---- Shared pieces

uint8_t dab_undo_snapshot_flag()
{
    if (stroke_document != nullptr && stroke_document->undo_off)
        return 0;
    return stroke_undo_snapshot;
}

bool dab_preamble(const DabMask* mask, OktPoint point, FloaterRecord* picture, int16_t clone_dab,
                  OktRect* rect)
{
    // The stroke advances and the grain offset is redrawn even for a dab that is then rejected.
    klwAdvanceStroke(point, clone_dab);
    klwRandomizeGrainOffset();
    klwMapDabRect(mask, point, rect);
    int16_t height = 0, width = 0;
    if (klwGetPictureSize(picture, &height, &width) != kKlwNoError)
        return false;
    // The far edges count as inside: a rectangle whose bottom or right is 0 still passes, while a
    // top equal to the height does not.
    if (rect->top >= height || rect->bottom < 0 || rect->left >= width || rect->right < 0)
        return false;
    if (current_variant.clone_jitter_amount > 0)
        klwJitterClonePoint(point);
    return true;
}

void dab_visit_tiles(const DabMask* mask, const OktRect& rect, FloaterRecord* picture, DabPaintRecord* paint,
                     int16_t mode, TileCallback callback)
{
    klwRefreshPictureName();
    // The request holds the address of the caller's rectangle, so it is valid only during this
    // call. The mask travels as the untyped user pointer, and save_and_span makes it const again.
    const TileVisitRequest request{picture, mode, &rect, paint, const_cast<DabMask*>(mask)};
    for_each_target_tile(request, callback);
}

int32_t dab_tile_offset(const OktRect& rect, const TileVisit& visit)
{
    // Either half is negative when the dab starts above or left of the tile: row 2 and column -4
    // pack to 0xFFFC0002. Narrowing to 16 bits first keeps a negative row out of the column half.
    const auto row = uint16_t(rect.top - visit.tile_top);
    const auto column = uint16_t(rect.left - visit.tile_left);
    return int32_t(uint32_t(column) << 16 | row);
}

TilePin::TilePin(const TileCell* cell)
{
    if (cell == nullptr || cell->tile == nullptr)
        return;
    slot_ = tile_slot_of(cell->tile);
    // Remembering the earlier lock bit lets pins nest: an inner one leaves the tile locked for the
    // outer one.
    locked_before_ = slot_->flags & SLOT_LOCKED;
    slot_->flags |= SLOT_LOCKED;
    pixels_ = slot_->data;
}

TilePin::~TilePin()
{
    if (slot_ != nullptr)
        slot_->flags = (slot_->flags & ~SLOT_LOCKED) | locked_before_;
}

namespace {

// Saves the tile for undo (once per step: the snapshot remembers it) and
// makes it writable; then, unless a save failed or the tile has no pixels,
// pins it and runs the span slot.
void save_and_span(const TileVisitRequest& request, const TileVisit& visit, uint8_t snapshot_flag)
{
    // A save that failed earlier in the step stops every further tile.
    if (undo_failure_count() > 0)
        return;
    undo_save_tile_before_write(visit.main_grid, visit.column, visit.row, snapshot_flag, nullptr);
    // Checked again because this very save may have failed, and an unsaved tile must not be
    // painted.
    if (undo_failure_count() > 0 || paint_procs.span == nullptr)
        return;
    // The pin lasts to the end of the function, so the tile stays locked while the span procedure
    // writes.
    const TilePin pin(visit.main_cell);
    if (pin.pixels() == nullptr)
        return;
    const auto* mask = static_cast<const DabMask*>(request.user);
    paint_procs.span(mask, dab_tile_offset(*request.rect, visit), visit, request.picture, request.paint);
}

} // namespace

void tile_callback_standard(const TileVisitRequest& request, const TileVisit& visit)
{
    save_and_span(request, visit, dab_undo_snapshot_flag());
}

void tile_callback_mask_plane(const TileVisitRequest& request, const TileVisit& visit)
{
    // Takes the stroke's flag directly, so the document's undo_off has no say here.
    save_and_span(request, visit, stroke_undo_snapshot);
}

// ---- Dab procedures that hand rows on

void dab_proc_standard(const DabMask* mask, OktPoint point, const OktRect*, FloaterRecord* picture,
                       DabPaintRecord* paint)
{
    // The rectangle passed in is ignored; the preamble maps a fresh one from the mask and point.
    OktRect rect;
    if (!dab_preamble(mask, point, picture, 0, &rect))
        return;
    dab_visit_tiles(mask, rect, picture, paint, kTileModeColor, tile_callback_standard);
}

void dab_proc_mask_plane(const DabMask* mask, OktPoint point, const OktRect*, FloaterRecord* picture,
                         DabPaintRecord* paint)
{
    OktRect rect;
    if (!dab_preamble(mask, point, picture, 0, &rect))
        return;
    dab_visit_tiles(mask, rect, picture, paint, kTileModeMask, tile_callback_mask_plane);
}

// ---- Method colour table

namespace {

uint32_t* g_method_color_table = nullptr;

} // namespace

void build_method_color_table()
{
    // Allocated once and refilled by later calls. If memory runs out, the paint record keeps its
    // old pointer and the next call tries again.
    if (g_method_color_table == nullptr) {
        g_method_color_table = reinterpret_cast<uint32_t*>(OktNewPtr(256 * sizeof(uint32_t)));
        if (g_method_color_table == nullptr)
            return;
    }
    const uint32_t from = dab_paint_record.secondary_color;
    const uint32_t to = dab_paint_record.primary_color;
    for (int16_t i = 0; i < 255; ++i)
        g_method_color_table[i] = mix_colors_dithered(from, to, uint32_t(OktFixRatio(i, 255)));
    // 255/255 would be 0x10000, so the last entry is set apart with 0xFFFF; entry 51, for
    // comparison, mixes at 13107.
    g_method_color_table[255] = mix_colors_dithered(from, to, 0xFFFF);
    dab_paint_record.method_color_table = g_method_color_table;
}

const uint32_t* method_color_table()
{
    // Null until the first successful build; afterwards it shows the colours of the latest build,
    // not later changes.
    return g_method_color_table;
}
