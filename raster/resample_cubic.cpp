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

constexpr int kLanes = 4;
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

// Horizontal cubic of the byte lanes FirstLane to 3 of a padded row, each
// into its own row of `out`: destination element j samples p = j x hs
// (16.16); the taps are source elements b - 1 to b + 2 (padded b to b + 3)
// with b = p >> 16, weighed by the phase (p >> 8) & 255. The weights sum to
// 8192, so >> 8 (arithmetic, no rounding) leaves 32 times the byte.
template <int FirstLane>
void cubic_row_byte_lane(const uint32_t* padded, int16_t* const out[kLanes], int32_t width, int32_t hs,
                         const int16_t* weights)
{
    int64_t p = 0;
    for (int32_t j = 0; j < width; ++j, p += hs) {
        // The four taps' bytes.
        const auto* s = reinterpret_cast<const uint8_t*>(padded + (p >> 16));
        const int16_t* w = weights + 4 * ((p >> 8) & 255);
        for (int lane = FirstLane; lane < kLanes; ++lane) {
            const int32_t sum =
                w[3] * s[12 + lane] + w[2] * s[8 + lane] + w[1] * s[4 + lane] + w[0] * s[lane];
            out[lane][j] = int16_t(sum >> 8);
        }
    }
}

// Vertical cubic of four rows per lane (b - 1 to b + 2) into the byte lanes
// FirstLane to 3 of each destination pixel, with the 16-bit weights `w` of
// the row phase; each result is clamped to a byte. The bytes below FirstLane
// are kept.
template <int FirstLane>
void cubic_rows_byte_lane(const int16_t* const rows[kLanes][kRing], uint32_t* destination, int32_t width,
                          const int16_t* w)
{
    constexpr uint32_t kept = FirstLane == 0 ? 0u : (1u << (8 * FirstLane)) - 1;
    for (int32_t x = 0; x < width; ++x) {
        uint32_t pixel = destination[x] & kept;
        for (int lane = FirstLane; lane < kLanes; ++lane) {
            const int16_t* const* r = rows[lane];
            const int32_t t = w[0] * r[0][x] + w[1] * r[1][x] + w[2] * r[2][x] + w[3] * r[3][x] + 0x20000;
            const uint32_t byte = t < 0 ? 0u : std::min<uint32_t>(uint32_t(t >> 18), 255u);
            pixel |= byte << (8 * lane);
        }
        destination[x] = pixel;
    }
}

// Cubic interpolation of the byte lanes FirstLane to 3: all four for packed
// pixels, the top byte alone for 8-bit masks.
template <int FirstLane> uint16_t resample_cubic_lanes(const ResampleRequest& r)
{
    if (!cubic_table16_init())
        return kResampleFailed;
    const int16_t* weights = cubic_table16();
    const int32_t width = r.destination_width;
    RowBuffer<uint32_t> source(r.source_width + 3);
    RowBuffer<uint32_t> destination(width);
    RowBuffer<int16_t> lanes(int32_t(std::size_t(width) * kLanes * kRing));
    if (!source || !destination || !lanes)
        return kResampleFailed;
    // Bytes that are not resampled stay as the row was made: zero.
    std::fill_n(destination.get(), width, 0u);
    // The first and last destination samples fall on the first and last source samples.
    const int32_t hs = OktFixRatio(int16_t(r.source_width - 1), int16_t(width - 1));
    const int32_t vs = OktFixRatio(int16_t(r.source_height - 1), int16_t(r.destination_height - 1));
    // Source row n sits in ring slot n & 3 of each lane.
    const auto slot = [&](int lane, int32_t n) {
        return lanes.get() + std::size_t(width) * std::size_t(lane * kRing + (n & 3));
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
            int16_t* out[kLanes];
            for (int lane = 0; lane < kLanes; ++lane)
                out[lane] = slot(lane, newest);
            cubic_row_byte_lane<FirstLane>(source.get(), out, width, hs, weights);
        }
        const int16_t* rows[kLanes][kRing];
        for (int lane = 0; lane < kLanes; ++lane)
            for (int k = 0; k < kRing; ++k)
                rows[lane][k] = slot(lane, std::clamp(b - 1 + k, 0, r.source_height - 1));
        cubic_rows_byte_lane<FirstLane>(rows, destination.get(), width, weights + 4 * ((y & 0xFFFF) >> 8));
        if (const uint16_t result = deliver_row(r, destination.get()); result != kResampleDone)
            return result;
    }
    return kResampleDone;
}

} // namespace

uint16_t resample_cubic_pixels(const ResampleRequest& r)
{
    return resample_cubic_lanes<0>(r);
}

uint16_t resample_cubic_byte_lanes(const ResampleRequest& r)
{
    return resample_cubic_lanes<3>(r);
}
