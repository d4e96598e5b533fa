// tests/toolkit/pixel_view_fixture.h: small pixel buffers described by PixelMapView records,
// top-down or bottom-up, with their pixels addressed by (x, y) for the checks.
#pragma once
#include <cstdint>
#include <vector>

#include "raster/pixel_map_view.h"

template <class Pixel> struct ViewFixture {
    int32_t width, height;
    bool top_down;
    std::vector<Pixel> memory;
    PixelMapView view;

    ViewFixture(int32_t w, int32_t h, Pixel fill, bool top_down_rows = true)
        : width(w), height(h), top_down(top_down_rows), memory(size_t(w) * size_t(h), fill)
    {
        view.base = memory.data();
        view.width = w;
        view.height = h;
        view.depth = int32_t(sizeof(Pixel) * 8);
        view.stepDepth = view.depth;
        view.bytesPerPixel = int32_t(sizeof(Pixel));
        view.rowBytes = w * int32_t(sizeof(Pixel));
        view.topDown = top_down ? 1 : 0;
        view.rowUsed = view.rowBytes;
        view.rowStep = top_down ? view.rowBytes : -view.rowBytes;
        view.valid = 1;
    }

    // Row 0 is the last row in memory when the rows run bottom-up.
    Pixel& at(int32_t x, int32_t y)
    {
        return memory[size_t(top_down ? y : height - 1 - y) * size_t(width) + size_t(x)];
    }
    Pixel at(int32_t x, int32_t y) const
    {
        return memory[size_t(top_down ? y : height - 1 - y) * size_t(width) + size_t(x)];
    }
};
