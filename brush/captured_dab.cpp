// brush/captured_dab.cpp: the captured dab's sampler (see the header).
#include "brush/captured_dab.h"

#include <algorithm>

CapturedDabBitmap captured_dab;

uint8_t sample_captured_dab(OktFixed x, OktFixed y)
{
    const CapturedDabBitmap& dab = captured_dab;
    if (dab.pixels == nullptr || dab.width <= 0 || dab.height <= 0)
        return 0;
    // Held to 0 .. size - 1 pixel less one step; a bitmap one pixel across
    // has no neighbour on that axis and repeats its own.
    const int64_t sx =
        std::clamp<int64_t>(int64_t(x) - 0x8000, 0, std::max<int64_t>(int64_t(dab.width) * 65536 - 65537, 0));
    const int64_t sy = std::clamp<int64_t>(int64_t(y) - 0x8000, 0,
                                           std::max<int64_t>(int64_t(dab.height) * 65536 - 65537, 0));
    const int32_t column = int32_t(sx >> 16), row = int32_t(sy >> 16);
    const int32_t right_step = column + 1 < dab.width ? 1 : 0;
    const int32_t down_step = row + 1 < dab.height ? dab.width : 0;
    const uint8_t* p = dab.pixels + int64_t(row) * dab.width + column;
    const int32_t fx = int32_t(sx >> 1) & 0x7FFF, fy = int32_t(sy >> 1) & 0x7FFF;
    const int32_t left = p[0] + (((p[down_step] - p[0]) * fy * 2) >> 16);
    const int32_t right = p[right_step] + (((p[down_step + right_step] - p[right_step]) * fy * 2) >> 16);
    return uint8_t(left + (((right - left) * fx * 2) >> 16));
}
