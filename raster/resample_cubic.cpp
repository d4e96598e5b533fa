// Cubic interpolation of packed pixels: each byte lane is interpolated across
// into 16-bit rows (32 times the byte scale), four of which are kept in a
// ring per lane and combined down into each destination row.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "platform/okt_fixmath.h"
#include "raster/cubic_tables.h"
#include "raster/resample_rows.h"
#include "raster/resample_support.h"
#include "raster/row_buffer.h"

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

// Horizontal cubic of each channel of a padded row into its own row of
// `out`: destination element j samples p = j x hs (16.16); the taps are
// source elements b - 1 to b + 2 (padded b to b + 3) with b = p >> 16,
// weighed by the phase (p >> 8) & 255. The weights sum to 8192, so >> 8
// (arithmetic, no rounding) leaves 32 times the channel. The rows are kept
// in 32 bits: a 10-bit channel's overshoot reaches 36828, past 16 bits.
template <ChannelLayout L>
void cubic_row_channels(const uint32_t* padded, int32_t* const out[], int32_t width, int32_t hs,
                        const int16_t* weights)
{
    int64_t p = 0;
    for (int32_t j = 0; j < width; ++j, p += hs) {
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
            out[c][j] = sum >> 8;
        }
    }
}

// Vertical cubic of four rows per channel (b - 1 to b + 2) into each
// destination element, with the 16-bit weights `w` of the row phase; each
// result is clamped to its channel. The bits outside the channels are zero.
template <ChannelLayout L>
void cubic_rows_channels(const int32_t* const rows[][kRing], uint32_t* destination, int32_t width,
                         const int16_t* w)
{
    for (int32_t x = 0; x < width; ++x) {
        uint32_t element = 0;
        for (int c = 0; c < L.count; ++c) {
            const int32_t* const* r = rows[c];
            const int64_t t = int64_t(w[0]) * r[0][x] + int64_t(w[1]) * r[1][x] + int64_t(w[2]) * r[2][x] +
                              int64_t(w[3]) * r[3][x] + 0x20000;
            const uint32_t value = t < 0 ? 0u : uint32_t(std::min<int64_t>(t >> 18, L.mask()));
            element |= value << L.shift(c);
        }
        destination[x] = element;
    }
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
    RowBuffer<int32_t> ring(int32_t(std::size_t(width) * L.count * kRing));
    if (!source || !destination || !ring)
        return kResampleFailed;
    // The first and last destination samples fall on the first and last source samples.
    const int32_t hs = OktFixRatio(int16_t(r.source_width - 1), int16_t(width - 1));
    const int32_t vs = OktFixRatio(int16_t(r.source_height - 1), int16_t(r.destination_height - 1));
    // Source row n sits in ring slot n & 3 of each channel.
    const auto slot = [&](int c, int32_t n) {
        return ring.get() + std::size_t(width) * std::size_t(c * kRing + (n & 3));
    };
    int32_t newest = -1; // the last source row read
    for (int32_t i = 0; i < r.destination_height; ++i) {
        const int64_t y = int64_t(i) * vs;
        const int32_t b = int32_t(y >> 16);
        // Read down to row b + 2; rows past the last stand in as the last,
        // and the row above the top as row 0.
        const int32_t needed = std::min(b + 2, r.source_height - 1);
        while (newest < needed) {
            ++newest;
            read_cubic_row(r, source.get());
            int32_t* out[L.count];
            for (int c = 0; c < L.count; ++c)
                out[c] = slot(c, newest);
            cubic_row_channels<L>(source.get(), out, width, hs, weights);
        }
        const int32_t* rows[L.count][kRing];
        for (int c = 0; c < L.count; ++c)
            for (int k = 0; k < kRing; ++k)
                rows[c][k] = slot(c, std::clamp(b - 1 + k, 0, r.source_height - 1));
        cubic_rows_channels<L>(rows, destination.get(), width, weights + 4 * ((y & 0xFFFF) >> 8));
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
