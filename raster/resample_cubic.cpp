// Cubic interpolation of packed pixels: each byte lane is interpolated across
// into 16-bit rows (32 times the byte scale), four of which are kept in a
// ring per lane and combined down into each destination row.
#include <algorithm>
#include <cstddef>

#include "platform/okt_fixmath.h"
#include "raster/cubic_tables.h"
#include "raster/resample_rows.h"
#include "raster/resample_support.h"
#include "raster/row_buffer.h"

namespace {

constexpr int kLanes = 4;
constexpr int kRing = 4; // rows b - 1 to b + 2 around the sample row b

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

// Horizontal cubic of one byte lane of a padded row: destination element j
// samples p = j x hs (16.16); the taps are source elements b - 1 to b + 2
// (padded b to b + 3) with b = p >> 16, weighed by the phase (p >> 8) & 255.
// The sum of weights is 8192, so >> 8 leaves 32 times the byte.
void cubic_row_byte_lane(const uint32_t* padded, int lane, int16_t* out, int32_t width, int32_t hs,
                         const int16_t* weights)
{
    int64_t p = 0;
    for (int32_t j = 0; j < width; ++j, p += hs) {
        const uint32_t* s = padded + (p >> 16);
        const int16_t* w = weights + 4 * ((p >> 8) & 255);
        const int32_t sum = w[3] * int32_t(byte_lane(s[3], lane)) + w[2] * int32_t(byte_lane(s[2], lane)) +
                            w[1] * int32_t(byte_lane(s[1], lane)) + w[0] * int32_t(byte_lane(s[0], lane));
        out[j] = int16_t(sum >> 8);
    }
}

// Vertical cubic of four lane rows (b - 1 to b + 2) into byte `lane` of each
// destination pixel, with the 16-bit weights `w` of the row phase; the result
// is clamped to a byte. The other bytes are kept.
void cubic_rows_byte_lane(const int16_t* const rows[kRing], uint32_t* destination, int32_t width, int lane,
                          const int16_t* w)
{
    const int shift = 8 * lane;
    for (int32_t x = 0; x < width; ++x) {
        const int32_t t =
            w[0] * rows[0][x] + w[1] * rows[1][x] + w[2] * rows[2][x] + w[3] * rows[3][x] + 0x20000;
        const uint32_t byte = t < 0 ? 0u : std::min<uint32_t>(uint32_t(t >> 18), 255u);
        destination[x] = (destination[x] & ~(0xFFu << shift)) | byte << shift;
    }
}

} // namespace

uint16_t resample_cubic_pixels(const ResampleRequest& r)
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
            for (int lane = 0; lane < kLanes; ++lane)
                cubic_row_byte_lane(source.get(), lane, slot(lane, newest), width, hs, weights);
        }
        const int16_t* w = weights + 4 * ((y & 0xFFFF) >> 8);
        for (int lane = 0; lane < kLanes; ++lane) {
            const int16_t* rows[kRing];
            for (int k = 0; k < kRing; ++k)
                rows[k] = slot(lane, std::clamp(b - 1 + k, 0, r.source_height - 1));
            cubic_rows_byte_lane(rows, destination.get(), width, lane, w);
        }
        if (const uint16_t result = deliver_row(r, destination.get()); result != kResampleDone)
            return result;
    }
    return kResampleDone;
}
