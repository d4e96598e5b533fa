// brush/engine_helpers_internal.h: what the engine helper files share.
#pragma once
#include <cstdint>

// A channel of a layer pixel seen over white through the pixel's opacity o
// (255 minus its transparency byte): 255 - ((255 - ch) x o x 257 + 0x8000) >> 16.
inline int32_t byte_over_white(int32_t ch, int32_t o)
{
    return 255 - (((255 - ch) * o * 257 + 0x8000) >> 16);
}
