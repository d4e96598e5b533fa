// raster/float_grid_filters.cpp: the 3x3 kernels of the sketch effect, in
// place over a rolling window of three input rows, so every cell sees its
// neighbours' input values.
#include <algorithm>
#include <utility>

#include "raster/float_grid_internal.h"
#include "raster/float_grid_smooth.h"
#include "raster/tile_rows.h"
#include "shell/alerts.h"

namespace {

using float_grid::Buffer;

// The eight neighbours of column x in the window, edge columns being their
// own outer neighbours.
struct Window {
    const float* above;
    const float* centre;
    const float* below;
    int16_t width;

    template <class Fn> bool all_neighbours(int16_t x, Fn&& pred) const
    {
        const int16_t l = std::max<int16_t>(int16_t(x - 1), 0),
                      r = std::min<int16_t>(int16_t(x + 1), int16_t(width - 1));
        return pred(above[l]) && pred(above[x]) && pred(above[r]) && pred(centre[l]) && pred(centre[r]) &&
               pred(below[l]) && pred(below[x]) && pred(below[r]);
    }
    float neighbour_sum(int16_t x) const
    {
        float sum = 0.0f;
        all_neighbours(x, [&sum](float v) {
            sum += v;
            return true;
        });
        return sum;
    }
};

bool read_floats(TileGrid* grid, int16_t y, const OktRect& rect, float* row)
{
    return tile_grid_get_row(grid, y, rect.left, int16_t(rect.right - rect.left),
                             reinterpret_cast<uint32_t*>(row));
}

// Runs `cell(window, x)` over every cell of the rectangle and writes each
// row of results over its input. Shows the out-of-memory alert when the
// buffers cannot be had (nothing changes then). False then, and when a row
// could not be moved (the walk stops at a row it cannot read).
template <class Cell> bool filter_3x3(TileGrid* grid, const OktRect& rect, GridProgress progress, Cell&& cell)
{
    const int16_t width = int16_t(rect.right - rect.left);
    if (width <= 0 || rect.bottom <= rect.top)
        return true;
    Buffer<float> above = float_grid::new_buffer<float>(width);
    Buffer<float> centre = float_grid::new_buffer<float>(width);
    Buffer<float> below = float_grid::new_buffer<float>(width);
    const Buffer<uint32_t> out = float_grid::new_buffer<uint32_t>(width);
    if (!above || !centre || !below || !out) {
        alert_message(11);
        return false;
    }
    if (!read_floats(grid, rect.top, rect, centre.get()))
        return false;
    std::copy(centre.get(), centre.get() + width, above.get());
    smooth_progress_callback = progress;
    bool moved = true;
    for (int16_t y = rect.top; y < rect.bottom; ++y) {
        if (y + 1 < rect.bottom) {
            if (!read_floats(grid, int16_t(y + 1), rect, below.get()))
                return false; // the row's cells would see stale neighbours
        } else {
            std::copy(centre.get(), centre.get() + width, below.get());
        }
        const Window w{above.get(), centre.get(), below.get(), width};
        for (int16_t x = 0; x < width; ++x)
            out[x] = float_grid::as_cell(cell(w, x));
        moved &= tile_grid_put_row(grid, y, rect.left, width, out.get());
        std::swap(above, centre);
        std::swap(centre, below);
        smoothing_progress(float(y - rect.top) / float(rect.bottom - rect.top));
    }
    return moved;
}

} // namespace

bool grid_edge_response(TileGrid* plane, const OktRect& rect, float k, GridProgress progress)
{
    if (!plane || k == 0.0f)
        return plane != nullptr;
    return filter_3x3(plane, rect, progress, [k](const Window& w, int16_t x) {
        float v = k * (8.0f * w.centre[x] - w.neighbour_sum(x));
        if (v <= 0.62f)
            v += 1.0f;
        return std::clamp(v, 0.0f, 1.0f);
    });
}

bool grid_neighbour_threshold(TileGrid* plane, const OktRect& rect, float a, float b, GridProgress progress)
{
    if (!plane)
        return false;
    return filter_3x3(plane, rect, progress, [a, b](const Window& w, int16_t x) {
        const float c = w.centre[x];
        return c > a && w.all_neighbours(x, [b](float v) { return v > b; }) ? 1.0f : c;
    });
}
