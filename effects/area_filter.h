// effects/area_filter.h: the area filter that feathers masks. Repeated
// separable box averages (rows, then columns; twice from radius 3 on) soften
// the top byte of a picture's pixels (a canvas's selection bytes, a layer's
// transparency) or a mask channel's values, approximating a smooth blur of
// the radius. Each pass costs one addition and one subtraction per pixel
// whatever the radius, and a table look-up stands for the division.
// User-interface thread only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/okt_types.h"

struct DocumentRecord;
struct FloaterRecord;
struct TileGrid;

// The half-widths of a radius (16.16): d = floor(radius); e = d up to 2,
// else trunc(71 d / 100); f = 0 up to 2, else e. Every pass has width 2e + 1.
struct AreaFilterWidths {
    int32_t d = 0, e = 0, f = 0;
    constexpr int32_t width() const { return 2 * e + 1; }
};
AreaFilterWidths area_filter_widths(OktFixed radius);
// `rect` grown by d + e + f, clipped to `height` x `width`: the area a run
// of `radius` may change, for the caller's undo step.
OktRect area_filter_reach(const OktRect& rect, OktFixed radius, int32_t height, int32_t width);

// The division by a box width W: entry s is floor(s / W) for s below 255 W
// and 255 from 255 W on, W x 256 entries.
struct BoxAverageTable {
    std::unique_ptr<uint8_t[]> entries;
    uint32_t width = 0;
};
// Builds `table` for `width` (at least 1); false, the table empty, when
// the memory cannot be had.
bool box_average_table(uint32_t width, BoxAverageTable* table);

// Copies `count` pixels of each of `lines` lines from source to destination,
// then sets the top byte at every position i from h to count - h - 1 (h =
// W / 2) to the table's entry of the sum of the source's top bytes at
// i - h .. i + h; the first and last h pixels stay as they were. Lines lie
// side by side: element i of line l is at [i * lines + l], so a band of
// columns read row by row is filtered down its columns at once. Source and
// destination must not overlap; lines at most kFilterBandLines.
constexpr size_t kFilterBandLines = 64;
void box_filter_top_byte(const uint32_t* source, uint32_t* destination, size_t count,
                         const BoxAverageTable& table, size_t lines = 1);

// The plane a filter reads and writes: a picture plane's top bytes, or a
// mask's 8-bit values carried in lane 3 of the working pixels. Reads clamp
// into 0 .. width - 1 and 0 .. height - 1; writes are clipped to them.
struct FilterPlane {
    TileGrid* grid = nullptr;
    bool mask = false;
    int32_t width = 0, height = 0;
};

// `count` pixels of row `y` from column `x`: y clamped into the plane; the
// part left of column 0 repeats the first pixel read, the part beyond the
// last column the last one.
bool filter_read_row(const FilterPlane& plane, int32_t y, int32_t x, int32_t count, uint32_t* buffer);
// `lines` adjacent columns from `x` (each clamped into the plane), `count`
// pixels of each from row `y`, position-major as box_filter_top_byte takes
// them: the part above row 0 repeats the first row read, below the last row
// the last one.
bool filter_read_column(const FilterPlane& plane, int32_t x, int32_t lines, int32_t y, int32_t count,
                        uint32_t* buffer);
// The part of the run inside the plane; nothing for a row or column outside.
bool filter_write_row(const FilterPlane& plane, int32_t y, int32_t x, int32_t count, const uint32_t* buffer);
bool filter_write_column(const FilterPlane& plane, int32_t x, int32_t lines, int32_t y, int32_t count,
                         const uint32_t* buffer);

// The area filter over the top byte of `picture`'s colour plane (plane flag
// 0) or its second plane (1) around `rect`, with the passes of `radius`
// (16.16) and progress titled by item 101 of string list 1; with
// `update_bounds`, the picture's bounds are recomputed after. True when every
// pass ran; `rect` then holds the area that may have changed, the rectangle
// grown by d + e + f clipped to the picture. Memory short: alert 11, nothing
// changed, `rect` as given, false. Cancelled: false, the lines written stay,
// `rect` grown as on success, `user_cancelled` left set for the caller.
bool area_filter_into_selection(OktRect* rect, OktFixed radius, FloaterRecord* picture, int16_t plane_flag,
                                uint8_t update_bounds);
// The same over the current channel's mask values; false, nothing done,
// unless it is a mask channel (kinds 2 to 4). `rect` is in picture
// coordinates; reads and writes keep inside the area the mask covers.
bool area_filter_mask(DocumentRecord* document, OktRect* rect, OktFixed radius);
