// raster/grey_map_scale.h: resizing the small 8-bit maps that repeat at their
// edges (paper grains and the like), cubically and wrapping around.
//
// A map is a handle with a 22-byte header (16-bit width at offset 2, 16-bit
// height at offset 4, 32-bit offset of the data at offset 18) followed by
// height rows of width bytes. User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

constexpr int32_t kGreyMapHeader = 22;

// A new map `scale` (16.16) times the size of `map`, each size rounded; null
// when the size would not change, when memory is short (after alert 11 when
// the tile cache cannot make room), or when the map's header does not fit
// its data (sizes below 1, or rows past the end of the handle).
OktHandle grey_map_scale(OktHandle map, int32_t scale);
