// palettes/widget_shading_services.h: the soft shading of the palette
// widgets, before it is built: nothing is shaded, so a pressed mini button
// shows no band along its edges.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"
#include "raster/pixmap.h"

// The soft band inside the top and left edges of `rect` (map coordinates),
// `width` pixels deep, clipped to `clip`; `light` brightens instead of
// darkening. Draws nothing yet.
void shade_inner_edges(const OktRect& rect, int16_t width, uint32_t strength, PixelMapHandle picture,
                       const OktRect& clip, bool light);
