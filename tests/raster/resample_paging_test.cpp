// A picture far larger than the tile cache resamples through it: a 16000 x
// 12000 picture (768 MB of pixels) is written, halved row by row into a
// second picture and checked, while the cache holds a few dozen tiles and
// the process's resident memory stays within that budget.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "raster/picture.h"
#include "raster/resample_rows.h"
#include "raster/tile_rows.h"
#include "tests/raster/tile_store_fixture.h"

namespace {

constexpr int16_t kBigWidth = 16000;
constexpr int16_t kBigHeight = 12000;

// Every 2 x 2 block of the big picture holds one value of its block position,
// so that its area-averaged half is that value exactly. The four bytes vary
// in both directions, so no tile is uniform and every tile pages.
uint32_t block_value(int32_t bx, int32_t by)
{
    return uint32_t(bx & 0xFF) | uint32_t(by & 0xFF) << 8 | uint32_t((bx + 3 * by) & 0xFF) << 16 |
           uint32_t((bx ^ by) & 0xFF) << 24;
}

// Resident set size of this process in bytes, from /proc.
int64_t resident_bytes()
{
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr)
        return -1;
    char line[256];
    int64_t kb = -1;
    while (std::fgets(line, sizeof line, status) != nullptr)
        if (std::sscanf(line, "VmRSS: %ld kB", &kb) == 1)
            break;
    std::fclose(status);
    return kb * 1024;
}

// The rows of a picture as the resampler's source, and the rows it makes
// written into another picture; both note the highest resident size seen.
struct PagedPlanes {
    TileGrid* from = nullptr;
    TileGrid* to = nullptr;
    int16_t next_read = 0;
    int16_t next_write = 0;
    int16_t to_width = 0;
    bool ok = true;
    int64_t peak = 0;

    void note_resident(int16_t row)
    {
        if (row % 256 == 0)
            peak = std::max(peak, resident_bytes());
    }
    static void source(void* context, uint32_t* row)
    {
        auto* p = static_cast<PagedPlanes*>(context);
        p->ok = tile_grid_get_row(p->from, p->next_read, 0, kBigWidth, row) && p->ok;
        p->note_resident(p->next_read++);
    }
    static int16_t sink(void* context, const uint32_t* row)
    {
        auto* p = static_cast<PagedPlanes*>(context);
        p->ok = tile_grid_put_row(p->to, p->next_write, 0, p->to_width, row) && p->ok;
        p->note_resident(p->next_write++);
        return 0;
    }
};

TEST_F(TileStoreTest, HugePictureResamplesThroughASmallTileBudget)
{
    // Room for a band of the big picture's tiles (67 across) and one of the
    // half's (34 across), and a few more: 120 slots, about 28 MB.
    constexpr int16_t kSlots = 120;
    shrink_to(kSlots);
    const int64_t budget = int64_t(kSlots) * kSlotAccountingSize;
    const int64_t start = resident_bytes();
    ASSERT_GT(start, 0);

    FloaterRecord* big = layer_new_image(kBigHeight, kBigWidth, 0);
    ASSERT_NE(big, nullptr);
    FloaterRecord* half = layer_new_image(kBigHeight / 2, kBigWidth / 2, 0);
    ASSERT_NE(half, nullptr);
    PagedPlanes planes{.from = &big->color_plane, .to = &half->color_plane, .to_width = kBigWidth / 2};

    std::vector<uint32_t> row(kBigWidth);
    for (int16_t y = 0; y < kBigHeight; ++y) {
        if (y % 2 == 0) {
            uint32_t* at = row.data();
            for (int32_t bx = 0; bx < kBigWidth / 2; ++bx, at += 2)
                at[0] = at[1] = block_value(bx, y / 2);
        }
        ASSERT_TRUE(tile_grid_put_row(planes.from, y, 0, kBigWidth, row.data())) << y;
        planes.note_resident(y);
    }

    ResampleRequest r;
    r.source_height = kBigHeight;
    r.source_width = kBigWidth;
    r.destination_height = kBigHeight / 2;
    r.destination_width = kBigWidth / 2;
    r.source = PagedPlanes::source;
    r.source_context = &planes;
    r.sink = PagedPlanes::sink;
    r.sink_context = &planes;
    EXPECT_EQ(resample_rows(r), kResampleDone);
    EXPECT_TRUE(planes.ok);
    EXPECT_EQ(planes.next_read, kBigHeight);
    EXPECT_EQ(planes.next_write, kBigHeight / 2);
    EXPECT_LE(tile_cache_committed(), kSlots);

    // Whole sampled rows of the half (on and beside tile edges), each read back through the cache.
    std::vector<uint32_t> got(size_t(kBigWidth / 2));
    for (const int16_t y : {0, 1, 119, 120, 2999, 3000, 5999}) {
        ASSERT_TRUE(tile_grid_get_row(planes.to, y, 0, kBigWidth / 2, got.data())) << y;
        for (int16_t x = 0; x < kBigWidth / 2; ++x)
            ASSERT_EQ(got[size_t(x)], block_value(x, y)) << x << ", " << y;
    }
    // The pictures alone are 960 MB; the cache's budget and a margin for
    // row buffers and the allocator are all that may have stayed resident.
    RecordProperty("resident_growth_bytes", std::to_string(planes.peak - start));
    RecordProperty("cache_budget_bytes", std::to_string(budget));
    EXPECT_LT(planes.peak - start, budget + 24 * 1024 * 1024)
        << "peak " << planes.peak << ", start " << start << ", budget " << budget;

    picture_release(half);
    picture_release(big);
}

} // namespace
