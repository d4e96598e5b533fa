// media/watercolor_layer_internal.h: the row kernel of the water-colour
// layer's rendering, for the renderer and its benchmark.
#pragma once
#include <cstdint>

// out[i] = the colour of dry[i] + wet[i], each channel through its 10-bit
// mask (so no index passes 2046); no pigment gives 0xFFFFFFFF. The three
// rows do not overlap.
void watercolor_render_row(uint32_t* out, const uint32_t* dry, const uint32_t* wet, int32_t n);
