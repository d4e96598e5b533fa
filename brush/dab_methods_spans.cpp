// The span procedures: one dab clipped to one tile, its rows handed to the
// row routine as pointers into the pinned tile.
#include <algorithm>
#include <array>
#include <cstring>

#include "brush/dab_builder.h"
#include "brush/dab_methods.h"
#include "brush/dab_methods_internal.h"
#include "brush/stroke_state.h"
#include "plugins/host/brush_services.h"
#include "raster/picture.h"
#include "raster/tile_store.h"

namespace {

// What a span adds to the plain rows.
struct SpanShape {
    bool grain = false;      // a paper grain row per dab row
    bool source = false;     // a colour-well row per dab row
    bool mask_plane = false; // the plane's own layout; clipped to the tile only
    bool wet = false;        // the destination is the wet plane, the colour row rides along
    bool depth_well = false; // the depth colour well's rows, for the impasto routine only
};

constexpr SpanShape kPlainSpan{};
constexpr SpanShape kGrainSpan{.grain = true};
constexpr SpanShape kMaskPlaneSpan{.mask_plane = true};
constexpr SpanShape kGrainMaskPlaneSpan{.grain = true, .mask_plane = true};
constexpr SpanShape kColorWellSpan{.source = true};
constexpr SpanShape kGrainColorWellSpan{.grain = true, .source = true};
constexpr SpanShape kColorWellDepthSpan{.source = true, .depth_well = true};
constexpr SpanShape kWetGrainSpan{.grain = true, .wet = true};

// Mask rows fetched from the canvas under a layer: 960 pixels covers the
// widest tile (a one-byte plane's).
std::array<uint32_t, kTileWidthMaskPlane> g_span_mask_row;

struct SpanWalk {
    DabPaintRecord* paint = nullptr;
    FloaterRecord* picture = nullptr;
    RowRoutine routine = nullptr;
    RowRoutine clone_type = nullptr;
    uint8_t* tile = nullptr; // the pinned tile's bytes, 960 a row
    // The tile whose row is the deposit row's float row: the depth tile
    // (tile mode 4, the third grid), or a wet layer's water (the second grid).
    uint8_t* float_tile = nullptr;
    uint8_t* wet_tile = nullptr; // wet layers: the pigment tile (the third grid), the destination
    const ColorWellRows* well = nullptr;
    int16_t row_offset = 0; // the mask's top-left relative to the tile
    int16_t column_offset = 0;
    int16_t tile_left = 0, tile_top = 0;
    uint16_t mode_word = 0;
    int16_t step = 4; // bytes between destination bytes
    int16_t byte_index = 0;
    bool grain = false;
    bool fetch_mask = false; // mask rows come from the canvas under the picture
};

// True when the row has a coverage byte that is not 0. A dab's mask box is
// taller than its ink (a small dab's phases share one box), and the row
// routines leave a pixel of zero coverage as it is, so the blank rows at the
// top and bottom of a mask need not reach them.
bool row_has_ink(const uint8_t* coverage, int32_t count)
{
    int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        uint64_t word;
        std::memcpy(&word, coverage + i, sizeof word);
        if (word != 0)
            return true;
    }
    for (; i < count; ++i)
        if (coverage[i] != 0)
            return true;
    return false;
}

// Cuts the clip's rows (tile coordinates) to the rows of the placed mask
// that hold ink: the blank rows above and below are not walked.
void clip_to_ink_rows(OktRect* clip, const DabMask* mask, int16_t row_offset)
{
    int32_t first = 0, end = mask->height;
    while (first < end && !row_has_ink(mask->row(first), mask->width))
        ++first;
    while (end > first && !row_has_ink(mask->row(end - 1), mask->width))
        --end;
    clip->top = int16_t(std::max<int32_t>(clip->top, row_offset + first));
    clip->bottom = int16_t(std::min<int32_t>(clip->bottom, row_offset + end));
}

void span_row(const uint8_t* coverage, int16_t count, int16_t first_column, int16_t row, void* user)
{
    const SpanWalk& walk = *static_cast<const SpanWalk*>(user);
    const int32_t tile_x = walk.column_offset + first_column;
    const int32_t tile_y = walk.row_offset + row;
    uint8_t* tile_row = walk.tile + tile_y * kTileRowBytes;
    DepositRow deposit;
    deposit.mode = walk.mode_word;
    deposit.count = count;
    deposit.destination = tile_row + tile_x * walk.step + walk.byte_index;
    deposit.coverage = coverage;
    deposit.x = int16_t(walk.tile_left + tile_x);
    deposit.y = int16_t(walk.tile_top + tile_y);
    if (walk.grain) {
        deposit.grain = klwGetPaperGrainAt(deposit.x, deposit.y, count);
        if (deposit.grain == nullptr)
            return; // no paper: a grain method has nothing to lay
    }
    if (walk.well != nullptr) {
        const ColorWellRows& well = *walk.well;
        deposit.source = well.base + (deposit.y - well.rect.top) * well.stride + (deposit.x - well.rect.left);
    }
    if (walk.wet_tile != nullptr) {
        deposit.second_float_row = deposit.destination;
        deposit.destination = walk.wet_tile + tile_y * kTileRowBytes + tile_x * 4;
    }
    if (walk.float_tile != nullptr)
        deposit.float_row = walk.float_tile + tile_y * kTileRowBytes + tile_x * 4;
    if (walk.fetch_mask) {
        klwGetRow(walk.picture, kKlwPlaneUnder, deposit.y, deposit.x, count, g_span_mask_row.data());
        deposit.mask_row = g_span_mask_row.data();
    } else {
        deposit.mask_row = reinterpret_cast<const uint32_t*>(tile_row) + tile_x;
    }
    if (walk.clone_type != nullptr)
        walk.clone_type(&deposit, walk.paint);
    walk.routine(&deposit, walk.paint);
}

// The clip rectangle within the tile: the whole tile, cut back where the tile
// reaches beyond the picture (not for a plane's own layout).
OktRect span_clip(const SpanShape& shape, const TileVisit& visit, const FloaterRecord* picture)
{
    OktRect clip{0, 0, visit.tile_height, visit.tile_width};
    if (!shape.mask_plane) {
        clip.bottom = int16_t(std::min<int32_t>(clip.bottom, picture->height - visit.tile_top));
        clip.right = int16_t(std::min<int32_t>(clip.right, picture->width - visit.tile_left));
    }
    return clip;
}

// Narrows the clip to the colour well's rectangle (tile coordinates).
void clip_to_color_well(OktRect* clip, const TileVisit& visit, const ColorWellRows& source)
{
    const OktRect& well = source.rect;
    clip->top = int16_t(std::max<int32_t>(clip->top, well.top - visit.tile_top));
    clip->left = int16_t(std::max<int32_t>(clip->left, well.left - visit.tile_left));
    clip->bottom = int16_t(std::min<int32_t>(clip->bottom, well.bottom - visit.tile_top));
    clip->right = int16_t(std::min<int32_t>(clip->right, well.right - visit.tile_left));
}

void run_span(const SpanShape& shape, const DabMask* mask, int32_t offset, const TileVisit& visit,
              FloaterRecord* picture, DabPaintRecord* paint)
{
    const auto row_offset = int16_t(offset & 0xFFFF);
    const auto column_offset = int16_t(uint32_t(offset) >> 16);
    if (column_offset >= visit.tile_width || column_offset + mask->width <= 0 ||
        row_offset >= visit.tile_height || row_offset + mask->height <= 0)
        return;
    const bool impasto = visit.mode == kTileModeDepth || shape.depth_well;
    const RowRoutine routine = impasto ? paint_procs.impasto : paint_procs.row;
    if (routine == nullptr || visit.main_cell == nullptr || visit.main_cell->tile == nullptr)
        return;
    const ColorWellRows* well = shape.depth_well ? &depth_well : &color_well;
    if (shape.source && well->base == nullptr)
        return;

    SpanWalk walk;
    walk.paint = paint;
    walk.picture = picture;
    walk.routine = routine;
    walk.clone_type = shape.source && !shape.depth_well ? paint_procs.clone_type : nullptr;
    walk.well = shape.source ? well : nullptr;
    walk.tile = reinterpret_cast<uint8_t*>(tile_slot_of(visit.main_cell->tile)->data);
    walk.row_offset = row_offset;
    walk.column_offset = column_offset;
    walk.tile_left = visit.tile_left;
    walk.tile_top = visit.tile_top;
    walk.mode_word = uint16_t(paint->mask_mode & kDepositRowMaskModeBits);
    if (shape.grain)
        walk.mode_word |= kDepositRowHasGrain;
    if (shape.source)
        walk.mode_word |= kDepositRowHasSource;
    if (shape.wet)
        walk.mode_word |= kDepositRowWetLayer;
    walk.grain = shape.grain;
    if (shape.mask_plane) {
        walk.step = paint->bytes_per_pixel;
        walk.byte_index = paint->byte_index;
    }
    // A one-byte plane has no 32-bit words to carry the mask byte.
    walk.fetch_mask = paint->separate_mask != 0 || walk.step != 4;
    if (impasto || shape.wet) {
        if (visit.third_cell == nullptr || visit.third_cell->tile == nullptr)
            return;
        walk.float_tile = reinterpret_cast<uint8_t*>(tile_slot_of(visit.third_cell->tile)->data);
    }
    if (shape.wet) {
        if (visit.second_cell == nullptr || visit.second_cell->tile == nullptr)
            return;
        // The tile driver gives a water-colour layer's water (or, for the
        // density removal, its dry pigment) as the second grid and its wet
        // pigment as the third: the row routines write the pigment row and
        // take the water row beside it.
        walk.wet_tile = walk.float_tile;
        walk.float_tile = reinterpret_cast<uint8_t*>(tile_slot_of(visit.second_cell->tile)->data);
    }

    OktRect clip = span_clip(shape, visit, picture);
    if (shape.source)
        clip_to_color_well(&clip, visit, *well);
    clip_to_ink_rows(&clip, mask, row_offset);
    const OktPoint centre{int16_t(row_offset + mask->center_row), int16_t(column_offset + mask->center_col)};
    klwForDabRows(mask, centre, &clip, &walk, nullptr, nullptr, span_row);
}

} // namespace

void span_proc_plain(const DabMask* mask, int32_t offset, const TileVisit& visit, FloaterRecord* picture,
                     DabPaintRecord* paint)
{
    run_span(kPlainSpan, mask, offset, visit, picture, paint);
}

void span_proc_grain(const DabMask* mask, int32_t offset, const TileVisit& visit, FloaterRecord* picture,
                     DabPaintRecord* paint)
{
    run_span(kGrainSpan, mask, offset, visit, picture, paint);
}

void span_proc_mask_plane(const DabMask* mask, int32_t offset, const TileVisit& visit, FloaterRecord* picture,
                          DabPaintRecord* paint)
{
    run_span(kMaskPlaneSpan, mask, offset, visit, picture, paint);
}

void span_proc_grain_mask_plane(const DabMask* mask, int32_t offset, const TileVisit& visit,
                                FloaterRecord* picture, DabPaintRecord* paint)
{
    run_span(kGrainMaskPlaneSpan, mask, offset, visit, picture, paint);
}

void span_proc_color_well(const DabMask* mask, int32_t offset, const TileVisit& visit, FloaterRecord* picture,
                          DabPaintRecord* paint)
{
    run_span(kColorWellSpan, mask, offset, visit, picture, paint);
}

void span_proc_grain_color_well(const DabMask* mask, int32_t offset, const TileVisit& visit,
                                FloaterRecord* picture, DabPaintRecord* paint)
{
    run_span(kGrainColorWellSpan, mask, offset, visit, picture, paint);
}

void span_proc_color_well_depth(const DabMask* mask, int32_t offset, const TileVisit& visit,
                                FloaterRecord* picture, DabPaintRecord* paint)
{
    run_span(kColorWellDepthSpan, mask, offset, visit, picture, paint);
}

void span_proc_wet_grain(const DabMask* mask, int32_t offset, const TileVisit& visit, FloaterRecord* picture,
                         DabPaintRecord* paint)
{
    run_span(kWetGrainSpan, mask, offset, visit, picture, paint);
}

void span_proc_none(const DabMask*, int32_t, const TileVisit&, FloaterRecord*, DabPaintRecord*) {}
