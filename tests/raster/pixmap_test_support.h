// tests/raster/pixmap_test_support.h: pixel maps owned by a test, made from
// literal pixels and read back pixel by pixel.
#pragma once
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/okt_memory.h"
#include "raster/pixmap.h"

struct MapDeleter {
    void operator()(char** map) const { OktDisposeHandle(map); }
};
using Map = std::unique_ptr<char*, MapDeleter>;

// A 32-bit map of height x width holding `pixels` row by row.
inline Map map32(int16_t height, int16_t width, const std::vector<uint32_t>& pixels)
{
    Map map(pixmap_new(height, width));
    if (map != nullptr)
        std::memcpy(*map + 8, pixels.data(), pixels.size() * 4);
    return map;
}

inline Map map8(int16_t height, int16_t width, const std::vector<uint8_t>& pixels)
{
    Map map(pixmap8_new(height, width));
    if (map != nullptr)
        std::memcpy(*map + 8, pixels.data(), pixels.size());
    return map;
}

// A 32-bit map of height x width with every pixel `value`.
inline Map filled32(int16_t height, int16_t width, uint32_t value)
{
    return map32(height, width, std::vector<uint32_t>(std::size_t(height) * std::size_t(width), value));
}

// Every pixel of a map made here, row by row.
inline std::vector<uint32_t> pixels32(PixelMapHandle map)
{
    OktRect b{};
    pixmap_get_bounds(map, &b);
    std::vector<uint32_t> out(std::size_t(b.bottom - b.top) * std::size_t(b.right - b.left));
    std::memcpy(out.data(), *map + 8, out.size() * 4);
    return out;
}

inline std::vector<uint8_t> pixels8(PixelMapHandle map)
{
    OktRect b{};
    pixmap_get_bounds(map, &b);
    std::vector<uint8_t> out(std::size_t(b.bottom - b.top) * std::size_t(b.right - b.left));
    std::memcpy(out.data(), *map + 8, out.size());
    return out;
}

inline std::vector<char> block_of(PixelMapHandle map)
{
    return std::vector<char>(*map, *map + OktGetHandleSize(map));
}
