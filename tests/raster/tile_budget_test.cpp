// Giving tile memory back: trimming, releasing for a picture and loading
// resources after making room.
#include <gtest/gtest.h>

#include "platform/okt_memory.h"
#include "platform/okt_resources.h"
#include "raster/picture.h"
#include "raster/tile_store.h"
#include "shell/front_document.h"
#include "tests/raster/tile_store_fixture.h"
#include "toolkit/memory_savers.h"
#include "toolkit/tile_memory.h"

namespace {

// Discards the first `count` cells so that their slots are free.
void free_first(ScopedGrid& g, int16_t count)
{
    for (int16_t i = 0; i < count; ++i)
        tile_grid_discard_cell(&g.cell(i, 0));
}

TEST_F(TileStoreTest, TrimGivesBackHalfWhenEnoughSlotsAreFree)
{
    ScopedGrid g;
    fill_cache(g, 40);
    free_first(g, 40);
    // total 40 x 230440, half 4608800 (20 slots), spare 39 slots: release half.
    tile_cache_trim();
    EXPECT_EQ(tile_cache_committed(), 20);
    EXPECT_FALSE(swap_file_is_open());
}

TEST_F(TileStoreTest, TrimWritesTilesOutWhenFewSlotsAreFree)
{
    ScopedGrid g;
    fill_cache(g, 40);
    free_first(g, 5);
    // spare 4 x 230440 is under 2 MB: the swap file opens and half goes.
    tile_cache_trim();
    EXPECT_EQ(tile_cache_committed(), 20);
    EXPECT_TRUE(swap_file_is_open());
    for (int16_t i = 5; i < 40; ++i) {
        const TileSlotHandle tile = tile_grid_get_tile(&g.grid, i, 0, 0, 0);
        ASSERT_NE(tile, nullptr);
        ASSERT_EQ(pattern_mismatch(tile_slot_of(tile)->data, uint32_t(i)), -1) << i;
    }
}

TEST_F(TileStoreTest, TrimForPictureKeepsTheFrontPicturesWidth)
{
    DocumentRecord document;
    document.width = 240 * 30 - 100; // 30 tiles across
    g_front_document = &document;
    ScopedGrid g;
    fill_cache(g, 40);
    free_first(g, 5);
    // spare 4 slots is under 2 MB: release (40 - 30 - 1) slots.
    tile_cache_trim_for_picture();
    EXPECT_EQ(tile_cache_committed(), 31);
    EXPECT_TRUE(swap_file_is_open());

    free_first(g, 40);
    // Now 31 free slots (over 2 MB): release the spare 30, down to the reserve.
    tile_cache_trim_for_picture();
    EXPECT_EQ(tile_cache_committed(), kMinimumSlots);
    g_front_document = nullptr;
}

TEST_F(TileStoreTest, ReleaseForAPictureKeepsTwiceItsColumnsPlusOne)
{
    DocumentRecord document;
    document.color_plane.columns = 10;
    ScopedGrid g;
    fill_cache(g, 40);
    EXPECT_EQ(tile_cache_release_for(&document, -5), 0);
    EXPECT_FALSE(swap_file_is_open());
    // More slots wanted than are free: the swap file opens first.
    EXPECT_EQ(tile_cache_release_for(&document, INT32_MAX), 19 * kSlotAccountingSize);
    EXPECT_EQ(tile_cache_committed(), 21);
    EXPECT_TRUE(swap_file_is_open());
    set_tile_cache_minimal(true);
    EXPECT_EQ(tile_cache_release_for(&document, kSlotAccountingSize), kSlotAccountingSize);
    EXPECT_EQ(tile_cache_committed(), 20);
}

TEST_F(TileStoreTest, ResourcesLoadAfterMakingRoom)
{
    const OktResType table = OktFourCC("TRSL"); // a resource of the current file
    OktSetMemoryBudget(OktLiveBytes() + 1000);
    const int16_t committed = tile_cache_committed();
    const OktHandle loaded = get_resource_making_room_impl(table, 10000);
    ASSERT_NE(loaded, nullptr);
    ASSERT_NE(*loaded, nullptr);
    EXPECT_EQ(tile_cache_committed(), committed - 1); // 1000 free, size + 100000 wanted
    EXPECT_EQ(get_resource_making_room_impl(table, 9999), nullptr);
    OktSetMemoryBudget(0);

    EXPECT_FALSE(load_resource_making_room(nullptr));
    EXPECT_TRUE(load_resource_making_room(loaded));
    OktReleaseResource(loaded);
    OktSetResLoad(false);
    const OktHandle purged = OktGet1Resource(table, 10000);
    OktSetResLoad(true);
    ASSERT_NE(purged, nullptr);
    ASSERT_EQ(*purged, nullptr);
    EXPECT_TRUE(load_resource_making_room(purged));
    EXPECT_NE(*purged, nullptr);
    OktReleaseResource(purged);
}

} // namespace

// The toolkit's memory savers reach the cache through the hooks it lends while it runs.
TEST_F(TileStoreTest, EnsureFreeMemoryMakesRoomThroughTheRunningCache)
{
    ASSERT_NE(tile_memory_hooks(), nullptr);
    const int16_t committed = tile_cache_committed();
    OktSetMemoryBudget(OktLiveBytes() + 50000);
    // The 10000-byte reserve plus the 100000 margin is a shortfall of 60000: one slot.
    EXPECT_TRUE(ensure_free_memory());
    EXPECT_EQ(tile_cache_committed(), committed - 1);
    EXPECT_GE(OktFreeMem(), 10000 + kRoomMargin);
    OktSetMemoryBudget(0);
    close_tile_cache();
    EXPECT_EQ(tile_memory_hooks(), nullptr);
    ASSERT_TRUE(init_tile_cache()); // the fixture closes it again
}
