// raster/tile_scratch.cpp: the shared one-tile scratch buffer and its maps.
#include "raster/tile_scratch.h"

#include "platform/okt_memory.h"
#include "platform/okt_pixmaps.h"
#include "shell/dialog_pixmaps.h"

namespace {

// Makes one tile-sized buffer and two pixel maps together and hands them out through plain
// accessors. All three live in a single record that is either wholly null or wholly filled.
struct TileScratch {
    char* buffer = nullptr;
    OktPixMap* map = nullptr;
    OktPixMap* spare = nullptr;
};

TileScratch g_scratch;

} // namespace

bool alloc_tile_scratch()
{
    if (g_scratch.buffer != nullptr)
        return true;
    // The set is built in a local and copied over only when complete, so a failure leaves the
    // accessors returning null and a later call can try again.
    TileScratch made;
    made.buffer = OktNewPtr(kTileBytes);
    made.map = new_empty_pixmap32();
    made.spare = new_empty_pixmap32();
    if (made.buffer == nullptr || made.map == nullptr || made.spare == nullptr ||
        !pixmap32_attach(made.map, kTileSide, kTileSide, made.buffer)) {
        OktDisposePixMap(made.spare);
        OktDisposePixMap(made.map);
        OktDisposePtr(made.buffer);
        return false;
    }
    g_scratch = made;
    return true;
}

uint32_t* tile_scratch_buffer()
{
    return reinterpret_cast<uint32_t*>(g_scratch.buffer);
}

OktPixMap* tile_scratch_map()
{
    return g_scratch.map;
}

OktPixMap* tile_scratch_spare_map()
{
    return g_scratch.spare;
}
