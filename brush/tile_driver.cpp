/*
 * Picks the tile grids that a stroke writes in a given mode, then calls a callback for each tile
 * of the main grid that a pixel rectangle touches. The choice depends on shared stroke state: the
 * selection, the target layer and the current variant's method and dab type. Its result, a
 * TargetPlanes, carries a visit flag that the walk must test first, because the main grid may be
 * null or inactive when the flag is false. The walk turns the rectangle into a clamped range of
 * tile indexes and looks up the cell at each position in up to three grids.
 */
#include "brush/tile_driver.h"

#include <algorithm>
#include <cassert>

#include "brush/dabmethods_services.h"
#include "brush/stroke_state.h"
#include "brush/variant_record.h"
#include "layers/layer_services.h"
#include "layers/mask_records.h"
#include "media/digital_wet.h"
#include "raster/picture.h"
#include "raster/tile_store.h"

namespace {

bool grid_active(const TileGrid* grid)
{
    return grid != nullptr && grid->valid != 0;
}

int32_t stroke_selection_kind()
{
    return stroke_selection != nullptr ? stroke_selection->kind : 0;
}

TargetPlanes colour_planes(FloaterRecord* picture)
{
    TargetPlanes planes;
    planes.main_grid = &picture->color_plane;
    planes.writes_layout = true;
    planes.visit = grid_active(planes.main_grid);
    return planes;
}

// The second grid follows the method and the third follows the dab type, independently. A
// liquid-ink dab with a method other than kMethodWetRemoveDensity therefore gets second_plane in
// both fields.
TargetPlanes wet_planes(FloaterRecord* picture)
{
    TargetPlanes planes = colour_planes(picture);
    const int16_t method = current_variant.pen_type;
    const int32_t dab_type = current_variant.dab_type;
    planes.second_grid = method == kMethodWetRemoveDensity ? &picture->third_plane : &picture->second_plane;
    planes.third_grid = dab_type >= kDabLiquidInkCamelHair && dab_type <= kDabLiquidInkAirbrush
                            ? &picture->second_plane
                            : &picture->fourth_plane;
    planes.visit = planes.visit && grid_active(planes.second_grid) && grid_active(planes.third_grid);
    return planes;
}

TargetPlanes mask_planes(FloaterRecord* picture)
{
    TargetPlanes planes;
    planes.writes_layout = true;
    const int32_t kind = stroke_selection_kind();
    // Kinds 2 to 4 write the selection's own one-byte plane. Any other kind, 0 included, writes
    // byte 3 of the four-byte colour pixels, on the stroke's target layer if there is one.
    if (kind >= 2 && kind <= 4) {
        planes.main_grid = mask_record_plane(stroke_selection->mask);
        planes.tile_width = kTileWidthMaskPlane;
        planes.bytes_per_pixel = 1;
        planes.byte_index = 0;
    } else {
        FloaterRecord* target = stroke_target_layer != nullptr ? stroke_target_layer : picture;
        planes.main_grid = &target->color_plane;
        planes.bytes_per_pixel = 4;
        planes.byte_index = 3;
    }
    planes.visit = grid_active(planes.main_grid);
    return planes;
}

// The colour plane must be active too, although the callback does not receive it. writes_layout
// stays false, so the paint record keeps the layout it already had.
TargetPlanes fourth_planes(FloaterRecord* picture)
{
    TargetPlanes planes;
    planes.main_grid = &picture->fourth_plane;
    planes.visit = grid_active(&picture->color_plane) && grid_active(planes.main_grid);
    return planes;
}

// The depth plane goes into third_grid; second_grid stays null, and so does the callback's second
// cell.
TargetPlanes depth_planes(FloaterRecord* picture)
{
    TargetPlanes planes = colour_planes(picture);
    planes.third_grid = &picture->third_plane;
    planes.visit = planes.visit && grid_active(planes.third_grid);
    return planes;
}

// A range test, so it relies on the numeric order of the method constants.
bool digital_wet_method(int16_t method)
{
    return method >= kMethodGrainDigitalWetSubtractive && method <= kMethodDigitalWetDiffuseSubtractive;
}

TileCell* cell_of(TileGrid* grid, int16_t column, int16_t row)
{
    // There is no test for negative indexes: tile_range has already clamped them to 0. The upper
    // bounds matter for a second or third grid smaller than the main one, which gives null here.
    if (grid == nullptr || !grid_active(grid) || column >= grid->columns || row >= grid->rows)
        return nullptr;
    return &grid->cells[int32_t(row) * grid->columns + column];
}

// First and last tile index along one axis, clamped to 0 .. count - 1; false
// when the span lies wholly outside the grid.
bool tile_range(int32_t low, int32_t high, int32_t side, int32_t count, int32_t* first, int32_t* last)
{
    if (high <= low)
        return false;
    // Integer division truncates toward zero, so a left edge of -5 gives
    // column 0 and one of -300 gives -1, clamped below. The two tile widths
    // are constants, so each division is a multiplication.
    const auto divide = [side](int32_t value) {
        return side == kTileSide ? value / kTileSide : value / kTileWidthMaskPlane;
    };
    // `high` is exclusive, so the last pixel is high - 1: with side 240, a span of 230 to 480
    // gives tiles 0 and 1, not 2.
    const int32_t a = divide(low);
    const int32_t b = divide(high - 1);
    // The test on high - 1 catches spans that end just left of the grid: high = -10 gives -11 /
    // 240 = 0, which b < 0 would let through.
    if (a >= count || b < 0 || high - 1 < 0)
        return false;
    *first = std::max(a, 0);
    *last = std::min(b, count - 1);
    return true;
}

} // namespace

TargetPlanes choose_target_planes(const TileVisitRequest& request)
{
    assert(request.mode >= kTileModeColor && request.mode <= kTileModeDepth);
    FloaterRecord* picture = request.picture;
    if (picture == nullptr)
        return {};
    const bool paints_channel = stroke_selection_kind() != 0;
    const int16_t method = current_variant.pen_type;
    switch (request.mode) {
    case kTileModeColor: {
        TargetPlanes planes = colour_planes(picture);
        if (digital_wet_method(method)) {
            // A wet-paint object that cannot be had leaves the picture without
            // one; the visit goes on.
            (void)ensure_digital_wet(picture);
        } else if (paints_channel) {
            // Any nonzero selection kind stops the colour visit, but digital-wet methods take the
            // branch above and go on.
            planes.visit = false;
        }
        return planes;
    }
    case kTileModeWet: {
        TargetPlanes planes = wet_planes(picture);
        planes.visit = planes.visit && !paints_channel;
        return planes;
    }
    case kTileModeMask:
        return mask_planes(picture);
    case kTileModeFourth:
        return fourth_planes(picture);
    case kTileModeDepth: {
        TargetPlanes planes = depth_planes(picture);
        planes.visit = planes.visit && !paints_channel;
        return planes;
    }
    default:
        return {};
    }
}

void visit_target_planes(const TileVisitRequest& request, const TargetPlanes& planes, TileCallback callback)
{
    if (!planes.visit || request.rect == nullptr)
        return;
    // The layout is written before the range is tested, so the record changes even when the
    // rectangle touches no tile.
    if (request.paint != nullptr && planes.writes_layout) {
        request.paint->bytes_per_pixel = planes.bytes_per_pixel;
        request.paint->byte_index = planes.byte_index;
    }
    const TileGrid* main = planes.main_grid;
    const OktRect& rect = *request.rect;
    int32_t first_column = 0, last_column = 0, first_row = 0, last_row = 0;
    // Only the columns depend on the plane's tile width: x from 480 to 1000 covers columns 2 to 4
    // at width 240, but 0 to 1 at width 960.
    if (!tile_range(rect.left, rect.right, planes.tile_width, main->columns, &first_column, &last_column) ||
        !tile_range(rect.top, rect.bottom, kTileSide, main->rows, &first_row, &last_row))
        return;
    // One object is refilled for each tile, so a callback must copy whatever it needs after it
    // returns.
    TileVisit visit;
    visit.main_grid = planes.main_grid;
    visit.second_grid = planes.second_grid;
    visit.third_grid = planes.third_grid;
    visit.mode = request.mode;
    visit.tile_width = planes.tile_width;
    visit.tile_height = kTileSide;
    for (int32_t row = first_row; row <= last_row; ++row) {
        for (int32_t column = first_column; column <= last_column; ++column) {
            visit.column = int16_t(column);
            visit.row = int16_t(row);
            visit.tile_left = int16_t(column * planes.tile_width);
            visit.tile_top = int16_t(row * kTileSide);
            visit.main_cell = cell_of(planes.main_grid, visit.column, visit.row);
            visit.second_cell = cell_of(planes.second_grid, visit.column, visit.row);
            visit.third_cell = cell_of(planes.third_grid, visit.column, visit.row);
            callback(request, visit);
        }
    }
}

void for_each_target_tile(const TileVisitRequest& request, TileCallback callback)
{
    visit_target_planes(request, choose_target_planes(request), callback);
}
