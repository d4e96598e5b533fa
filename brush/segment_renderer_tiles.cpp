// brush/segment_renderer_tiles.cpp: plane modes and the per-tile procedures.
#include "brush/segment_renderer.h"

int16_t segment_plane_mode(const FloaterRecord*, const FloaterRecord*, bool)
{
    return kTileModeColor;
}
void run_segment_tiles(const TileRunRequest&, TileCallback) {}
void segment_tile_proc(const TileVisitRequest&, const TileVisit&) {}
void quad_tile_proc(const TileVisitRequest&, const TileVisit&) {}
void pixmap_view_update_steps(PixelMapView*) {}
