// layers/composite_runs.cpp: which part of a run a floater covers, reading
// it from a plane, and which record is drawn for a floater.
#include "layers/row_compositor_internal.h"

#include <algorithm>

#include "layers/layer_mask_record.h"
#include "plugins/host/floater_host_services.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"

namespace compositor {

bool clip_floater_run(const FloaterRecord& floater, int32_t y, int32_t x, int32_t count, FloaterRun* run)
{
    if (y < floater.bounds.top || y >= floater.bounds.bottom)
        return false;
    int32_t offset = 0;
    int32_t start = x - floater.h;
    if (floater.bounds.left > x) {
        offset = floater.bounds.left - x;
        start += offset;
    }
    // Columns left of the floater's planes hold nothing of it.
    if (start < 0) {
        offset -= start;
        start = 0;
    }
    const int32_t end = std::min<int32_t>(x + count, floater.bounds.right);
    const int32_t length = end - (x + offset);
    if (length <= 0)
        return false;
    *run = {offset, start, length};
    return true;
}

void read_plane_run(TileGrid* plane, int32_t y, int32_t x, int32_t count, uint32_t* out)
{
    // The unclipped read refuses a run that leaves the plane without moving
    // anything; the clipped one then reads it with the plane's fill outside.
    if (!tile_grid_get_row(plane, int16_t(y), int16_t(x), int16_t(count), out))
        tile_grid_get_row_clipped(plane, int16_t(y), int16_t(x), int16_t(count), out);
}

FloaterRecord* floater_to_draw(FloaterRecord* floater)
{
    if (applied_layer_mask(floater) == nullptr)
        return floater;
    FloaterRecord* copy = floater_rendered_copy(floater);
    if (copy == nullptr) {
        mark_floater_rendering_stale(floater);
        return floater;
    }
    return floater_rendering_stale(floater) ? floater : copy;
}

} // namespace compositor
