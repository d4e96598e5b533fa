// raster/float_grid.h: the row-wise steps that the continuous-tone effects
// chain around the smoothing: copy or exchange a rectangle of two grids,
// turn pixels into floats (luminance, distance to a colour), rescale the
// floats, turn them back into grey pixels, multiply two pictures, reduce a
// rectangle to a palette.
//
// A float grid is a tile grid whose 32-bit cells each hold one
// single-precision float. Every operation works on the rectangle `rect`
// (grid coordinates, half-open), a row at a time through the tile row
// accessors. After each row it calls `progress`, when given, with
// (y - top) / (bottom - top) for the row just done; its result is not
// looked at (cancelling takes effect between an effect's steps).
//
// Results: true when every row was read and written; false when the grid is
// missing, a row buffer cannot be had (nothing changed then) or a row could
// not be moved (see raster/tile_rows.h). User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

struct TileGrid;

// A progress function: the fraction of this step done, 0..1; the result is
// the cancel request.
using GridProgress = uint8_t (*)(float fraction);

// The share of the whole effect that one step takes and the share already
// done; the effect sets the offset to 0 and the scale to 1 / steps, and adds
// the scale to the offset after each step.
extern float kernel_progress_scale;
extern float kernel_progress_offset;

// The effects' progress function: reports trunc(v x 65535 + 0.5) with
// v = scale x fraction + offset clamped to 0..1, checking for cancel;
// returns 1 when the user cancelled.
uint8_t kernel_progress(float fraction);
// The value kernel_progress reports for `fraction`.
uint16_t kernel_progress_value(float fraction);

// Copies the rectangle row by row from `source` to `target`. With `bytes`
// both are 8-bit grids (x counts bytes).
bool grid_copy_rect(TileGrid* source, TileGrid* target, const OktRect& rect, GridProgress progress,
                    uint8_t bytes);
// Exchanges the rectangle's rows between the two grids.
bool grid_swap_rect(TileGrid* a, TileGrid* b, const OktRect& rect, GridProgress progress);
// Each pixel becomes the float (0.30 R + 0.59 G + 0.11 B) / 255.
bool grid_to_luminance(TileGrid* grid, const OktRect& rect, GridProgress progress);
// Each pixel becomes the float (dR^2 + dG^2 + dB^2) / 65025, the differences
// to the packed `colour` taken as signed.
bool grid_color_distance(TileGrid* grid, const OktRect& rect, uint32_t colour, GridProgress progress);
// Each float v becomes (v - lo) x (1 / (hi - lo)) clamped to 0..1. With
// hi equal to lo (no range to spread) v becomes 1 when v > lo, else 0: the
// limit of the mapping as the range closes, with no division by zero.
bool float_grid_normalize(TileGrid* grid, const OktRect& rect, float lo, float hi, GridProgress progress);
// Each float v becomes the grey pixel g x 0x010101 (top byte 0) with
// g = v x 255 rounded half up and held to 0..255, so values outside 0..1
// cannot spill into the neighbouring channels.
bool float_grid_to_grey(TileGrid* grid, const OktRect& rect, GridProgress progress);
// Each colour channel of A becomes (a x b) / 256 (truncated) with the
// matching channel of B; A's top byte stays.
bool grid_multiply_rect(TileGrid* a, TileGrid* b, const OktRect& rect, GridProgress progress);

// Reduces the rectangle's colours to `count` (1 to 256) by median cut over a
// histogram of 5 bits per channel and writes them to `palette` as
// 0x00RRGGBB. A rectangle with fewer colours than `count` gives one entry per
// colour (at the histogram's resolution: each colour becomes the centre of
// its 5-bit cell, black and white stay exact), the rest of the palette black.
// Without a row buffer or the histogram it shows alert 11 and writes nothing;
// without the colour table, or when a row cannot be read, it writes nothing.
bool grid_reduce_colors(TileGrid* grid, const OktRect& rect, int16_t count, uint32_t* palette,
                        GridProgress progress);
