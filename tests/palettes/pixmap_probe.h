// tests/palettes/pixmap_probe.h: small 32-bit pixel maps to draw into and
// read back, for the objects that draw into an off-screen picture.
#pragma once
#include <cstdint>
#include <cstring>

#include "platform/okt_memory.h"
#include "raster/pixmap.h"

namespace probe {

// A map of height x width filled with `value` (top byte included).
inline PixelMapHandle filled(int16_t height, int16_t width, uint32_t value)
{
    PixelMapHandle map = pixmap_new(height, width);
    const OktRect all{0, 0, height, width};
    pixmap_fill_rect(map, &all, value);
    return map;
}

inline uint32_t* pixels(PixelMapHandle map)
{
    return reinterpret_cast<uint32_t*>(*map + sizeof(PixelMapHeader));
}

inline int width_of(PixelMapHandle map)
{
    PixelMapHeader h;
    std::memcpy(&h, *map, sizeof h);
    return h.right - h.left;
}

// The colour of the pixel at (h, v), top byte dropped.
inline uint32_t at(PixelMapHandle map, int h, int v)
{
    return pixels(map)[v * width_of(map) + h] & 0xFFFFFF;
}

inline void set(PixelMapHandle map, int h, int v, uint32_t value)
{
    pixels(map)[v * width_of(map) + h] = value;
}

// Owns a map for the length of a test.
struct Map {
    PixelMapHandle handle;
    explicit Map(PixelMapHandle h) : handle(h) {}
    ~Map() { OktDisposeHandle(handle); }
    Map(const Map&) = delete;
    Map& operator=(const Map&) = delete;
};

} // namespace probe
