// The shared one-tile scratch buffer and its two pixel maps, as start-up
// makes them.
#include "raster/tile_scratch.h"

#include <gtest/gtest.h>

#include "platform/okt_pixmaps.h"

namespace {

TEST(TileScratch, OneTileBufferWithAMapOverItAndASpareMapWithoutPixels)
{
    ASSERT_TRUE(alloc_tile_scratch());
    uint32_t* buffer = tile_scratch_buffer();
    ASSERT_NE(buffer, nullptr);
    // All 230400 bytes are the buffer's (the sanitizer build checks the ends).
    buffer[0] = 1;
    buffer[240 * 240 - 1] = 2;

    const OktPixMap* map = tile_scratch_map();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->baseAddr, buffer);
    EXPECT_EQ(map->bounds, (OktRect{0, 0, 240, 240}));
    EXPECT_EQ(map->rowBytes & kOktRowBytesMask, 960);
    EXPECT_NE(map->rowBytes & kOktPixMapFlag, 0);
    EXPECT_EQ(map->pixelSize, 32);

    const OktPixMap* spare = tile_scratch_spare_map();
    ASSERT_NE(spare, nullptr);
    EXPECT_NE(spare, map);
    EXPECT_EQ(spare->baseAddr, nullptr);
    EXPECT_EQ(spare->pixelSize, 32);

    // Made once: a second call keeps what there is.
    ASSERT_TRUE(alloc_tile_scratch());
    EXPECT_EQ(tile_scratch_buffer(), buffer);
    EXPECT_EQ(tile_scratch_map(), map);
    EXPECT_EQ(tile_scratch_spare_map(), spare);
    EXPECT_EQ(buffer[240 * 240 - 1], 2u);
}

} // namespace
