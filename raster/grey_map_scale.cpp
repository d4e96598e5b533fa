/*
 * Resizes a wrapping 8-bit map with a separable cubic filter: each source row needed is first
 * filtered horizontally to the new width, then four such rows are combined into each output row.
 * The horizontal results sit in a four-row ring tagged by source row, so neighbouring output rows
 * can reuse them. Sizes and header are checked before any allocation.
 */
#include "raster/grey_map_scale.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "platform/okt_fixmath.h"
#include "platform/okt_memory.h"
#include "raster/cubic_tables.h"
#include "raster/row_buffer.h"
#include "raster/tile_store.h"
#include "shell/alerts.h"

namespace {

constexpr int kGreyMapRing = 4;
constexpr int16_t kAlertNoMemory = 11;

// Copies bytes instead of casting the pointer, because a field may be unaligned: offset 18 is not
// a multiple of four.
template <class T> T read_field(const char* block, int offset)
{
    T value;
    std::memcpy(&value, block + offset, sizeof value);
    return value;
}

template <class T> void write_field(char* block, int offset, T value)
{
    std::memcpy(block + offset, &value, sizeof value);
}

// Horizontal cubic of a wrapped row (the last byte before the first, the
// first two after the last) into values 32 times the byte.
void grey_map_cubic_row(const uint8_t* wrapped, int32_t* out, int32_t width, int32_t hs,
                        const int16_t* weights)
{
    int64_t p = 0;
    for (int32_t j = 0; j < width; ++j, p += hs) {
        // The extra byte in front shifts the row by one, so for source column c the four taps are
        // columns c - 1 to c + 2.
        const uint8_t* s = wrapped + (p >> 16);
        const int16_t* w = weights + 4 * ((p >> 8) & 255);
        out[j] = (w[0] * s[0] + w[1] * s[1] + w[2] * s[2] + w[3] * s[3]) >> 8;
    }
}

// Vertical cubic of four horizontal rows into bytes, clamped to 0..255.
void grey_map_cubic_rows(const int32_t* const rows[kGreyMapRing], uint8_t* out, int32_t width,
                         const int16_t* w)
{
    for (int32_t x = 0; x < width; ++x) {
        // A set of weights sums to 8192, so this second pass brings the total to 2^18 times the
        // byte, and 0x20000 is half of that, for rounding. A flat area of 200 gives 6400 per row,
        // then 52428800, and 200 again.
        const int32_t t =
            w[0] * rows[0][x] + w[1] * rows[1][x] + w[2] * rows[2][x] + w[3] * rows[3][x] + 0x20000;
        out[x] = uint8_t(t < 0 ? 0 : std::min(t >> 18, 255));
    }
}

} // namespace

OktHandle grey_map_scale(OktHandle map, int32_t scale)
{
    const int32_t size = OktGetHandleSize(map);
    if (size < kGreyMapHeader || *map == nullptr)
        return nullptr;
    const int32_t width = read_field<int16_t>(*map, 2);
    const int32_t height = read_field<int16_t>(*map, 4);
    const int32_t offset = read_field<int32_t>(*map, 18);
    // The header comes from files and libraries: its rows must lie inside the handle.
    if (width < 1 || height < 1 || offset < kGreyMapHeader ||
        int64_t(offset) + int64_t(width) * height > int64_t(size))
        return nullptr;
    // Rounds to nearest: scale 0x8000 on a width of 5 gives (163840 + 32768) >> 16 = 3. A scale of
    // zero or less comes out below 1 and is refused.
    const int64_t new_width = (int64_t(scale) * width + 0x8000) >> 16;
    const int64_t new_height = (int64_t(scale) * height + 0x8000) >> 16;
    if (new_width == width && new_height == height)
        return nullptr;
    if (new_width < 1 || new_height < 1 || new_width > INT16_MAX || new_height > INT16_MAX)
        return nullptr;
    if (!cubic_table16_init())
        return nullptr;

    // The shortfall against free memory: for a 100 by 100 result, 100 * (100 + 300) + 32022 =
    // 72022 less what is free. Zero or less leaves the tile cache alone.
    const int64_t need =
        new_height * (new_width + (new_width > 200 ? new_width + 100 : 300)) - OktFreeMem() + 32022;
    if (need > 0) {
        if (tile_cache_spare_bytes() < need) {
            alert_message(kAlertNoMemory);
            return nullptr;
        }
        tile_cache_release(int32_t(need));
    }
    RowBuffer<uint8_t> wrapped(width + 3);
    RowBuffer<int32_t> ring(int32_t(new_width * kGreyMapRing));
    if (!wrapped || !ring)
        return nullptr;
    OktHandle result = OktNewHandle(int32_t(new_height * new_width + kGreyMapHeader));
    if (result == nullptr)
        return nullptr;
    char* block = *result;
    std::memset(block, 0, kGreyMapHeader);
    write_field(block, 2, int16_t(new_width));
    write_field(block, 4, int16_t(new_height));
    write_field(block, 18, kGreyMapHeader);

    const int16_t* weights = cubic_table16();
    const int32_t hs = OktFixRatio(int16_t(width), int16_t(new_width));
    const int32_t vs = OktFixRatio(int16_t(height), int16_t(new_height));
    // Taken from the handle only after the cache release and the allocations above, so it does not
    // rely on the block staying in place across them.
    const auto* pixels = reinterpret_cast<const uint8_t*>(*map) + offset;
    // The ring holds four source rows' horizontal results, each tagged with its row.
    int32_t tags[kGreyMapRing] = {-1, -1, -1, -1};
    // Returns the filtered row n, computing it only when no slot is tagged with it. The slot
    // replaced is one whose row is not wanted, so pointers already collected for this output row
    // stay valid. Such a slot exists: n itself is not in the ring and no row is held twice, so at
    // most three slots hold wanted rows.
    const auto row_of = [&](int32_t n, const int32_t(&wanted)[kGreyMapRing]) -> const int32_t* {
        for (int k = 0; k < kGreyMapRing; ++k)
            if (tags[k] == n)
                return ring.get() + std::size_t(new_width) * k;
        int k = 0;
        while (std::find(std::begin(wanted), std::end(wanted), tags[k]) != std::end(wanted))
            ++k;
        const uint8_t* source = pixels + std::size_t(n) * width;
        wrapped.get()[0] = source[width - 1];
        std::memcpy(wrapped.get() + 1, source, std::size_t(width));
        wrapped.get()[width + 1] = source[0];
        // The modulo keeps a map one pixel wide inside its row: it reads source[0] again.
        wrapped.get()[width + 2] = source[1 % width];
        int32_t* out = ring.get() + std::size_t(new_width) * k;
        grey_map_cubic_row(wrapped.get(), out, int32_t(new_width), hs, weights);
        tags[k] = n;
        return out;
    };
    auto* out = reinterpret_cast<uint8_t*>(block + kGreyMapHeader);
    for (int32_t i = 0; i < new_height; ++i, out += new_width) {
        const int64_t y = int64_t(i) * vs;
        const int32_t b = int32_t(y >> 16);
        int32_t wanted[kGreyMapRing];
        // With height 3 and b = 0 the rows are 2, 0, 1, 2; adding height before the second modulo
        // turns the remainder -1 into 2.
        for (int k = 0; k < kGreyMapRing; ++k)
            wanted[k] = ((b - 1 + k) % height + height) % height; // the map repeats both ways
        const int32_t* rows[kGreyMapRing];
        for (int k = 0; k < kGreyMapRing; ++k)
            rows[k] = row_of(wanted[k], wanted);
        grey_map_cubic_rows(rows, out, int32_t(new_width), weights + 4 * ((y & 0xFFFF) >> 8));
    }
    return result;
}
