// raster/float_grid_smooth.cpp: the 1-2-1 smoothing of float grids, a
// column and then a row at a time through the smoother's two line buffers.
#include "raster/float_grid_smooth.h"

#include <algorithm>
#include <cmath>

#include "platform/okt_memory.h"
#include "raster/float_plane_lines.h"
#include "raster/tile_rows.h"

GridProgress smooth_progress_callback = nullptr;
float smooth_progress_scale = 0.0f;
float smooth_progress_offset = 0.0f;

uint8_t smoothing_progress(float fraction)
{
    if (!smooth_progress_callback)
        return 0;
    return smooth_progress_callback(smooth_progress_scale * fraction + smooth_progress_offset);
}

namespace {

// The tile accessors move 32-bit cells; a float grid's cells are the floats' bits.
uint32_t* cells(float* line)
{
    return reinterpret_cast<uint32_t*>(line);
}

// The levels of a radius smoothing: full passes with steps 1 .. 2^(levels-1),
// then a pass with step 2^levels blended by `weight`.
struct Levels {
    int32_t levels;
    float weight;
};

// False when there is nothing to smooth: a radius below 1 (its level count
// would be negative; NaN included) or a rectangle whose shorter side is below 2.
bool levels_for(const OktRect& rect, float radius, Levels* out)
{
    const int32_t half = std::min((rect.right - rect.left) / 2, (rect.bottom - rect.top) / 2);
    const float m = std::log2(radius);
    if (half < 1 || !(m >= 0.0f))
        return false;
    const int32_t max_levels = int32_t(std::floor(std::log2(float(half))));
    const int32_t levels = std::min(int32_t(std::floor(m)), max_levels);
    *out = {levels, m - float(levels)};
    return true;
}

// The passes of a radius smoothing, each reporting its share of the progress.
bool run_levels(GridSmoother& smoother, const Levels& l)
{
    bool moved = true;
    for (int32_t i = 0; i < l.levels; ++i) {
        moved &= smoother.SmoothStep(int32_t(1) << i, smoothing_progress);
        smooth_progress_offset += smooth_progress_scale;
    }
    moved &= smoother.SmoothStepBlend(int32_t(1) << l.levels, l.weight, smoothing_progress);
    smooth_progress_offset += smooth_progress_scale;
    return moved;
}

void start_progress(GridProgress progress, int32_t passes)
{
    smooth_progress_callback = progress;
    smooth_progress_scale = 1.0f / float(passes);
    smooth_progress_offset = 0.0f;
}

// One pass: columns of plane into scratch, rows of scratch into plane
// (mixed with plane's row by w when `blend`).
bool run_pass(GridSmoother& s, int32_t step, float w, bool blend, GridProgress progress)
{
    const OktRect& r = s.rect;
    const int16_t width = int16_t(r.right - r.left), height = int16_t(r.bottom - r.top);
    const float per_line = 1.0f / float(width + height);
    float done = 0.0f;
    const auto report = [&] {
        if (progress)
            progress(done);
        done += per_line;
    };
    bool moved = true;
    for (int16_t x = r.left; x < r.right; ++x) {
        if (tile_grid_get_column(s.plane, r.top, x, height, cells(s.lineA))) {
            smooth_line(s.lineB, s.lineA, height, step);
            moved &= tile_grid_put_column(s.scratch, r.top, x, height, cells(s.lineB));
        } else {
            moved = false;
        }
        report();
    }
    for (int16_t y = r.top; y < r.bottom; ++y) {
        if (tile_grid_get_row(s.scratch, y, r.left, width, cells(s.lineA)) &&
            (!blend || tile_grid_get_row(s.plane, y, r.left, width, cells(s.lineB)))) {
            if (blend)
                smooth_line_blend(s.lineB, s.lineA, width, step, w);
            else
                smooth_line(s.lineB, s.lineA, width, step);
            moved &= tile_grid_put_row(s.plane, y, r.left, width, cells(s.lineB));
        } else {
            moved = false;
        }
        report();
    }
    return moved;
}

} // namespace

void GridSmoother::Clear()
{
    lineA = nullptr;
    lineB = nullptr;
}

void GridSmoother::Free()
{
    OktDisposePtr(lineA);
    OktDisposePtr(lineB);
    Clear();
}

bool GridSmoother::Init(TileGrid* plane_grid, TileGrid* scratch_grid, const OktRect& r)
{
    Free();
    plane = plane_grid;
    scratch = scratch_grid;
    rect = r;
    const int32_t length = std::max({r.right - r.left, r.bottom - r.top, 1});
    lineA = reinterpret_cast<float*>(OktNewPtr(length * int32_t(sizeof(float))));
    lineB = reinterpret_cast<float*>(OktNewPtr(length * int32_t(sizeof(float))));
    if (lineA && lineB)
        return true;
    Free();
    return false;
}

bool GridSmoother::SmoothStep(int32_t step, GridProgress progress)
{
    return run_pass(*this, step, 0.0f, false, progress);
}

bool GridSmoother::SmoothStepBlend(int32_t step, float w, GridProgress progress)
{
    return run_pass(*this, step, w, true, progress);
}

bool smooth_grid_to_radius(GridSmoother& smoother, TileGrid* plane, TileGrid* scratch, const OktRect& rect,
                           float radius, GridProgress progress)
{
    if (!smoother.Init(plane, scratch, rect))
        return false;
    Levels l;
    if (!levels_for(rect, radius, &l))
        return true;
    start_progress(progress, l.levels + 1);
    return run_levels(smoother, l);
}

bool GridSmoother::SubtractSmoothed(TileGrid* plane_grid, TileGrid* scratch_grid, TileGrid* copy,
                                    const OktRect& r, float radius, float amount, GridProgress progress)
{
    if (!Init(plane_grid, scratch_grid, r))
        return false;
    Levels l;
    if (!levels_for(r, radius, &l))
        return true;
    start_progress(progress, l.levels + 3);
    bool moved = grid_copy_rect(plane, copy, r, smoothing_progress, 0);
    smooth_progress_offset += smooth_progress_scale;
    moved &= run_levels(*this, l);

    const int16_t width = int16_t(r.right - r.left);
    for (int16_t y = r.top; y < r.bottom; ++y) {
        if (tile_grid_get_row(plane, y, r.left, width, cells(lineA)) &&
            tile_grid_get_row(copy, y, r.left, width, cells(lineB))) {
            for (int16_t x = 0; x < width; ++x)
                lineB[x] = (0.5f - lineA[x]) * amount + lineB[x];
            moved &= tile_grid_put_row(plane, y, r.left, width, cells(lineB));
        } else {
            moved = false;
        }
        smoothing_progress(float(y - r.top) / float(r.bottom - r.top));
    }
    return moved;
}
