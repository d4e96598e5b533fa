// brush/buildstate_services.h: what the build state asks of units not built
// yet, by their final names.
//
// - The size parameters: set_size_centre moves the log centre of the size
//   range. The size parameters are not here yet, so it changes nothing.
// - The document-window cursor code keeps the brush outline image: a 32-bit
//   pixel map with a validity flag. Until that code exists the image lives
//   here; nothing draws it yet.
// User-interface thread only.
#pragma once
#include "platform/okt_types.h"
#include "raster/pixmap.h"

#include <cstdint>

// Sets the log centre of the size range (16.16, natural logarithm of pixels)
// and the radius and smallest-radius fraction that follow from it.
void set_size_centre(OktFixed value);

// The brush outline cursor's image: the dab at the front view's zoom.
// `valid` is cleared whenever the dab changes; the cursor code renders the
// image again before it next draws the outline.
struct BrushOutlineImage {
    PixelMapHandle map = nullptr;
    uint8_t valid = 0;
};
extern BrushOutlineImage brush_outline_image;
