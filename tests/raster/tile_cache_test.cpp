// The slot cache: sizing, replacement, paging out and back, lost tiles and
// giving memory back.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include <gtest/gtest.h>

#include "platform/okt_memory.h"
#include "platform/plat_scratch_file.h"
#include "raster/picture.h"
#include "raster/swap_file.h"
#include "raster/tile_cache_internal.h"
#include "raster/tile_rows.h"
#include "raster/tile_store.h"
#include "shell/alerts.h"
#include "shell/front_document.h"
#include "tests/raster/tile_store_fixture.h"

namespace {

// Starts `g` as a one-tile grid whose tile holds pattern `seed` and has been
// written to the swap file (`evict` also gives its slot back). The tile's
// handle, or null when a step failed.
TileSlotHandle written_pattern_tile(ScopedGrid& g, uint32_t seed, int16_t evict)
{
    if (!tile_grid_init(&g.grid, nullptr, 240, 240, 0, kElementPacked, 1, 0.0, 0.0))
        return nullptr;
    // Write access marks the slot dirty, which gives flush_tile something to store.
    const TileSlotHandle tile = tile_grid_get_tile(&g.grid, 0, 0, 1, 0);
    if (tile == nullptr)
        return nullptr;
    // The pattern also matters because its elements differ: a tile holding one value everywhere
    // would be flushed into a uniform cell and would never get the swap slot that the callers rely
    // on.
    write_pattern(slot_of(tile)->data, seed);
    // With `evict` set the handle returned here is only a sign of success, since the cell has
    // already let go of the slot. Such callers must get the tile again before they look at its
    // data.
    return flush_tile(tile, evict) ? tile : nullptr;
}

// One memory size in bytes with the slot maximum and the base count expected for it.
struct SizingCase {
    uint64_t physical;
    int16_t max, base;
};

// The maximum is physical / 230440 / 2, never under 8, and the base is half the maximum, also
// never under 8. For 15 slots' worth the half would be 7, so the base is raised to 8. The last two
// rows sit on either side of the int16_t limit: 32767 is still taken as it is, while 32768 gives
// 32255 and a base of 32255 / 2 = 16127.
TEST(TileSlotSizes, HalfOfPhysicalMemoryInSlots)
{
    const SizingCase cases[] = {
        {0, 8, 8},
        {230440ull * 2 * 8, 8, 8},
        {230440ull * 2 * 15, 15, 8},
        {230440ull * 2 * 40, 40, 20},
        {1073741824ull, 2329, 1164}, // 1073741824 / 230440 = 4659, / 2
        {230440ull * 2 * 32767, 32767, 16383},
        {230440ull * 2 * 32768, 32255, 16127}, // above 32767
    };
    for (const SizingCase& c : cases) {
        const TileSlotSizes sizes = tile_slot_sizes_for(c.physical);
        EXPECT_EQ(sizes.max, c.max) << c.physical;
        EXPECT_EQ(sizes.base, c.base) << c.physical;
    }
}

TEST_F(TileStoreTest, StartUpCommitsFifteenSlotsAndCountsThemInTheBudget)
{
    EXPECT_EQ(tile_cache_committed(), kFirstCommit);
    EXPECT_EQ(tile_cache_count_free(), kFirstCommit);
    EXPECT_EQ(tile_clock(), 1u);
    EXPECT_EQ(min_free_memory(), 300000);
    const int64_t live = OktLiveBytes();
    // The return value counts in accounting units, not in bytes really given back. That is why the
    // live byte count is compared with the size of a tile and only as a lower bound.
    EXPECT_EQ(tile_cache_release(kSlotAccountingSize), kSlotAccountingSize);
    EXPECT_GE(live - OktLiveBytes(), kTileBytes); // the decommitted slot left the budget
}

TEST_F(TileStoreTest, StartUpFailsWithAlert67WhenMemoryIsShort)
{
    // The fixture has already started a cache, so it has to be closed before start-up can be tried
    // under a budget. The live count is taken after closing so that it holds no slots.
    close_tile_cache();
    const int64_t live = OktLiveBytes();
    OktSetMemoryBudget(live + 1000);
    EXPECT_FALSE(init_tile_cache());
    ASSERT_FALSE(alert_log().empty());
    EXPECT_EQ(alert_log().back().index, kAlertTileCacheCannotStart);
    EXPECT_EQ(OktLiveBytes(), live); // nothing stays committed
    // The budget must be lifted before the cache is started again, or this start would fail in the
    // same way.
    OktSetMemoryBudget(0);
    ASSERT_TRUE(init_tile_cache());
}

TEST_F(TileStoreTest, StartUpGivesSlotsBackUntilTheFreeMemoryFloorIsMet)
{
    // The slot size is read while the fixture's cache is still running, before it is closed for
    // the measurement.
    const int64_t slot_bytes = g_tile_cache.slot_size;
    close_tile_cache();
    const int64_t before = OktLiveBytes();
    ASSERT_TRUE(init_tile_cache());
    // A start without a budget measures the full cost, so the budgets below can be set a chosen
    // number of slots short without knowing how large the bookkeeping is.
    const int64_t started = OktLiveBytes() - before; // records, usage map and 15 slots
    close_tile_cache();

    // Two and a half slots short of the floor after 15 commits: three go back.
    OktSetMemoryBudget(before + started + kMinFreeMemory - slot_bytes * 5 / 2);
    // After two slots go back the free memory is still half a slot under the floor. The third
    // takes it half a slot over, so 15 - 3 = 12 stay committed.
    ASSERT_TRUE(init_tile_cache());
    EXPECT_EQ(tile_cache_committed(), kFirstCommit - 3);
    EXPECT_GE(OktFreeMem(), kMinFreeMemory);
    EXPECT_TRUE(alert_log().empty());

    // Short by more than seven slots: start-up fails rather than go below 8.
    close_tile_cache();
    // Giving back seven slots leaves the minimum of 8 committed and the floor still missed by one
    // slot's worth, so start-up has nowhere left to go.
    OktSetMemoryBudget(before + started + kMinFreeMemory - slot_bytes * 8);
    EXPECT_FALSE(init_tile_cache());
    ASSERT_EQ(alert_log().size(), 1u);
    EXPECT_EQ(alert_log()[0].index, kAlertTileCacheCannotStart);
    OktSetMemoryBudget(0);
    clear_alert_log();
    ASSERT_TRUE(init_tile_cache());
}

// Address space in use by the process now.
uint64_t address_space_in_use()
{
    // The first number in statm is the total program size in pages. If the file cannot be opened
    // or parsed the result is 0, and a limit built on it would then be no more than the extra
    // bytes.
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    unsigned long pages = 0;
    if (statm) {
        if (std::fscanf(statm, "%lu", &pages) != 1)
            pages = 0;
        std::fclose(statm);
    }
    return uint64_t(pages) * uint64_t(sysconf(_SC_PAGESIZE));
}

// Starts the cache with the address space limited to what it uses now plus `extra` bytes.
bool init_with_address_space(uint64_t extra)
{
    rlimit saved{};
    getrlimit(RLIMIT_AS, &saved);
    rlimit tight = saved;
    // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise the
    // soft limit back to its saved value without special rights.
    tight.rlim_cur = address_space_in_use() + extra;
    setrlimit(RLIMIT_AS, &tight);
    const bool started = init_tile_cache();
    // The old limit returns before the result is handed back, so the checks and allocations that
    // follow run without the restriction.
    setrlimit(RLIMIT_AS, &saved);
    return started;
}

TEST_F(TileStoreTest, ShortAddressSpaceShrinksTheCacheOrStopsStartUp)
{
    const uint64_t slot_bytes = uint64_t(g_tile_cache.slot_size);
    const int32_t full = g_tile_cache.slot_count;
    close_tile_cache();

    // Room for 40 slots is less than the full reservation but enough to run. Ten of the reserved
    // slots are kept out of the maximum, so a reservation of 38 would give a maximum of 28 and a
    // base of 14. The lower bound of 18 is those ten plus the minimum of 8.
    ASSERT_TRUE(init_with_address_space(slot_bytes * 40));
    const int32_t reserved = g_tile_cache.slot_count;
    EXPECT_LT(reserved, full);
    EXPECT_GE(reserved, 18);
    EXPECT_EQ(tile_slot_max(), reserved - 10);
    EXPECT_EQ(tile_slot_base(), std::max<int16_t>(kMinimumSlots, int16_t(tile_slot_max() / 2)));
    EXPECT_EQ(tile_slot_limit(), tile_slot_max());
    close_tile_cache();

    // Twelve slots' worth is under the 18 needed, so the cache refuses to start instead of running
    // below its minimum.
    EXPECT_FALSE(init_with_address_space(slot_bytes * 12));
    ASSERT_FALSE(alert_log().empty());
    EXPECT_EQ(alert_log().back().index, kAlertTileCacheCannotStart);
    clear_alert_log();
    ASSERT_TRUE(init_tile_cache());
}

TEST_F(TileStoreTest, UniformCellsTakeNoSlotUntilRead)
{
    ScopedGrid g;
    // The grid has 10 x 10 = 100 cells, far more than the 15 committed slots, yet the free count
    // stays at 15 because a uniform cell is just a value.
    ASSERT_TRUE(tile_grid_init(&g.grid, nullptr, 2400, 2400, 0x11223344, kElementPacked, 1, 0.0, 0.0));
    EXPECT_EQ(tile_cache_count_free(), kFirstCommit);

    const TileSlotHandle tile = tile_grid_get_tile(&g.grid, 3, 4, 0, 0);
    ASSERT_NE(tile, nullptr);
    const TileSlot* slot = slot_of(tile);
    EXPECT_EQ(slot->flags, SLOT_UNIFORM);
    EXPECT_EQ(slot->value, 0x11223344u);
    // Bounds are in grid coordinates as top, left, bottom, right: row 4 starts at 4 x 240 = 960
    // and column 3 at 3 x 240 = 720.
    EXPECT_EQ(slot->bounds, (OktRect{960, 720, 1200, 960}));
    EXPECT_EQ(value_mismatch(slot->data, 0x11223344), -1);
    EXPECT_EQ(g.cell(3, 4).flags, CELL_UNIFORM); // reading does not materialise
    EXPECT_EQ(tile_cache_count_free(), kFirstCommit - 1);
}

// A slot belongs to one cell at a time. When the second grid reads the same value the slot changes
// owner, and the first cell loses its tile pointer but nothing else, since its value can fill a
// slot again at need.
TEST_F(TileStoreTest, ReadingAUniformCellReusesASlotHoldingTheValue)
{
    ScopedGrid a, b;
    ASSERT_TRUE(tile_grid_init(&a.grid, nullptr, 240, 240, 0x55, kElementPacked, 1, 0.0, 0.0));
    ASSERT_TRUE(tile_grid_init(&b.grid, nullptr, 240, 240, 0x55, kElementPacked, 1, 0.0, 0.0));
    const TileSlotHandle first = tile_grid_get_tile(&a.grid, 0, 0, 0, 0);
    ASSERT_NE(first, nullptr);
    const TileSlotHandle second = tile_grid_get_tile(&b.grid, 0, 0, 0, 0);
    EXPECT_EQ(second, first);
    EXPECT_EQ(a.cell(0, 0).tile, nullptr);
    EXPECT_EQ(slot_of(second)->cell, &b.cell(0, 0));
    EXPECT_EQ(slot_of(second)->flags, SLOT_UNIFORM);
}

TEST_F(TileStoreTest, WritingMaterialisesAUniformCell)
{
    ScopedGrid g;
    ASSERT_TRUE(tile_grid_init(&g.grid, nullptr, 480, 240, 0x0A0B0C0D, kElementPacked, 1, 0.0, 0.0));
    const TileSlotHandle tile = tile_grid_get_tile(&g.grid, 0, 0, 1, 0);
    ASSERT_NE(tile, nullptr);
    // The flags are compared whole: after a write request the slot must no longer be marked
    // uniform, because the caller may now make its elements differ.
    EXPECT_EQ(slot_of(tile)->flags, SLOT_DIRTY);
    EXPECT_EQ(value_mismatch(slot_of(tile)->data, 0x0A0B0C0D), -1);
    EXPECT_EQ(g.cell(0, 0).flags & CELL_UNIFORM, 0u);
    EXPECT_EQ(g.cell(0, 0).tile, tile);

    // With no_load the buffer keeps whatever it held: the slot freed first is taken next.
    write_pattern(slot_of(tile)->data, 3);
    tile_grid_discard_cell(&g.cell(0, 0));
    // This cell is uniform with 0x0A0B0C0D, so finding pattern 3 from the other cell proves that
    // the fill was skipped. A caller that passes no_load has to write the whole tile itself.
    const TileSlotHandle unloaded = tile_grid_get_tile(&g.grid, 1, 0, 1, 1);
    ASSERT_EQ(unloaded, tile);
    EXPECT_EQ(pattern_mismatch(slot_of(unloaded)->data, 3), -1);
    EXPECT_EQ(slot_of(unloaded)->flags, SLOT_DIRTY);
}

TEST_F(TileStoreTest, LeastRecentlyUsedTilePagesOutAndComesBackByteExact)
{
    shrink_to(kMinimumSlots);
    // With the limit equal to the eight committed slots no ninth can be added, so the ninth tile
    // has to push another one out.
    set_tile_slot_limit(kMinimumSlots);
    ASSERT_EQ(tile_cache_committed(), kMinimumSlots);
    ScopedGrid g;
    ASSERT_TRUE(tile_grid_init(&g.grid, nullptr, 960, 720, 0, kElementPacked, 1, 0.0, 0.0)); // 4 x 3
    for (int16_t i = 0; i < 8; ++i) {
        const TileSlotHandle tile = tile_grid_get_tile(&g.grid, int16_t(i % 4), int16_t(i / 4), 1, 0);
        ASSERT_NE(tile, nullptr) << i;
        write_pattern(slot_of(tile)->data, uint32_t(i));
    }
    // Touch tile 0: tile 1 is now the least recently used and goes first.
    ASSERT_NE(tile_grid_get_tile(&g.grid, 0, 0, 0, 0), nullptr);
    const TileSlotHandle ninth = tile_grid_get_tile(&g.grid, 0, 2, 1, 0);
    ASSERT_NE(ninth, nullptr);
    write_pattern(slot_of(ninth)->data, 8);
    EXPECT_EQ(g.cell(1, 0).tile, nullptr);
    EXPECT_EQ(g.cell(1, 0).flags & CELL_HAS_SWAP, CELL_HAS_SWAP);
    EXPECT_NE(g.cell(0, 0).tile, nullptr);
    EXPECT_EQ(tile_cache_committed(), kMinimumSlots);

    for (int16_t i = 9; i < 12; ++i) {
        const TileSlotHandle tile = tile_grid_get_tile(&g.grid, int16_t(i % 4), int16_t(i / 4), 1, 0);
        ASSERT_NE(tile, nullptr) << i;
        write_pattern(slot_of(tile)->data, uint32_t(i));
    }
    // Twelve tiles through eight slots: every one reads back exactly.
    for (int round = 0; round < 2; ++round) {
        // Going round twelve tiles in a fixed order with eight slots is the hard case for this
        // replacement: a tile is gone again before its next turn, so the second round depends on
        // what was written to the swap file.
        for (int16_t i = 0; i < 12; ++i) {
            const TileSlotHandle tile = tile_grid_get_tile(&g.grid, int16_t(i % 4), int16_t(i / 4), 0, 0);
            ASSERT_NE(tile, nullptr) << i;
            EXPECT_EQ(pattern_mismatch(slot_of(tile)->data, uint32_t(i)), -1) << "tile " << i;
        }
    }
    EXPECT_FALSE(swap_error_flag());
}

TEST_F(TileStoreTest, EvictingAUniformTileFreesItsSwapSlot)
{
    shrink_to(kMinimumSlots);
    ScopedGrid g;
    TileSlotHandle tile = written_pattern_tile(g, 1, 1);
    ASSERT_NE(tile, nullptr);
    ASSERT_EQ(g.cell(0, 0).flags & CELL_HAS_SWAP, CELL_HAS_SWAP);

    // Write access is needed here: the new contents have to reach the flush as a dirty tile, or
    // the old pattern in the file would still count as current.
    tile = tile_grid_get_tile(&g.grid, 0, 0, 1, 0);
    ASSERT_NE(tile, nullptr);
    fill_tile(slot_of(tile)->data, 0x77777777);
    ASSERT_TRUE(flush_tile(tile, 1));
    // Comparing the whole flag word shows that CELL_HAS_SWAP is gone along with the offset. The
    // value in the cell is now the only copy, and the read below rebuilds the tile from it.
    EXPECT_EQ(g.cell(0, 0).flags, CELL_UNIFORM);
    EXPECT_EQ(g.cell(0, 0).value, 0x77777777u);
    EXPECT_EQ(g.cell(0, 0).swap_offset, 0u);

    tile = tile_grid_get_tile(&g.grid, 0, 0, 0, 0);
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(value_mismatch(slot_of(tile)->data, 0x77777777), -1);
}

TEST_F(TileStoreTest, UniformTestLooksAtEveryElement)
{
    std::vector<uint32_t> data(kTileElements, 4);
    EXPECT_TRUE(tile_is_uniform(data.data()));
    // The positions are the second element, the end of the first row, the start of row 120 (120 x
    // 240 = 28800), the start of the last row (239 x 240 = 57360), the last element, and one
    // inside row 51. A test that sampled only corners or a single row would miss some of them.
    for (int32_t at : {1, 239, 28800, 57360, 57599, 12345}) {
        data[std::size_t(at)] = 5;
        EXPECT_FALSE(tile_is_uniform(data.data())) << at;
        // Put back so that each pass has exactly one element that differs.
        data[std::size_t(at)] = 4;
    }
}

TEST_F(TileStoreTest, TileThatCannotBeReadBackIsAnError)
{
    shrink_to(kMinimumSlots);
    ScopedGrid g;
    TileSlotHandle tile = written_pattern_tile(g, 2, 1);
    ASSERT_NE(tile, nullptr);
    // Point the cell past the end of the file: the read comes back short.
    const uint32_t stored = g.cell(0, 0).swap_offset;
    g.cell(0, 0).swap_offset = stored + 1000u * swap_slot_size();
    const int16_t free = tile_cache_count_free();
    EXPECT_EQ(tile_grid_get_tile(&g.grid, 0, 0, 0, 0), nullptr);
    EXPECT_TRUE(swap_error_flag());
    EXPECT_EQ(g.cell(0, 0).tile, nullptr);
    EXPECT_EQ(g.cell(0, 0).flags & CELL_HAS_SWAP, CELL_HAS_SWAP);
    // The slot taken for the failed read must return to the free ones, or repeated errors would
    // use up the cache. The cell keeps CELL_HAS_SWAP so that a later read can succeed, as the one
    // below does once the offset is right.
    EXPECT_EQ(tile_cache_count_free(), free);
    set_swap_error_flag(false);
    g.cell(0, 0).swap_offset = stored;
    tile = tile_grid_get_tile(&g.grid, 0, 0, 0, 0);
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(pattern_mismatch(slot_of(tile)->data, 2), -1);
}

// Makes every growth of the swap file fail as a full disk would.
class FullDisk {
  public:
    FullDisk()
    {
        getrlimit(RLIMIT_FSIZE, &saved_);
        // Exceeding the file size limit raises SIGXFSZ, which by default ends the process. With
        // the signal ignored the write call fails with an error instead, so this has to be in
        // place before the limit is lowered.
        previous_ = signal(SIGXFSZ, SIG_IGN);
        rlimit tiny = saved_;
        // The limit goes by file offset, so a rewrite of bytes past 4096 in a file that is already
        // longer fails too, not only growth. It holds for any file this process writes while the
        // object lives.
        tiny.rlim_cur = 4096;
        setrlimit(RLIMIT_FSIZE, &tiny);
    }
    ~FullDisk()
    {
        // The limit is lifted before the signal handling returns, so there is no moment when a
        // long write could end the process.
        setrlimit(RLIMIT_FSIZE, &saved_);
        signal(SIGXFSZ, previous_);
    }

  private:
    rlimit saved_{};
    sighandler_t previous_ = nullptr;
};

TEST_F(TileStoreTest, FailedSwapWriteKeepsTheTileDirtyAndResident)
{
    shrink_to(kMinimumSlots);
    ScopedGrid g;
    TileSlotHandle tile = written_pattern_tile(g, 30, 0); // the cell now owns a swap slot
    ASSERT_NE(tile, nullptr);
    // Getting the tile again for writing marks it dirty once more; the earlier flush had left it
    // clean in the same slot.
    ASSERT_EQ(tile_grid_get_tile(&g.grid, 0, 0, 1, 0), tile);
    // The new seed differs from the stored one, so the old copy in the file cannot be mistaken for
    // the current contents in the checks below.
    write_pattern(slot_of(tile)->data, 31);
    {
        FullDisk full; // writes past the first 4096 bytes fail
        EXPECT_FALSE(flush_tile(tile, 1));
    }
    EXPECT_TRUE(swap_error_flag());
    // The cell already owned a swap slot, so a failed write does not lose the tile. The file may
    // hold only the older pattern, which makes the slot in memory the one good copy, and it has to
    // stay attached and dirty.
    EXPECT_EQ(g.cell(0, 0).tile, tile);
    EXPECT_EQ(slot_of(tile)->flags & SLOT_DIRTY, SLOT_DIRTY);
    EXPECT_EQ(g.cell(0, 0).flags & CELL_LOST, 0u);
    EXPECT_EQ(pattern_mismatch(slot_of(tile)->data, 31), -1);

    // Once the error is reported, the tile is written and reads back exactly.
    set_swap_error_flag(false);
    ASSERT_TRUE(flush_tile(tile, 1));
    EXPECT_EQ(g.cell(0, 0).tile, nullptr);
    tile = tile_grid_get_tile(&g.grid, 0, 0, 0, 0);
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(pattern_mismatch(slot_of(tile)->data, 31), -1);
}

// The alert numbers in the order they were raised, so that a test can compare the whole log at
// once.
std::vector<int16_t> alert_indexes()
{
    std::vector<int16_t> indexes;
    for (const AlertLogEntry& entry : alert_log())
        indexes.push_back(entry.index);
    return indexes;
}

TEST_F(TileStoreTest, ATileThatCannotBeWrittenNeitherStallsTheCacheNorIsLost)
{
    // Columns 0 to 19 hold tiles already stored in the file and column 20 holds the one that
    // cannot be written. The grid is 21 x 240 = 5040 elements wide.
    constexpr int16_t kStored = 20, kUnwritable = kStored; // the last column
    constexpr int16_t kWidth = (kStored + 1) * kTileSide;
    shrink_to(kMinimumSlots);
    ScopedGrid g;
    ASSERT_TRUE(tile_grid_init(&g.grid, nullptr, kWidth, kTileSide, 0, kElementPacked, 1, 0.0, 0.0));
    for (int16_t c = 0; c < kStored; ++c) {
        const TileSlotHandle tile = tile_grid_get_tile(&g.grid, c, 0, 1, 0);
        ASSERT_NE(tile, nullptr) << c;
        write_pattern(slot_of(tile)->data, uint32_t(c));
        // Writing and evicting these while the file still works leaves them clean, so later their
        // slots can be reused without any write.
        ASSERT_TRUE(flush_tile(tile, 1)) << c;
    }
    // The dirty tile is the least recently used of the eight; seven clean ones follow.
    const TileSlotHandle unwritable = tile_grid_get_tile(&g.grid, kUnwritable, 0, 1, 0);
    ASSERT_NE(unwritable, nullptr);
    write_pattern(slot_of(unwritable)->data, kUnwritable);
    // Seven reads fill the remaining slots and leave the dirty tile as the first candidate for
    // replacement, the position in which a cache that kept retrying it would stall.
    for (int16_t c = 0; c < kMinimumSlots - 1; ++c)
        ASSERT_NE(tile_grid_get_tile(&g.grid, c, 0, 0, 0), nullptr);
    clear_alert_log();

    {
        RefusedWrites refused;
        int loaded = 0;
        for (int16_t c = 0; c < kStored; ++c) {
            const TileSlotHandle tile = tile_grid_get_tile(&g.grid, c, 0, 0, 0);
            // A tile counts only if it was loaded and its contents are right. Twenty tiles through
            // seven usable slots means that the dirty one is passed over again and again.
            loaded += tile != nullptr && pattern_mismatch(slot_of(tile)->data, uint32_t(c)) == -1;
        }
        EXPECT_EQ(loaded, kStored);
        std::vector<uint32_t> row(kWidth);
        for (int16_t y : {0, 117, 239}) {
            // The marker value shows up any part of the row that the call leaves unwritten.
            std::fill(row.begin(), row.end(), 0xDEADBEEFu);
            EXPECT_TRUE(tile_grid_get_row(&g.grid, y, 0, kWidth, row.data())) << y;
            int32_t wrong = 0;
            // The tile number is the pattern's seed, also for column 20. For x = 250 and y = 117
            // that is seed 1 and element 117 x 240 + 10 = 28090.
            for (int32_t x = 0; x < kWidth; ++x)
                wrong +=
                    row[size_t(x)] != pattern_value(uint32_t(x / kTileSide), y * kTileSide + x % kTileSide);
            EXPECT_EQ(wrong, 0) << y;
        }

        // Bulk eviction and memory release take the clean slots.
        set_tile_slot_limit(kMinimumSlots + 4);
        // Reading more stored tiles commits four extra slots, twelve in total, so that the flush
        // and the release below have something to take besides the unwritable tile.
        for (int16_t c = 0; tile_cache_committed() < kMinimumSlots + 4; ++c)
            ASSERT_NE(tile_grid_get_tile(&g.grid, c, 0, 0, 0), nullptr) << c;
        flush_tile_slots(4);
        EXPECT_EQ(tile_cache_count_free(), 4);
        EXPECT_EQ(tile_cache_count_locked(), 0);
        // The four slots just freed go back, and the release stops at the minimum of eight without
        // giving up the dirty tile.
        EXPECT_EQ(tile_cache_release(INT32_MAX), 4 * kSlotAccountingSize);
        EXPECT_EQ(tile_cache_committed(), kMinimumSlots);

        // The tile stays in memory, dirty and whole; its failure is reported once.
        for (int pass = 0; pass < 3; ++pass)
            swap_idle_pass(true, false);
        EXPECT_EQ(alert_indexes(), std::vector<int16_t>{kAlertSwapError});
    }
    EXPECT_EQ(g.cell(kUnwritable, 0).tile, unwritable);
    EXPECT_EQ(slot_of(unwritable)->flags & SLOT_DIRTY, SLOT_DIRTY);
    EXPECT_EQ(g.cell(kUnwritable, 0).flags & (CELL_LOST | CELL_UNIFORM), 0u);
    EXPECT_EQ(pattern_mismatch(slot_of(unwritable)->data, kUnwritable), -1);
    EXPECT_FALSE(tile_lost_flag());

    // The device works again: the next idle pass stores the tile, with no new alert.
    swap_idle_pass(true, false);
    // Both marks must go: the dirty bit because the file now holds the contents, and the failure
    // bit because the write has succeeded.
    EXPECT_EQ(slot_of(unwritable)->flags & (SLOT_DIRTY | SLOT_WRITE_FAILED), 0u);
    EXPECT_EQ(alert_indexes(), std::vector<int16_t>{kAlertSwapError});
    // Evicting and reading back checks the stored copy itself, not the data that was still in
    // memory.
    ASSERT_TRUE(flush_tile(unwritable, 1));
    const TileSlotHandle back = tile_grid_get_tile(&g.grid, kUnwritable, 0, 0, 0);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(pattern_mismatch(slot_of(back)->data, kUnwritable), -1);
}

TEST_F(TileStoreTest, AnUnreportedSwapErrorDoesNotFailAnEvictionThatWrote)
{
    shrink_to(kMinimumSlots);
    ScopedGrid g;
    fill_cache(g, kMinimumSlots); // eight dirty tiles, every slot taken
    // Adds one column on the right, so that index 8 exists and asking for it needs a ninth slot.
    ASSERT_TRUE(tile_grid_extend(&g.grid, 0, 0, 0, 1));
    set_swap_error_flag(true); // an earlier failure the main loop has not shown yet

    // The error flag stays set until someone clears it, so an eviction has to go by the result of
    // its own write. Taking the old flag as its result would make this request fail although the
    // oldest tile was stored.
    const TileSlotHandle ninth = tile_grid_get_tile(&g.grid, kMinimumSlots, 0, 1, 0);
    ASSERT_NE(ninth, nullptr);
    EXPECT_EQ(g.cell(0, 0).tile, nullptr); // the oldest went out to the file
    EXPECT_EQ(g.cell(0, 0).flags & CELL_HAS_SWAP, CELL_HAS_SWAP);
    const TileSlotHandle first = tile_grid_get_tile(&g.grid, 0, 0, 0, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(pattern_mismatch(slot_of(first)->data, 0), -1);
    set_swap_error_flag(false);
}

TEST_F(TileStoreTest, AccessWaitsForAReadAheadInProgress)
{
    if (!swap_overlapped())
        GTEST_SKIP() << "no asynchronous reads on this system";
    shrink_to(kMinimumSlots);
    ScopedGrid g;
    TileSlotHandle tile = written_pattern_tile(g, 40, 1);
    ASSERT_NE(tile, nullptr);
    // The slot is attached to the cell as soon as the read is requested, possibly before the data
    // has arrived.
    tile_grid_prefetch_tile(&g.grid, 0, 0);
    ASSERT_NE(g.cell(0, 0).tile, nullptr);
    tile = tile_grid_get_tile(&g.grid, 0, 0, 0, 0);
    ASSERT_NE(tile, nullptr);
    // Getting the tile must finish the pending read first. A slot handed out while still marked as
    // reading could show a half-filled tile.
    EXPECT_EQ(slot_of(tile)->flags & (SLOT_LOCKED | SLOT_READING), 0u);
    EXPECT_EQ(pattern_mismatch(slot_of(tile)->data, 40), -1);
}

// An element type, the grid's fill value, and the value a lost tile of that grid must end up with.
struct LostCase {
    int32_t type;
    uint32_t fill;
    uint32_t lost;
};

TEST_F(TileStoreTest, TileWithoutSwapSlotIsLostAsAUniformErrorValue)
{
    // The first two types have an error value of their own, whatever the fill. For the other two
    // the expected value equals the grid's fill.
    const LostCase cases[] = {
        {kElementPacked, 0, 0x00FF003F},
        {kElementRgb10, 0, 0x3FF000FF},
        {kElementInt32, 0x8000, 0x8000},
        {kElementFloat, 0x3F800000, 0x3F800000},
    };
    shrink_to(kMinimumSlots);
    FullDisk full;
    for (const LostCase& c : cases) {
        // Cleared for each case, so that a flag left over from the previous type cannot satisfy
        // the check.
        set_tile_lost_flag(false);
        ScopedGrid g;
        ASSERT_TRUE(tile_grid_init(&g.grid, nullptr, 240, 240, c.fill, c.type, 1, 0.0, 0.0));
        const TileSlotHandle tile = tile_grid_get_tile(&g.grid, 0, 0, 1, 0);
        ASSERT_NE(tile, nullptr);
        write_pattern(slot_of(tile)->data, 5);
        // This cell was never stored and owns no swap slot, unlike the one in the failed-write
        // test above. The failure therefore turns it into a uniform cell marked lost and detaches
        // the slot.
        EXPECT_FALSE(flush_tile(tile, 1)) << c.type;
        EXPECT_TRUE(tile_lost_flag());
        EXPECT_EQ(g.cell(0, 0).flags, CELL_UNIFORM | CELL_LOST);
        EXPECT_EQ(g.cell(0, 0).value, c.lost);
        EXPECT_EQ(g.cell(0, 0).tile, nullptr);
        EXPECT_EQ(slot_of(tile)->flags, SLOT_FREE); // clean and detached
        EXPECT_EQ(slot_of(tile)->cell, nullptr);
    }
}

TEST_F(TileStoreTest, LostTileFailsTheAcquisitionThatEvictedIt)
{
    shrink_to(kMinimumSlots);
    ScopedGrid g;
    ASSERT_TRUE(tile_grid_init(&g.grid, nullptr, 2400, 240, 0, kElementPacked, 1, 0.0, 0.0));
    for (int16_t i = 0; i < kMinimumSlots; ++i) {
        const TileSlotHandle tile = tile_grid_get_tile(&g.grid, i, 0, 1, 0);
        ASSERT_NE(tile, nullptr);
        write_pattern(slot_of(tile)->data, uint32_t(i));
    }
    // The handle is saved now because the cell will no longer point to it after the loss.
    const TileSlotHandle oldest = g.cell(0, 0).tile;
    {
        FullDisk full;
        // Column 8 can only be served by evicting column 0, which has no copy in the file and
        // cannot get one. The request returns null even though a slot has become free, so the
        // caller learns of the loss.
        EXPECT_EQ(tile_grid_get_tile(&g.grid, 8, 0, 1, 0), nullptr);
    }
    EXPECT_TRUE(tile_lost_flag());
    EXPECT_EQ(g.cell(0, 0).flags, CELL_UNIFORM | CELL_LOST);
    EXPECT_EQ(g.cell(0, 0).value, 0x00FF003Fu);
    // The slot emptied by the failed attempt is free now, so the second try takes it without
    // evicting another tile.
    EXPECT_EQ(tile_grid_get_tile(&g.grid, 8, 0, 1, 0), oldest);
}

TEST_F(TileStoreTest, AllSlotsLockedMeansNoSlot)
{
    shrink_to(kMinimumSlots);
    std::vector<TileSlotHandle> held;
    for (int16_t i = 0; i < kMinimumSlots; ++i) {
        const TileSlotHandle slot = acquire_locked_tile();
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(slot_of(slot)->flags & (SLOT_LOCKED | SLOT_HELD), SLOT_LOCKED | SLOT_HELD);
        held.push_back(slot);
    }
    EXPECT_EQ(tile_cache_count_locked(), kMinimumSlots);
    EXPECT_EQ(tile_cache_count_idle(), 0);
    // Locked slots may not be replaced in any of these modes, so with all eight held the call must
    // return null and not take a slot that is in use.
    for (int16_t mode : {kAcquireNormal, kAcquireRelease, kAcquirePrefetch, kAcquireUniform})
        EXPECT_EQ(acquire_tile_slot(mode, 0), nullptr) << mode;
    for (TileSlotHandle slot : held)
        free_tile_slot(slot);
    EXPECT_EQ(tile_cache_count_idle(), kMinimumSlots);
}

TEST_F(TileStoreTest, TemporaryBlockCopiesAcrossTilesWithFillOutside)
{
    ScopedGrid g;
    ASSERT_TRUE(tile_grid_init(&g.grid, nullptr, 480, 480, 0xF0F0F0F0, kElementPacked, 1, 0.0, 0.0));
    const TileSlotHandle corner = tile_grid_get_tile(&g.grid, 0, 0, 1, 0);
    ASSERT_NE(corner, nullptr);
    write_pattern(slot_of(corner)->data, 9);

    // A position that matches a tile exactly returns the cell's own slot when the last argument is
    // 0. With 1 the caller gets a separate copy, which it can change without touching the grid.
    EXPECT_EQ(tile_grid_get_tile_at(&g.grid, OktPoint{0, 0}, 0), corner);
    const TileSlotHandle copy = tile_grid_get_tile_at(&g.grid, OktPoint{0, 0}, 1);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, corner);
    EXPECT_EQ(pattern_mismatch(slot_of(copy)->data, 9), -1);

    // Ten rows and columns up and left of the grid: the outside holds fill.
    const TileSlotHandle block = tile_grid_get_tile_at(&g.grid, OktPoint{-10, -10}, 0);
    ASSERT_NE(block, nullptr);
    const TileSlot* slot = slot_of(block);
    EXPECT_EQ(slot->flags, SLOT_TEMPORARY);
    // Stamp 0 lies below the clock's starting value of 1, so a temporary block counts as older
    // than any tile stamped by the clock.
    EXPECT_EQ(slot->stamp, 0u);
    EXPECT_EQ(slot->value, 0xF0F0F0F0u);
    for (int32_t y = 0; y < kTileSide; ++y) {
        for (int32_t x = 0; x < kTileSide; ++x) {
            // Element (y, x) of the block is grid position (y - 10, x - 10), so (10, 10) is
            // element 0 of the corner tile. The block ends at grid position 229, still inside that
            // tile.
            const uint32_t expected =
                (y < 10 || x < 10) ? 0xF0F0F0F0u : pattern_value(9, (y - 10) * 240 + x - 10);
            ASSERT_EQ(slot->data[y * kTileSide + x], expected) << y << "," << x;
        }
    }

    // Entirely outside: one value everywhere.
    const TileSlotHandle outside = tile_grid_get_tile_at(&g.grid, OktPoint{-300, 5}, 0);
    ASSERT_NE(outside, nullptr);
    // The block spans -300 to -61 on one axis and so never meets the grid. It can be marked
    // uniform as well as temporary.
    EXPECT_EQ(slot_of(outside)->flags, SLOT_TEMPORARY | SLOT_UNIFORM);
}

TEST_F(TileStoreTest, BulkFlushFreesAtMost136AndKeepsEight)
{
    set_tile_slot_limit(200);
    ScopedGrid g;
    ASSERT_TRUE(tile_grid_init(&g.grid, nullptr, 240 * 20, 240 * 10, 0, kElementPacked, 1, 0.0, 0.0));
    for (int16_t i = 0; i < 200; ++i) {
        const TileSlotHandle tile = tile_grid_get_tile(&g.grid, int16_t(i % 20), int16_t(i / 20), 1, 0);
        ASSERT_NE(tile, nullptr) << i;
        // One element that differs from the zero fill keeps the tile from being uniform, so each
        // of the 200 has to be written to the swap file when it is flushed.
        slot_of(tile)->data[0] = uint32_t(i) + 1;
    }
    ASSERT_EQ(tile_cache_committed(), 200);
    ASSERT_EQ(tile_cache_count_free(), 0);
    // A request for a single slot frees nothing here.
    flush_tile_slots(1);
    EXPECT_EQ(tile_cache_count_free(), 0);
    flush_tile_slots(500);
    EXPECT_EQ(tile_cache_count_free(), kBulkFlushCap);
    EXPECT_EQ(tile_cache_count_locked(), 0);
    // Flushing empties slots but keeps them committed; giving the memory back is the job of the
    // release.
    EXPECT_EQ(tile_cache_committed(), 200);

    // Nearly at the floor: only committed - 8 slots are flushed.
    (void)tile_cache_release(INT32_MAX);
    // Only 136 of the 200 slots were free, so to reach eight the release also had to evict tiles
    // that were still held in memory.
    ASSERT_EQ(tile_cache_committed(), kMinimumSlots);
    flush_tile_slots(500);
    EXPECT_EQ(tile_cache_committed(), kMinimumSlots);
}

TEST_F(TileStoreTest, ReleaseNeverGoesBelowTheReserve)
{
    EXPECT_EQ(tile_cache_release(-1), 0);
    EXPECT_EQ(tile_cache_release(0), 0);
    // Requests are rounded up to whole slots: two slots and one byte cost three.
    EXPECT_EQ(tile_cache_release(kSlotAccountingSize * 2 + 1), kSlotAccountingSize * 3);
    EXPECT_EQ(tile_cache_committed(), kFirstCommit - 3);
    // After three of the fifteen are gone, 12 - 8 = 4 slots can still be released. The return
    // value reports what was given back, not what was asked for.
    EXPECT_EQ(tile_cache_release(INT32_MAX), kSlotAccountingSize * (kFirstCommit - 3 - kMinimumSlots));
    EXPECT_EQ(tile_cache_committed(), kMinimumSlots);
    EXPECT_EQ(tile_cache_release(INT32_MAX), 0);
    set_tile_cache_minimal(true);
    // The minimal setting lowers the reserve from eight slots to one, so seven more can go.
    EXPECT_EQ(tile_cache_release(INT32_MAX), kSlotAccountingSize * (kMinimumSlots - 1));
    EXPECT_EQ(tile_cache_committed(), 1);
}

TEST_F(TileStoreTest, MakeRoomGivesSlotsBackUntilTheRequestFits)
{
    const int16_t committed = tile_cache_committed();
    OktSetMemoryBudget(OktLiveBytes() + 50000);
    ASSERT_EQ(OktFreeMem(), 50000);
    EXPECT_TRUE(tile_cache_make_room(200000));
    // Shortfall 200000 - 50000 + 100000 = 250000: two slots.
    EXPECT_EQ(tile_cache_committed(), committed - 2);
    // Two slots are needed because one gives back only 230440 of the 250000 bytes that are short.
    EXPECT_GE(OktFreeMem(), 200000 + kRoomMargin);

    // Already enough: nothing is released.
    EXPECT_TRUE(tile_cache_make_room(100));
    EXPECT_EQ(tile_cache_committed(), committed - 2);

    // Far too much: down to the reserve, and still true.
    EXPECT_TRUE(tile_cache_make_room(INT32_MAX - kRoomMargin));
    // The request was the largest to which the margin can be added without overflowing an int32_t.
    // Since the result is true even when the room was not found, a caller still has to check its
    // own allocation.
    EXPECT_EQ(tile_cache_committed(), kMinimumSlots);
    OktSetMemoryBudget(0);
}

TEST_F(TileStoreTest, NoNewSlotIsCommittedBelowTheFreeMemoryFloor)
{
    ScopedGrid g;
    ASSERT_TRUE(tile_grid_init(&g.grid, nullptr, 240 * 20, 240, 0, kElementPacked, 1, 0.0, 0.0));
    // Free memory sits exactly at the floor, so committing even one more slot would go below it.
    // The last five of the twenty tiles have to reuse slots of earlier ones.
    OktSetMemoryBudget(OktLiveBytes() + kMinFreeMemory);
    for (int16_t i = 0; i < 20; ++i)
        ASSERT_NE(tile_grid_get_tile(&g.grid, i, 0, 1, 0), nullptr) << i;
    EXPECT_EQ(tile_cache_committed(), kFirstCommit);
    OktSetMemoryBudget(0);
}

// The number of tile columns, the minimal setting, and the slots that must be held back for them.
struct SpareCase {
    int16_t columns; // 0: no document
    bool minimal;
    int32_t reserve;
};

TEST_F(TileStoreTest, SpareBytesKeepTheFrontDocumentsReserve)
{
    // With a document the reserve is twice its columns plus one, but at least 8: 3 columns give 7,
    // raised to 8, and 5 give 11. Without a document it is 5, and the minimal setting makes it 1
    // whatever the columns.
    const SpareCase cases[] = {
        {0, false, 5},  {2, false, 8},   {3, false, 8}, {5, false, 11},
        {7, false, 15}, {20, false, 41}, {20, true, 1},
    };
    DocumentRecord document;
    for (const SpareCase& c : cases) {
        document.color_plane.columns = c.columns;
        g_front_document = c.columns ? &document : nullptr;
        set_tile_cache_minimal(c.minimal);
        // All fifteen slots are free, so the reserve alone decides. Five columns leave 15 - 11 = 4
        // slots spare, while 20 columns would want 41 and the negative difference becomes 0.
        const int32_t expected = std::max(0, (kFirstCommit - c.reserve) * kSlotAccountingSize);
        EXPECT_EQ(tile_cache_spare_bytes(), expected) << c.columns;
        EXPECT_EQ(tile_cache_spare_bytes_for(c.columns ? &document : nullptr), expected) << c.columns;
    }
    // The global must not keep pointing at a local object after the test returns.
    g_front_document = nullptr;
}

TEST_F(TileStoreTest, SharedCellReadsThroughTheSnapshotUntilWritten)
{
    ScopedGrid live, snapshot;
    ASSERT_TRUE(tile_grid_init(&live.grid, nullptr, 240, 240, 0, kElementPacked, 1, 0.0, 0.0));
    ASSERT_TRUE(tile_grid_init_like(&snapshot.grid, nullptr, 240, 240, &live.grid));
    // The two grids are linked both ways, since a read of a shared live cell has to find the
    // snapshot's cell at the same position.
    live.grid.snapshot = &snapshot.grid;
    snapshot.grid.live = &live.grid;
    TileCell& live_cell = live.cell(0, 0);
    TileCell& snap_cell = snapshot.cell(0, 0);

    EXPECT_FALSE(tile_grid_take_back_cell(&live_cell, &snap_cell)); // not shared
    ASSERT_TRUE(open_swap_file(0));
    TileSlotHandle tile = tile_grid_get_tile(&live.grid, 0, 0, 1, 0);
    ASSERT_NE(tile, nullptr);
    write_pattern(slot_of(tile)->data, 21);

    // Sharing first stores the dirty tile and gives the swap slot to the snapshot's cell. The live
    // cell keeps its tile in memory but owns no swap slot, so the file copy has a single owner.
    ASSERT_TRUE(tile_grid_share_cell_with_snapshot(&live_cell, &snap_cell));
    EXPECT_EQ(slot_of(tile)->flags & SLOT_DIRTY, 0u);
    EXPECT_EQ(live_cell.tile, tile);
    EXPECT_EQ(live_cell.flags, CELL_SHARED);
    EXPECT_EQ(snap_cell.flags, CELL_HAS_SWAP);
    EXPECT_NE(snap_cell.swap_offset, 0u);

    // Evicted and read again, the live tile comes through the snapshot's copy.
    ASSERT_TRUE(flush_tile(tile, 1));
    tile = tile_grid_get_tile(&live.grid, 0, 0, 0, 0);
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(pattern_mismatch(slot_of(tile)->data, 21), -1);

    // Taking back moves the swap slot to the live cell and clears it from the snapshot, again
    // leaving one owner.
    ASSERT_TRUE(tile_grid_take_back_cell(&live_cell, &snap_cell));
    EXPECT_EQ(live_cell.flags, CELL_HAS_SWAP);
    EXPECT_EQ(snap_cell.flags & CELL_HAS_SWAP, 0u);

    // Shared again, the first write ends the sharing.
    ASSERT_TRUE(tile_grid_share_cell_with_snapshot(&live_cell, &snap_cell));
    // From here the live tile may change, so it can no longer stand for the snapshot's contents
    // and the shared mark has to go.
    ASSERT_NE(tile_grid_get_tile(&live.grid, 0, 0, 1, 0), nullptr);
    EXPECT_EQ(live_cell.flags & CELL_SHARED, 0u);
    // The snapshot was declared last and is destroyed first, so the live grid must drop its
    // pointer to it beforehand.
    live.grid.snapshot = nullptr;
}

TEST_F(TileStoreTest, SharingIsRefusedForLostCellsAndWithoutSwapFile)
{
    TileCell live, snapshot;
    live.flags = CELL_UNIFORM;
    snapshot.flags = CELL_UNIFORM;
    EXPECT_FALSE(tile_grid_share_cell_with_snapshot(&live, &snapshot)); // swap file not open
    ASSERT_TRUE(open_swap_file(0));
    snapshot.flags |= CELL_LOST;
    EXPECT_FALSE(tile_grid_share_cell_with_snapshot(&live, &snapshot));
    // A refusal must leave the live cell as it was, without a shared mark pointing at a snapshot
    // that holds nothing usable.
    EXPECT_EQ(live.flags, CELL_UNIFORM);
    snapshot.flags = CELL_UNIFORM;
    live.value = 42;
    EXPECT_TRUE(tile_grid_share_cell_with_snapshot(&live, &snapshot));
    // A uniform cell is shared by copying its value, so no tile is written to the file, though the
    // file must still be open.
    EXPECT_EQ(snapshot.value, 42u);
    EXPECT_EQ(live.flags, CELL_UNIFORM | CELL_SHARED);
}

} // namespace
