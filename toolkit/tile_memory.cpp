/*
 * Keeps the caller's hooks pointer, not a copy, for the whole program; null until set.
 */
#include "toolkit/tile_memory.h"

namespace {

const TileMemoryHooks* g_tileMemoryHooks = nullptr;

} // namespace

void set_tile_memory_hooks(const TileMemoryHooks* hooks)
{
    g_tileMemoryHooks = hooks;
}

const TileMemoryHooks* tile_memory_hooks()
{
    return g_tileMemoryHooks;
}
