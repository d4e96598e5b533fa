// brush/line_rasterizer_columns.h: the end-line rules both line walks share,
// and the columns of a shallow line painted eight at a time into 32-bit
// colour pixels.
//
// A shallow line's cells lie down its columns, one row step apart, so one
// column alone gives no run of pixels to work on together; eight neighbouring
// columns do: across them, every row of the line's band is a run of eight
// pixels, each with the coverage its column gives that row (0 where the row
// is not one of the column's cells, which leaves the pixel as it is). The
// cells of one segment are distinct pixels, so the order they are blended in
// does not matter, and every cell gets exactly the arithmetic of the plain
// scalar walk (brush/line_rasterizer_lines.cpp), the end-column rules and
// the first column's own colour included, so the pixels are the same.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

// A segment's own first and last line (row or column along the walk) and
// the fractions of them it covers, which its end lines' coverage is cut to.
struct LineEnds {
    int32_t seg_first, seg_last;
    int32_t fraction_first; // covered fraction of seg_first, 1/256
    int32_t fraction_last;  // covered fraction of seg_last, 1/256
    bool forward;           // the stroke came from the seg_first end
};

// 65536 / d for the d of coverages and fractions in 0..256, looked up: the
// start rule runs on the cells of every segment's start line.
inline constexpr std::array<int32_t, 257> kLineReciprocals = [] {
    std::array<int32_t, 257> table{};
    for (int32_t d = 1; d <= 256; ++d)
        table[size_t(d)] = 65536 / d;
    return table;
}();

// The start line of a segment: the coverage that, laid over the k x (256 - f)
// / 256 the previous segment of the bristle left in this line, gives k
// (k itself where nothing is left to make up: d = 0 gives g = 256).
inline int32_t line_start_rule(int32_t k, int32_t f)
{
    const int32_t d = 256 - (((256 - f) * k) >> 8);
    if (d == 0)
        return k;
    const int32_t reciprocal = d <= 256 && d > 0 ? kLineReciprocals[size_t(d)] : 65536 / d;
    const int32_t g = (reciprocal * f) >> 8;
    return (k * g) >> 8;
}
inline int32_t line_end_rule(int32_t k, int32_t f)
{
    return (k * f) >> 8;
}

// The coverage k of a cell on `line` after the end-line rules: the start
// rule on the line the stroke came from, the end rule on the other, the
// first line's rule before the last line's on a one-line segment.
inline int32_t line_end_rules(int32_t k, const LineEnds& ends, int32_t line)
{
    if (line == ends.seg_first)
        k = ends.forward ? line_start_rule(k, ends.fraction_first) : line_end_rule(k, ends.fraction_first);
    if (line == ends.seg_last)
        k = ends.forward ? line_end_rule(k, ends.fraction_last) : line_start_rule(k, ends.fraction_last);
    return k;
}

// The columns of one shallow walk, no row procedure, no mask lookups,
// outside a depth pass. Values are those of the first column and their
// per-column steps, 16.16; the caller has checked that every column's values
// fit 32 bits (the scalar walk holds them in 64). No member initializers:
// one is filled for every segment.
struct LineColumnRun {
    uint8_t* row0;        // row 0, column 0 of the view
    ptrdiff_t row_step;   // bytes from one row to the next (negative bottom-up)
    int32_t width;        // columns of the view: pixels past it are not touched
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
    LineEnds ends;          // the segment's own end columns
    uint32_t color0;        // the colour of column ends.seg_first
};

// Paints the run with AVX2; the processor must have it (kernels_use_avx2()).
void line_columns_plain_avx2(const LineColumnRun& run);
