// bench/bench_planes.h: planes of content that differs at every pixel, for
// the compositing benchmarks.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "raster/tile_store.h"
#include "shell/front_document.h"
#include "toolkit/circular_list.h"

namespace bench_planes {

inline uint32_t pixel(uint32_t seed, int32_t y, int32_t x)
{
    const uint32_t h = (uint32_t(y) * 0x9E3779B1u ^ uint32_t(x) * 0x85EBCA6Bu) + seed * 0xC2B2AE35u;
    return h ^ (h >> 15);
}

// Rows 0 .. height - 1 of the plane, `width` elements each, from `seed`.
inline void fill_plane(TileGrid* plane, uint32_t seed, int16_t width, int16_t height)
{
    std::vector<uint32_t> row(static_cast<size_t>(width));
    for (int16_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x)
            row[size_t(x)] = pixel(seed, y, x);
        if (!tile_grid_put_row(plane, y, 0, width, row.data()))
            std::abort();
    }
}

// A `width` x `height` document whose whole canvas is filled from `seed`;
// aborts when none can be made.
inline DocumentRecord* filled_document(int16_t width, int16_t height, uint32_t seed)
{
    DocumentRecord* document = picture_new_default(height, width, nullptr, 0, 0);
    if (document == nullptr)
        std::abort();
    fill_plane(&document->color_plane, seed, width, height);
    return document;
}

// A `width` x `height` image floater of `document` filled from `seed`, at
// `opacity` with transparency from each pixel's top byte, its bounds its
// whole plane, in front of the document's other floaters; aborts when none
// can be made.
inline FloaterRecord* add_floater(DocumentRecord* document, uint32_t seed, int16_t width, int16_t height,
                                  uint16_t opacity)
{
    FloaterRecord* floater = layer_new_image(height, width, 0);
    if (floater == nullptr)
        std::abort();
    fill_plane(&floater->color_plane, seed, width, height);
    floater->opacity = opacity;
    floater->mask_in_use = 1;
    floater->bounds = OktRect{0, 0, height, width};
    list_insert_after(document->floaters.previous, floater);
    return floater;
}

// A `width` x `height` document filled from seed 0 under `floaters`
// full-size floaters filled from seeds 1, 2, ... (add_floater), the front
// document while this object lives.
struct FrontDocumentWithFloaters {
    DocumentRecord* document = nullptr;
    FloaterRecord* front = nullptr; // the frontmost floater

    FrontDocumentWithFloaters(int16_t width, int16_t height, int32_t floaters, uint16_t opacity)
    {
        document = filled_document(width, height, 0);
        for (int32_t i = 0; i < floaters; ++i)
            front = add_floater(document, uint32_t(i + 1), width, height, opacity);
        g_front_document = document;
    }
    ~FrontDocumentWithFloaters()
    {
        g_front_document = nullptr;
        picture_release(document);
    }
    FrontDocumentWithFloaters(const FrontDocumentWithFloaters&) = delete;
    FrontDocumentWithFloaters& operator=(const FrontDocumentWithFloaters&) = delete;
};

} // namespace bench_planes
