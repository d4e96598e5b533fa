#include "toolkit/memory_savers.h"

#include <cassert>
#include <cstdint>

#include "platform/okt_memory.h"
#include "toolkit/tile_memory.h"

namespace {

constinit CMemorySaver* g_memorySavers = nullptr;

constexpr int32_t kReserveBytes = 10000;
constexpr int32_t kReserveMargin = 100000;

// What the plug-in host's klwReserveMemory does: the tile cache gives back
// slots until the heap holds the request plus the margin, which always
// succeeds. Without a running cache nothing can be given back, and the
// answer is whether the heap already holds that much.
bool reserve_memory(int32_t bytes)
{
    if (const TileMemoryHooks* cache = tile_memory_hooks()) {
        cache->make_room(bytes);
        return true;
    }
    return OktFreeMem() >= bytes + kReserveMargin;
}

} // namespace

CMemorySaver::CMemorySaver() : next_(g_memorySavers)
{
    g_memorySavers = this;
}

CMemorySaver::~CMemorySaver()
{
    CMemorySaver** link = &g_memorySavers;
    while (*link && *link != this)
        link = &(*link)->next_;
    assert(*link == this);
    if (*link)
        *link = next_;
}

bool release_memory_from_savers()
{
    for (CMemorySaver* saver = g_memorySavers; saver; saver = saver->next_) {
        if (saver->ReleaseMemory())
            return true;
    }
    return false;
}

bool ensure_free_memory()
{
    const bool reserved = reserve_memory(kReserveBytes);
    const bool released = release_memory_from_savers();
    return reserved || released;
}
