// raster/float_grid_internal.h: the row walk shared by the float-grid steps
// and the level masks.
#pragma once
#include <bit>
#include <cstdint>
#include <memory>

#include "platform/okt_memory.h"
#include "platform/okt_types.h"
#include "raster/float_grid.h"
#include "raster/tile_rows.h"

namespace float_grid {

struct PtrDeleter {
    void operator()(void* p) const { OktDisposePtr(p); }
};
template <class T> using Buffer = std::unique_ptr<T[], PtrDeleter>;

// A buffer of `count` elements of T from the framework heap; null on failure.
template <class T> Buffer<T> new_buffer(int32_t count)
{
    return Buffer<T>(reinterpret_cast<T*>(OktNewPtr(int32_t(sizeof(T)) * count)));
}

inline float as_float(uint32_t cell)
{
    return std::bit_cast<float>(cell);
}
inline uint32_t as_cell(float v)
{
    return std::bit_cast<uint32_t>(v);
}

// Reports row y of the rectangle as done.
inline void report_row(GridProgress progress, const OktRect& rect, int32_t y)
{
    if (progress)
        progress(float(y - rect.top) / float(rect.bottom - rect.top));
}

// Reads each row of the rectangle into one buffer of width cells, lets `fn`
// change it in place and writes it back. A row that could not be read whole
// is left as it was. False when the grid is missing, the buffer cannot be
// had or a row could not be moved.
template <class Fn> bool transform_rows(TileGrid* grid, const OktRect& rect, GridProgress progress, Fn&& fn)
{
    const int16_t width = int16_t(rect.right - rect.left);
    if (!grid || width <= 0 || rect.bottom <= rect.top)
        return grid != nullptr;
    const Buffer<uint32_t> row = new_buffer<uint32_t>(width);
    if (!row)
        return false;
    bool moved = true;
    for (int16_t y = rect.top; y < rect.bottom; ++y) {
        if (tile_grid_get_row(grid, y, rect.left, width, row.get())) {
            fn(row.get(), width);
            moved &= tile_grid_put_row(grid, y, rect.left, width, row.get());
        } else {
            moved = false;
        }
        report_row(progress, rect, y);
    }
    return moved;
}

} // namespace float_grid
