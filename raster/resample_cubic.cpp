// Cubic interpolation of packed pixels: each byte lane is interpolated across
// into 16-bit rows (32 times the byte scale), four of which are kept in a
// ring per lane and combined down into each destination row.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "platform/okt_fixmath.h"
#include "raster/cubic_tables.h"
#include "raster/resample_cubic_internal.h"
#include "raster/resample_rows.h"
#include "raster/resample_support.h"
#include "raster/row_buffer.h"
#include "raster/vector_switch.h"

namespace {

constexpr int kRing = 4; // rows b - 1 to b + 2 around the sample row b
// The taps are read as bytes: lane k of a pixel is its byte k.
static_assert(std::endian::native == std::endian::little);

// Reads the next source row into `row` at index 1 and pads it for the four
// taps: the first element repeated before it, the last twice after it (the
// second copy is only ever weighed by 0, at the last position of a row).
void read_cubic_row(const ResampleRequest& r, uint32_t* row)
{
    r.source(r.source_context, row + 1);
    row[0] = row[1];
    row[r.source_width + 1] = row[r.source_width];
    row[r.source_width + 2] = row[r.source_width];
}

// Reads source rows down to row b + 2 (the last row standing in for rows
// past it; the row above the top is row 0, which the caller's clamp gives)
// and hands each new row's index to `across`, which interpolates it into the
// ring slot of that row.
template <class Across>
void read_rows_for(const ResampleRequest& r, int32_t b, int32_t& newest, uint32_t* source, Across across)
{
    const int32_t needed = std::min(b + 2, r.source_height - 1);
    while (newest < needed) {
        ++newest;
        read_cubic_row(r, source);
        across(newest);
    }
}

// The ring's values: a byte channel's fit 16 bits (at most 1.125 x 255 x 32
// above zero, 0.125 x 255 x 32 below), a 10-bit channel's overshoot reaches
// 36828, past 16 bits, so those rows are kept in 32 bits.
template <ChannelLayout L> using CubicValue = std::conditional_t<L.bits == 8, int16_t, int32_t>;

// Packed pixels: all four byte lanes, which the AVX2 kernels take.
template <ChannelLayout L> constexpr bool kCubicAllBytes = L.bits == 8 && L.count == 4 && L.first == 0;

// Horizontal cubic of each channel of a padded row into `out`, the channels
// of each element side by side, from element `from` on: destination element
// j samples p = j x hs (16.16); the taps are source elements b - 1 to b + 2
// (padded b to b + 3) with b = p >> 16, weighed by the phase (p >> 8) & 255.
// The weights sum to 8192, so >> 8 (arithmetic, no rounding) leaves 32 times
// the channel.
template <ChannelLayout L>
void cubic_row_channels(const uint32_t* padded, CubicValue<L>* out, int32_t from, int32_t width, int32_t hs,
                        const int16_t* weights)
{
    int64_t p = int64_t(from) * hs;
    for (int32_t j = from; j < width; ++j, p += hs) {
        const uint32_t* s = padded + (p >> 16);
        const int16_t* w = weights + 4 * ((p >> 8) & 255);
        for (int c = 0; c < L.count; ++c) {
            int32_t sum;
            if constexpr (L.bits == 8 && L.first % 8 == 0) {
                // Byte channels are read as bytes: lane k of a pixel is its byte k.
                const auto* bytes = reinterpret_cast<const uint8_t*>(s);
                const int k = L.first / 8 + c;
                sum = w[3] * bytes[12 + k] + w[2] * bytes[8 + k] + w[1] * bytes[4 + k] + w[0] * bytes[k];
            } else {
                const auto v = [&](int tap) { return int32_t((s[tap] >> L.shift(c)) & L.mask()); };
                sum = w[3] * v(3) + w[2] * v(2) + w[1] * v(1) + w[0] * v(0);
            }
            out[j * L.count + c] = CubicValue<L>(sum >> 8);
        }
    }
}

template <ChannelLayout L>
void cubic_row(const uint32_t* padded, CubicValue<L>* out, int32_t width, int32_t hs, const int16_t* weights)
{
    int32_t done = 0;
    if constexpr (kCubicAllBytes<L>)
        if (kernels_use_avx2())
            done = cubic_row_pixels_avx2(padded, out, width, hs, weights);
    cubic_row_channels<L>(padded, out, done, width, hs, weights);
}

// Vertical cubic of four rows (b - 1 to b + 2, channels interleaved) into each
// destination element from `from` on, with the 16-bit weights `w` of the row
// phase; each result is clamped to its channel. The bits outside the
// channels are zero.
template <ChannelLayout L>
void cubic_rows_channels(const CubicValue<L>* const rows[kRing], uint32_t* destination, int32_t from,
                         int32_t width, const int16_t* w)
{
    for (int32_t x = from; x < width; ++x) {
        uint32_t element = 0;
        for (int c = 0; c < L.count; ++c) {
            const std::size_t at = std::size_t(x) * L.count + c;
            // At most 36828 x 10240 in magnitude: inside 32 bits.
            const int32_t t =
                w[0] * rows[0][at] + w[1] * rows[1][at] + w[2] * rows[2][at] + w[3] * rows[3][at] + 0x20000;
            const uint32_t value = t < 0 ? 0u : std::min(uint32_t(t >> 18), L.mask());
            element |= value << L.shift(c);
        }
        destination[x] = element;
    }
}

template <ChannelLayout L>
void cubic_rows(const CubicValue<L>* const rows[kRing], uint32_t* destination, int32_t width,
                const int16_t* w)
{
    int32_t done = 0;
    if constexpr (kCubicAllBytes<L>)
        if (kernels_use_avx2())
            done = cubic_rows_pixels_avx2(rows, destination, width, w);
    cubic_rows_channels<L>(rows, destination, done, width, w);
}

// Cubic interpolation of the channels of a fixed-point element type.
template <ChannelLayout L> uint16_t resample_cubic_channels(const ResampleRequest& r)
{
    if (!cubic_table16_init())
        return kResampleFailed;
    const int16_t* weights = cubic_table16();
    const int32_t width = r.destination_width;
    RowBuffer<uint32_t> source(r.source_width + 3);
    RowBuffer<uint32_t> destination(width);
    RowBuffer<CubicValue<L>> ring(int32_t(std::size_t(width) * L.count * kRing));
    if (!source || !destination || !ring)
        return kResampleFailed;
    // The first and last destination samples fall on the first and last source samples.
    const int32_t hs = OktFixRatio(int16_t(r.source_width - 1), int16_t(width - 1));
    const int32_t vs = OktFixRatio(int16_t(r.source_height - 1), int16_t(r.destination_height - 1));
    // Source row n sits in ring slot n & 3.
    const auto slot = [&](int32_t n) {
        return ring.get() + std::size_t(width) * L.count * std::size_t(n & 3);
    };
    int32_t newest = -1; // the last source row read
    for (int32_t i = 0; i < r.destination_height; ++i) {
        const int64_t y = int64_t(i) * vs;
        const int32_t b = int32_t(y >> 16);
        read_rows_for(r, b, newest, source.get(),
                      [&](int32_t n) { cubic_row<L>(source.get(), slot(n), width, hs, weights); });
        const CubicValue<L>* rows[kRing];
        for (int k = 0; k < kRing; ++k)
            rows[k] = slot(std::clamp(b - 1 + k, 0, r.source_height - 1));
        cubic_rows<L>(rows, destination.get(), width, weights + 4 * ((y & 0xFFFF) >> 8));
        if (const uint16_t result = deliver_row(r, destination.get()); result != kResampleDone)
            return result;
    }
    return kResampleDone;
}

// ---- Integers and floats -----------------------------------------------------

// Integers: the taps read as unsigned 32-bit values, weighed by the 16-bit
// table in extended precision, times 1/8192, truncated toward zero.
struct CubicInts {
    const int16_t* weights;
    static double tap(uint32_t v) { return double(v); }
    double sum(const double s[4], int phase) const
    {
        const int16_t* w = weights + 4 * phase;
        const long double t = static_cast<long double>(w[0]) * s[0] + static_cast<long double>(w[1]) * s[1] +
                              static_cast<long double>(w[2]) * s[2] + static_cast<long double>(w[3]) * s[3];
        return double(std::trunc(t / kCubicOne16));
    }
    // Positions are 16.16 as for the fixed-point types, held exactly in a double.
    static double step(int32_t from, int32_t to)
    {
        return OktFixRatio(int16_t(from - 1), int16_t(to - 1)) / 65536.0;
    }
    static int phase_of(double x) { return int(int64_t(x * 65536) >> 8) & 255; }
    static uint32_t store(double v) { return uint32_t(int64_t(v)); }
};

// Floats: the float table at phase trunc(fraction x 4096).
struct CubicFloats {
    const float* weights;
    static double tap(uint32_t v) { return double(std::bit_cast<float>(v)); }
    double sum(const double s[4], int phase) const
    {
        const float* w = weights + 4 * phase;
        return w[0] * s[0] + w[1] * s[1] + w[2] * s[2] + w[3] * s[3];
    }
    static double step(int32_t from, int32_t to) { return double(from - 1) / (to - 1); }
    static int phase_of(double x) { return int((x - std::floor(x)) * kCubicPhases); }
    static uint32_t store(double v) { return std::bit_cast<uint32_t>(float(v)); }
};

// Cubic interpolation of integer or float values with a value range. A
// single destination row or column steps by 0 (the ratio would divide by
// zero).
template <class Kind> uint16_t resample_cubic_values(const ResampleRequest& r, Kind kind)
{
    const int32_t width = r.destination_width;
    RowBuffer<uint32_t> source(r.source_width + 3);
    RowBuffer<uint32_t> destination(width);
    RowBuffer<double> ring(int32_t(std::size_t(width) * kRing));
    if (!source || !destination || !ring)
        return kResampleFailed;
    const auto step = [](int32_t from, int32_t to) { return to > 1 ? Kind::step(from, to) : 0.0; };
    const double hs = step(r.source_width, width);
    const double vs = step(r.source_height, r.destination_height);
    const auto slot = [&](int32_t n) { return ring.get() + std::size_t(width) * std::size_t(n & 3); };
    const auto across = [&](int32_t n) {
        double* out = slot(n);
        for (int32_t j = 0; j < width; ++j) {
            const double x = j * hs;
            const uint32_t* s = source.get() + int32_t(x);
            const double taps[4] = {Kind::tap(s[0]), Kind::tap(s[1]), Kind::tap(s[2]), Kind::tap(s[3])};
            out[j] = kind.sum(taps, Kind::phase_of(x));
        }
    };
    int32_t newest = -1;
    for (int32_t i = 0; i < r.destination_height; ++i) {
        const double y = i * vs;
        const int32_t b = int32_t(y);
        read_rows_for(r, b, newest, source.get(), across);
        const double* rows[kRing];
        for (int k = 0; k < kRing; ++k)
            rows[k] = slot(std::clamp(b - 1 + k, 0, r.source_height - 1));
        const int phase = Kind::phase_of(y);
        for (int32_t x = 0; x < width; ++x) {
            const double taps[4] = {rows[0][x], rows[1][x], rows[2][x], rows[3][x]};
            destination.get()[x] = Kind::store(std::clamp(kind.sum(taps, phase), r.low, r.high));
        }
        if (const uint16_t result = deliver_row(r, destination.get()); result != kResampleDone)
            return result;
    }
    return kResampleDone;
}

} // namespace

uint16_t resample_cubic_pixels(const ResampleRequest& r)
{
    return resample_cubic_channels<kPixelBytes>(r);
}

uint16_t resample_cubic_byte_lanes(const ResampleRequest& r)
{
    return resample_cubic_channels<kTopByte>(r);
}

uint16_t resample_cubic_packed10(const ResampleRequest& r)
{
    return resample_cubic_channels<kChannels10>(r);
}

uint16_t resample_cubic_int(const ResampleRequest& r)
{
    if (!cubic_table16_init())
        return kResampleFailed;
    return resample_cubic_values(r, CubicInts{cubic_table16()});
}

uint16_t resample_cubic_float(const ResampleRequest& r)
{
    if (!cubic_table_init())
        return kResampleFailed;
    return resample_cubic_values(r, CubicFloats{cubic_table()});
}
