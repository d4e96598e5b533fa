// toolkit/pixel_blit_internal.h: clipping and row helpers the pixel-blit files share.
#pragma once
#include <cstdint>

#include "raster/pixel_map_view.h"
#include "toolkit/pix_rect.h"
#include "toolkit/pixel_rows_internal.h"

namespace pixel_blit_internal {

inline PixRect map_bounds(const PixelMapView& map)
{
    return {0, 0, map.width, map.height};
}

inline bool has_pixels(const PixelMapView& map)
{
    return map.base != nullptr && map.width > 0 && map.height > 0;
}

// Clips `rect` to the map and to `limit`; false when nothing remains.
inline bool clip_to_map(const PixelMapView& map, const PixRect& limit, PixRect* rect)
{
    if (!has_pixels(map))
        return false;
    return rect->IntersectNonEmpty(limit, true) && rect->IntersectNonEmpty(map_bounds(map), true);
}

// Byte address of pixel (x, y).
inline uint8_t* pixel_address(const PixelMapView& map, int32_t x, int32_t y)
{
    return pixel_rows::row_bytes(map, y) + ptrdiff_t(x) * map.bytesPerPixel;
}

} // namespace pixel_blit_internal
