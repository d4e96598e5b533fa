// The dither noise: how it is drawn, the three rings' layouts, and the cursor
// rules that per-pixel mixes and row kernels share.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "raster/dither_tables.h"
#include "tests/raster/pinned_noise.h"
#include "toolkit/random.h"

namespace {

// Each test starts from the noise of a known seed of the shared generator.
class DitherTables : public testing::Test {
  protected:
    // A copy of the ring's own entries, without the repeated head that follows them. Being a copy,
    // it stays valid as a reference when a test moves cursors or refills the tables.
    static std::vector<int32_t> values()
    {
        return std::vector<int32_t>(g_dither_table.base, g_dither_table.base + kDitherEntries);
    }

    SeededNoise seeded_{12345};
};

TEST_F(DitherTables, ValuesAreTheAcceptedLowWordsOfTheSharedGenerator)
{
    // Each value is the next random word whose low 15 bits are at most 21845,
    // plus 5461: uniform on 1/6 .. 5/6 of 32768.
    g_randomState = 12345;
    std::vector<int32_t> want;
    int draws = 0;
    // Words above the limit are thrown away, not folded back, which keeps the accepted values
    // uniform. About two in three pass (21846 of 32768), so 191 entries take some 286 draws.
    while (want.size() < size_t(kDitherEntries)) {
        const int32_t low = random_word() & 0x7FFF;
        ++draws;
        if (low <= 21845)
            want.push_back(low + 5461);
    }
    // Kept to show that filling the tables uses up exactly as many words as this loop, rejected
    // ones included; other users of the shared generator see a different sequence if that number
    // changes.
    const int32_t stateAfter = g_randomState;
    EXPECT_GT(draws, kDitherEntries) << "the seed should make some words be drawn again";

    g_randomState = 12345;
    ASSERT_TRUE(dither_tables_init());
    EXPECT_EQ(values(), want);
    EXPECT_EQ(g_randomState, stateAfter);
    for (int32_t v : want) {
        EXPECT_GE(v, 5461);
        EXPECT_LE(v, 27306);
    }
}

TEST_F(DitherTables, RingsHaveTheDocumentedShapes)
{
    // end marks the last real entry, not the end of the storage: copies of the first entries
    // follow it.
    EXPECT_EQ(g_dither_table.end - g_dither_table.base, kDitherEntries);
    EXPECT_EQ(g_dither_table_x4.end - g_dither_table_x4.base, kDitherEntries);
    EXPECT_EQ(g_dither_table_pairs.end - g_dither_table_pairs.base, kDitherEntries);
    // Four 16-bit lanes make 8 bytes and eight make 16, so with an aligned base every entry starts
    // on a multiple of its own size.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(g_dither_table_x4.base) % 8, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(g_dither_table_pairs.base) % 16, 0u);
    EXPECT_EQ(g_dither_table.cursor, g_dither_table.base);
    EXPECT_EQ(g_dither_table_x4.cursor, g_dither_table_x4.base);
    EXPECT_EQ(g_dither_table_pairs.cursor, g_dither_table_pairs.base);
}

TEST_F(DitherTables, FourLaneRingHoldsEachValueShiftedBy9)
{
    const std::vector<int32_t> v = values();
    // The shift takes 5461..27306 down to 10..53, and all four lanes carry the same value, so one
    // pixel's channels share their noise.
    for (int32_t i = 0; i < kDitherEntries; ++i)
        for (uint16_t lane : g_dither_table_x4.base[i].lane)
            ASSERT_EQ(lane, v[size_t(i)] >> 9) << "entry " << i;
}

TEST_F(DitherTables, PairsRingHoldsEvenPairsThenOddPairs)
{
    const std::vector<int32_t> v = values();
    // Entries 0..94: (0, 1) .. (188, 189); 95: (190, 0); 96..190: (1, 2) .. (189, 190).
    for (int32_t k = 0; k < kDitherEntries; ++k) {
        // 191 is odd, so pairing from 0 leaves entry 190 over. It pairs with 0 at k = 95, and the
        // second lap starts at 1: k = 96 gives (1, 2) and k = 190 gives (189, 190).
        const int32_t first = k <= 95 ? 2 * k : 2 * (k - 96) + 1;
        const int32_t second = k == 95 ? 0 : first + 1;
        const DitherLanes8& e = g_dither_table_pairs.base[k];
        // The lower four lanes serve the first pixel of the pair and the upper four the second.
        for (int lane = 0; lane < 4; ++lane) {
            ASSERT_EQ(e.lane[lane], v[size_t(first)] >> 9) << "entry " << k;
            ASSERT_EQ(e.lane[4 + lane], v[size_t(second)] >> 9) << "entry " << k;
        }
    }
    // So walking the ring gives the noise sequence twice over.
    std::vector<int32_t> walked;
    // One lane from each half is enough, as the check above showed the lanes within a half to be
    // equal.
    for (int32_t k = 0; k < kDitherEntries; ++k) {
        walked.push_back(g_dither_table_pairs.base[k].lane[0]);
        walked.push_back(g_dither_table_pairs.base[k].lane[4]);
    }
    for (size_t i = 0; i < walked.size(); ++i)
        ASSERT_EQ(walked[i], v[i % size_t(kDitherEntries)] >> 9) << i;
}

TEST_F(DitherTables, CursorsWrapAfterTheLastEntry)
{
    const std::vector<int32_t> v = values();
    // Two entries before the end, so the second next() has to bring the cursor back to base
    // itself, not leave it at end.
    g_dither_table.cursor = g_dither_table.base + 189;
    EXPECT_EQ(g_dither_table.next(), v[189]);
    EXPECT_EQ(g_dither_table.next(), v[190]);
    EXPECT_EQ(g_dither_table.cursor, g_dither_table.base);
    EXPECT_EQ(g_dither_table.next(), v[0]);
    EXPECT_EQ(g_dither_table.position(), 1);
}

TEST_F(DitherTables, AdvanceEqualsTakingEntriesOneByOne)
{
    // 500 is two laps of 191 and 118 more, so advance has to handle several wraps, not just one;
    // 190 and 191 lie either side of a full lap, and a start of 190 wraps on the first entry.
    for (int32_t start : {0, 100, 190})
        for (int32_t count : {0, 1, 15, 16, 190, 191, 500}) {
            g_dither_table_x4.cursor = g_dither_table_x4.base + start;
            for (int32_t i = 0; i < count; ++i)
                g_dither_table_x4.next();
            const int32_t stepped = g_dither_table_x4.position();
            g_dither_table_x4.cursor = g_dither_table_x4.base + start;
            g_dither_table_x4.advance(count);
            EXPECT_EQ(g_dither_table_x4.position(), stepped) << start << " + " << count;
        }
}

// What row kernels rely on: from any cursor, the 16 entries from there are the
// next 16 that per-pixel mixes would take.
template <class Entry> void expect_window_matches_next(DitherRing<Entry>& ring)
{
    // From start 176 on, the 16-entry window runs past end and reads the copies of the head. The
    // last start, 190, needs 15 of them, so a wider window would need more copies.
    for (int32_t start = 0; start < kDitherEntries; ++start) {
        ring.cursor = ring.base + start;
        const Entry* window = ring.cursor;
        // The window is read straight on through memory while next() wraps the cursor; the bytes
        // agree only as long as the copies after end match the head.
        for (int32_t k = 0; k < kDitherWindow; ++k) {
            const Entry taken = ring.next();
            ASSERT_EQ(std::memcmp(&window[k], &taken, sizeof(Entry)), 0) << "start " << start << " + " << k;
        }
    }
}

TEST_F(DitherTables, SixteenEntriesFromAnyCursorAreTheNextSixteen)
{
    expect_window_matches_next(g_dither_table);
    expect_window_matches_next(g_dither_table_x4);
    expect_window_matches_next(g_dither_table_pairs);
}

TEST_F(DitherTables, FillingPinsTheValuesAndRewindsTheCursors)
{
    // Moves every cursor off its base by a different amount, so that a fill which forgets to
    // rewind one of them is noticed.
    g_dither_table.advance(7);
    g_dither_table_x4.advance(8);
    g_dither_table_pairs.advance(9);
    // Only the first and last entries differ from the rest, which makes the wrapping pair easy to
    // tell: 5461 >> 9 = 10, 27306 >> 9 = 53, and 16384 >> 9 = 32 elsewhere.
    std::vector<int32_t> pinned(kDitherEntries, 16384);
    pinned[0] = 5461;
    pinned[190] = 27306;
    dither_tables_fill(pinned.data());
    EXPECT_EQ(values(), pinned);
    EXPECT_EQ(g_dither_table.position(), 0);
    EXPECT_EQ(g_dither_table_x4.position(), 0);
    EXPECT_EQ(g_dither_table_pairs.position(), 0);
    EXPECT_EQ(g_dither_table_x4.base[0].lane[3], 10);
    EXPECT_EQ(g_dither_table_x4.base[190].lane[0], 53);
    EXPECT_EQ(g_dither_table_pairs.base[95].lane[0], 53); // (190, 0)
    EXPECT_EQ(g_dither_table_pairs.base[95].lane[7], 10);
    // A fill must renew the copies after end too, or windows near the end would mix old noise with
    // new.
    EXPECT_EQ(g_dither_table.base[kDitherEntries], 5461); // the repeated head
}

} // namespace
