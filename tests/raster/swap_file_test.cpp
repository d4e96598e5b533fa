// The swap file: its slots and growth, reading and writing tiles, the 24
// read entries, background writing and the idle reports.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/okt_resources.h"
#include "platform/okt_time.h"
#include "platform/plat_scratch_file.h"
#include "raster/swap_file.h"
#include "raster/swap_file_internal.h"
#include "raster/tile_store.h"
#include "shell/alerts.h"
#include "shell/general_prefs.h"
#include "tests/raster/tile_store_fixture.h"
#include "tests/raster/undo/undo_fixture.h"
#include "tests/support/open_resource_files.h"
#include "tests/support/silent_alerts.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr char kSwapName[] = "Lumarti8 Swap";

void open_resources()
{
    setenv("LUMARTI_RESOURCE_DIR", LUMARTI_RUNTIME_DIR, 1);
    ASSERT_EQ(OktOpenStandardResources(), kOktNoErr);
}

void close_resources()
{
    close_open_resource_files();
    unsetenv("LUMARTI_RESOURCE_DIR");
}

void set_swap_folder(const std::string& folder)
{
    general_prefs().swap_folder[0] = uint8_t(folder.size());
    std::memcpy(general_prefs().swap_folder + 1, folder.data(), folder.size());
}

int64_t swap_file_length()
{
    struct stat info {};
    return ::fstat(swap_state().fd, &info) == 0 ? int64_t(info.st_size) : -1;
}

// The swap file alone, with slot records made here rather than by the cache.
class SwapFileTest : public testing::Test {
  protected:
    void SetUp() override
    {
        open_resources();
        saved_prefs_ = general_prefs();
        set_swap_folder(folder_.path() + "/");
        clear_alert_log();
        ASSERT_TRUE(init_swap_slot_map());
        ASSERT_TRUE(open_swap_file(1));
        set_swap_error_flag(false);
    }
    void TearDown() override
    {
        close_swap_file();
        close_swap_io_events();
        free_swap_slot_map();
        set_swap_error_flag(false);
        general_prefs() = saved_prefs_;
        clear_alert_log();
        close_resources();
    }

    TempFolder folder_;
    GeneralPrefs saved_prefs_{};
};

// Slot records with buffers of S bytes each, as the cache would hand out.
class TestSlots {
  public:
    explicit TestSlots(int count) : records_(size_t(count)), buffers_(size_t(count))
    {
        for (int i = 0; i < count; ++i) {
            buffers_[i].assign(swap_slot_size() / 4, 0);
            records_[i].data = buffers_[i].data();
            records_[i].master = reinterpret_cast<char*>(&records_[i]);
        }
    }
    TileSlotHandle handle(int i) { return tile_slot_handle(&records_[size_t(i)]); }
    TileSlot& slot(int i) { return records_[size_t(i)]; }
    // Fills all S bytes, the tail after the tile included.
    void fill(int i, uint32_t seed)
    {
        for (size_t k = 0; k < buffers_[i].size(); ++k)
            buffers_[i][k] = seed * 0x9E3779B1u + uint32_t(k) * 7u;
    }
    bool holds(int i, uint32_t seed) const
    {
        for (size_t k = 0; k < buffers_[i].size(); ++k)
            if (buffers_[i][k] != seed * 0x9E3779B1u + uint32_t(k) * 7u)
                return false;
        return true;
    }

  private:
    std::vector<TileSlot> records_; // never resized: handles point into it
    std::vector<std::vector<uint32_t>> buffers_;
};

constexpr uint32_t kReading = SLOT_LOCKED | SLOT_READING;

// Opens the file and stores `count` patterned tiles in slots 1 to count.
void store_tiles(TestSlots& slots, std::vector<TileCell>& cells, int count)
{
    cells.assign(size_t(count), TileCell{});
    for (int i = 0; i < count; ++i) {
        ASSERT_TRUE(alloc_swap_slot(&cells[size_t(i)]));
        slots.fill(i, uint32_t(i + 1));
        ASSERT_TRUE(write_tile_slot_to_swap(slots.handle(i), cells[size_t(i)].swap_offset));
    }
}

struct SlotSizeCase {
    uint32_t sector, slot;
};

TEST(SwapSlotSize, TileBytesRoundedUpToTheSector)
{
    const SlotSizeCase cases[] = {
        {512, 230400},                     // 450 sectors exactly
        {1024, 230400},                    // 225 exactly
        {2048, 231424},                    // 112.5 -> 113 x 2048
        {4096, 233472},                    // 56.25 -> 57 x 4096
        {65536, 262144},                   // 3.5 -> 4 x 65536
        {0, 0},          {0x80000000u, 0}, // one slot would pass the 2^31 - 1 byte limit
    };
    for (const SlotSizeCase& c : cases)
        EXPECT_EQ(swap_slot_size_for(c.sector), c.slot) << c.sector;
}

TEST(SwapFileName, OnlyPlainNamesAreTaken)
{
    const struct {
        const char* name;
        bool plain;
    } cases[] = {
        {"Lumarti8 Swap", true}, {"..swap", true}, {"", false},          {".", false},        {"..", false},
        {"../swap", false},      {"a/b", false},   {"/abs/swap", false}, {"..\\swap", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(swap_name_is_plain(c.name), c.plain) << c.name;
}

TEST_F(SwapFileTest, PrepareSizesSlotsWithoutCreatingAFile)
{
    EXPECT_TRUE(open_swap_file(1));
    EXPECT_TRUE(std::filesystem::is_empty(folder_.path()));
    EXPECT_FALSE(swap_file_is_open());
    EXPECT_EQ(swap_slot_count(), 0);
    EXPECT_TRUE(swap_overlapped());
}

TEST_F(SwapFileTest, SlotsAreTheTileRoundedUpToWholePagesWhateverTheFolder)
{
    const auto page = uint32_t(::sysconf(_SC_PAGESIZE));
    const uint32_t slot = (uint32_t(kTileBytes) + page - 1) / page * page; // 233472 with 4 KiB pages
    // A folder that cannot even be asked about its disk changes nothing either.
    for (const std::string& folder : {folder_.path() + "/", folder_.path() + "/missing/"}) {
        set_swap_folder(folder);
        ASSERT_TRUE(open_swap_file(1));
        EXPECT_EQ(swap_sector_size(), page) << folder;
        EXPECT_EQ(swap_slot_size(), slot) << folder;
    }
}

// The name an open descriptor was created under, as the system remembers it.
std::string created_name(int fd)
{
    char target[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
    return n < 0 ? std::string() : std::string(target, size_t(n));
}

TEST_F(SwapFileTest, SomethingElseUnderTheSwapFilesNameNeitherBlocksNorIsTouched)
{
    const std::string taken = folder_ / kSwapName;
    for (const bool folder : {false, true}) {
        if (folder) {
            ASSERT_TRUE(std::filesystem::create_directory(taken));
        } else {
            ASSERT_TRUE(write_file_bytes(taken, "someone else's"));
            std::filesystem::permissions(taken, std::filesystem::perms::owner_read);
        }
        ASSERT_TRUE(open_swap_file(1));
        ASSERT_TRUE(open_swap_file(0));
        // A file of the process's own, named after the swap file, without a directory entry.
        const std::string name = created_name(swap_state().fd);
        EXPECT_EQ(name.rfind(taken + ".", 0), 0u) << name;
        struct stat info {};
        ASSERT_EQ(::fstat(swap_state().fd, &info), 0);
        EXPECT_EQ(info.st_nlink, 0u);
        TestSlots slots(2);
        TileCell cell;
        ASSERT_TRUE(alloc_swap_slot(&cell));
        slots.fill(0, 5);
        ASSERT_TRUE(write_tile_slot_to_swap(slots.handle(0), cell.swap_offset));
        ASSERT_TRUE(read_tile_from_swap(slots.handle(1), cell.swap_offset));
        EXPECT_TRUE(slots.holds(1, 5));

        if (folder)
            EXPECT_TRUE(std::filesystem::is_directory(taken));
        else
            EXPECT_EQ(read_file_bytes(taken), "someone else's");
        close_swap_file();
        std::filesystem::remove(taken);
        EXPECT_TRUE(std::filesystem::is_empty(folder_.path()));
    }
}

TEST_F(SwapFileTest, OpenCreatesAFileWithNoDirectoryEntry)
{
    ASSERT_TRUE(open_swap_file(0));
    EXPECT_TRUE(swap_file_is_open());
    EXPECT_EQ(swap_slot_count(), 1);
    EXPECT_TRUE(std::filesystem::is_empty(folder_.path()));
    struct stat info {};
    ASSERT_EQ(::fstat(swap_state().fd, &info), 0);
    EXPECT_EQ(info.st_nlink, 0u);
    EXPECT_TRUE(S_ISREG(info.st_mode));

    close_swap_file();
    EXPECT_FALSE(swap_file_is_open());
    EXPECT_EQ(swap_slot_count(), 0);
    EXPECT_EQ(swap_state().fd, -1);
}

TEST_F(SwapFileTest, FirstSlotCreatesTheFileWith101SlotsAndNeverAssignsSlotZero)
{
    const int64_t s = swap_slot_size();
    std::vector<TileCell> cells(101);
    ASSERT_TRUE(alloc_swap_slot(&cells[0]));
    EXPECT_TRUE(swap_file_is_open());
    EXPECT_EQ(swap_slot_count(), 101);
    EXPECT_EQ(swap_file_length(), 101 * s);
    for (int i = 1; i < 100; ++i)
        ASSERT_TRUE(alloc_swap_slot(&cells[size_t(i)]));
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(cells[size_t(i)].flags, CELL_HAS_SWAP) << i;
        EXPECT_EQ(cells[size_t(i)].swap_offset, uint32_t((i + 1) * s)) << i;
        EXPECT_EQ(cells[size_t(i)].swap_offset % swap_sector_size(), 0u) << i;
    }
    EXPECT_EQ(swap_slot_count(), 101); // slots 1 to 100 fit without growing

    ASSERT_TRUE(alloc_swap_slot(&cells[100]));
    EXPECT_EQ(cells[100].swap_offset, uint32_t(101 * s));
    EXPECT_EQ(swap_slot_count(), 202);
    EXPECT_EQ(swap_file_length(), 202 * s);
}

TEST_F(SwapFileTest, FirstGrowthOfAnOpenFileMakesIt102Slots)
{
    ASSERT_TRUE(open_swap_file(0));
    TileCell cell;
    ASSERT_TRUE(alloc_swap_slot(&cell));
    EXPECT_EQ(cell.swap_offset, swap_slot_size());
    EXPECT_EQ(swap_slot_count(), 102);
    EXPECT_EQ(swap_file_length(), 102 * int64_t(swap_slot_size()));
    EXPECT_TRUE(grow_swap_file(50)); // smaller than the file: nothing changes
    EXPECT_EQ(swap_slot_count(), 102);
}

TEST_F(SwapFileTest, FreedSlotsAreReusedLowestFirst)
{
    const uint32_t s = swap_slot_size();
    std::vector<TileCell> cells(5);
    for (TileCell& cell : cells)
        ASSERT_TRUE(alloc_swap_slot(&cell));
    free_swap_slot(&cells[3]);
    free_swap_slot(&cells[1]);
    EXPECT_EQ(cells[1].flags, 0u);
    EXPECT_EQ(cells[1].swap_offset, 0u);

    TileCell plain;
    plain.flags = CELL_UNIFORM;
    free_swap_slot(&plain); // owns nothing: left alone
    EXPECT_EQ(plain.flags, CELL_UNIFORM);

    TileCell a, b, c;
    ASSERT_TRUE(alloc_swap_slot(&a));
    ASSERT_TRUE(alloc_swap_slot(&b));
    ASSERT_TRUE(alloc_swap_slot(&c));
    EXPECT_EQ(a.swap_offset, 2 * s);
    EXPECT_EQ(b.swap_offset, 4 * s);
    EXPECT_EQ(c.swap_offset, 6 * s);
}

TEST_F(SwapFileTest, UsageMapGrowsBeyondItsFirstThousandSlots)
{
    if (swap_slot_size() * int64_t(1200) > kSwapFileLimit)
        GTEST_SKIP() << "slots too large for 1200 in one file";
    ASSERT_TRUE(grow_swap_file(1100));
    EXPECT_EQ(swap_slot_count(), 1101);
    EXPECT_GE(swap_state().slot_map_capacity, 1101 * 3 / 2);
    std::vector<TileCell> cells(1100);
    for (TileCell& cell : cells)
        ASSERT_TRUE(alloc_swap_slot(&cell));
    EXPECT_EQ(cells.back().swap_offset, 1100 * swap_slot_size());
    free_swap_slot(&cells[1049]);
    TileCell again;
    ASSERT_TRUE(alloc_swap_slot(&again));
    EXPECT_EQ(again.swap_offset, 1050 * swap_slot_size());
}

TEST_F(SwapFileTest, WrittenTilesReadBackByteExact)
{
    TestSlots slots(6);
    std::vector<TileCell> cells;
    store_tiles(slots, cells, 3);
    // Read back in another order into other buffers, all S bytes compared.
    for (int i = 2; i >= 0; --i) {
        ASSERT_TRUE(read_tile_from_swap(slots.handle(3 + i), cells[size_t(i)].swap_offset));
        EXPECT_TRUE(slots.holds(3 + i, uint32_t(i + 1))) << i;
    }
    EXPECT_FALSE(swap_error_flag());

    // Overwriting a slot replaces only that slot.
    slots.fill(0, 77);
    ASSERT_TRUE(write_tile_slot_to_swap(slots.handle(0), cells[1].swap_offset));
    ASSERT_TRUE(read_tile_from_swap(slots.handle(3), cells[1].swap_offset));
    ASSERT_TRUE(read_tile_from_swap(slots.handle(4), cells[2].swap_offset));
    EXPECT_TRUE(slots.holds(3, 77));
    EXPECT_TRUE(slots.holds(4, 3));
}

TEST_F(SwapFileTest, ReadsWithoutAStoredTileFail)
{
    TestSlots slots(1);
    TileCell cell;
    ASSERT_TRUE(alloc_swap_slot(&cell));
    EXPECT_FALSE(read_tile_from_swap(nullptr, cell.swap_offset));
    EXPECT_FALSE(read_tile_from_swap(slots.handle(0), 0));
    EXPECT_FALSE(swap_error_flag()); // no I/O was tried

    // Past the end of the file the read comes back short: an error.
    EXPECT_FALSE(read_tile_from_swap(slots.handle(0), uint32_t(swap_slot_count()) * swap_slot_size()));
    EXPECT_TRUE(swap_error_flag());
}

TEST_F(SwapFileTest, ARunOfFailedWritesSetsTheSwapErrorFlagOnce)
{
    TestSlots slots(1);
    TileCell cell;
    ASSERT_TRUE(alloc_swap_slot(&cell));
    slots.fill(0, 9);
    {
        RefusedWrites refused;
        EXPECT_FALSE(write_tile_slot_to_swap(slots.handle(0), cell.swap_offset));
        EXPECT_TRUE(swap_error_flag());
        EXPECT_TRUE(swap_write_failing());
        set_swap_error_flag(false); // reported by the main loop
        EXPECT_FALSE(write_tile_slot_to_swap(slots.handle(0), cell.swap_offset));
        EXPECT_FALSE(swap_error_flag()); // the same failure, already reported
    }
    ASSERT_TRUE(write_tile_slot_to_swap(slots.handle(0), cell.swap_offset));
    EXPECT_FALSE(swap_write_failing());
    {
        RefusedWrites refused;
        EXPECT_FALSE(write_tile_slot_to_swap(slots.handle(0), cell.swap_offset));
        EXPECT_TRUE(swap_error_flag()); // a new failure after a good write
    }
    EXPECT_FALSE(write_tile_slot_to_swap(slots.handle(0), 0)); // no slot: nothing written
}

// Makes the file system refuse bytes past `bytes` of any file, as a full disk does.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(int64_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = rlim_t(bytes);
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &saved_);
        signal(SIGXFSZ, previous_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit saved_{};
    sighandler_t previous_ = nullptr;
};

TEST_F(SwapFileTest, FullDiskStopsGrowthAndTheSlotCountFollowsTheFile)
{
    const int64_t s = swap_slot_size();
    std::vector<TileCell> cells(101);
    ASSERT_TRUE(alloc_swap_slot(&cells[0]));
    ASSERT_EQ(swap_slot_count(), 101);
    {
        FileSizeLimit limit(150 * s);
        EXPECT_FALSE(grow_swap_file(201));
        EXPECT_EQ(swap_slot_count(), 101);
        EXPECT_EQ(swap_file_length(), 101 * s);
        for (int i = 1; i < 100; ++i)
            ASSERT_TRUE(alloc_swap_slot(&cells[size_t(i)]));
        // No free slot, no growth and no undo record to give up.
        EXPECT_FALSE(alloc_swap_slot(&cells[100]));
        EXPECT_EQ(cells[100].flags, 0u);
        EXPECT_EQ(cells[100].swap_offset, 0u);
    }
    // Room again: the next allocation grows the file.
    ASSERT_TRUE(alloc_swap_slot(&cells[100]));
    EXPECT_EQ(cells[100].swap_offset, uint32_t(101 * s));
    EXPECT_EQ(swap_slot_count(), 202);
}

TEST_F(SwapFileTest, GrowthReservesTheDiskSpaceAtOnce)
{
    TileCell cell;
    ASSERT_TRUE(alloc_swap_slot(&cell));
    struct stat info {};
    ASSERT_EQ(::fstat(swap_state().fd, &info), 0);
    EXPECT_EQ(info.st_size, 101 * int64_t(swap_slot_size()));
    EXPECT_GE(int64_t(info.st_blocks) * 512, info.st_size); // allocated, not a sparse file

    // A reservation the disk refuses is a failed growth: nothing changes.
    plat_scratch_set_fault(PlatScratchFault::reserve, ENOSPC);
    EXPECT_FALSE(grow_swap_file(201));
    plat_scratch_set_fault(PlatScratchFault::reserve, 0);
    EXPECT_EQ(swap_slot_count(), 101);
    EXPECT_EQ(swap_file_length(), 101 * int64_t(swap_slot_size()));
}

TEST_F(SwapFileTest, FileNeverPassesTwoGigabytes)
{
    TileCell cell;
    ASSERT_TRUE(alloc_swap_slot(&cell));
    const int32_t most = int32_t(kSwapFileLimit / swap_slot_size()); // whole slots that fit
    EXPECT_FALSE(grow_swap_file(int16_t(most)));                     // most + 1 slots would not fit
    EXPECT_EQ(swap_slot_count(), 101);
    EXPECT_EQ(swap_file_length(), 101 * int64_t(swap_slot_size()));
}

TEST_F(SwapFileTest, TwentyFourReadsInFlightThenTenDropsThenAWaitForAll)
{
    constexpr int kTiles = kSwapReadEntries + 1;
    TestSlots stored(kTiles), loaded(kTiles);
    std::vector<TileCell> cells;
    store_tiles(stored, cells, kTiles);

    for (int i = 0; i < kSwapReadEntries; ++i) {
        ASSERT_TRUE(start_tile_read(loaded.handle(i), cells[size_t(i)].swap_offset)) << i;
        EXPECT_EQ(loaded.slot(i).flags, kReading) << i;
        EXPECT_EQ(find_tile_read(loaded.handle(i)), i);
    }
    const int last = kSwapReadEntries;
    EXPECT_EQ(claim_tile_read(loaded.handle(last)), -1);
    // The first ten failures drop the read-ahead and leave everything as it was.
    for (int drop = 1; drop <= kSwapClaimFailures; ++drop) {
        EXPECT_FALSE(start_tile_read(loaded.handle(last), cells[size_t(last)].swap_offset)) << drop;
        EXPECT_EQ(loaded.slot(last).flags, 0u);
        EXPECT_EQ(loaded.slot(0).flags, kReading);
    }
    // The eleventh waits for all outstanding reads, then starts.
    ASSERT_TRUE(start_tile_read(loaded.handle(last), cells[size_t(last)].swap_offset));
    for (int i = 0; i < kSwapReadEntries; ++i) {
        EXPECT_EQ(loaded.slot(i).flags, 0u) << i;
        EXPECT_TRUE(loaded.holds(i, uint32_t(i + 1))) << i;
    }
    EXPECT_EQ(find_tile_read(loaded.handle(last)), 0); // the first free entry
    EXPECT_EQ(loaded.slot(last).flags, kReading);
    ASSERT_TRUE(wait_tile_read(loaded.handle(last)));
    EXPECT_TRUE(loaded.holds(last, uint32_t(kTiles)));
    EXPECT_FALSE(swap_error_flag());

    // The count started again at 0: once all entries are busy, ten more drops come first.
    for (int i = 0; i < kSwapReadEntries; ++i)
        ASSERT_TRUE(start_tile_read(loaded.handle(i), cells[size_t(i)].swap_offset));
    for (int drop = 1; drop <= kSwapClaimFailures; ++drop)
        EXPECT_FALSE(start_tile_read(loaded.handle(last), cells[size_t(last)].swap_offset)) << drop;
    wait_all_tile_reads();
    for (int i = 0; i < kSwapReadEntries; ++i)
        EXPECT_EQ(find_tile_read(loaded.handle(i)), -1);
}

TEST_F(SwapFileTest, ASlotStaysLockedUntilItsReadIsWaitedFor)
{
    TestSlots stored(1), loaded(1);
    std::vector<TileCell> cells;
    store_tiles(stored, cells, 1);
    ASSERT_TRUE(start_tile_read(loaded.handle(0), cells[0].swap_offset));
    ::usleep(50000); // the worker has long finished; the slot is still the read's
    EXPECT_EQ(loaded.slot(0).flags, kReading);
    EXPECT_EQ(find_tile_read(loaded.handle(0)), 0);

    ASSERT_TRUE(wait_tile_read(loaded.handle(0)));
    EXPECT_EQ(loaded.slot(0).flags, 0u);
    EXPECT_TRUE(loaded.holds(0, 1));
    EXPECT_EQ(find_tile_read(loaded.handle(0)), -1);
    EXPECT_FALSE(wait_tile_read(loaded.handle(0))); // nothing left to wait for
    EXPECT_FALSE(start_tile_read(loaded.handle(0), 0));
    EXPECT_FALSE(start_tile_read(nullptr, cells[0].swap_offset));
}

TEST_F(SwapFileTest, ClearingAnEntryEndsItsReadAndFreesItForTheNext)
{
    TestSlots stored(2), loaded(2);
    std::vector<TileCell> cells;
    store_tiles(stored, cells, 2);
    ASSERT_TRUE(start_tile_read(loaded.handle(0), cells[0].swap_offset));
    const int16_t entry = find_tile_read(loaded.handle(0));
    ASSERT_EQ(entry, 0);
    clear_tile_read(entry);
    EXPECT_EQ(find_tile_read(loaded.handle(0)), -1);
    EXPECT_FALSE(wait_tile_read(loaded.handle(0)));

    ASSERT_TRUE(start_tile_read(loaded.handle(1), cells[1].swap_offset));
    EXPECT_EQ(find_tile_read(loaded.handle(1)), entry);
    ASSERT_TRUE(wait_tile_read(loaded.handle(1)));
    EXPECT_TRUE(loaded.holds(1, 2));
    clear_tile_read(-1); // out of range: nothing happens
    clear_tile_read(kSwapReadEntries);
}

TEST_F(SwapFileTest, AFailedAsynchronousReadIsReportedByItsWaitOnly)
{
    TestSlots stored(1), loaded(1);
    std::vector<TileCell> cells;
    store_tiles(stored, cells, 1);
    const uint32_t past_end = uint32_t(swap_slot_count()) * swap_slot_size();
    ASSERT_TRUE(start_tile_read(loaded.handle(0), past_end));
    EXPECT_FALSE(wait_tile_read(loaded.handle(0)));
    EXPECT_EQ(loaded.slot(0).flags, 0u);
    EXPECT_EQ(find_tile_read(loaded.handle(0)), -1);
    EXPECT_FALSE(swap_error_flag());
}

TEST_F(SwapFileTest, WaitingForAllDetachesASlotWhoseReadFailed)
{
    TestSlots stored(1), loaded(2);
    std::vector<TileCell> cells;
    store_tiles(stored, cells, 1);
    TileCell good, bad;
    good.tile = loaded.handle(0);
    bad.tile = loaded.handle(1);
    loaded.slot(0).cell = &good;
    loaded.slot(1).cell = &bad;
    ASSERT_TRUE(start_tile_read(loaded.handle(0), cells[0].swap_offset));
    ASSERT_TRUE(start_tile_read(loaded.handle(1), uint32_t(swap_slot_count()) * swap_slot_size()));
    wait_all_tile_reads();
    EXPECT_EQ(good.tile, loaded.handle(0));
    EXPECT_EQ(loaded.slot(0).flags, 0u);
    EXPECT_TRUE(loaded.holds(0, 1));
    // The failed one holds no tile: its cell must read it again, not trust the buffer.
    EXPECT_EQ(bad.tile, nullptr);
    EXPECT_EQ(loaded.slot(1).flags, SLOT_FREE);
    EXPECT_EQ(loaded.slot(1).cell, nullptr);
}

TEST_F(SwapFileTest, WithoutTheReadWorkerEverythingIsSynchronous)
{
    TestSlots stored(1), loaded(1);
    std::vector<TileCell> cells;
    store_tiles(stored, cells, 1);
    close_swap_io_events();
    EXPECT_FALSE(swap_overlapped());

    TileCell cell = cells[0];
    TileGrid grid;
    grid.valid = 1;
    grid.columns = 1;
    grid.rows = 1;
    grid.cells = &cell;
    tile_grid_prefetch_tile(&grid, 0, 0);
    EXPECT_EQ(cell.tile, nullptr);
    for (int i = 0; i <= kSwapClaimFailures; ++i)
        EXPECT_FALSE(start_tile_read(loaded.handle(0), cells[0].swap_offset));
    EXPECT_EQ(loaded.slot(0).flags, 0u);
    ASSERT_TRUE(read_tile_from_swap(loaded.handle(0), cells[0].swap_offset));
    EXPECT_TRUE(loaded.holds(0, 1));
}

void print_last_alert_parameter()
{
    if (!alert_log().empty())
        std::fprintf(stderr, "param3=[%s]\n", alert_log().back().params[2].c_str());
}

TEST_F(SwapFileTest, FileThatCannotBeCreatedIsFatalWithAlert603)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string missing = folder_.path() + "/missing/";
    set_swap_folder(missing);
    // The child runs the test again in a folder of its own: match the path's shape.
    const std::string want = std::string("alert message 603\nparam3=\\[/.*/missing/") + kSwapName + "\\]";
    // The child never returns to remove its folder, so it removes it first.
    EXPECT_EXIT(
        {
            std::filesystem::remove_all(folder_.path());
            std::atexit(print_last_alert_parameter);
            (void)open_swap_file(0);
        },
        testing::ExitedWithCode(EXIT_FAILURE), want);
}

// ---- With the tile cache -----------------------------------------------------

// A started tile cache with its swap file in a folder of the test's own.
class SwapPagingTest : public TileStoreTest {
  protected:
    void SetUp() override
    {
        TileStoreTest::SetUp();
        set_swap_error_flag(false);
        set_tile_lost_flag(false);
    }
    void TearDown() override
    {
        TileStoreTest::TearDown();
        set_swap_error_flag(false);
        set_tile_lost_flag(false);
    }

    // A dirty, patterned tile at (column, 0).
    TileSlotHandle dirty_tile(TileGrid* grid, int16_t column, uint32_t seed)
    {
        const TileSlotHandle tile = tile_grid_get_tile(grid, column, 0, 1, 0);
        if (tile != nullptr)
            write_pattern(slot_of(tile)->data, seed);
        return tile;
    }
    // The stored copy of a cell, read straight from the file.
    static std::vector<uint32_t> stored_copy(const TileCell& cell)
    {
        std::vector<uint32_t> data(swap_slot_size() / 4);
        size_t got = 0;
        if (plat_file_read_at(swap_state().fd, data.data(), swap_slot_size(), cell.swap_offset, got) != 0 ||
            got != swap_slot_size())
            data.clear();
        return data;
    }
    static TileSlotHandle last_in_list()
    {
        return reinterpret_cast<HandleListLinks*>(*tile_slot_list())->previous;
    }
};

TEST_F(SwapPagingTest, TilesForcedOutToTheFileComeBackByteExact)
{
    shrink_to(kMinimumSlots);
    constexpr int16_t kColumns = 20;
    ScopedGrid g;
    ASSERT_TRUE(
        tile_grid_init(&g.grid, nullptr, kColumns * kTileSide, kTileSide, 0, kElementPacked, 1, 0.0, 0.0));
    for (int16_t c = 0; c < kColumns; ++c)
        ASSERT_NE(dirty_tile(&g.grid, c, uint32_t(c + 1)), nullptr) << c;
    EXPECT_EQ(tile_cache_committed(), kMinimumSlots);
    EXPECT_TRUE(swap_file_is_open());

    // Every tile that left memory sits in its own sector-aligned slot, byte-exact.
    int stored = 0;
    for (int16_t c = 0; c < kColumns; ++c) {
        const TileCell& cell = g.cell(c, 0);
        if (cell.tile != nullptr)
            continue;
        ++stored;
        ASSERT_EQ(cell.flags & CELL_HAS_SWAP, CELL_HAS_SWAP) << c;
        EXPECT_EQ(cell.swap_offset % swap_slot_size(), 0u) << c;
        EXPECT_EQ(cell.swap_offset % swap_sector_size(), 0u) << c;
        const std::vector<uint32_t> copy = stored_copy(cell);
        ASSERT_FALSE(copy.empty()) << c;
        EXPECT_EQ(pattern_mismatch(copy.data(), uint32_t(c + 1)), -1) << c;
    }
    EXPECT_EQ(stored, kColumns - kMinimumSlots);

    // Read back twice over, each pass evicting the other half again.
    for (int pass = 0; pass < 2; ++pass) {
        for (int16_t c = 0; c < kColumns; ++c) {
            const TileSlotHandle tile = tile_grid_get_tile(&g.grid, c, 0, 0, 0);
            ASSERT_NE(tile, nullptr) << c;
            EXPECT_EQ(pattern_mismatch(slot_of(tile)->data, uint32_t(c + 1)), -1) << c;
        }
    }
    EXPECT_FALSE(swap_error_flag());
    EXPECT_FALSE(tile_lost_flag());
}

TEST_F(SwapPagingTest, PrefetchReadsAheadAndTheAccessWaitsForIt)
{
    ScopedGrid g;
    ASSERT_TRUE(
        tile_grid_init(&g.grid, nullptr, 3 * kTileSide, kTileSide, 0x11223344, kElementPacked, 1, 0.0, 0.0));
    for (int16_t c = 0; c < 2; ++c) {
        const TileSlotHandle tile = dirty_tile(&g.grid, c, uint32_t(c + 7));
        ASSERT_NE(tile, nullptr);
        ASSERT_TRUE(flush_tile(tile, 1));
        ASSERT_EQ(g.cell(c, 0).tile, nullptr);
    }

    tile_grid_prefetch_tile(&g.grid, 0, 0);
    const TileSlotHandle ahead = g.cell(0, 0).tile;
    ASSERT_NE(ahead, nullptr);
    EXPECT_EQ(slot_of(ahead)->flags, kReading);
    EXPECT_EQ(slot_of(ahead)->cell, &g.cell(0, 0));
    EXPECT_EQ(slot_of(ahead)->bounds.left, 0);
    EXPECT_EQ(slot_of(ahead)->bounds.bottom, kTileSide);
    const TileSlotHandle tile = tile_grid_get_tile(&g.grid, 0, 0, 0, 0);
    EXPECT_EQ(tile, ahead);
    EXPECT_EQ(slot_of(tile)->flags & kReading, 0u);
    EXPECT_EQ(pattern_mismatch(slot_of(tile)->data, 7), -1);

    // A resident tile is only touched.
    const uint32_t before = slot_of(tile)->stamp;
    tile_grid_prefetch_tile(&g.grid, 0, 0);
    EXPECT_GT(slot_of(tile)->stamp, before);
    EXPECT_EQ(slot_of(tile)->flags & kReading, 0u);

    // A uniform cell is filled at once and needs no read.
    tile_grid_prefetch_tile(&g.grid, 2, 0);
    ASSERT_NE(g.cell(2, 0).tile, nullptr);
    const TileSlot* uniform = slot_of(g.cell(2, 0).tile);
    EXPECT_EQ(uniform->flags, SLOT_UNIFORM);
    EXPECT_EQ(value_mismatch(uniform->data, 0x11223344), -1);

    // Outside the grid nothing happens.
    const int16_t free_before = tile_cache_count_free();
    tile_grid_prefetch_tile(&g.grid, 3, 0);
    tile_grid_prefetch_tile(&g.grid, -1, 0);
    tile_grid_prefetch_tile(&g.grid, 0, 1);
    EXPECT_EQ(tile_cache_count_free(), free_before);

    // The rectangle form reads the remaining stored tile.
    tile_grid_prefetch_rect(&g.grid, 0, 0, 2, 0);
    ASSERT_NE(g.cell(1, 0).tile, nullptr);
    EXPECT_EQ(slot_of(g.cell(1, 0).tile)->flags, kReading);
    wait_all_tile_reads();
    EXPECT_EQ(pattern_mismatch(slot_of(g.cell(1, 0).tile)->data, 8), -1);
}

TEST_F(SwapPagingTest, PrefetchOfASharedCellReadsTheSnapshotsCopy)
{
    ScopedGrid live, snapshot;
    ASSERT_TRUE(tile_grid_init(&live.grid, nullptr, kTileSide, kTileSide, 0, kElementPacked, 1, 0.0, 0.0));
    ASSERT_TRUE(tile_grid_init_like(&snapshot.grid, nullptr, kTileSide, kTileSide, &live.grid));
    live.grid.snapshot = &snapshot.grid;
    snapshot.grid.live = &live.grid;
    TileCell& live_cell = live.cell(0, 0);
    TileCell& snap_cell = snapshot.cell(0, 0);
    ASSERT_TRUE(open_swap_file(0));
    const TileSlotHandle tile = dirty_tile(&live.grid, 0, 51);
    ASSERT_NE(tile, nullptr);
    ASSERT_TRUE(tile_grid_share_cell_with_snapshot(&live_cell, &snap_cell));
    ASSERT_TRUE(flush_tile(tile, 1));
    ASSERT_EQ(live_cell.swap_offset, 0u); // the stored copy is the snapshot's now

    // Not resident in the snapshot: read from the snapshot cell's slot.
    tile_grid_prefetch_tile(&live.grid, 0, 0);
    ASSERT_NE(live_cell.tile, nullptr);
    EXPECT_EQ(slot_of(live_cell.tile)->flags, kReading);
    ASSERT_TRUE(wait_tile_read(live_cell.tile));
    EXPECT_EQ(pattern_mismatch(slot_of(live_cell.tile)->data, 51), -1);
    ASSERT_TRUE(flush_tile(live_cell.tile, 1));

    // Resident in the snapshot: copied at once, no read.
    const TileSlotHandle snap_tile = tile_grid_get_tile(&snapshot.grid, 0, 0, 0, 0);
    ASSERT_NE(snap_tile, nullptr);
    tile_grid_prefetch_tile(&live.grid, 0, 0);
    ASSERT_NE(live_cell.tile, nullptr);
    EXPECT_NE(live_cell.tile, snap_tile);
    EXPECT_EQ(slot_of(live_cell.tile)->flags, 0u);
    EXPECT_EQ(pattern_mismatch(slot_of(live_cell.tile)->data, 51), -1);

    // Without a snapshot there is nothing to read: the slot goes back.
    ASSERT_TRUE(flush_tile(live_cell.tile, 1));
    live.grid.snapshot = nullptr;
    tile_grid_prefetch_tile(&live.grid, 0, 0);
    EXPECT_EQ(live_cell.tile, nullptr);
    EXPECT_FALSE(swap_error_flag());
}

TEST_F(SwapPagingTest, BackgroundWritingTakesTheOldestDirtyTileFirst)
{
    ScopedGrid g;
    ASSERT_TRUE(tile_grid_init(&g.grid, nullptr, 3 * kTileSide, kTileSide, 0, kElementPacked, 1, 0.0, 0.0));
    TileSlotHandle tiles[3];
    for (int16_t c = 0; c < 3; ++c)
        ASSERT_NE(tiles[c] = dirty_tile(&g.grid, c, uint32_t(c + 20)), nullptr);
    EXPECT_FALSE(flush_oldest_dirty_tile()); // no swap file yet
    ASSERT_TRUE(open_swap_file(0));
    ASSERT_EQ(tile_grid_get_tile(&g.grid, 0, 0, 1, 0), tiles[0]); // now the newest

    const int16_t order[] = {1, 2, 0};
    for (int16_t c : order) {
        ASSERT_TRUE(flush_oldest_dirty_tile()) << c;
        EXPECT_EQ(slot_of(tiles[c])->flags & SLOT_DIRTY, 0u) << c;
        EXPECT_EQ(g.cell(c, 0).tile, tiles[c]) << c; // stays resident
        EXPECT_EQ(last_in_list(), tiles[c]) << c;
        const std::vector<uint32_t> copy = stored_copy(g.cell(c, 0));
        ASSERT_FALSE(copy.empty());
        EXPECT_EQ(pattern_mismatch(copy.data(), uint32_t(c + 20)), -1) << c;
    }
    EXPECT_FALSE(flush_oldest_dirty_tile()); // nothing dirty
}

TEST_F(SwapPagingTest, AFailedBackgroundWriteKeepsTheTileDirtyInMemory)
{
    ScopedGrid g;
    ASSERT_TRUE(tile_grid_init(&g.grid, nullptr, 2 * kTileSide, kTileSide, 0, kElementPacked, 1, 0.0, 0.0));
    const TileSlotHandle tile = dirty_tile(&g.grid, 0, 31);
    ASSERT_NE(tile, nullptr);
    const TileSlotHandle newer = dirty_tile(&g.grid, 1, 32);
    ASSERT_NE(newer, nullptr);
    ASSERT_TRUE(grow_swap_file(100)); // free slots wait, so only the write itself can fail

    {
        RefusedWrites refused;
        EXPECT_FALSE(flush_oldest_dirty_tile()); // found the oldest, could not write it
    }

    EXPECT_TRUE(swap_error_flag());
    EXPECT_EQ(slot_of(tile)->flags & (SLOT_DIRTY | SLOT_WRITE_FAILED), SLOT_DIRTY | SLOT_WRITE_FAILED);
    EXPECT_EQ(g.cell(0, 0).flags & CELL_HAS_SWAP, 0u); // the slot it was given went back
    EXPECT_EQ(g.cell(0, 0).swap_offset, 0u);
    EXPECT_NE(last_in_list(), tile);
    EXPECT_EQ(pattern_mismatch(slot_of(tile)->data, 31), -1);

    // The next pass takes the tile that can be written; the one after retries the first.
    set_swap_error_flag(false);
    for (const TileSlotHandle written : {newer, tile}) {
        ASSERT_TRUE(flush_oldest_dirty_tile());
        EXPECT_EQ(slot_of(written)->flags & SLOT_DIRTY, 0u);
        EXPECT_EQ(last_in_list(), written);
        // A good write ends the failure: nothing is passed over any more.
        EXPECT_EQ(slot_of(tile)->flags & SLOT_WRITE_FAILED, 0u);
    }
    const std::vector<uint32_t> copy = stored_copy(g.cell(0, 0));
    ASSERT_FALSE(copy.empty());
    EXPECT_EQ(pattern_mismatch(copy.data(), 31), -1);
    EXPECT_FALSE(swap_error_flag());
}

struct IdleCase {
    const char* name;
    bool swap_error, tile_lost, dirty, work_due, updated_bounds, writing_off;
    bool wrote; // the dirty tile was written
    std::vector<int16_t> alerts;
    bool lost_after;
};

TEST_F(SwapPagingTest, IdlePassWritesOneTileAndReportsTheFlags)
{
    const IdleCase cases[] = {
        {"nothing_to_do", false, false, false, true, false, false, false, {}, false},
        {"swap_error_always_reported", true, false, false, false, true, false, false, {75}, false},
        {"lost_reported_when_nothing_written", false, true, false, true, false, false, false, {74}, false},
        {"lost_reported_when_work_not_due", false, true, true, false, false, false, false, {74}, false},
        {"writing_a_tile_defers_lost", false, true, true, true, false, false, true, {}, true},
        {"bounds_update_defers_lost", false, true, true, true, true, false, false, {}, true},
        {"writing_off_reports_lost", false, true, true, true, false, true, false, {74}, false},
        {"both_flags", true, true, false, true, false, false, false, {75, 74}, false},
    };
    for (const IdleCase& c : cases) {
        ScopedGrid g;
        ASSERT_TRUE(tile_grid_init(&g.grid, nullptr, kTileSide, kTileSide, 0, kElementPacked, 1, 0.0, 0.0));
        ASSERT_TRUE(open_swap_file(0));
        const TileSlotHandle tile = c.dirty ? dirty_tile(&g.grid, 0, 40) : nullptr;
        set_swap_error_flag(c.swap_error);
        set_tile_lost_flag(c.tile_lost);
        general_prefs().background_writing_off = c.writing_off;
        clear_alert_log();

        swap_idle_pass(c.work_due, c.updated_bounds);

        std::vector<int16_t> alerts;
        for (const AlertLogEntry& entry : alert_log())
            alerts.push_back(entry.index);
        EXPECT_EQ(alerts, c.alerts) << c.name;
        EXPECT_FALSE(swap_error_flag()) << c.name;
        EXPECT_EQ(tile_lost_flag(), c.lost_after) << c.name;
        if (tile != nullptr) {
            EXPECT_EQ((slot_of(tile)->flags & SLOT_DIRTY) == 0, c.wrote) << c.name;
        }
        general_prefs().background_writing_off = 0;
        set_tile_lost_flag(false);
        tile_grid_clear(&g.grid);
        close_swap_file();
    }
}

// ---- A full disk with undo steps to give up ---------------------------------

// The document's 3 x 3 tiles painted and dirty, with the swap file open.
class SwapFullDiskTest : public UndoTest {
  protected:
    void SetUp() override
    {
        UndoTest::SetUp();
        set_tile_lost_flag(false);
        set_swap_error_flag(false);
        ASSERT_TRUE(open_swap_file(0));
        paint(plane(), OktRect{0, 0, kHeight, kWidth}, 1);
    }
    void TearDown() override
    {
        plat_scratch_set_fault(PlatScratchFault::reserve, 0);
        UndoTest::TearDown();
        set_tile_lost_flag(false);
        set_swap_error_flag(false);
    }

    TileGrid* plane() { return &document_->color_plane; }
    TileCell& cell(int16_t column, int16_t row) { return plane()->cells[row * plane()->columns + column]; }
    static OktRect tile_rect(int16_t column, int16_t row)
    {
        return OktRect{int16_t(row * kTileSide), int16_t(column * kTileSide), int16_t((row + 1) * kTileSide),
                       int16_t((column + 1) * kTileSide)};
    }
    // A closed step that keeps the stored copy of tile (column, 0), repainted
    // with `seed`; it is opened a tick after anything before it.
    UndoRecord* step_keeping_tile(int16_t column, uint32_t seed)
    {
        next_tick();
        EXPECT_TRUE(flush_tile(cell(column, 0).tile, 0));
        const OktRect rect = tile_rect(column, 0);
        EXPECT_TRUE(undo_begin_canvas_area(document_, &rect, 7));
        UndoRecord* record = undo_record_of(document_->undo_list.next);
        paint(plane(), rect, seed);
        undo_close_step();
        return record;
    }
    static void next_tick()
    {
        const uint32_t now = OktTickCount();
        while (OktTickCount() == now)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    static bool on_undo_list(const DocumentRecord* document, const UndoRecord* record)
    {
        for (const CircularList* node = document->undo_list.next; node != &document->undo_list;
             node = node->next)
            if (node == &record->link)
                return true;
        return false;
    }
    // Takes every free swap slot, so that the next one needs the file to grow.
    void take_free_slots()
    {
        const SwapFileState& state = swap_state();
        int32_t free = 0;
        for (int16_t i = 1; i < state.swap_slots; ++i)
            free += state.slot_map[i] == 0;
        for (int32_t i = 0; i < free; ++i)
            ASSERT_TRUE(alloc_swap_slot(&fillers_.emplace_back()));
    }
    // Whether every position of the tile inside the picture holds the painted
    // seed (or `value` when not 0).
    bool tile_holds(int16_t column, int16_t row, uint32_t seed, uint32_t value = 0)
    {
        const int16_t left = int16_t(column * kTileSide);
        const int16_t width = std::min<int16_t>(kTileSide, int16_t(kWidth - left));
        const int16_t bottom = std::min<int16_t>(int16_t((row + 1) * kTileSide), kHeight);
        std::vector<uint32_t> line(static_cast<size_t>(width));
        for (int16_t y = int16_t(row * kTileSide); y < bottom; ++y) {
            if (!tile_grid_get_row(plane(), y, left, width, line.data()))
                return false;
            for (int16_t i = 0; i < width; ++i)
                if (line[size_t(i)] != (value != 0 ? value : paint_value(seed, y, left + i)))
                    return false;
        }
        return true;
    }

    std::deque<TileCell> fillers_; // holders of the slots taken
};

TEST_F(SwapFullDiskTest, GivesUpTheOldestStepsThenLosesTheTileInTheErrorColour)
{
    UndoRecord* older = step_keeping_tile(0, 2);
    UndoRecord* newer = step_keeping_tile(1, 3);
    next_tick(); // both steps are in the past
    take_free_slots();
    plat_scratch_set_fault(PlatScratchFault::reserve, ENOSPC); // the disk is full

    // No free slot and no growth: the oldest step gives its slot up.
    const uint32_t older_slot = older->colour_snapshot.cells[0].swap_offset;
    ASSERT_NE(older_slot, 0u);
    ASSERT_TRUE(flush_tile(cell(0, 0).tile, 1));
    EXPECT_FALSE(on_undo_list(document_, older));
    EXPECT_TRUE(on_undo_list(document_, newer));
    EXPECT_EQ(cell(0, 0).swap_offset, older_slot);
    EXPECT_TRUE(tile_holds(0, 0, 2));

    ASSERT_TRUE(flush_tile(cell(1, 0).tile, 1));
    EXPECT_TRUE(list_is_empty(&document_->undo_list));
    EXPECT_TRUE(tile_holds(1, 0, 3));
    EXPECT_FALSE(tile_lost_flag());

    // Nothing left to give up: the tile is lost, in the error colour.
    EXPECT_FALSE(flush_tile(cell(2, 0).tile, 1));
    EXPECT_EQ(cell(2, 0).flags, CELL_UNIFORM | CELL_LOST);
    EXPECT_EQ(cell(2, 0).value, kLostTilePacked);
    EXPECT_TRUE(tile_lost_flag());
    EXPECT_TRUE(tile_holds(2, 0, 0, kLostTilePacked));

    // The next idle pass writes no tile (background writing does not lose the
    // dirty ones left) and shows alert 74.
    clear_alert_log();
    swap_idle_pass(true, false);
    ASSERT_EQ(alert_log().size(), 1u);
    EXPECT_EQ(alert_log()[0].index, kAlertTileLost);
    EXPECT_FALSE(tile_lost_flag());
    for (int16_t row = 1; row < 3; ++row)
        for (int16_t column = 0; column < 3; ++column)
            EXPECT_TRUE(tile_holds(column, row, 1)) << column << "," << row;
    EXPECT_FALSE(swap_error_flag());
}

// Keeping a dirty tile for an undo step on a full disk: with no step to give
// up and no slot to be had, the step cannot be opened, and the tile stays in
// memory as painted instead of being lost.
TEST_F(SwapFullDiskTest, SharingForAnUndoStepNeverLosesTheLiveTile)
{
    take_free_slots();
    plat_scratch_set_fault(PlatScratchFault::reserve, ENOSPC);
    ASSERT_EQ(cell(0, 0).flags & CELL_HAS_SWAP, 0u);

    const OktRect rect = tile_rect(0, 0);
    EXPECT_FALSE(undo_begin_canvas_area(document_, &rect, 7));
    EXPECT_EQ(cell(0, 0).flags & CELL_LOST, 0u);
    EXPECT_FALSE(tile_lost_flag());
    EXPECT_TRUE(tile_holds(0, 0, 1));
    EXPECT_TRUE(list_is_empty(&document_->undo_list));

    // Once the disk has room again, the same step opens and keeps the tile.
    plat_scratch_set_fault(PlatScratchFault::reserve, 0);
    ASSERT_TRUE(undo_begin_canvas_area(document_, &rect, 7));
    paint(plane(), rect, 4);
    undo_close_step();
    ASSERT_TRUE(undo_perform(0));
    EXPECT_TRUE(tile_holds(0, 0, 1));
}

} // namespace
