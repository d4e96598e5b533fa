// The one scratch pixel map that the palette drawing code borrows.
#include "raster/pixmap.h"

#include "raster/pixmap_internal.h"
#include "raster/pixmap_scratch_testing.h"
#include "raster/tile_store.h"

using namespace pixmap_detail;

namespace {

constexpr int32_t kScratchFirstCapacity = 314984;
constexpr int32_t kScratchLeastCapacity = 10000;

// Made on first use and kept for the whole run; lent to one user at a time.
struct ScratchMap {
    PixelMapHandle map = nullptr;
    int32_t capacity = kScratchFirstCapacity;
    bool busy = false;
};

ScratchMap& scratch()
{
    static ScratchMap state;
    return state;
}

// Allocates the block at the capacity, halving it while the block cannot be
// had; false, with no block, once it would fall below the least capacity.
bool make_scratch_block(ScratchMap& s)
{
    tile_cache_idle();
    tile_cache_make_room(s.capacity);
    for (;;) {
        s.map = OktNewHandle(s.capacity);
        if (s.map != nullptr)
            return true;
        if (s.capacity / 2 < kScratchLeastCapacity)
            return false;
        s.capacity /= 2;
    }
}

} // namespace

PixelMapHandle pixmap_scratch_acquire(int16_t height, int16_t width)
{
    ScratchMap& s = scratch();
    const int32_t bytes = map_bytes(height, width, 4);
    if (s.busy || bytes == 0 || bytes > s.capacity)
        return nullptr;
    if (s.map == nullptr && !make_scratch_block(s))
        return nullptr;
    // The capacity may have shrunk while the block was made.
    if (bytes > s.capacity)
        return nullptr;
    write_header(s.map, height, width);
    s.busy = true;
    return s.map;
}

void pixmap_scratch_release()
{
    scratch().busy = false;
}

void pixmap_scratch_reset_for_testing()
{
    ScratchMap& s = scratch();
    OktDisposeHandle(s.map);
    s = ScratchMap{};
}

int32_t pixmap_scratch_capacity_for_testing()
{
    return scratch().capacity;
}
