// raster/raster_sampling_points.cpp: planes, wrapping, point access and the
// footprint samplers (see raster_sampling.h).
#include <algorithm>
#include <cstdint>

#include "raster/picture.h"
#include "raster/raster_sampling.h"
#include "raster/raster_sampling_internal.h"
#include "raster/tile_store.h"

namespace {

// floor(value / period) for a positive period.
int64_t sample_floor_periods(int64_t value, int64_t period)
{
    // C++ division truncates toward zero, so a negative value that is not a multiple comes out one
    // period too high. With value -3 and period 10, q is 0 and the remainder -3, giving -1; -10
    // has remainder 0 and stays -1.
    const int64_t q = value / period;
    return (value % period < 0) ? q - 1 : q;
}

// A 16.16 coordinate brought into [low, low + span) by whole spans; the count
// of spans subtracted (negative for additions) in *periods.
int64_t sample_wrap_into(int64_t value, int64_t low, int64_t span, int64_t* periods)
{
    const int64_t m = sample_floor_periods(value - low, span);
    *periods = m;
    // Correct on both sides of the area: with low 0 and span 10, -3 has m = -1 and becomes 7, and
    // 23 has m = 2 and becomes 3.
    return value - m * span;
}

// Null past the last column or row. Only the upper bounds are tested, so x and y must already be 0
// or above; the pixel accessors wrap first.
TileCell* sample_cell_of(TileGrid* grid, int32_t x, int32_t y)
{
    const int32_t column = x / kTileSide;
    const int32_t row = y / kTileSide;
    if (column >= grid->columns || row >= grid->rows)
        return nullptr;
    return &grid->cells[row * grid->columns + column];
}

} // namespace

// The result points into the picture itself, so it lives no longer than the picture. Callers must
// test for null, which stands for a null picture or an unknown plane number.
TileGrid* picture_plane(FloaterRecord* picture, int16_t plane)
{
    if (picture == nullptr)
        return nullptr;
    switch (plane) {
    case kPlaneColor:
        return &picture->color_plane;
    case kPlaneSecond:
        return &picture->second_plane;
    case kPlaneFourth:
        return &picture->fourth_plane;
    case kPlaneThird:
        return &picture->third_plane;
    default:
        return nullptr;
    }
}

SampleWrap sample_wrap_of(const FloaterRecord* picture)
{
    // The switch outranks the kind: with wrap_on clear, wrap_kind is not looked at.
    if (!picture->wrap_on)
        return SampleWrap::clamp;
    switch (picture->wrap_kind) {
    case 1:
        return SampleWrap::tile;
    case 2:
        return SampleWrap::brick_rows;
    case 3:
        return SampleWrap::brick_columns;
    default:
        return SampleWrap::clamp; // an unknown kind repeats nothing
    }
}

namespace {

// Wraps (x, y) into the area from (left, top) spanning (span_x, span_y) by
// the picture's edge mode; bricks shift every other period by `brick`. The
// clamp keeps a point at least `clamp_margin` inside the right and bottom
// edges, and an empty area holds its point at the top-left corner. One rule
// for whole pixels and for 16.16 positions.
void wrap_into_area(SampleWrap wrap, int64_t& x, int64_t& y, int64_t left, int64_t top, int64_t span_x,
                    int64_t span_y, int64_t brick, int64_t clamp_margin)
{
    int64_t m = 0;
    // An empty area takes the clamp branch whatever the mode, since the other branches would
    // divide by a span of 0.
    switch (span_x > 0 && span_y > 0 ? wrap : SampleWrap::clamp) {
    case SampleWrap::clamp:
        // A picture narrower than the taps keeps its first column or row: the
        // fetch then reads the nearest existing pixels.
        x = std::max(left, std::min(x, left + span_x - clamp_margin));
        // The max comes last so that the top edge wins when the limits cross: one row with margin
        // 0x10001 gives 0x10000 - 0x10001 = -1, which becomes top.
        y = std::max(top, std::min(y, top + span_y - clamp_margin));
        return;
    case SampleWrap::tile:
        x = sample_wrap_into(x, left, span_x, &m);
        y = sample_wrap_into(y, top, span_y, &m);
        return;
    case SampleWrap::brick_rows:
        // y goes first because its period count m sets the shift of x. The shift is m times brick:
        // in a 20 x 10 area with brick 5, (2, 13) has m = 1 and lands on (7, 3), while (2, 23) has
        // m = 2 and lands on (12, 3).
        y = sample_wrap_into(y, top, span_y, &m);
        x = sample_wrap_into(x + m * brick, left, span_x, &m);
        return;
    case SampleWrap::brick_columns:
        // The same with the axes exchanged: x must be wrapped first to give the m that shifts y.
        x = sample_wrap_into(x, left, span_x, &m);
        y = sample_wrap_into(y + m * brick, top, span_y, &m);
        return;
    }
}

} // namespace

void wrap_pixel_position(const FloaterRecord* picture, int16_t* x, int16_t* y)
{
    int64_t wx = *x;
    int64_t wy = *y;
    wrap_into_area(sample_wrap_of(picture), wx, wy, 0, 0, picture->width, picture->height,
                   picture->wrap_offset, 1);
    *x = int16_t(wx);
    *y = int16_t(wy);
}

void wrap_fixed_position(const FloaterRecord* picture, int32_t* x, int32_t* y, const FixedRect* rect,
                         int32_t offset, int32_t clamp_margin)
{
    const FixedRect area =
        rect ? *rect : FixedRect{0, 0, int32_t(picture->width) << 16, int32_t(picture->height) << 16};
    // With a rect, `offset` is used as it stands, so it must be in 16.16 like the rect. The
    // picture's own offset counts whole pixels and is scaled here.
    const int64_t brick = rect ? offset : int64_t(picture->wrap_offset) << 16;
    int64_t wx = *x;
    int64_t wy = *y;
    // The edges are widened before subtracting, so a rect with far-apart edges cannot overflow its
    // span.
    wrap_into_area(sample_wrap_of(picture), wx, wy, area.left, area.top, int64_t(area.right) - area.left,
                   int64_t(area.bottom) - area.top, brick, clamp_margin);
    *x = int32_t(wx);
    *y = int32_t(wy);
}

void wrap_point_by_edge_mode(const FloaterRecord* picture, int32_t* x, int32_t* y, const FixedRect* rect,
                             int32_t offset)
{
    // One 16.16 unit inside the edge is enough for a point: at width 100 the limit is 0x63FFFF,
    // whose whole part is column 99.
    wrap_fixed_position(picture, x, y, rect, offset, 1);
}

bool grid_block_at(TileGrid* grid, int32_t x, int32_t y, const uint32_t** data, uint32_t* uniform)
{
    *data = nullptr;
    *uniform = 0;
    TileCell* cell = sample_cell_of(grid, x, y);
    if (cell == nullptr)
        return false;
    // A uniform cell is answered without asking the store for a tile. If the cell has a tile, the
    // tile is read even when the flag is set.
    if (cell->tile == nullptr && (cell->flags & CELL_UNIFORM)) {
        *uniform = cell->value;
        return true;
    }
    const TileSlotHandle tile =
        tile_grid_get_tile(grid, int16_t(x / kTileSide), int16_t(y / kTileSide), 0, 0);
    if (tile == nullptr)
        return false;
    *data = tile_slot_of(tile)->data + (y % kTileSide) * kTileSide + x % kTileSide;
    // Nothing here holds the tile for the caller, so *data must be used before the store is asked
    // for another one.
    return true;
}

bool grid_read_word(TileGrid* grid, int32_t x, int32_t y, uint32_t* word)
{
    const uint32_t* data = nullptr;
    uint32_t uniform = 0;
    const bool ok = grid_block_at(grid, x, y, &data, &uniform);
    *word = data != nullptr ? *data : uniform;
    return ok;
}

uint32_t layer_get_pixel(FloaterRecord* picture, int16_t plane, int16_t x, int16_t y)
{
    TileGrid* grid = picture_plane(picture, plane);
    // Empty sizes are turned away before wrapping, which would otherwise move the position to (0,
    // 0) and let the read go on.
    if (grid == nullptr || !grid->valid || picture->width <= 0 || picture->height <= 0)
        return 0;
    wrap_pixel_position(picture, &x, &y);
    uint32_t word = 0;
    (void)grid_read_word(grid, x, y, &word);
    // A failed read leaves 0 here, so callers cannot tell it from a stored 0.
    return word;
}

uint32_t layer_get_color_pixel(FloaterRecord* picture, int16_t x, int16_t y)
{
    return layer_get_pixel(picture, kPlaneColor, x, y);
}

void layer_put_pixel(FloaterRecord* picture, int16_t plane, int16_t x, int16_t y, uint32_t value)
{
    TileGrid* grid = picture_plane(picture, plane);
    if (grid == nullptr || !grid->valid || picture->width <= 0 || picture->height <= 0)
        return;
    // The same wrapping as in layer_get_pixel, so a value put outside the picture is read back
    // through the same outside position.
    wrap_pixel_position(picture, &x, &y);
    // Tested before the store is asked, so a position beyond the grid writes nothing.
    if (sample_cell_of(grid, x, y) == nullptr)
        return;
    // The fourth argument is 1 here and 0 in grid_block_at, which only reads. A uniform cell gets
    // no shortcut, since one element cannot be changed without a tile.
    const TileSlotHandle tile =
        tile_grid_get_tile(grid, int16_t(x / kTileSide), int16_t(y / kTileSide), 1, 0);
    if (tile != nullptr)
        tile_slot_of(tile)->data[(y % kTileSide) * kTileSide + x % kTileSide] = value;
}

void layer_put_color_pixel(FloaterRecord* picture, int16_t x, int16_t y, uint32_t value)
{
    layer_put_pixel(picture, kPlaneColor, x, y, value);
}

namespace {

// The five taps of a footprint, or the one tap of a small one; the count read.
int32_t sample_footprint_taps(FloaterRecord* picture, int16_t plane, int16_t x, int16_t y, int32_t footprint,
                              uint32_t taps[5])
{
    taps[0] = layer_get_pixel(picture, plane, x, y);
    // Footprints are 16.16: below 1.5 pixels the centre tap alone is used.
    if (footprint < 0x18000)
        return 1;
    // Half the footprint, rounded to whole pixels. The smallest that gets here, 0x18000, gives
    // (0xC000 + 0x8000) >> 16 = 1, so the outer taps never fall on the centre; 0x50000 gives 3.
    const int16_t k = int16_t(((footprint / 2) + 0x8000) >> 16);
    // Each tap is wrapped on its own, so near an edge the cross follows the picture's edge mode.
    taps[1] = layer_get_pixel(picture, plane, int16_t(x - k), y);
    taps[2] = layer_get_pixel(picture, plane, int16_t(x + k), y);
    taps[3] = layer_get_pixel(picture, plane, x, int16_t(y - k));
    taps[4] = layer_get_pixel(picture, plane, x, int16_t(y + k));
    return 5;
}

} // namespace

uint32_t footprint_mean5(const uint32_t taps[5])
{
    uint32_t result = 0;
    // Only the three low bytes are averaged; the top byte of the result is 0.
    for (const int shift : {16, 8, 0}) {
        uint32_t sum = 0;
        for (int i = 0; i < 5; ++i)
            sum += (taps[i] >> shift) & 0xFF;
        // Adding 3 rounds a remainder of 2 or more up: a sum of 7 gives 2, a sum of 6 gives 1. The
        // largest sum, 1275, gives 255, so no byte spills into the next.
        result |= ((sum + 3) / 5) << shift;
    }
    return result;
}

uint32_t layer_sample_footprint(FloaterRecord* picture, int16_t x, int16_t y, int32_t footprint)
{
    uint32_t taps[5];
    // A single tap is returned as the whole word, top byte included, unlike the mean.
    if (sample_footprint_taps(picture, kPlaneColor, x, y, footprint, taps) == 1)
        return taps[0];
    return footprint_mean5(taps);
}

uint32_t layer_sample_plane4_footprint(FloaterRecord* picture, int16_t x, int16_t y, int32_t footprint)
{
    uint32_t taps[5];
    // The plane read is kPlaneThird, whatever the 4 in the method's name suggests.
    if (sample_footprint_taps(picture, kPlaneThird, x, y, footprint, taps) == 1)
        return taps[0];
    uint32_t sum = 0;
    for (const uint32_t tap : taps)
        sum += tap & 0xFFFF;
    // Truncated, unlike the colour mean: low halves summing to 9 give 1. Five 16-bit values cannot
    // overflow the sum.
    return sum / 5;
}
