// raster/dither_tables.h: the dither noise of the colour mixes.
//
// A dithered mix (pixel_colour.h) rounds at a threshold taken from a ring of
// 191 random values instead of at the midpoint, so that slow gradual mixes do
// not band. Three rings hold the same 191 values in three forms:
//   g_dither_table        one signed 32-bit value n per entry, 5461..27306
//                         (1/6 to 5/6 of 32768): the scalar formula's threshold;
//   g_dither_table_x4     8 bytes per entry, n >> 9 (10..53) in four 16-bit
//                         lanes: the vector formula's, one entry per pixel;
//   g_dither_table_pairs  16 bytes per entry, two consecutive values >> 9, four
//                         lanes each, the first value in lanes 0-3: mixes of two
//                         pixels at once. Entries 0..94 hold the values (0, 1),
//                         (2, 3) ... (188, 189), entry 95 holds (190, 0) and
//                         entries 96..190 hold (1, 2) ... (189, 190), so that
//                         walking the ring yields the noise sequence twice over.
// Each ring has its own cursor. A mix takes the entry under its ring's cursor
// and moves the cursor on by one; after entry 190 it starts again at entry 0.
// The cursors run for the whole program, so the noise a mix receives depends
// on every dithered mix made before it.
//
// The rings are static storage: before dither_tables_init they hold zeros (no
// dither: every mix rounds down) but are safe to use.
// User-interface thread only: nothing here is guarded.
//
// Row kernels (the row blenders' AVX2 loops) read the noise in bulk. Behind its
// 191 entries each ring repeats its first 15, so from any cursor the 16
// entries cursor[0] .. cursor[15] are the next 16 that per-pixel mixes would
// take, without a wrap test. A kernel gives the results of per-pixel calls
// when it
//   - uses the ring the per-pixel mix would use (g_dither_table while
//     g_mmx_available is 0, g_dither_table_x4 while it is 1);
//   - gives the k-th mix it makes the entry cursor[k], counting only the pixels
//     that the per-pixel code mixes (a pixel it leaves alone takes no entry);
//   - takes at most kDitherWindow entries before advance(count taken).
#pragma once
#include <cstdint>

constexpr int32_t kDitherEntries = 191;
// Entries readable from any cursor: the ring's own and the repeated ones.
constexpr int32_t kDitherWindow = 16;

// One noise value, shifted right by 9, in four 16-bit lanes.
struct DitherLanes4 {
    uint16_t lane[4];
};
// Two consecutive noise values, each shifted right by 9, four lanes apiece.
struct DitherLanes8 {
    uint16_t lane[8];
};
static_assert(sizeof(DitherLanes4) == 8 && sizeof(DitherLanes8) == 16, "documented entry sizes");

template <class Entry> struct DitherRing {
    Entry* base;   // kDitherEntries entries, then the first kDitherWindow - 1 again
    Entry* cursor; // the next entry a mix takes: base .. end - 1
    Entry* end;    // base + kDitherEntries

    // The entry under the cursor; the cursor moves on by one.
    Entry next()
    {
        const Entry entry = *cursor;
        if (++cursor == end)
            cursor = base;
        return entry;
    }
    // The cursor as an entry index, 0..190.
    int32_t position() const { return int32_t(cursor - base); }
    // Moves the cursor on by `count` entries (0 .. 2^30), wrapping as `next` does.
    void advance(int32_t count) { cursor = base + (position() + count) % kDitherEntries; }
};

extern DitherRing<int32_t> g_dither_table;
extern DitherRing<DitherLanes4> g_dither_table_x4;
extern DitherRing<DitherLanes8> g_dither_table_pairs;

// Builds the noise once at start: 191 values drawn from the program's random
// generator (random_word), uniform on 5461..27306, laid into the three rings
// with every cursor at entry 0. The rings cannot fail to be made here (they
// are static storage), so it reports true; start-up stops on false.
[[nodiscard]] bool dither_tables_init();

// Lays `values` (kDitherEntries noise values, each 5461..27306) into the three
// rings and puts every cursor at entry 0. dither_tables_init draws the values;
// tests pin them to check exact results.
void dither_tables_fill(const int32_t* values);
