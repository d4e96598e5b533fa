// layers/fill_engine_internal.h: what the fill engine's units share.
#pragma once
#include <cstdint>

#include "layers/fill_engine.h"

#include <cstddef>

struct TileGrid;

namespace fill_engine_detail {

// fill_limit cut to the target's rectangle: the flood fills never leave it.
OktRect effective_limit();
// True when the target is a layer (not the document's canvas).
bool target_is_layer();
// The channel's 8-bit plane and the offset from target to plane positions
// (a layer mask covers its own rectangle of the picture); null plane when
// the channel holds none.
TileGrid* channel_plane(int16_t* dh, int16_t* dv);

// A target pixel as the tests see it: on a layer through the conversion
// modes, on the canvas as stored (no channel).
uint32_t convert_target_pixel(uint32_t pixel);

// Converted target rows for the flood fills: a few rows across the effective
// limit, each read once with the tile rows and converted as fill_read_pixel
// converts (mode 3 keeps them raw), so that a test costs a lookup instead of
// a tile access. Begin reads the settings of the fill; the target must not
// change until end. Without memory for the rows the fills test pixel by pixel.
void begin_row_reads();
void end_row_reads();
bool row_reads_ready();
// Row y's values, element 0 at the limit's left column; valid until another
// row is asked for.
const uint32_t* cached_row_values(int16_t y);
int16_t cached_row_left();
// fill_test_pixel through the rows (same answer).
bool row_test_pixel(int16_t x, int16_t y);

// The value tests of the modes, on a value read as the mode reads it.
struct ExactColorTest {
    uint32_t seed;
    bool operator()(uint32_t p) const { return (p & 0xFFFFFFu) == seed; }
};
struct ExactValueTest {
    uint32_t seed;
    bool operator()(uint32_t p) const { return p == seed; }
};
struct ColorCubeTest {
    bool operator()(uint32_t p) const;
};
struct NeverTest {
    bool operator()(uint32_t) const { return false; }
};
struct MaskThresholdTest {
    int32_t threshold;
    bool operator()(uint32_t p) const { return int32_t(p >> 24) > threshold; }
};
struct ColorDistanceTest {
    uint32_t seed;
    int32_t threshold;
    bool operator()(uint32_t p) const
    {
        const auto channel = [](uint32_t a, uint32_t b, int shift) {
            const int32_t d = int32_t((a >> shift) & 0xFF) - int32_t((b >> shift) & 0xFF);
            return d < 0 ? -d : d;
        };
        return (channel(p, seed, 16) + channel(p, seed, 8) + channel(p, seed, 0)) / 3 <= threshold;
    }
};
struct MaskDistanceTest {
    uint32_t seed;
    int32_t threshold;
    bool operator()(uint32_t p) const
    {
        const int32_t d = int32_t(p >> 24) - int32_t(seed >> 24);
        return (d < 0 ? -d : d) <= threshold;
    }
};

// Calls f with the value test of fill_state's mode and settings.
template <class F> void with_value_test(F f)
{
    const bool channel = fill_state.channel_target != 0 && fill_state.channel != nullptr;
    switch (fill_state.test_mode) {
    case kFillTestExact:
        if (channel)
            f(ExactValueTest{fill_state.seed_color | fill_state.seed_mask_byte});
        else
            f(ExactColorTest{fill_state.seed_color});
        return;
    case kFillTestColorCube:
        if (channel)
            f(NeverTest{});
        else
            f(ColorCubeTest{});
        return;
    case kFillTestMaskThreshold:
        f(MaskThresholdTest{fill_state.mask_threshold});
        return;
    case kFillTestDistance:
        if (channel)
            f(MaskDistanceTest{fill_state.seed_mask_byte, fill_state.fill_threshold});
        else
            f(ColorDistanceTest{fill_state.seed_color, fill_state.fill_threshold});
        return;
    default:
        f(NeverTest{});
        return;
    }
}

// A row's tests through the row cache: at_row once per row, then test(x)
// for columns of the limit (false for a marked pixel).
template <class Test> struct CachedRowScanner {
    Test value_test;
    const uint32_t* values = nullptr;
    const uint8_t* marks = nullptr;
    int16_t left = 0;

    void at_row(int16_t y)
    {
        values = cached_row_values(y);
        left = cached_row_left();
        marks = fill_state.fill_mask + size_t(y) * size_t(fill_state.fill_mask_row_bytes);
    }
    bool test(int16_t x) const
    {
        return !(marks[x >> 3] & (0x80u >> (x & 7))) && value_test(values[x - left]);
    }
    // The first column of [from, to] whose test passes, or to + 1.
    int32_t skip(int32_t from, int32_t to) const
    {
        const uint32_t* row = values;
        const uint8_t* bits = marks;
        const int32_t l = left;
        const Test t = value_test;
        int32_t x = from;
        while (x <= to && ((bits[x >> 3] & (0x80u >> (x & 7))) || !t(row[x - l])))
            ++x;
        return x;
    }
};

// The same pixel by pixel, when the rows could not be had.
struct PixelScanner {
    int16_t y = 0;
    void at_row(int16_t row) { y = row; }
    bool test(int16_t x) const;
    int32_t skip(int32_t from, int32_t to) const
    {
        while (from <= to && !test(int16_t(from)))
            ++from;
        return from;
    }
};

// Calls f with the scanner of the fill about to run.
template <class F> void with_row_scanner(F f)
{
    if (!row_reads_ready()) {
        f(PixelScanner{});
        return;
    }
    with_value_test([&](auto value_test) { f(CachedRowScanner<decltype(value_test)>{value_test}); });
}

// Sets the bits [first, last] of row y and widens fill_bounds over them.
void mark_run(int16_t first, int16_t last, int16_t y);

// The next run of set bits of mask row y from column x up to right - 1:
// false when none is left.
bool next_marked_run(int16_t y, int16_t x, int16_t right, int16_t* first, int16_t* last);

} // namespace fill_engine_detail
