// brush/buildstate_services.h: what the build state asks of units not built
// yet, by their final names.
//
// - The document-window cursor code keeps the brush outline image: a 32-bit
//   pixel map with a validity flag. Until that code exists the image lives
//   here; nothing draws it yet.
// User-interface thread only.
#pragma once
#include "platform/okt_types.h"
#include "raster/pixmap.h"

#include <cstdint>

// The brush outline cursor's image: the dab at the front view's zoom.
// `valid` is cleared whenever the dab changes; the cursor code renders the
// image again before it next draws the outline.
struct BrushOutlineImage {
    PixelMapHandle map = nullptr;
    uint8_t valid = 0;
};
extern BrushOutlineImage brush_outline_image;
