/*
 * Moves pixel rows between a caller's flat buffer and the tiled planes of a picture, and samples
 * single points. Reads may reach past the picture: positions outside get a filler value and the
 * rest is copied from the grid. Writes drop what falls outside and go tile by tile, saving each
 * tile for undo before it is pinned and overwritten. A single-pixel read is a row read of one
 * value, so it follows the same clipping.
 */
#include "plugins/host/brush_services.h"

#include <algorithm>
#include <cstring>

#include "brush/stroke_state.h"
#include "plugins/host/brush_services_internal.h"
#include "raster/picture.h"
#include "raster/raster_sampling.h"
#include "raster/tile_rows.h"
#include "raster/tile_store.h"
#include "shell/front_document.h"
#include "shell/window_title.h"

namespace {

// Reads `count` values of row y from column x of `grid`, whose picture is
// height x width: positions outside the picture read `outside`.
int32_t read_clipped_row(TileGrid* grid, int32_t height, int32_t width, int32_t y, int32_t x, int32_t count,
                         uint32_t* out, uint32_t outside)
{
    // Both ends are clamped to 0..width, so last - first is the part inside. With width 100, x =
    // -3 and count 10, first is 0 and last is 7: three filler values, then seven pixels from out +
    // 3.
    const int32_t first = std::clamp(x, 0, width);
    const int32_t last = std::clamp(x + count, 0, width);
    const bool row_inside = y >= 0 && y < height && first < last;
    // Must come before the side fills: for a run wholly outside, first - x can exceed count. With
    // x = -20 and count 10 it would be 20, past the buffer's end. A count of 0 also ends here,
    // writing nothing.
    if (!row_inside) {
        std::fill(out, out + count, outside);
        return kKlwNoError;
    }
    std::fill(out, out + (first - x), outside);
    std::fill(out + (last - x), out + count, outside);
    if (!tile_grid_get_row(grid, int16_t(y), int16_t(first), int16_t(last - first), out + (first - x)))
        return kKlwMemoryError;
    return kKlwNoError;
}

// The canvas under `picture` at the picture's row y from column x, read at
// the layer's offset; 0xFF000000 outside the canvas.
int32_t read_under_row(FloaterRecord* picture, int32_t y, int32_t x, int32_t count, uint32_t* out)
{
    DocumentRecord* canvas = brush_services_canvas_under(picture);
    if (canvas == nullptr) {
        // The buffer is filled even though an error is returned, so its contents are defined
        // either way.
        std::fill(out, out + count, kKlwOutsidePixel);
        return kKlwNoDocument;
    }
    // A layer's v and h place it on the canvas: with v = 40, layer row 5 reads canvas row 45. A
    // document is its own canvas and needs no shift.
    const int32_t dv = picture->is_document ? 0 : picture->v;
    const int32_t dh = picture->is_document ? 0 : picture->h;
    return read_clipped_row(&canvas->color_plane, canvas->height, canvas->width, y + dv, x + dh, count, out,
                            kKlwOutsidePixel);
}

// Writes `count` values into row y from column x of `grid`, only where they
// fall inside the picture; each tile is saved for undo first and pinned
// while it is written.
int32_t write_clipped_row(FloaterRecord* picture, TileGrid* grid, int32_t y, int32_t x, int32_t count,
                          const uint32_t* in)
{
    const int32_t first = std::clamp(x, 0, int32_t(picture->width));
    const int32_t last = std::clamp(x + count, 0, int32_t(picture->width));
    // A run with nothing inside the picture counts as success, not as an error.
    if (y < 0 || y >= picture->height || first >= last)
        return kKlwNoError;
    const int16_t tile_row = int16_t(y / kTileSide);
    // Rows of a tile lie kTileSide pixels apart. With a side of 240, y = 500 is in tile row 2, at
    // row 20 of that tile, so the offset is 4800.
    const int32_t row_offset = (y % kTileSide) * kTileSide;
    for (int32_t run = first; run < last;) {
        const int16_t tile_column = int16_t(run / kTileSide);
        // Each pass stops at the tile's right edge or at the end of the run. With a side of 240,
        // columns 200 to 499 are written as 200-239, 240-479 and 480-499.
        const int32_t run_end = std::min(last, (tile_column + 1) * int32_t(kTileSide));
        // The save has to precede the copy, since the snapshot must hold the old pixels. A failure
        // here or at the pin leaves the tiles of earlier passes already written.
        if (!brush_services_save_tile(picture, grid, tile_column, tile_row))
            return kKlwMemoryError;
        // Scoped to the loop body, so the lock flag is put back before the next tile is fetched.
        const PinnedTile tile(grid, tile_column, tile_row);
        if (tile.pixels() == nullptr)
            return kKlwMemoryError;
        // The source index counts from x, not from first, so values clipped off at the left are
        // skipped.
        std::memcpy(tile.pixels() + row_offset + run % kTileSide, in + (run - x),
                    size_t(run_end - run) * sizeof(uint32_t));
        run = run_end;
    }
    return kKlwNoError;
}

} // namespace

// Height is answered before width; both are left untouched on an error.
int32_t klwGetPictureSize(const FloaterRecord* picture, int16_t* height, int16_t* width)
{
    assert_stroke_thread();
    if (picture == nullptr)
        return kKlwNoDocument;
    if (height == nullptr || width == nullptr)
        return kKlwParamError;
    *height = picture->height;
    *width = picture->width;
    return kKlwNoError;
}

// The canvas underneath is not a plane of the record, so its code is handled before the plane
// lookup. Positions outside read as the plane's own fill value, but as kKlwOutsidePixel when the
// canvas is read.
int32_t klwGetRow(FloaterRecord* picture, int16_t plane, int16_t row, int16_t first_column, int16_t count,
                  uint32_t* buffer)
{
    assert_stroke_thread();
    if (picture == nullptr)
        return kKlwNoDocument;
    if (buffer == nullptr || count < 0)
        return kKlwParamError;
    if (plane == kKlwPlaneUnder)
        return read_under_row(picture, row, first_column, count, buffer);
    TileGrid* grid = brush_services_plane(picture, plane);
    if (grid == nullptr)
        return kKlwParamError;
    return read_clipped_row(grid, picture->height, picture->width, row, first_column, count, buffer,
                            grid->fill);
}

// The alias of the colour plane can be read but not written. It is refused before the lookup,
// which would otherwise resolve it to the colour plane. The canvas underneath is read-only too.
int32_t klwPutRow(FloaterRecord* picture, int16_t plane, int16_t row, int16_t first_column, int16_t count,
                  const uint32_t* buffer)
{
    assert_stroke_thread();
    if (picture == nullptr)
        return kKlwNoDocument;
    if (plane == kKlwPlaneColorAlias)
        return kKlwNotImplemented;
    if (buffer == nullptr || count < 0 || plane == kKlwPlaneUnder)
        return kKlwParamError;
    TileGrid* grid = brush_services_plane(picture, plane);
    if (grid == nullptr)
        return kKlwParamError;
    return write_clipped_row(picture, grid, row, first_column, count, buffer);
}

// Takes x before y, while klwGetRow takes the row first, hence the swapped arguments. A point
// outside the picture succeeds and gives the filler value, so the result code does not tell inside
// from outside.
int32_t klwGetPixel(FloaterRecord* picture, int16_t plane, uint32_t* pixel, int16_t x, int16_t y)
{
    if (plane == kKlwPlaneColorAlias)
        return kKlwNotImplemented;
    if (pixel == nullptr)
        return kKlwParamError;
    return klwGetRow(picture, plane, y, x, 1, pixel);
}

// The point is in 16.16. Mode 0 blends four neighbouring pixels; modes 1, 3 and 4 all take the
// single pixel under the point.
int32_t klwSamplePicture(FloaterRecord* picture, int16_t mode, uint32_t* pixel, int32_t x, int32_t y)
{
    assert_stroke_thread();
    if (mode == 2 || mode == 5)
        return kKlwNotImplemented;
    if (picture == nullptr)
        return kKlwNoDocument;
    if (pixel == nullptr || mode < 0 || mode > 5)
        return kKlwParamError;
    // The shift rounds down, also below zero: 2.75 gives pixel 2 and -0.25 gives pixel -1.
    if (mode != 0) {
        // The pixel whose square holds the point.
        *pixel = layer_get_color_pixel(picture, int16_t(x >> 16), int16_t(y >> 16));
        return kKlwNoError;
    }
    uint32_t top[2], bottom[2];
    int32_t fx = 0, fy = 0;
    if (!layer_fetch_2x2_plane(picture, kKlwPlaneColor, x, y, top, bottom, &fx, &fy, nullptr,
                               picture->wrap_offset))
        return kKlwMemoryError;
    // Has to happen before the mix, after which a transparent tap can no longer be told apart.
    // Only taps exactly equal to kKlwOutsidePixel are changed.
    if (!picture->is_document) {
        // A layer's transparent black is transparent white, so its edges do not darken.
        for (uint32_t* tap : {&top[0], &top[1], &bottom[0], &bottom[1]})
            *tap = *tap == kKlwOutsidePixel ? 0xFFFFFFFF : *tap;
    }
    *pixel = bilinear_mix_2x2(top, bottom, fx, fy);
    return kKlwNoError;
}

// Works on the front document, which need not be the stroke's. Having no document or no window
// still counts as success.
int32_t klwRefreshPictureName()
{
    assert_stroke_thread();
    DocumentRecord* document = front_document();
    if (document != nullptr && document->window != nullptr)
        refresh_document_window_title(document->window, document);
    return kKlwNoError;
}
