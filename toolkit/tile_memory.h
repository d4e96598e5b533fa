// toolkit/tile_memory.h: how toolkit code asks the raster tile cache for memory.
//
// The tile cache owns most of the program's memory and gives it back on
// request. The toolkit cannot link the raster core, so the cache registers
// its operations here while it runs; with none registered there is no cache
// and nothing can be given back.
#pragma once
#include <cstdint>

struct TileMemoryHooks {
    int32_t (*spare_bytes)();          // bytes the cache could give back now
    int32_t (*release)(int32_t bytes); // gives back at least `bytes` if it can; returns bytes freed
    bool (*make_room)(int32_t bytes);  // frees slots until the heap has bytes + 100000 free
};

// Registers the cache's operations (null withdraws them). The hooks must
// outlive the registration. User-interface thread only.
void set_tile_memory_hooks(const TileMemoryHooks* hooks);
const TileMemoryHooks* tile_memory_hooks();
