// tests/support/window_pixels.h: a headless window's pixels as they show,
// colour bits only, row by row.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/okt_headless.h"

inline std::vector<uint32_t> headless_window_pixels(const OktWindowRecord* window)
{
    const OktHeadlessPixels shown = OktHeadlessWindowPixels(window);
    std::vector<uint32_t> out;
    for (int32_t y = 0; y < shown.size.v; ++y)
        for (int32_t x = 0; x < shown.size.h; ++x)
            out.push_back(shown.at(x, y) & 0x00FFFFFFu);
    return out;
}
