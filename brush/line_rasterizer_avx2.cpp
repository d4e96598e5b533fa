// brush/line_rasterizer_avx2.cpp: a shallow line's columns eight at a time
// (brush/line_rasterizer_columns.h). Each lane repeats the scalar walk's
// integer arithmetic for its column, and each row of a block is blended by
// the plain row blend (brush/spatter_brush_rows.h), which touches nothing
// past the view's row.
#include <immintrin.h>

#include "brush/line_rasterizer_columns.h"
#include "brush/spatter_brush_rows.h"

#define LINE_AVX2 __attribute__((target("avx2")))

namespace {

constexpr int32_t kLineLanes = 8;

// The value at each lane's column: start + lane x step. The caller checked
// that the walk's values fit 32 bits; lanes past its end may wrap, and their
// values are not used.
LINE_AVX2 inline __m256i line_lanes(int32_t start, int32_t step)
{
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    return _mm256_add_epi32(_mm256_set1_epi32(start), _mm256_mullo_epi32(lane, _mm256_set1_epi32(step)));
}

// Eight columns' worth of a step, wrapping: past the last block its values
// are not used.
LINE_AVX2 inline __m256i line_lanes_step(int32_t step)
{
    return _mm256_set1_epi32(int32_t(uint32_t(step) * uint32_t(kLineLanes)));
}

// The row colour of each column: every channel (value + 0x8000) >> 16,
// clamped to a byte.
LINE_AVX2 inline __m256i line_colours(const __m256i channel[3])
{
    __m256i colour = _mm256_setzero_si256();
    for (int i = 0; i < 3; ++i) {
        __m256i byte = _mm256_srai_epi32(_mm256_add_epi32(channel[i], _mm256_set1_epi32(0x8000)), 16);
        byte = _mm256_min_epi32(_mm256_max_epi32(byte, _mm256_setzero_si256()), _mm256_set1_epi32(255));
        colour = _mm256_or_si256(colour, _mm256_slli_epi32(byte, 16 - 8 * i));
    }
    return colour;
}

// The cells of eight columns: the first cell's row and the deposit weights
// (coverage capped at 255, x 257) of up to three cells, 0 for columns not
// painted.
struct LineColumnCells {
    __m256i first;
    __m256i end; // one past the last cell's row
    __m256i weight[3];
};

// The coverages of a column's (up to) three cells, before opacity.
LINE_AVX2 inline __m256i line_cell_coverages(__m256i minor, int32_t halfWidth, __m256i* first, __m256i k[3])
{
    const __m256i h = _mm256_set1_epi32(halfWidth);
    const __m256i whole = _mm256_set1_epi32(~0xFFFF);
    const __m256i one = _mm256_set1_epi32(0x10000);
    const __m256i lo = _mm256_sub_epi32(minor, h);
    const __m256i hi = _mm256_add_epi32(minor, h);
    *first = _mm256_srai_epi32(lo, 16);
    const __m256i last_end = _mm256_srai_epi32(_mm256_add_epi32(hi, _mm256_set1_epi32(0xFFFF)), 16);
    const __m256i count = _mm256_sub_epi32(last_end, *first);
    const __m256i a1 =
        _mm256_srai_epi32(_mm256_sub_epi32(_mm256_add_epi32(_mm256_and_si256(lo, whole), one), lo), 9);
    const __m256i a2 = _mm256_srai_epi32(
        _mm256_sub_epi32(hi, _mm256_and_si256(_mm256_sub_epi32(hi, _mm256_set1_epi32(1)), whole)), 9);
    const __m256i three = _mm256_cmpeq_epi32(count, _mm256_set1_epi32(3));
    const __m256i single = _mm256_cmpeq_epi32(count, _mm256_set1_epi32(1));
    const __m256i middle =
        _mm256_min_epi32(_mm256_srai_epi32(_mm256_sub_epi32(hi, lo), 8), _mm256_set1_epi32(255));
    k[0] = _mm256_blendv_epi8(_mm256_add_epi32(a1, a1), a1, three);
    k[1] = _mm256_andnot_si256(single, _mm256_blendv_epi8(_mm256_add_epi32(a2, a2), middle, three));
    k[2] = _mm256_and_si256(three, a2);
    return count;
}

LINE_AVX2 inline LineColumnCells line_column_cells(const LineColumnRun& run, int32_t done, __m256i minor,
                                                   __m256i opacity, __m256i live)
{
    LineColumnCells cells;
    __m256i k[3];
    const __m256i count = line_cell_coverages(minor, run.half_width, &cells.first, k);
    cells.end = _mm256_add_epi32(cells.first, count);

    // Opacity: no paint at 0 or below, coverage scaled up to 1.0.
    const __m256i painted = _mm256_and_si256(live, _mm256_cmpgt_epi32(opacity, _mm256_setzero_si256()));
    const __m256i scaled = _mm256_cmpgt_epi32(_mm256_set1_epi32(0x10001), opacity);
    for (int i = 0; i < 3; ++i)
        k[i] = _mm256_blendv_epi8(k[i], _mm256_srai_epi32(_mm256_mullo_epi32(k[i], opacity), 16), scaled);

    // The segment's end columns take the end rules, one lane at a time:
    // they fall in at most two lanes of the whole walk.
    const int32_t base = run.column + done;
    const int32_t end_lanes[2] = {run.ends.seg_first - base, run.ends.seg_last - base};
    const auto in_block = [](int32_t lane) { return lane >= 0 && lane < kLineLanes; };
    if (in_block(end_lanes[0]) || in_block(end_lanes[1])) {
        // The lanes are read from a whole store and put back by a blend: a
        // vector load over freshly stored single lanes would stall.
        alignas(32) int32_t values[3][kLineLanes];
        for (int i = 0; i < 3; ++i)
            _mm256_store_si256(reinterpret_cast<__m256i*>(values[i]), k[i]);
        const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
        for (int e = 0; e < 2; ++e) {
            if (!in_block(end_lanes[e]) || (e == 1 && end_lanes[1] == end_lanes[0]))
                continue;
            const __m256i at = _mm256_cmpeq_epi32(lane, _mm256_set1_epi32(end_lanes[e]));
            for (int i = 0; i < 3; ++i) {
                // A one-column segment has both ends in one lane, ruled in one go.
                const int32_t ruled = line_end_rules(values[i][end_lanes[e]], run.ends, base + end_lanes[e]);
                k[i] = _mm256_blendv_epi8(k[i], _mm256_set1_epi32(ruled), at);
            }
        }
    }
    for (int i = 0; i < 3; ++i)
        cells.weight[i] =
            _mm256_and_si256(painted, _mm256_mullo_epi32(_mm256_min_epi32(k[i], _mm256_set1_epi32(255)),
                                                         _mm256_set1_epi32(257)));
    return cells;
}

LINE_AVX2 void line_columns_plain(const LineColumnRun& run)
{
    __m256i minor = line_lanes(run.minor, run.minor_step);
    __m256i opacity = line_lanes(run.opacity, run.opacity_step);
    __m256i channel[3];
    for (int i = 0; i < 3; ++i)
        channel[i] = line_lanes(run.channel[i], run.channel_step[i]);
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i first_colour = _mm256_set1_epi32(int32_t(run.color0));
    // A line of one colour (no channel steps) has it in every column but the first.
    const bool one_colour = (run.channel_step[0] | run.channel_step[1] | run.channel_step[2]) == 0;
    const __m256i line_colour = line_colours(channel);
    for (int32_t done = 0; done < run.count; done += kLineLanes) {
        const int32_t left = run.count - done;
        const __m256i live = _mm256_cmpgt_epi32(_mm256_set1_epi32(left), lane);
        const __m256i columns = _mm256_add_epi32(_mm256_set1_epi32(run.column + done), lane);
        const LineColumnCells cells = line_column_cells(run, done, minor, opacity, live);
        // The segment's first column takes the first end's colour itself.
        const __m256i colours =
            _mm256_blendv_epi8(one_colour ? line_colour : line_colours(channel), first_colour,
                               _mm256_cmpeq_epi32(columns, _mm256_set1_epi32(run.ends.seg_first)));

        // The rows of the band: the first cells' rows run monotonically across
        // the columns, so the outer columns bound them.
        alignas(32) int32_t first[kLineLanes];
        alignas(32) int32_t end[kLineLanes];
        _mm256_store_si256(reinterpret_cast<__m256i*>(first), cells.first);
        _mm256_store_si256(reinterpret_cast<__m256i*>(end), cells.end);
        const int32_t last_lane = left < kLineLanes ? left - 1 : kLineLanes - 1;
        int32_t top = first[0] < first[last_lane] ? first[0] : first[last_lane];
        int32_t bottom = end[0] > end[last_lane] ? end[0] : end[last_lane];
        top = top > run.row_lo ? top : run.row_lo;
        bottom = bottom < run.row_hi ? bottom : run.row_hi;
        uint8_t* column = run.row0 + ptrdiff_t{run.column + done} * 4;
        alignas(32) uint32_t colour_words[kLineLanes];
        _mm256_store_si256(reinterpret_cast<__m256i*>(colour_words), colours);
        // The row blend may load and store a block of eight whole while it
        // stays inside the row: a pixel of no coverage blends back to itself.
        // Where the row has room, the lanes past the walk (no coverage) go too,
        // so the blend takes whole loads rather than masked ones.
        const int32_t room = run.width - (run.column + done);
        const int32_t lanes = left < kLineLanes && room < kLineLanes ? left : kLineLanes;
        for (int32_t row = top; row < bottom; ++row) {
            const __m256i d = _mm256_sub_epi32(_mm256_set1_epi32(row), cells.first);
            __m256i w = _mm256_and_si256(_mm256_cmpeq_epi32(d, _mm256_setzero_si256()), cells.weight[0]);
            w = _mm256_or_si256(
                w, _mm256_and_si256(_mm256_cmpeq_epi32(d, _mm256_set1_epi32(1)), cells.weight[1]));
            w = _mm256_or_si256(
                w, _mm256_and_si256(_mm256_cmpeq_epi32(d, _mm256_set1_epi32(2)), cells.weight[2]));
            if (_mm256_testz_si256(w, w))
                continue;
            alignas(32) int32_t coverage[kLineLanes];
            _mm256_store_si256(reinterpret_cast<__m256i*>(coverage), w);
            blend_plain_row_avx2(reinterpret_cast<uint32_t*>(column + ptrdiff_t{row} * run.row_step),
                                 coverage, lanes, 0, colour_words, run.mask_mode, room);
        }

        minor = _mm256_add_epi32(minor, line_lanes_step(run.minor_step));
        opacity = _mm256_add_epi32(opacity, line_lanes_step(run.opacity_step));
        for (int i = 0; i < 3; ++i)
            channel[i] = _mm256_add_epi32(channel[i], line_lanes_step(run.channel_step[i]));
    }
}

} // namespace

void line_columns_plain_avx2(const LineColumnRun& run)
{
    line_columns_plain(run);
}
