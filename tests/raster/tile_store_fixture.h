// tests/raster/tile_store_fixture.h: a started tile cache with its swap file
// in a temporary folder, and tile content helpers.
#pragma once
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "platform/okt_memory.h"
#include "platform/okt_resources.h"
#include "platform/plat_scratch_file.h"
#include "raster/swap_file.h"
#include "raster/tile_store.h"
#include "shell/alerts.h"
#include "shell/general_prefs.h"
#include "tests/support/open_resource_files.h"
#include "tests/support/temp_folder.h"

class TileStoreTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // The swap file's name is a string of the program's resources.
        setenv("LUMARTI_RESOURCE_DIR", LUMARTI_RUNTIME_DIR, 1);
        ASSERT_EQ(OktOpenStandardResources(), kOktNoErr);
        saved_prefs_ = general_prefs();
        const std::string folder = folder_.path() + "/";
        general_prefs().swap_folder[0] = uint8_t(folder.size());
        std::memcpy(general_prefs().swap_folder + 1, folder.data(), folder.size());
        general_prefs().smaller_tile_budget = 0; // the cases size the cache by its maximum
        clear_alert_log();
        ASSERT_TRUE(init_tile_cache());
    }
    void TearDown() override
    {
        close_tile_cache();
        OktSetMemoryBudget(0);
        general_prefs() = saved_prefs_;
        clear_alert_log();
        close_open_resource_files();
        unsetenv("LUMARTI_RESOURCE_DIR");
    }

    // Caps the cache at `slots` committed slots (8, or 1 in minimal mode) and shrinks it there.
    static void shrink_to(int16_t slots)
    {
        set_tile_cache_minimal(slots < kMinimumSlots);
        set_tile_slot_limit(slots);
        (void)tile_cache_release(INT32_MAX);
    }

    TempFolder folder_;
    GeneralPrefs saved_prefs_{};
};

// A grid freed at the end of the test body (before the cache closes).
struct ScopedGrid {
    TileGrid grid;
    ~ScopedGrid() { tile_grid_free(&grid); }
    TileCell& cell(int16_t column, int16_t row) { return grid.cells[row * grid.columns + column]; }
};

// Content that differs from tile to tile and is never uniform.
inline uint32_t pattern_value(uint32_t seed, int32_t i)
{
    return seed * 0x9E3779B1u + uint32_t(i) * 7u;
}

inline void write_pattern(uint32_t* data, uint32_t seed)
{
    for (int32_t i = 0; i < kTileElements; ++i)
        data[i] = pattern_value(seed, i);
}

// The index of the first element that differs from the pattern, or -1.
inline int32_t pattern_mismatch(const uint32_t* data, uint32_t seed)
{
    for (int32_t i = 0; i < kTileElements; ++i)
        if (data[i] != pattern_value(seed, i))
            return i;
    return -1;
}

// The index of the first element that differs from `value`, or -1.
inline int32_t value_mismatch(const uint32_t* data, uint32_t value)
{
    for (int32_t i = 0; i < kTileElements; ++i)
        if (data[i] != value)
            return i;
    return -1;
}

// Makes `count` tiles of a one-row grid resident and dirty, committing slots
// up to `count` (the limit is raised to it).
inline void fill_cache(ScopedGrid& g, int16_t count)
{
    set_tile_slot_limit(count);
    ASSERT_TRUE(tile_grid_init(&g.grid, nullptr, int16_t(240 * count), 240, 0, kElementPacked, 1, 0.0, 0.0));
    for (int16_t i = 0; i < count; ++i) {
        const TileSlotHandle tile = tile_grid_get_tile(&g.grid, i, 0, 1, 0);
        ASSERT_NE(tile, nullptr) << i;
        write_pattern(tile_slot_of(tile)->data, uint32_t(i));
    }
    ASSERT_EQ(tile_cache_committed(), count);
}

inline TileSlot* slot_of(TileSlotHandle handle)
{
    return handle ? tile_slot_of(handle) : nullptr;
}

// Makes every write to the swap file fail, as a failing device does.
class RefusedWrites {
  public:
    RefusedWrites() { plat_scratch_set_fault(PlatScratchFault::write, EIO); }
    ~RefusedWrites() { plat_scratch_set_fault(PlatScratchFault::write, 0); }
    RefusedWrites(const RefusedWrites&) = delete;
    RefusedWrites& operator=(const RefusedWrites&) = delete;
};
