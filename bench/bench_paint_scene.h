// bench/bench_paint_scene.h: the paint-like picture the file benchmarks
// write (smooth gradients with some noise, so that run and dictionary coders
// and one-pixel caches meet rows as painted pictures give them), as a
// document and as raw RGB bytes for the outside tools, and the timing of the
// outside tools' commands.
#pragma once
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "raster/picture.h"
#include "raster/tile_rows.h"

inline uint32_t paint_scene_pixel(int32_t y, int32_t x)
{
    const uint32_t noise = ((uint32_t(y) * 0x9E3779B1u ^ uint32_t(x) * 0x85EBCA6Bu)) >> 29;
    const uint32_t r = (uint32_t(x) / 16) & 0xFF, g = (uint32_t(y) / 12) & 0xFF;
    const uint32_t b = ((uint32_t(x + y) / 24) + noise) & 0xFF;
    return r << 16 | g << 8 | b;
}

// A 72-ppi document of the scene in the folder `volume`, `dir`; aborts when
// it cannot be made.
inline DocumentRecord* make_paint_scene(int16_t height, int16_t width, int16_t volume, int32_t dir)
{
    DocumentRecord* document = picture_new_default(height, width, nullptr, 0xFFFFFFFF, 0);
    if (document == nullptr)
        std::abort();
    std::vector<uint32_t> row(static_cast<size_t>(width));
    for (int16_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x)
            row[size_t(x)] = 0xFF000000u | paint_scene_pixel(y, x);
        if (!tile_grid_put_row(&document->color_plane, y, 0, width, row.data()))
            std::abort();
    }
    document->resolution = 72.0f;
    document->file_volume = volume;
    document->file_parent = dir;
    return document;
}

// The scene's red, green and blue bytes, row after row.
inline std::vector<uint8_t> paint_scene_rgb(int32_t height, int32_t width)
{
    std::vector<uint8_t> rgb(size_t(width) * size_t(height) * 3);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t p = paint_scene_pixel(y, x);
            uint8_t* at = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
            at[0] = uint8_t(p >> 16);
            at[1] = uint8_t(p >> 8);
            at[2] = uint8_t(p);
        }
    return rgb;
}

// The seconds a shell command takes (its output dropped), or -1 when it fails.
inline double run_seconds(const std::string& command)
{
    const auto start = std::chrono::steady_clock::now();
    const int status = std::system((command + " >/dev/null 2>&1").c_str());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return status == 0 ? seconds : -1.0;
}

// The least of three runs: the start-up to take away.
inline double least_seconds(const std::string& command)
{
    double least = -1.0;
    for (int i = 0; i < 3; ++i) {
        const double t = run_seconds(command);
        if (t < 0)
            return -1.0;
        least = least < 0 || t < least ? t : least;
    }
    return least;
}
