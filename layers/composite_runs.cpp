// layers/composite_runs.cpp: which part of a run a floater covers, reading
// it from a plane, and which record is drawn for a floater.
#include "layers/row_compositor_internal.h"

#include <algorithm>

#include "layers/group_collapse.h"
#include "layers/mask_records.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"

namespace compositor {
namespace {

// One axis of a clip: the run covers [first, first + count) of it, the
// floater's bounds [low, high) and its planes start at `origin`.
bool clip_along(int32_t first, int32_t count, int32_t low, int32_t high, int32_t origin, FloaterRun* part)
{
    int32_t offset = std::max(low - first, 0);
    int32_t start = first + offset - origin;
    // Positions before the floater's planes hold nothing of it.
    if (start < 0) {
        offset -= start;
        start = 0;
    }
    const int32_t end = std::min(first + count, high);
    const int32_t length = end - (first + offset);
    if (length <= 0)
        return false;
    part->offset = offset;
    part->start = start;
    part->length = length;
    return true;
}

} // namespace

bool clip_run(const OktRect& bounds, int32_t h, int32_t v, const PixelRun& run, FloaterRun* part)
{
    FloaterRun clipped;
    if (run.axis == RunAxis::kRow) {
        if (run.y < bounds.top || run.y >= bounds.bottom ||
            !clip_along(run.x, run.count, bounds.left, bounds.right, h, &clipped))
            return false;
        clipped.fixed = run.y - v;
    } else {
        if (run.x < bounds.left || run.x >= bounds.right || run.x < h ||
            !clip_along(run.y, run.count, bounds.top, bounds.bottom, v, &clipped))
            return false;
        clipped.fixed = run.x - h;
    }
    *part = clipped;
    return true;
}

bool clip_floater_run(const FloaterRecord& floater, const PixelRun& run, FloaterRun* part)
{
    return clip_run(floater.bounds, floater.h, floater.v, run, part);
}

void read_plane_run(TileGrid* plane, const PixelRun& run, uint32_t* out)
{
    // The unclipped read refuses a run that leaves the plane without moving
    // anything; the clipped one then reads it with the plane's fill outside.
    const auto y = int16_t(run.y);
    const auto x = int16_t(run.x);
    const auto count = int16_t(run.count);
    if (run.axis == RunAxis::kRow) {
        if (!tile_grid_get_row(plane, y, x, count, out))
            tile_grid_get_row_clipped(plane, y, x, count, out);
    } else if (!tile_grid_get_column(plane, y, x, count, out)) {
        tile_grid_get_column_clipped(plane, y, x, count, out);
    }
}

void read_floater_run(TileGrid* plane, RunAxis axis, const FloaterRun& part, uint32_t* out)
{
    const PixelRun run = axis == RunAxis::kRow ? PixelRun{part.fixed, part.start, part.length, axis}
                                               : PixelRun{part.start, part.fixed, part.length, axis};
    read_plane_run(plane, run, out);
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
