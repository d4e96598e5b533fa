// brush/variant_services.h: services of the brush library that the dab
// building code calls, standing in until the brush library exists.
#pragma once
#include <cstdint>

// The captured dab's bitmap of the current variant (one coverage byte per
// pixel, `width` bytes a row), or null pixels when none is loaded.
struct CapturedDabBitmap {
    const uint8_t* pixels = nullptr;
    int32_t height = 0;
    int32_t width = 0;
};
extern CapturedDabBitmap captured_dab;

// Loads the current variant's captured dab from its library file into
// captured_dab; leaves the pixels null when there is none. No brush library
// exists yet, so none is ever loaded and a captured dab cannot be built.
void load_captured_dab();
