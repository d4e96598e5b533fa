// Area averaging of integer and float planes, in floating point: across by
// shares of each source element, down by carrying a fraction of the current
// row into the next destination row, as the fixed-point shrink does.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <utility>

#include "platform/okt_fixmath.h"
#include "raster/resample_rows.h"
#include "raster/resample_support.h"
#include "raster/row_buffer.h"

namespace {

// Integers: signed values, averaged results truncated toward zero; rows
// step by 16.16 positions and carry fractions of 65535.
struct ShrinkInts {
    int64_t y = 0;
    int32_t vs, vk;
    explicit ShrinkInts(const ResampleRequest& r)
        : vs(OktFixRatio(r.source_height, r.destination_height)),
          vk(OktFixRatio(r.destination_height, r.source_height) & 0xFFFF)
    {
    }
    static double load(uint32_t v) { return double(int32_t(v)); }
    static double across(double v) { return std::trunc(v); }
    // The next destination row's last source row and the fraction of it that belongs here.
    std::pair<int64_t, double> advance()
    {
        y += vs;
        return {y >> 16, double(y & 0xFFFF)};
    }
    static double carry(double f, double v) { return std::trunc(f * v / 65535); }
    double scale(double a) const { return std::trunc(a * vk / 65535); }
    static uint32_t store(double v) { return uint32_t(int32_t(v)); }
};

// Floats: steps and fractions as floats.
struct ShrinkFloats {
    double y = 0;
    float vs, vk;
    explicit ShrinkFloats(const ResampleRequest& r)
        : vs(float(r.source_height) / float(r.destination_height)),
          vk(float(r.destination_height) / float(r.source_height))
    {
    }
    static double load(uint32_t v) { return double(std::bit_cast<float>(v)); }
    static double across(double v) { return v; }
    std::pair<int64_t, double> advance()
    {
        y += vs;
        const double whole = std::floor(y);
        return {int64_t(whole), y - whole};
    }
    static double carry(double f, double v) { return f * v; }
    double scale(double a) const { return a * vk; }
    static uint32_t store(double v) { return std::bit_cast<uint32_t>(float(v)); }
};

// Horizontal area average of a padded source row: with r = destination /
// source width, each source element has an unconsumed share u and each
// destination element a need n (1 / r to start). The sample is
// (1 - u) x next + u x current; whole shares are summed until the need is
// met, and the element is r x (sum + n x sample).
template <class Kind>
void shrink_row_values(const uint32_t* source, int32_t source_width, double* out, int32_t width)
{
    if (width == source_width) {
        for (int32_t x = 0; x < width; ++x)
            out[x] = Kind::load(source[x]);
        return;
    }
    const double r = double(width) / source_width;
    int32_t i = 0;
    double u = 1;
    for (int32_t x = 0; x < width; ++x) {
        double n = 1 / r;
        double sum = 0;
        for (;;) {
            const double value = (1 - u) * Kind::load(source[std::min(i + 1, source_width)]) +
                                 u * Kind::load(source[std::min(i, source_width)]);
            if (u < n) {
                sum += u * value;
                n -= u;
                ++i;
                u = 1;
                continue;
            }
            out[x] = Kind::across(r * (sum + n * value));
            u -= n;
            break;
        }
    }
}

template <class Kind> uint16_t resample_shrink_values(const ResampleRequest& r)
{
    const int32_t width = r.destination_width;
    RowBuffer<uint32_t> source(r.source_width + 1);
    RowBuffer<uint32_t> destination(width);
    RowBuffer<double> rows(int32_t(std::size_t(width) * 2));
    if (!source || !destination || !rows)
        return kResampleFailed;
    double* current = rows.get();
    double* accumulator = current + width;
    Kind kind(r);

    read_padded_row(r, source.get());
    shrink_row_values<Kind>(source.get(), r.source_width, current, width);
    int64_t j = 0;
    for (int32_t i = 0; i < r.destination_height; ++i) {
        std::swap(current, accumulator);
        const auto [last, f] = kind.advance();
        while (j < last) {
            ++j;
            if (j < r.source_height)
                read_padded_row(r, source.get());
            shrink_row_values<Kind>(source.get(), r.source_width, current, width);
            if (j == last)
                break;
            for (int32_t x = 0; x < width; ++x)
                accumulator[x] += current[x];
        }
        for (int32_t x = 0; x < width; ++x) {
            const double part = Kind::carry(f, current[x]);
            accumulator[x] += part;
            current[x] -= part;
            destination.get()[x] = Kind::store(std::clamp(kind.scale(accumulator[x]), r.low, r.high));
        }
        if (const uint16_t result = deliver_row(r, destination.get()); result != kResampleDone)
            return result;
    }
    return kResampleDone;
}

} // namespace

uint16_t resample_shrink_int(const ResampleRequest& r)
{
    return resample_shrink_values<ShrinkInts>(r);
}

uint16_t resample_shrink_float(const ResampleRequest& r)
{
    return resample_shrink_values<ShrinkFloats>(r);
}
