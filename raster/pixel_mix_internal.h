// raster/pixel_mix_internal.h: the byte loop that the colour mixes share.
// Private to raster/pixel_mix.cpp and raster/table_mix.cpp.
#pragma once
#include <cstdint>

namespace pixel_mix {

// The low `Bytes` bytes of two packed pixels combined byte by byte through
// `rule.channel(a, b)` (each 0..255; the rule's result must be 0..255); the
// bytes above are 0.
template <int Bytes, class Rule> inline uint32_t mix_bytes(uint32_t a, uint32_t b, const Rule& rule)
{
    uint32_t result = 0;
    for (int shift = 0; shift < 8 * Bytes; shift += 8)
        result |= uint32_t(rule.channel(int32_t((a >> shift) & 0xFF), int32_t((b >> shift) & 0xFF))) << shift;
    return result;
}

// Red, green and blue.
constexpr int kColourBytes = 3;
// Red, green, blue and the top byte.
constexpr int kPixelBytes = 4;

} // namespace pixel_mix
