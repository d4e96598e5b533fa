#include "raster/resample_rows.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <utility>

#include "platform/okt_fixmath.h"
#include "raster/resample_support.h"
#include "raster/row_buffer.h"

namespace {

uint16_t resample_copy(const ResampleRequest& r)
{
    RowBuffer<uint32_t> row(r.source_width);
    if (!row)
        return kResampleFailed;
    for (int32_t y = 0; y < r.source_height; ++y) {
        r.source(r.source_context, row.get());
        if (const uint16_t result = deliver_row(r, row.get()); result != kResampleDone)
            return result;
    }
    return kResampleDone;
}

// ---- Shrinking: area averaging ---------------------------------------------

constexpr int kLanes = 4;

// The rows of one byte lane during a shrink. The values are bytes, their sums
// over the source rows that one destination row covers and the fractions
// carried between destination rows. They are kept in 32 bits: a lane holds
// up to 255 for every source row summed, which would wrap 16 bits as soon as
// more than 128 source rows fall into one destination row.
using LaneValue = int32_t;

// Horizontal area average of one byte lane of a padded source row into
// `out` (destination width values). hs is the 16.16 step source/destination,
// hk the scale destination/source (below 1.0, so its low 16 bits).
void shrink_row_byte_lane(const uint32_t* source, int32_t source_width, int lane, LaneValue* out,
                          int32_t width, int32_t hs, int32_t hk)
{
    if (width == source_width) {
        for (int32_t x = 0; x < width; ++x)
            out[x] = LaneValue(byte_lane(source[x], lane));
        return;
    }
    int64_t p = 0;
    int64_t current = 0;
    for (int32_t x = 0; x < width; ++x) {
        const int64_t e = p + hs;
        const int64_t k = e >> 16;
        int64_t value;
        if (k == current) {
            value = int64_t(byte_lane(source[current], lane)) << 16;
        } else {
            // The first source element counts 65535 parts, not 65536, as it always has.
            int64_t sum = int64_t(byte_lane(source[current], lane)) * (65535 - (p & 0xFFFF));
            for (int64_t i = current + 1; i < k; ++i)
                sum += int64_t(byte_lane(source[i], lane)) << 16;
            sum += int64_t(byte_lane(source[k], lane)) * (e & 0xFFFF);
            value = ((sum + 0x8000) >> 16) * hk;
        }
        out[x] = LaneValue((value + 0x8000) >> 16);
        p = e;
        current = k;
    }
}

// Horizontal area average of one 10-bit channel (at bit `shift`) of a
// padded source row, with 12-bit fractions: the first element weighs
// 4095 - (p & 0xFFFF) >> 4, whole elements 4096, the last (e & 0xFFFF) >> 4.
void shrink_row_short(const uint32_t* source, int32_t source_width, int shift, LaneValue* out, int32_t width,
                      int32_t hs, int32_t hk)
{
    const auto at = [&](int64_t i) { return int64_t((source[i] >> shift) & 0x3FF); };
    if (width == source_width) {
        for (int32_t x = 0; x < width; ++x)
            out[x] = LaneValue(at(x));
        return;
    }
    int64_t p = 0;
    int64_t current = 0;
    for (int32_t x = 0; x < width; ++x) {
        const int64_t e = p + hs;
        const int64_t k = e >> 16;
        if (k == current) {
            out[x] = LaneValue(at(current));
        } else {
            int64_t sum = at(current) * (4095 - ((p & 0xFFFF) >> 4));
            for (int64_t i = current + 1; i < k; ++i)
                sum += at(i) << 12;
            sum += at(k) * ((e & 0xFFFF) >> 4);
            sum = (sum + 2048) >> 12;
            out[x] = LaneValue(((hk >> 4) * sum + 2048) >> 12);
        }
        p = e;
        current = k;
    }
}

void add_row_short(LaneValue* accumulator, const LaneValue* row, int32_t width)
{
    for (int32_t x = 0; x < width; ++x)
        accumulator[x] += row[x];
}

// Moves the share f (16.16 fraction) of each current value into the
// accumulator; the rest stays for the next destination row.
void carry_fraction_short(LaneValue* accumulator, LaneValue* current, int32_t width, int32_t f)
{
    for (int32_t x = 0; x < width; ++x) {
        const LaneValue part = LaneValue((int64_t(f) * current[x]) >> 16);
        accumulator[x] += part;
        current[x] -= part;
    }
}

// Scales the accumulated lane by vk (16.16, below 1.0) into byte `lane` of
// each destination pixel; the other bytes are kept.
void store_byte_lane_scaled(const LaneValue* accumulator, uint32_t* destination, int32_t width, int lane,
                            int32_t vk)
{
    const int shift = 8 * lane;
    for (int32_t x = 0; x < width; ++x) {
        const int64_t scaled = int64_t(vk) * accumulator[x];
        const uint32_t byte = scaled < 0xFF8000 ? uint32_t((scaled + 0x8000) >> 16) : 255u;
        destination[x] = (destination[x] & ~(0xFFu << shift)) | byte << shift;
    }
}

// Scales the accumulated channel by vk (16.16, below 1.0) into the 10-bit
// channel at bit `shift` of each destination element, at most 1023.
void store_channel10_scaled(const LaneValue* accumulator, uint32_t* destination, int32_t width, int shift,
                            int32_t vk)
{
    for (int32_t x = 0; x < width; ++x) {
        const int64_t value = std::clamp<int64_t>((int64_t(vk) * accumulator[x] + 0x8000) >> 16, 0, 1023);
        destination[x] = (destination[x] & ~(0x3FFu << shift)) | uint32_t(value) << shift;
    }
}

// The shrink's row buffers, each checked once when made.
struct ShrinkRows {
    explicit ShrinkRows(const ResampleRequest& r)
        : source(r.source_width + 1), destination(r.destination_width),
          lanes(int32_t(std::size_t(r.destination_width) * 2 * kLanes))
    {
    }
    bool ok() const { return source && destination && lanes; }

    RowBuffer<uint32_t> source;
    RowBuffer<uint32_t> destination;
    RowBuffer<LaneValue> lanes; // per lane: a current row, then an accumulator row
};

// Area averaging of each channel of a fixed-point element type: bytes with
// 16-bit fractions, 10-bit channels with 12-bit ones.
template <ChannelLayout L> uint16_t resample_shrink_channels(const ResampleRequest& r)
{
    ShrinkRows rows(r);
    if (!rows.ok())
        return kResampleFailed;
    // Bits outside the channels stay as the row was made: zero.
    std::fill_n(rows.destination.get(), r.destination_width, 0u);
    const int32_t width = r.destination_width;
    const int32_t hs = OktFixRatio(r.source_width, r.destination_width);
    const int32_t vs = OktFixRatio(r.source_height, r.destination_height);
    const int32_t hk = OktFixRatio(r.destination_width, r.source_width) & 0xFFFF;
    const int32_t vk = OktFixRatio(r.destination_height, r.source_height) & 0xFFFF;
    LaneValue* current[kLanes];
    LaneValue* accumulator[kLanes];
    for (int lane = 0; lane < kLanes; ++lane) {
        current[lane] = rows.lanes.get() + std::size_t(width) * (2 * lane);
        accumulator[lane] = current[lane] + width;
    }
    const auto average_source_row = [&] {
        for (int c = 0; c < L.count; ++c) {
            if constexpr (L.bits == 8)
                shrink_row_byte_lane(rows.source.get(), r.source_width, L.shift(c) / 8, current[c], width, hs,
                                     hk);
            else
                shrink_row_short(rows.source.get(), r.source_width, L.shift(c), current[c], width, hs, hk);
        }
    };

    read_padded_row(r, rows.source.get());
    average_source_row();
    int64_t y = 0;
    int32_t j = 0;
    for (int32_t i = 0; i < r.destination_height; ++i) {
        for (int c = 0; c < L.count; ++c)
            std::swap(current[c], accumulator[c]);
        y += vs;
        const int64_t last = y >> 16;
        while (j < last) {
            ++j;
            if (j < r.source_height)
                read_padded_row(r, rows.source.get());
            average_source_row();
            if (j == last)
                break;
            for (int c = 0; c < L.count; ++c)
                add_row_short(accumulator[c], current[c], width);
        }
        const int32_t f = int32_t(y & 0xFFFF);
        for (int c = 0; c < L.count; ++c) {
            carry_fraction_short(accumulator[c], current[c], width, f);
            if constexpr (L.bits == 8)
                store_byte_lane_scaled(accumulator[c], rows.destination.get(), width, L.shift(c) / 8, vk);
            else
                store_channel10_scaled(accumulator[c], rows.destination.get(), width, L.shift(c), vk);
        }
        if (const uint16_t result = deliver_row(r, rows.destination.get()); result != kResampleDone)
            return result;
    }
    return kResampleDone;
}

} // namespace

uint16_t resample_shrink_pixels(const ResampleRequest& r)
{
    return resample_shrink_channels<kPixelBytes>(r);
}

uint16_t resample_shrink_byte_lanes(const ResampleRequest& r)
{
    return resample_shrink_channels<kTopByte>(r);
}

uint16_t resample_shrink_packed10(const ResampleRequest& r)
{
    return resample_shrink_channels<kChannels10>(r);
}

// ---- Linear interpolation ---------------------------------------------------

namespace {

// a + ((b - a) x g) >> 16 with an arithmetic shift: a value between a and b.
int32_t lerp16(int32_t a, int32_t b, int32_t g)
{
    return a + int32_t((int64_t(b - a) * g) >> 16);
}

// One destination row between the padded source rows `first` and `second`:
// element j samples x = j x hs across, and w (16.16, up to 1.0) weighs the
// second row. Each channel of the layout alike; the other bits are zero.
template <ChannelLayout L>
void linear_row_pixels(const uint32_t* first, const uint32_t* second, uint32_t* out, int32_t width,
                       int32_t hs, int32_t w)
{
    constexpr uint32_t mask = (1u << L.bits) - 1;
    for (int32_t j = 0; j < width; ++j) {
        const int64_t x = int64_t(j) * hs;
        const int64_t b = x >> 16;
        const int32_t g = int32_t(x & 0xFFFF);
        uint32_t pixel = 0;
        for (int c = 0; c < L.count; ++c) {
            const int shift = L.first + c * L.bits;
            const auto channel = [&](uint32_t v) { return int32_t((v >> shift) & mask); };
            const int32_t top = lerp16(channel(first[b]), channel(first[b + 1]), g);
            const int32_t bottom = lerp16(channel(second[b]), channel(second[b + 1]), g);
            pixel |= uint32_t(lerp16(top, bottom, w)) << shift;
        }
        out[j] = pixel;
    }
}

// The same for integer or float values, in floating point with the
// fractions f / 65535; integers are truncated toward zero. A row weight of
// 1.0 (65536) stays 1.0, so the last source row is reproduced exactly.
template <class T>
void linear_row_values(const uint32_t* first, const uint32_t* second, uint32_t* out, int32_t width,
                       int32_t hs, int32_t w)
{
    const double v = std::min(w / 65535.0, 1.0);
    const auto at = [](const uint32_t* row, int64_t i) { return double(std::bit_cast<T>(row[i])); };
    for (int32_t j = 0; j < width; ++j) {
        const int64_t x = int64_t(j) * hs;
        const int64_t b = x >> 16;
        const double g = double(x & 0xFFFF) / 65535.0;
        const double top = at(first, b) + (at(first, b + 1) - at(first, b)) * g;
        const double bottom = at(second, b) + (at(second, b + 1) - at(second, b)) * g;
        out[j] = std::bit_cast<uint32_t>(T(top + (bottom - top) * v));
    }
}

using LinearRow = void (*)(const uint32_t*, const uint32_t*, uint32_t*, int32_t, int32_t, int32_t);

// Linear interpolation of any element type: reads the pairs of source rows
// in order and makes each destination row from its pair with `row`.
uint16_t resample_linear(const ResampleRequest& r, LinearRow row)
{
    RowBuffer<uint32_t> first(r.source_width + 1);
    RowBuffer<uint32_t> second(r.source_width + 1);
    RowBuffer<uint32_t> destination(r.destination_width);
    if (!first || !second || !destination)
        return kResampleFailed;
    // The first and last destination samples fall on the first and last source samples.
    const int32_t hs = OktFixRatio(int16_t(r.source_width - 1), int16_t(r.destination_width - 1));
    const int32_t vs = OktFixRatio(int16_t(r.source_height - 1), int16_t(r.destination_height - 1));
    uint32_t* upper = first.get();
    uint32_t* lower = second.get();
    int32_t last_read = -1; // the source row `lower` holds

    for (int32_t i = 0; i < r.destination_height; ++i) {
        const int64_t y = int64_t(i) * vs;
        int32_t w = 0;
        if (r.source_height == 1) {
            // A single source row serves as both rows of every pair.
            if (last_read < 0) {
                read_padded_row(r, lower);
                last_read = 0;
            }
            upper = lower;
        } else {
            const int32_t k = int32_t(std::min<int64_t>(y >> 16, r.source_height - 2));
            w = int32_t(y - int64_t(k) * 65536);
            while (last_read < k + 1) {
                std::swap(upper, lower);
                read_padded_row(r, lower);
                ++last_read;
            }
        }
        row(upper, lower, destination.get(), r.destination_width, hs, w);
        if (const uint16_t result = deliver_row(r, destination.get()); result != kResampleDone)
            return result;
    }
    return kResampleDone;
}

} // namespace

uint16_t resample_linear_pixels(const ResampleRequest& r)
{
    return resample_linear(r, linear_row_pixels<kPixelBytes>);
}

uint16_t resample_linear_byte_lanes(const ResampleRequest& r)
{
    return resample_linear(r, linear_row_pixels<kTopByte>);
}

uint16_t resample_linear_packed10(const ResampleRequest& r)
{
    return resample_linear(r, linear_row_pixels<kChannels10>);
}

uint16_t resample_linear_int(const ResampleRequest& r)
{
    return resample_linear(r, linear_row_values<int32_t>);
}

uint16_t resample_linear_float(const ResampleRequest& r)
{
    return resample_linear(r, linear_row_values<float>);
}

uint16_t resample_rows(const ResampleRequest& r)
{
    if (r.source_height < 1 || r.source_width < 1 || r.destination_height < 1 || r.destination_width < 1 ||
        r.source == nullptr || r.sink == nullptr)
        return kResampleFailed;
    if (r.source_height == r.destination_height && r.source_width == r.destination_width)
        return resample_copy(r);
    // The members of each element type: shrinking, cubic, linear.
    using Member = uint16_t (*)(const ResampleRequest&);
    struct Members {
        int16_t type;
        Member shrink, cubic, linear;
    };
    static constexpr Members kMembers[] = {
        {kResamplePackedPixels, resample_shrink_pixels, resample_cubic_pixels, resample_linear_pixels},
        {kResampleIntegers, resample_shrink_int, resample_cubic_int, resample_linear_int},
        {kResampleFloats, resample_shrink_float, resample_cubic_float, resample_linear_float},
        {kResampleTopByte, resample_shrink_byte_lanes, resample_cubic_byte_lanes, resample_linear_byte_lanes},
        {kResamplePacked10, resample_shrink_packed10, resample_cubic_packed10, resample_linear_packed10},
    };
    const bool shrink = r.destination_height < r.source_height && r.destination_width <= r.source_width;
    for (const Members& m : kMembers)
        if (m.type == r.element_type)
            return (shrink ? m.shrink : r.cubic != 0 ? m.cubic : m.linear)(r);
    return kResampleFailed;
}
