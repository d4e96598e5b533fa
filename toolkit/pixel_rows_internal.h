// toolkit/pixel_rows_internal.h: row addressing of pixel-map views for the toolkit's pixel code.
//
// Row y lies at base + rowStep x (y for a top-down view, y - (height - 1) otherwise); the
// toolkit reads only the view's fields, never the raster engine's operations on it.
#pragma once
#include <cstddef>
#include <cstdint>

#include "raster/pixel_map_view.h"

namespace pixel_rows {

inline uint8_t* row_bytes(const PixelMapView& view, int32_t y)
{
    const int32_t index = view.topDown ? y : y - (view.height - 1);
    return static_cast<uint8_t*>(view.base) + ptrdiff_t(view.rowStep) * index;
}

template <class T> T* row(const PixelMapView& view, int32_t y)
{
    return reinterpret_cast<T*>(row_bytes(view, y));
}

} // namespace pixel_rows
