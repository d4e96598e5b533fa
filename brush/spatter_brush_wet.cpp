// brush/spatter_brush_wet.cpp: the water-colour airbrush's drop.
#include "brush/spatter_brush_wet.h"

#include <algorithm>
#include <cmath>

#include "brush/dab_methods_internal.h"
#include "brush/engine_helpers.h"
#include "brush/line_rasterizer.h"
#include "brush/spatter_brush_rows.h"
#include "brush/stroke_state.h"
#include "brush/tile_driver.h"
#include "media/watercolor_layer.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "raster/tile_store.h"

namespace {

// One record serves every wrap-around replica: x, y and bounds are rewritten before each walk,
// while the radius, opacity, colour and kind stay fixed.
struct WetDrop {
    FloaterRecord* layer;
    float x, y, radius, opacity;
    uint32_t color;
    int32_t kind;
    IntRect bounds; // layer pixels
};

// The drop's pixels inside the layer: from ceil(centre - r) (0 when that lies
// outside) to ceil(centre + r) (the side when that lies outside); false
// when it misses the layer.
bool wet_drop_bounds(const FloaterRecord* layer, float x, float y, float r, IntRect* out)
{
    const auto width = float(layer->width), height = float(layer->height);
    // Written as negated comparisons so that a NaN also counts as a miss.
    if (!(x + r >= 0.0f) || !(y + r >= 0.0f) || !(x - r < width) || !(y - r < height))
        return false;
    out->left = x - r < 0.0f ? 0 : int32_t(std::ceil(x - r));
    out->top = y - r < 0.0f ? 0 : int32_t(std::ceil(y - r));
    out->right = x + r >= width ? layer->width : int32_t(std::ceil(x + r));
    out->bottom = y + r >= height ? layer->height : int32_t(std::ceil(y + r));
    // Right and bottom are exclusive, so x 10.5 with r 3 covers columns 8 to 13. A tiny drop can
    // fall between pixels: with r 0.25 both sides round up to 11, and the empty range is reported
    // as a miss.
    return out->left < out->right && out->top < out->bottom;
}

void save_wet_tile(FloaterRecord* layer, const TileVisit& visit, TileGrid* grid, int16_t plane)
{
    // The plane number travels as the request's user pointer to this function's own parameter, so
    // it is valid only during the call below. The visit is copied so that the plane's grid can
    // take the place of main_grid.
    const TileVisitRequest request{layer, kTileModeWet, nullptr, nullptr, &plane};
    TileVisit one = visit;
    one.main_grid = grid;
    watercolor_save_plane_for_undo(request, one);
}

void wet_drop_tile(const TileVisitRequest& request, const TileVisit& visit)
{
    const auto& drop = *static_cast<const WetDrop*>(request.user);
    TileGrid* water_grid = visit.second_grid;
    TileGrid* pigment_grid = visit.third_grid;
    if (water_grid == nullptr || pigment_grid == nullptr)
        return;
    // Both planes are saved before either is written, because the pixel loop below changes them
    // together.
    save_wet_tile(drop.layer, visit, water_grid, kWaterColorSaveWater);
    save_wet_tile(drop.layer, visit, pigment_grid, kWaterColorSaveWetPigment);
    if (tile_grid_get_tile(water_grid, visit.column, visit.row, 1, 0) == nullptr)
        return;
    // The water tile is pinned before the pigment tile is fetched, and both pins last to the end
    // of the function, so both pointers hold through the row loop.
    const TilePin water_pin(visit.second_cell);
    if (tile_grid_get_tile(pigment_grid, visit.column, visit.row, 1, 0) == nullptr)
        return;
    const TilePin pigment_pin(visit.third_cell);
    if (water_pin.pixels() == nullptr || pigment_pin.pixels() == nullptr)
        return;
    // The water plane keeps one float in each 32-bit pixel, so the same offset addresses a pixel
    // in both planes.
    auto* water = reinterpret_cast<float*>(water_pin.pixels());
    uint32_t* pigment = pigment_pin.pixels();
    // Cuts the drop to this tile, still in layer coordinates: bounds 230 to 250 leave 240 to 250
    // in the tile at 240. The result is at most kTileSide wide, which is what the row buffers
    // below hold.
    const int32_t top = std::max<int32_t>(drop.bounds.top, visit.tile_top);
    const int32_t bottom = std::min<int32_t>(drop.bounds.bottom, visit.tile_top + kTileSide);
    const int32_t left = std::max<int32_t>(drop.bounds.left, visit.tile_left);
    const int32_t right = std::min<int32_t>(drop.bounds.right, visit.tile_left + kTileSide);
    if (top >= bottom || left >= right)
        return;
    // The canvas limits a layer through its own mask bytes.
    FloaterRecord* mask_layer =
        stroke_mask_mode != 1 && stroke_document != nullptr && stroke_document != drop.layer ? stroke_document
                                                                                             : nullptr;
    DropRow row;
    row.x = drop.x;
    row.radius = drop.radius;
    // Needs a radius above zero, which watercolor_paint_drop checks before any walk.
    row.inv_radius = 1.0f / drop.radius;
    row.opacity = drop.opacity;
    row.kind = drop.kind;
    int32_t coverage[kTileSide];
    uint32_t mask[kTileSide];
    const int32_t count = right - left;
    for (int32_t i = top; i < bottom; ++i) {
        // The row's distance from the centre in radii: with y 50 and radius 10, row 45 gives -0.5.
        row.dy = (float(i) - drop.y) * row.inv_radius;
        for (int32_t j = 0; j < count; ++j)
            coverage[j] = drop_coverage_at(row, left + j);
        if (mask_layer != nullptr) {
            // Layer rows and columns are moved by the layer's own position to read the canvas: row
            // 12 of a layer at v 30 reads document row 42.
            tile_grid_get_row_clipped(&mask_layer->color_plane, int16_t(drop.layer->v + i),
                                      int16_t(drop.layer->h + left), int16_t(count), mask);
            const bool inverse = stroke_mask_mode == 3;
            for (int32_t j = 0; j < count; ++j) {
                const int32_t m = int32_t(mask[j] >> 24);
                const int32_t c = coverage[j] * (inverse ? 255 - m : m);
                // Division by 255 in shifts; a pixel that the mask shuts out ends at zero and is
                // skipped below.
                coverage[j] = (c + (c >> 8)) >> 8;
            }
        }
        // Back to tile coordinates: row 250 and column 245 in the tile at (240, 240) give 10 * 240
        // + 5 = 2405.
        const int32_t offset = (i - visit.tile_top) * kTileSide + (left - visit.tile_left);
        for (int32_t j = 0; j < count; ++j) {
            if (coverage[j] == 0)
                continue;
            const auto c = uint32_t(coverage[j]);
            // Pigment and water take the same masked coverage, so a pixel never gains one without
            // the other being updated too.
            pigment[offset + j] = add_pigment_linear(drop.color, pigment[offset + j], c);
            water[offset + j] = add_water(water[offset + j], c);
        }
    }
}

} // namespace

IntRect watercolor_paint_drop(FloaterRecord* layer, float x, float y, uint32_t color, float size,
                              float opacity, int32_t kind)
{
    IntRect painted;
    painted.SetEmpty();
    const float radius = size / 2.0f;
    // The negated comparison turns away a NaN size along with zero and negative ones; the finite
    // test then catches infinity.
    if (!is_watercolor_layer(layer) || !(radius > 0.0f) || !std::isfinite(radius))
        return painted;
    WetDrop drop{layer, x, y, radius, spray_unit_opacity(opacity), color, kind, {}};
    int16_t step = 0;
    // The given point is painted first; wrap_around_point then moves x and y to the next replica
    // until it reports none. A replica that misses the layer is passed over without ending the
    // loop.
    do {
        drop.x = x;
        drop.y = y;
        if (std::isfinite(x) && std::isfinite(y) && wet_drop_bounds(layer, x, y, radius, &drop.bounds)) {
            const OktRect rect{int16_t(drop.bounds.top), int16_t(drop.bounds.left),
                               int16_t(drop.bounds.bottom), int16_t(drop.bounds.right)};
            const TileVisitRequest request{layer, kTileModeWet, &rect, nullptr, &drop};
            for_each_target_tile(request, wet_drop_tile);
            // A union of rectangles can span pixels no drop touched: replicas at the left and
            // right edges yield the full width between them.
            painted.Union(drop.bounds);
        }
    } while (wrap_around_point(&step, &x, &y, stroke_document));
    return painted;
}
