// bench/bench_selected_canvas.h: the front document the effect and colour
// command benchmarks run on, whole or through an oval selection, its
// release with the undo steps the passes left, and the start they share.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "bench/bench_planes.h"
#include "bench/tile_cache_bench_main.h"
#include "color/color_tables.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "raster/undo/undo_record.h"
#include "shell/front_document.h"
#include "toolkit/circular_list.h"

namespace bench_selected_canvas {

// A `width` x `height` front document filled from seed 5; with `oval`, the
// ellipse inscribed in it is selected (mask byte 0 inside, 0xFF outside),
// otherwise every mask byte is 0.
inline DocumentRecord* front_canvas(int16_t width, int16_t height, bool oval)
{
    DocumentRecord* document = bench_planes::filled_document(width, height, 5);
    std::vector<uint32_t> row(static_cast<size_t>(width));
    for (int16_t y = 0; y < height; ++y) {
        if (!tile_grid_get_row(&document->color_plane, y, 0, width, row.data()))
            std::abort();
        for (int32_t x = 0; x < width; ++x) {
            const double dx = (x - width / 2 + 0.5) / (width / 2), dy = (y - height / 2 + 0.5) / (height / 2);
            const bool outside = oval && dx * dx + dy * dy >= 1.0;
            row[size_t(x)] = (row[size_t(x)] & 0x00FFFFFFu) | (outside ? 0xFF000000u : 0u);
        }
        if (!tile_grid_put_row(&document->color_plane, y, 0, width, row.data()))
            std::abort();
    }
    if (oval) {
        document->has_selection = 1;
        document->marquee_traced = 1;
        document->marquee_bounds = OktRect{0, 0, height, width};
    }
    g_front_document = document;
    return document;
}

inline void release_front_canvas(DocumentRecord* document)
{
    while (!list_is_empty(&document->undo_list))
        undo_record_free(document->undo_list.next);
    g_front_document = nullptr;
    picture_release(document);
}

// Before the passes: progress silenced, room in the tile cache for the
// canvas, its undo snapshot and the step being replaced, the compositing
// tables, an undo pool of one step and the colour tables.
inline bool start_effect_benchmarks()
{
    app_starting = 1;
    set_tile_slot_limit(int16_t(3 * 17 * 13 + 64));
    if (!start_compositing_for_benchmarks() || !undo_pool_init() || !alloc_color_tables())
        return false;
    undo_set_levels(1);
    return true;
}

} // namespace bench_selected_canvas
