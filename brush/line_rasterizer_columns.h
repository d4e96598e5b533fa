// brush/line_rasterizer_columns.h: the columns of a shallow line painted
// eight at a time into 32-bit colour pixels.
//
// A shallow line's cells lie down its columns, one row step apart, so one
// column alone gives no run of pixels to work on together; eight neighbouring
// columns do: across them, every row of the line's band is a run of eight
// pixels, each with the coverage its column gives that row (0 where the row
// is not one of the column's cells, which leaves the pixel as it is). The
// cells of one segment are distinct pixels, so the order they are blended in
// does not matter, and every cell gets exactly the arithmetic of the plain
// scalar walk (brush/line_rasterizer_lines.cpp), so the pixels are the same.
// The columns at the segment's ends take the end-column rules and stay with
// the scalar walk.
#pragma once
#include <cstddef>
#include <cstdint>

// The inner columns of one shallow walk, no row procedure, no mask lookups,
// outside a depth pass. Values are those of the first column and their
// per-column steps, 16.16; the caller has checked that every column's values
// fit 32 bits (the scalar walk holds them in 64). No member initializers:
// one is filled for every line.
struct LineColumnRun {
    uint8_t* row0;        // row 0, column 0 of the view
    ptrdiff_t row_step;   // bytes from one row to the next (negative bottom-up)
    int32_t column;       // the first column painted
    int32_t count;        // columns painted
    int32_t minor;        // the line's row position at the column's left edge
    int32_t minor_step;   //
    int32_t opacity;      // A
    int32_t opacity_step; //
    int32_t channel[3];   // red, green, blue
    int32_t channel_step[3];
    int32_t half_width;     // h
    int32_t row_lo, row_hi; // the rows the tile clip lets through
    int32_t mask_mode;      // of blend_coverage_plain
};

// Paints the run with AVX2; the processor must have it (kernels_use_avx2()).
void line_columns_plain_avx2(const LineColumnRun& run);
