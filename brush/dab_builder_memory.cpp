// brush/dab_builder_memory.cpp: the memory guard of the dab builder. A build
// may take megabytes; before each block it pages tiles out of memory so that
// the tile cache, not the masks, gives way.
#include "brush/dab_builder.h"

#include "platform/okt_memory.h"
#include "raster/tile_store.h"

namespace {

// Free memory a block must leave behind.
constexpr int64_t kHeadroom = 128000;
// What the tile cache may keep back of a memory_shortfall before a handle is refused.
constexpr int64_t kTileSlack = 64000;

// Bytes missing for the request with its headroom; 0 or less when there is room.
int64_t memory_shortfall(int32_t bytes)
{
    return int64_t(bytes) - OktFreeMem() + kHeadroom;
}

int32_t release_bytes(int64_t bytes)
{
    return tile_cache_release(int32_t(bytes > INT32_MAX ? INT32_MAX : bytes));
}

} // namespace

OktHandle dab_alloc_handle(int32_t bytes)
{
    const int64_t need = memory_shortfall(bytes);
    if (need > 0) {
        if (tile_cache_spare_bytes() < need - kTileSlack)
            return nullptr;
        (void)release_bytes(need);
    }
    return OktNewHandle(bytes);
}

void* dab_alloc_pointer(int32_t bytes)
{
    const int64_t need = memory_shortfall(bytes);
    if (need > 0)
        (void)release_bytes(need);
    if (void* block = OktNewPtr(bytes))
        return block;
    (void)release_bytes(int64_t(bytes) + kHeadroom);
    return OktNewPtr(bytes);
}
