// media/impasto_deposit.cpp: the depth row routines of impasto paint and the
// ploughed block operations.
#include "media/impasto_deposit.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "brush/dab_methods.h"
#include "brush/stroke_state.h"
#include "brush/variant_record.h"
#include "raster/pixel_colour.h"

namespace {

constexpr int32_t kDepthMax = 0xFFFF;

// The coverage weight f (0 .. 65535) of one pixel by the row's mask mode;
// the mode is a template argument so that each row branches on it once.
template <int Mode> inline int32_t impasto_coverage_weight(const DepositRow& row, int32_t i, int32_t c)
{
    if constexpr (Mode == 1) {
        return c * 257;
    } else {
        int32_t m = int32_t(row.mask_row[i] >> 24);
        if constexpr (Mode == 3)
            m = 255 - m;
        return (m * c * 257 + 128) >> 8;
    }
}

// The depth pulled toward the depth under the dab centre by the smoothing.
inline int32_t impasto_level(int32_t e, int32_t f, const DabPaintRecord& paint)
{
    if (paint.impasto_smoothing <= 0)
        return e;
    const auto reference = int32_t(depth_under_dab & 0xFFFF);
    const auto pulled = int32_t((int64_t(reference - e) * f) >> 16);
    return e + ((int32_t(paint.impasto_smoothing8) * pulled) >> 8);
}

inline int32_t impasto_raise(int32_t e, int32_t step, const DabPaintRecord& paint)
{
    e = (paint.impasto_draw_method & kImpastoSubtractFlag) != 0 ? e - step : e + step;
    return std::clamp(e, 0, kDepthMax);
}

// Walks the row: `change(i, e, f)` gives the new depth of pixel i from its
// depth e and weight f; pixels of coverage 0 (or weight 0) are left alone.
template <int Mode, class Change> int32_t impasto_walk_mode(DepositRow& row, Change change)
{
    auto* cells = static_cast<uint32_t*>(row.float_row);
    const int32_t count = row.count;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t c = row.coverage[i];
        if (c == 0)
            continue;
        const int32_t f = impasto_coverage_weight<Mode>(row, i, c);
        if constexpr (Mode != 1) {
            if (f == 0)
                continue; // a pixel the selection keeps out is not levelled either
        }
        const uint32_t cell = cells[i];
        const int32_t e = change(i, int32_t(cell & 0xFFFF), f);
        cells[i] = (cell & 0xFFFF0000u) | uint32_t(e);
    }
    return count;
}

// The row's checks and its one branch on the mask mode; a selection mode
// without its mask row lays nothing.
template <class Change> int32_t impasto_walk(DepositRow* row, Change change)
{
    if (row == nullptr || row->count <= 0 || row->float_row == nullptr || row->coverage == nullptr)
        return 0;
    switch (row->mode & kDepositRowMaskModeBits) {
    case 1:
        return impasto_walk_mode<1>(*row, change);
    case 2:
        return row->mask_row != nullptr ? impasto_walk_mode<2>(*row, change) : 0;
    case 3:
        return row->mask_row != nullptr ? impasto_walk_mode<3>(*row, change) : 0;
    default:
        return 0;
    }
}

// Methods 3 to 5: levelled, then raised by (M x (f x strength >> 8)) >> shift
// with M the pixel's measure (grain, luminance or saturation, inverted by
// "Invert"); nothing without the row the measure reads.
template <class Measure>
int32_t impasto_raise_by_measure(DepositRow* row, DabPaintRecord* paint, bool has_input, int shift,
                                 Measure measure)
{
    if (paint == nullptr || !has_input)
        return 0;
    const DabPaintRecord& p = *paint;
    const int32_t strength = p.impasto_depth8;
    const bool invert = (p.impasto_draw_method & kImpastoInvertFlag) != 0;
    return impasto_walk(row, [&](int32_t i, int32_t e, int32_t f) {
        e = impasto_level(e, f, p);
        return impasto_raise(e, int32_t((int64_t(measure(i, invert)) * ((f * strength) >> 8)) >> shift), p);
    });
}

// The depth method 2 of the paint record moves toward flat.
bool impasto_limit_method(const DabPaintRecord& paint)
{
    return paint.impasto_draw_to == kImpastoMethodPenLimit;
}

// The directional average's work buffer, kept between dabs.
std::vector<uint32_t>& impasto_average_buffer()
{
    static std::vector<uint32_t> buffer;
    return buffer;
}

} // namespace

int32_t impasto_dab_depth_uniform(DepositRow* row, DabPaintRecord* paint)
{
    if (paint == nullptr)
        return 0;
    const DabPaintRecord& p = *paint;
    const int32_t strength = p.impasto_depth8;
    return impasto_walk(row, [&](int32_t, int32_t e, int32_t f) {
        e = impasto_level(e, f, p);
        return impasto_raise(e, (f * strength) >> 15, p);
    });
}

int32_t impasto_dab_depth_erase(DepositRow* row, DabPaintRecord* paint)
{
    if (paint == nullptr)
        return 0;
    const DabPaintRecord& p = *paint;
    const int32_t strength = p.impasto_depth8;
    constexpr auto flat = int32_t(kImpastoFlatDepth);
    return impasto_walk(row, [&](int32_t, int32_t e0, int32_t f) {
        int32_t e = impasto_level(e0, f, p);
        // The levelling may not carry a raised or sunken cell across flat
        // either: this method only ever brings depth toward flat.
        if ((e0 > flat && e < flat) || (e0 < flat && e > flat))
            e = flat;
        const int32_t step = (f * strength) >> 15;
        return e <= flat ? std::min(e + step, flat) : std::max(e - step, flat);
    });
}

int32_t impasto_dab_depth_plow(DepositRow* row, DabPaintRecord*)
{
    if (row == nullptr || row->source == nullptr)
        return 0;
    const uint32_t* source = row->source;
    return impasto_walk(row, [&](int32_t i, int32_t e, int32_t f) {
        const auto s = int32_t(source[i] & 0xFFFF);
        return int32_t((int64_t(0xFFFF - f) * e + int64_t(f) * s) >> 16);
    });
}

int32_t impasto_dab_depth_from_source_byte(DepositRow* row, DabPaintRecord* paint)
{
    const uint8_t* grain = row != nullptr ? row->grain : nullptr;
    return impasto_raise_by_measure(row, paint, grain != nullptr, 15, [grain](int32_t i, bool invert) {
        return invert ? 255 - int32_t(grain[i]) : int32_t(grain[i]);
    });
}

int32_t impasto_dab_depth_from_pixel(DepositRow* row, DabPaintRecord* paint)
{
    const uint32_t* source = row != nullptr ? row->source : nullptr;
    return impasto_raise_by_measure(row, paint, source != nullptr, 19, [source](int32_t i, bool invert) {
        const uint32_t pixel = source[i];
        const int32_t sum = 77 * int32_t((pixel >> 16) & 0xFF) + 152 * int32_t((pixel >> 8) & 0xFF) +
                            28 * int32_t(pixel & 0xFF);
        return (invert ? 0xFFFF - sum : sum) >> 4;
    });
}

int32_t impasto_dab_depth_from_color(DepositRow* row, DabPaintRecord* paint)
{
    const uint32_t* source = row != nullptr ? row->source : nullptr;
    return impasto_raise_by_measure(row, paint, source != nullptr, 12, [source](int32_t i, bool invert) {
        const auto saturation = int32_t((rgb_to_hls(source[i]) >> 16) & 0xFF);
        return invert ? 255 - saturation : saturation;
    });
}

void impasto_depth_bias_row(uint32_t* cells, int32_t count)
{
    const DabPaintRecord& p = dab_paint_record;
    const int32_t a = p.impasto_depth >> 12;
    if (cells == nullptr || count <= 0 || a <= 0)
        return;
    constexpr auto flat = int32_t(kImpastoFlatDepth);
    if (impasto_limit_method(p)) {
        for (int32_t i = 0; i < count; ++i) {
            const auto e = int32_t(cells[i] & 0xFFFF);
            cells[i] = uint32_t(e <= flat ? std::min(e + a, flat) : std::max(e - a, flat));
        }
        return;
    }
    const int32_t step = (p.impasto_draw_method & kImpastoSubtractFlag) != 0 ? -a : a;
    for (int32_t i = 0; i < count; ++i)
        cells[i] = uint32_t(std::clamp(int32_t(cells[i] & 0xFFFF) + step, 0, kDepthMax));
}

void impasto_depth_directional_average(uint32_t* block, int32_t stride, int32_t rows, int32_t columns,
                                       int32_t dy, int32_t dx)
{
    if (block == nullptr || rows <= 0 || columns <= 0 || stride < columns)
        return;
    if ((dx == 0 && dy == 0) || !(current_variant.smoothing >= 0.001f))
        return;
    const int64_t adx = std::llabs(int64_t(dx));
    const int64_t ady = std::llabs(int64_t(dy));
    const int64_t n = adx + ady;
    const int32_t sx = dx > 0 ? 1 : (dx < 0 ? -1 : 0);
    const int32_t sy = dy > 0 ? 1 : (dy < 0 ? -1 : 0);
    const bool major = adx >= ady;
    const int64_t largest = std::max(adx, ady);
    const int64_t h_start = largest >= 4 ? -(largest >> 1) : -1;

    std::vector<uint32_t>& averages = impasto_average_buffer();
    averages.resize(size_t(rows) * size_t(columns));
    for (int32_t row = 0; row < rows; ++row) {
        for (int32_t column = 0; column < columns; ++column) {
            int64_t r = row, c = column, h = h_start;
            uint64_t sum = 0;
            for (int64_t step = 0; step < n; ++step) {
                if (major) {
                    if (h < 0) {
                        c += sx;
                        h += ady;
                    } else {
                        r += sy;
                        h -= adx;
                    }
                } else {
                    if (h < 0) {
                        r += sy;
                        h += adx;
                    } else {
                        c += sx;
                        h -= ady;
                    }
                }
                // The walk is monotonic on each axis: clamping the position
                // keeps it on the block's edge once it has left the block.
                r = std::clamp<int64_t>(r, 0, rows - 1);
                c = std::clamp<int64_t>(c, 0, columns - 1);
                sum += block[size_t(r) * size_t(stride) + size_t(c)] & 0xFFFFu;
            }
            averages[size_t(row) * size_t(columns) + size_t(column)] = uint32_t(sum / uint64_t(n));
        }
    }

    const double weight = double(current_variant.smoothing) * 0.5 * 65536.0 + 0.5;
    const auto w = uint32_t(std::min(weight, double(0xFFFF)));
    for (int32_t row = 0; row < rows; ++row) {
        uint32_t* cells = block + size_t(row) * size_t(stride);
        const uint32_t* average = averages.data() + size_t(row) * size_t(columns);
        for (int32_t column = 0; column < columns; ++column) {
            const uint32_t cell = cells[column];
            const uint64_t mixed =
                (uint64_t(cell & 0xFFFF) * (0xFFFF - w) + uint64_t(average[column]) * w + 0x8000) >> 16;
            cells[column] = (cell & 0xFFFF0000u) | uint32_t(mixed & 0xFFFF);
        }
    }
}
