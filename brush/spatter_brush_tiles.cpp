/*
 * Paints an engine's marks tile by tile instead of through one flat buffer. for_each_engine_tile
 * packs its arguments into a walk record that reaches engine_tile_callback through the request's
 * user pointer; the callback saves and pins a tile, describes its memory in an EngineTile and
 * calls the engine's rasterizer, which gives its rows to deposit_coverage_row. The undo failure
 * count links the tiles of a step: once it is above zero, later tiles are left alone. The
 * depth-pass flag and the stroke mask mode are globals read both when a tile is bound and when its
 * rows are blended, so they must not change during a walk.
 */
#include "brush/spatter_brush_tiles.h"

#include <algorithm>

#include "brush/dab_methods_internal.h"
#include "brush/engine_helpers.h"
#include "brush/spatter_brush_rows.h"
#include "brush/stroke_state.h"
#include "brush/tile_driver.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "raster/tile_store.h"
#include "raster/undo/undo_record.h"

namespace {

// Lives on the stack of for_each_engine_tile and borrows the caller's rectangle, so nothing may
// keep a pointer to it after the walk returns.
struct EngineTileWalk {
    FloaterRecord* target;
    const IntRect* rect;
    EngineTileRaster raster;
    void* data;
    EngineTileWanted wanted;
};

// Saves the depth tile into the step's depth snapshot while its colour tile
// stays pinned; false when the tile cannot be had or the save failed.
bool save_depth_tile(const TileVisit& visit)
{
    if (tile_grid_get_tile(visit.main_grid, visit.column, visit.row, 1, 0) == nullptr)
        return false;
    // Held until the function returns, so it covers the whole depth save; the callback takes its
    // own pin afterwards for the painting.
    const TilePin colour(visit.main_cell);
    UndoRecord* record = undo_newest_record();
    if (record == nullptr)
        undo_failure_raise();
    else
        undo_save_tile_before_write(visit.third_grid, visit.column, visit.row, dab_undo_snapshot_flag(),
                                    &record->plane3_snapshot);
    // The save's outcome is read from the failure count, the same count that engine_tile_callback
    // tests before each later tile.
    return undo_failure_count() <= 0;
}

// The tile's part of the layer, in tile coordinates.
IntRect engine_tile_clip(const FloaterRecord* target, const TileVisit& visit)
{
    IntRect clip;
    clip.left = 0;
    clip.top = 0;
    // Tiles at the right and bottom edges reach past the layer: with 240-pixel tiles and a layer
    // 500 wide, the tile at 480 keeps min(240, 500 - 480) = 20 columns.
    clip.right = std::min<int32_t>(visit.tile_width, target->width - visit.tile_left);
    clip.bottom = std::min<int32_t>(visit.tile_height, target->height - visit.tile_top);
    return clip;
}

void engine_tile_callback(const TileVisitRequest& request, const TileVisit& visit)
{
    const auto& walk = *static_cast<const EngineTileWalk*>(request.user);
    // A save that failed earlier in the step stops every further tile.
    if (undo_failure_count() > 0)
        return;
    const IntRect clip = engine_tile_clip(walk.target, visit);
    if (walk.wanted != nullptr) {
        IntRect in_layer = clip;
        in_layer.OffsetPlus({visit.tile_left, visit.tile_top});
        if (!walk.wanted(in_layer, walk.data))
            return;
    }
    const bool depth = visit.mode == kTileModeDepth;
    // Mask mode covers two memory layouts, told apart by tile width: a selection plane with one
    // byte a pixel, or 32-bit pixels whose top byte is the mask.
    const bool byte_plane = visit.mode == kTileModeMask && visit.tile_width == kTileWidthMaskPlane;
    if (depth) {
        if (!save_depth_tile(visit))
            return;
    } else {
        undo_save_tile_before_write(visit.main_grid, visit.column, visit.row, dab_undo_snapshot_flag(),
                                    nullptr);
        if (undo_failure_count() > 0)
            return;
    }
    TileCell* cell = depth ? visit.third_cell : visit.main_cell;
    if (cell == nullptr)
        return;
    // In a depth pass the colour tile stays pinned beside the depth tile being painted; in the
    // other modes the main cell is the one that `pin` holds, so no second pin is taken.
    const TilePin colour_pin(depth ? visit.main_cell : nullptr);
    const TilePin pin(cell);
    if (pin.pixels() == nullptr)
        return;

    EngineTile tile;
    tile.left = visit.tile_left;
    tile.top = visit.tile_top;
    tile.clip = clip;
    if (byte_plane) {
        tile.bytes = reinterpret_cast<uint8_t*>(pin.pixels());
        tile.byte_stride = kTileWidthMaskPlane;
    } else {
        tile.pixels = pin.pixels();
        tile.mask_byte = visit.mode == kTileModeMask;
    }
    // The canvas limits a layer, a depth pass and a selection plane through
    // its own mask bytes; on the canvas itself the pixel blend reads them.
    if (stroke_mask_mode != 1 && stroke_document != nullptr &&
        (walk.target != stroke_document || depth || byte_plane)) {
        tile.mask_layer = stroke_document;
        // The layer's offset plus the tile's: a layer at h 100 puts its tile at 240 on document
        // column 340.
        tile.document_x = walk.target->h + visit.tile_left;
        tile.document_y = walk.target->v + visit.tile_top;
    }
    // From layer to tile coordinates, then cut to the tile: columns 200 to 300 become -40 to 60 in
    // the tile at 240, and 0 to 60 after the cut.
    IntRect area = *walk.rect;
    area.OffsetMinus({visit.tile_left, visit.tile_top});
    area.Intersect(tile.clip);
    if (area.left < area.right && area.top < area.bottom)
        walk.raster(tile, area, walk.data);
}

} // namespace

// The order of the tests is the precedence: a depth pass wins over a selection, and a selection
// over the wet plane. `target` is dereferenced only when `wet_allowed` is set and it is not the
// stroke document, and must not be null then.
int16_t engine_plane_mode(const FloaterRecord* target, bool wet_allowed)
{
    if (engine_depth_pass)
        return kTileModeDepth;
    const int32_t kind = stroke_selection != nullptr ? stroke_selection->kind : 0;
    if (kind >= 1 && kind <= 4)
        return kTileModeMask;
    if (wet_allowed && target != stroke_document && target->type == kFloaterWaterColor)
        return kTileModeWet;
    return kTileModeColor;
}

void for_each_engine_tile(FloaterRecord* target, int16_t mode, const IntRect& rect, EngineTileRaster raster,
                          void* data, EngineTileWanted wanted)
{
    if (target == nullptr || mode == kTileModeWet || rect.left >= rect.right || rect.top >= rect.bottom)
        return;
    EngineTileWalk walk{target, &rect, raster, data, wanted};
    // The rectangle is narrowed to 16 bits a side in top, left, bottom, right order, so its
    // coordinates must fit that range.
    const OktRect bounds{int16_t(rect.top), int16_t(rect.left), int16_t(rect.bottom), int16_t(rect.right)};
    const TileVisitRequest request{target, mode, &bounds, nullptr, &walk};
    for_each_target_tile(request, engine_tile_callback);
}

bool engine_tile_blends_plain(const EngineTile& tile)
{
    return tile.bytes == nullptr && !tile.mask_byte && !engine_depth_pass && !stroke_floater_transparency;
}

void deposit_coverage_row(const EngineTile& tile, int32_t y, int32_t first, int32_t count, int32_t* coverage,
                          uint32_t colour, const uint32_t* colours)
{
    if (tile.mask_layer != nullptr) {
        // `count` must not exceed kEngineRowCapacity, the size of this stack buffer.
        uint32_t mask[kEngineRowCapacity];
        tile_grid_get_row_clipped(&tile.mask_layer->color_plane, int16_t(tile.document_y + y),
                                  int16_t(tile.document_x + first), int16_t(count), mask);
        const bool inverse = stroke_mask_mode == 3;
        for (int32_t i = 0; i < count; ++i) {
            const int32_t m = int32_t(mask[i] >> 24);
            const int32_t c = coverage[i] * (inverse ? 255 - m : m);
            // Divides by 255 with shifts: coverage 0x10000 under mask 128 gives 8388608, then
            // 32896. Full coverage under mask 255 comes out as 65535, one below 0x10000. The
            // product stays below 2^24, so it cannot overflow.
            coverage[i] = (c + (c >> 8)) >> 8;
        }
    }
    const auto colour_at = [&](int32_t i) { return colours != nullptr ? colours[i] : colour; };
    if (tile.bytes != nullptr) {
        uint8_t* row = tile.bytes + y * tile.byte_stride + first;
        for (int32_t i = 0; i < count; ++i)
            if (coverage[i] != 0)
                row[i] = uint8_t(blend_coverage_byte(colour_at(i), row[i], coverage[i]));
        return;
    }
    uint32_t* row = tile.pixels + y * kTileSide + first;
    if (tile.mask_byte) {
        for (int32_t i = 0; i < count; ++i)
            if (coverage[i] != 0) {
                // The blend works on the mask value moved down to the low byte; the result goes
                // back on top and the 24 colour bits are kept, so 0x40123456 with a new mask of
                // 0x80 becomes 0x80123456.
                const uint32_t top = blend_coverage_byte(colour_at(i), row[i] >> 24, coverage[i]) & 0xFF;
                row[i] = (row[i] & 0x00FFFFFFu) | top << 24;
            }
        return;
    }
    if (engine_tile_blends_plain(tile)) {
        // The last argument is the number of pixels from the row's start to the end of the tile:
        // 240 for y 239 and first 0.
        blend_plain_row(row, coverage, count, colour, colours, stroke_mask_mode,
                        kTileSide * kTileSide - (y * kTileSide + first));
        return;
    }
    for (int32_t i = 0; i < count; ++i)
        if (coverage[i] != 0)
            row[i] = blend_coverage_pixel(colour_at(i), row[i], coverage[i]);
}
