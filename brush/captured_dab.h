// brush/captured_dab.h: the captured dab, an 8-bit grey image that variants
// of dab type Captured use as their dab, and the sampler the dab builder
// reads it through.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

// The captured dab's bitmap of the current variant (one coverage byte per
// pixel, 0 no paint to 255 full, `width` bytes a row from the top), or null
// pixels when none is loaded.
struct CapturedDabBitmap {
    const uint8_t* pixels = nullptr;
    int32_t height = 0;
    int32_t width = 0;
};
extern CapturedDabBitmap captured_dab;

// The bilinear coverage of the captured dab at (x, y), 16.16 in bitmap
// pixels (pixel centres at one half). The point is first held half a pixel
// in from each edge, so its 2 x 2 neighbourhood lies in the bitmap; 15-bit
// fractions. 0 when no bitmap is loaded.
uint8_t sample_captured_dab(OktFixed x, OktFixed y);
