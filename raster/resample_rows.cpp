#include "raster/resample_rows.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <smmintrin.h>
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

// The values of a shrink's rows: channels, their sums over the source rows
// that one destination row covers and the fractions carried between
// destination rows. They are kept in 32 bits: a byte lane holds up to 255 for
// every source row summed, which would wrap 16 bits as soon as more than 128
// source rows fall into one destination row. A row holds the channels of
// each destination element side by side (element x's channel c at
// x x count + c).
using LaneValue = int32_t;

// Horizontal area average of the byte lanes of a layout of a padded source
// row into `out`, all lanes in one walk. hs is the 16.16 step
// source/destination, hk the scale destination/source (below 1.0, so its
// low 16 bits).
template <ChannelLayout L>
void shrink_row_byte_lane(const uint32_t* source, int32_t source_width, LaneValue* out, int32_t width,
                          int32_t hs, int32_t hk)
{
    constexpr int first_lane = L.first / 8;
    const auto lane_of = [](uint32_t pixel, int c) { return int64_t(byte_lane(pixel, first_lane + c)); };
    if (width == source_width) {
        for (int32_t x = 0; x < width; ++x)
            for (int c = 0; c < L.count; ++c)
                out[x * L.count + c] = LaneValue(lane_of(source[x], c));
        return;
    }
    int64_t p = 0;
    int64_t current = 0;
    for (int32_t x = 0; x < width; ++x, out += L.count) {
        const int64_t e = p + hs;
        const int64_t k = e >> 16;
        if (k == current) {
            for (int c = 0; c < L.count; ++c)
                out[c] = LaneValue(lane_of(source[current], c));
        } else {
            // The first source element counts 65535 parts, not 65536, as it always has.
            const int64_t head = 65535 - (p & 0xFFFF);
            const int64_t tail = e & 0xFFFF;
            int64_t whole[L.count] = {};
            for (int64_t i = current + 1; i < k; ++i)
                for (int c = 0; c < L.count; ++c)
                    whole[c] += lane_of(source[i], c);
            for (int c = 0; c < L.count; ++c) {
                const int64_t sum =
                    lane_of(source[current], c) * head + (whole[c] << 16) + lane_of(source[k], c) * tail;
                out[c] = LaneValue(((((sum + 0x8000) >> 16) * hk) + 0x8000) >> 16);
            }
        }
        p = e;
        current = k;
    }
}

// The same for all four bytes of packed pixels, the four lanes of an
// element in one SSE4.1 register. With fewer than 255 whole source pixels
// under one destination pixel (a step below 255.0) every sum and product
// stays below 2^32, so unsigned 32-bit lanes give the 64-bit results.
bool shrink_row_pixels_fast(const uint32_t* source, LaneValue* out, int32_t width, int32_t hs, int32_t hk)
{
    if (hs >= (255 << 16))
        return false;
    const auto pixel = [&](int64_t i) { return _mm_cvtepu8_epi32(_mm_cvtsi32_si128(int32_t(source[i]))); };
    const __m128i half = _mm_set1_epi32(0x8000);
    const __m128i scale = _mm_set1_epi32(hk);
    int64_t p = 0;
    int64_t current = 0;
    for (int32_t x = 0; x < width; ++x, out += 4) {
        const int64_t e = p + hs;
        const int64_t k = e >> 16;
        __m128i value;
        if (k == current) {
            value = pixel(current);
        } else {
            __m128i whole = _mm_setzero_si128();
            for (int64_t i = current + 1; i < k; ++i)
                whole = _mm_add_epi32(whole, pixel(i));
            const __m128i sum = _mm_add_epi32(
                _mm_add_epi32(_mm_mullo_epi32(pixel(current), _mm_set1_epi32(65535 - (p & 0xFFFF))),
                              _mm_slli_epi32(whole, 16)),
                _mm_mullo_epi32(pixel(k), _mm_set1_epi32(int32_t(e & 0xFFFF))));
            const __m128i s = _mm_srli_epi32(_mm_add_epi32(sum, half), 16);
            value = _mm_srli_epi32(_mm_add_epi32(_mm_mullo_epi32(s, scale), half), 16);
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), value);
        p = e;
        current = k;
    }
    return true;
}

// Horizontal area average of the 10-bit channels of a padded source row,
// with 12-bit fractions: the first element weighs 4095 - (p & 0xFFFF) >> 4,
// whole elements 4096, the last (e & 0xFFFF) >> 4.
template <ChannelLayout L>
void shrink_row_short(const uint32_t* source, int32_t source_width, LaneValue* out, int32_t width, int32_t hs,
                      int32_t hk)
{
    const auto at = [&](int64_t i, int c) { return int64_t((source[i] >> L.shift(c)) & L.mask()); };
    if (width == source_width) {
        for (int32_t x = 0; x < width; ++x)
            for (int c = 0; c < L.count; ++c)
                out[x * L.count + c] = LaneValue(at(x, c));
        return;
    }
    int64_t p = 0;
    int64_t current = 0;
    for (int32_t x = 0; x < width; ++x, out += L.count) {
        const int64_t e = p + hs;
        const int64_t k = e >> 16;
        for (int c = 0; c < L.count; ++c) {
            if (k == current) {
                out[c] = LaneValue(at(current, c));
                continue;
            }
            int64_t sum = at(current, c) * (4095 - ((p & 0xFFFF) >> 4));
            for (int64_t i = current + 1; i < k; ++i)
                sum += at(i, c) << 12;
            sum += at(k, c) * ((e & 0xFFFF) >> 4);
            sum = (sum + 2048) >> 12;
            out[c] = LaneValue(((hk >> 4) * sum + 2048) >> 12);
        }
        p = e;
        current = k;
    }
}

void add_row_short(LaneValue* accumulator, const LaneValue* row, int32_t count)
{
    for (int32_t x = 0; x < count; ++x)
        accumulator[x] += row[x];
}

// Moves the share f (16.16 fraction) of each current value into the
// accumulator; the rest stays for the next destination row.
void carry_fraction_short(LaneValue* accumulator, LaneValue* current, int32_t count, int32_t f)
{
    for (int32_t x = 0; x < count; ++x) {
        const LaneValue part = LaneValue((int64_t(f) * current[x]) >> 16);
        accumulator[x] += part;
        current[x] -= part;
    }
}

// Scales an accumulated byte by vk (16.16, below 1.0), at most 255.
uint32_t store_byte_lane_scaled(LaneValue accumulated, int32_t vk)
{
    const int64_t scaled = int64_t(vk) * accumulated;
    return scaled < 0xFF8000 ? uint32_t((scaled + 0x8000) >> 16) : 255u;
}

// Scales an accumulated 10-bit channel by vk (16.16, below 1.0), 0 to 1023.
uint32_t store_channel10_scaled(LaneValue accumulated, int32_t vk)
{
    return uint32_t(std::clamp<int64_t>((int64_t(vk) * accumulated + 0x8000) >> 16, 0, 1023));
}

// Each destination element from its accumulated channels; the bits outside
// the channels are zero.
template <ChannelLayout L>
void store_scaled(const LaneValue* accumulator, uint32_t* destination, int32_t width, int32_t vk)
{
    for (int32_t x = 0; x < width; ++x, accumulator += L.count) {
        uint32_t element = 0;
        for (int c = 0; c < L.count; ++c) {
            const uint32_t value = L.bits == 8 ? store_byte_lane_scaled(accumulator[c], vk)
                                               : store_channel10_scaled(accumulator[c], vk);
            element |= value << L.shift(c);
        }
        destination[x] = element;
    }
}

// The vertical steps of a packed-pixel shrink, four values a register. With
// fewer than 100 source rows under one destination row (a step below 100.0)
// a value stays below 255 x 101, so the fraction's and the scale's products
// fit signed 32 bits and the results are the 64-bit ones.
struct ShrinkPixelsFast {
    static bool applies(int32_t vs) { return vs < (100 << 16); }

    static void add_rows(LaneValue* accumulator, const LaneValue* row, int32_t count)
    {
        int32_t x = 0;
        for (; x + 4 <= count; x += 4)
            store(accumulator + x, _mm_add_epi32(load(accumulator + x), load(row + x)));
        add_row_short(accumulator + x, row + x, count - x);
    }
    static void carry_fraction(LaneValue* accumulator, LaneValue* current, int32_t count, int32_t f)
    {
        const __m128i fraction = _mm_set1_epi32(f);
        int32_t x = 0;
        for (; x + 4 <= count; x += 4) {
            const __m128i part = _mm_srai_epi32(_mm_mullo_epi32(fraction, load(current + x)), 16);
            store(accumulator + x, _mm_add_epi32(load(accumulator + x), part));
            store(current + x, _mm_sub_epi32(load(current + x), part));
        }
        carry_fraction_short(accumulator + x, current + x, count - x, f);
    }
    // min((vk x a + 0x8000) >> 16, 255) is the byte store's rule for a >= 0.
    static void store_pixels(const LaneValue* accumulator, uint32_t* destination, int32_t width, int32_t vk)
    {
        const __m128i scale = _mm_set1_epi32(vk);
        const __m128i half = _mm_set1_epi32(0x8000);
        const auto bytes = [&](const LaneValue* a) {
            return _mm_srai_epi32(_mm_add_epi32(_mm_mullo_epi32(load(a), scale), half), 16);
        };
        int32_t x = 0;
        for (; x + 4 <= width; x += 4) {
            const LaneValue* a = accumulator + 4 * x;
            const __m128i words = _mm_packus_epi16(_mm_packs_epi32(bytes(a), bytes(a + 4)),
                                                   _mm_packs_epi32(bytes(a + 8), bytes(a + 12)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + x), words);
        }
        store_scaled<kPixelBytes>(accumulator + 4 * x, destination + x, width - x, vk);
    }

  private:
    static __m128i load(const LaneValue* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }
    static void store(LaneValue* at, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(at), v); }
};

// The shrink's row buffers, each checked once when made.
struct ShrinkRows {
    ShrinkRows(const ResampleRequest& r, int channels)
        : source(r.source_width + 1), destination(r.destination_width),
          lanes(int32_t(std::size_t(r.destination_width) * 2 * std::size_t(channels)))
    {
    }
    bool ok() const { return source && destination && lanes; }

    RowBuffer<uint32_t> source;
    RowBuffer<uint32_t> destination;
    RowBuffer<LaneValue> lanes; // a current row, then an accumulator row
};

// Area averaging of each channel of a fixed-point element type: bytes with
// 16-bit fractions, 10-bit channels with 12-bit ones.
template <ChannelLayout L> uint16_t resample_shrink_channels(const ResampleRequest& r)
{
    ShrinkRows rows(r, L.count);
    if (!rows.ok())
        return kResampleFailed;
    const int32_t width = r.destination_width;
    const int32_t values = width * L.count;
    const int32_t hs = OktFixRatio(r.source_width, r.destination_width);
    const int32_t vs = OktFixRatio(r.source_height, r.destination_height);
    const int32_t hk = OktFixRatio(r.destination_width, r.source_width) & 0xFFFF;
    const int32_t vk = OktFixRatio(r.destination_height, r.source_height) & 0xFFFF;
    LaneValue* current = rows.lanes.get();
    LaneValue* accumulator = current + values;
    const auto average_source_row = [&] {
        const uint32_t* source = rows.source.get();
        if constexpr (L.bits != 8)
            shrink_row_short<L>(source, r.source_width, current, width, hs, hk);
        else if (L.count != 4 || width == r.source_width ||
                 !shrink_row_pixels_fast(source, current, width, hs, hk))
            shrink_row_byte_lane<L>(source, r.source_width, current, width, hs, hk);
    };

    constexpr bool kPixels = L.bits == 8 && L.count == 4;
    const bool fast_down = kPixels && ShrinkPixelsFast::applies(vs);

    read_padded_row(r, rows.source.get());
    average_source_row();
    int64_t y = 0;
    int32_t j = 0;
    for (int32_t i = 0; i < r.destination_height; ++i) {
        std::swap(current, accumulator);
        y += vs;
        const int64_t last = y >> 16;
        while (j < last) {
            ++j;
            if (j < r.source_height)
                read_padded_row(r, rows.source.get());
            average_source_row();
            if (j == last)
                break;
            if (fast_down)
                ShrinkPixelsFast::add_rows(accumulator, current, values);
            else
                add_row_short(accumulator, current, values);
        }
        const int32_t f = int32_t(y & 0xFFFF);
        if (fast_down) {
            ShrinkPixelsFast::carry_fraction(accumulator, current, values, f);
            ShrinkPixelsFast::store_pixels(accumulator, rows.destination.get(), width, vk);
        } else {
            carry_fraction_short(accumulator, current, values, f);
            store_scaled<L>(accumulator, rows.destination.get(), width, vk);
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
