/*
 * Mixes runs of new layer colour with the old, so that drawing respects the document's selection,
 * and stores them where asked. The public functions lead to two templates: put_color_run mixes and
 * writes to the layer, in the direction given by AlongRow or AlongColumn, while blend_with_canvas
 * changes only the caller's buffer. For a floater both read the canvas beneath it into a borrowed
 * compositor row and use that row as weights; for the document itself the weights are already in
 * the old pixels. The borrowed rows are shared scratch, so nothing in them may be relied on after
 * a call.
 */
#include "raster/layer_rows.h"

#include <algorithm>
#include <cstdint>

#include "layers/row_compositor.h"
#include "layers/selection_rows.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "raster/tile_run_internal.h"
#include "shell/front_document.h"

namespace {

// The run members of one direction.
struct AlongRow {
    static bool get(TileGrid* grid, int16_t y, int16_t x, int16_t count, uint32_t* destination)
    {
        return tile_grid_get_row(grid, y, x, count, destination);
    }
    static bool get_clipped(TileGrid* grid, int16_t y, int16_t x, int16_t count, uint32_t* destination)
    {
        return tile_grid_get_row_clipped(grid, y, x, count, destination);
    }
    static bool put(TileGrid* grid, int16_t y, int16_t x, int16_t count, const uint32_t* source)
    {
        return tile_grid_put_row(grid, y, x, count, source);
    }
    static bool put_color(TileGrid* grid, int16_t y, int16_t x, int16_t count, const uint32_t* source)
    {
        return tile_grid_put_row_color(grid, y, x, count, source);
    }
};

// Offers the same static functions as AlongRow, so put_color_run compiles for either; a change to
// one signature must be made in both. In both, y and x give the start of the run.
struct AlongColumn {
    static bool get(TileGrid* grid, int16_t y, int16_t x, int16_t count, uint32_t* destination)
    {
        return tile_grid_get_column(grid, y, x, count, destination);
    }
    static bool get_clipped(TileGrid* grid, int16_t y, int16_t x, int16_t count, uint32_t* destination)
    {
        return tile_grid_get_column_clipped(grid, y, x, count, destination);
    }
    static bool put(TileGrid* grid, int16_t y, int16_t x, int16_t count, const uint32_t* source)
    {
        return tile_grid_put_column(grid, y, x, count, source);
    }
    // The colour goes in and each stored top byte stays, as a row's put_color does.
    static bool put_color(TileGrid* grid, int16_t y, int16_t x, int16_t count, const uint32_t* source)
    {
        using namespace tile_run;
        return move_run<Column32>(grid, y, x, count, Elements<true, 0x00FFFFFFu>{source}, kReadAhead);
    }
};

// The compositor's rows serve as scratch between compositing calls: the old
// row, the canvas row and, back to back with the first, the spread canvas.
bool scratch_rows_fit(int16_t count)
{
    // The length is tested first, so a run that is too long is refused before the buffers are
    // requested.
    return count <= kCompositeRunMax && init_compositor_buffers();
}

// A layer coordinate moved into the document; beyond 16 bits it lies outside any canvas.
int16_t in_document(int16_t coordinate, int16_t origin)
{
    // Without the clamp 32767 + 32767 = 65534 would wrap to -2, and a run starting there could
    // reach into the canvas; clamped, it starts at 32767.
    return int16_t(std::clamp<int32_t>(int32_t(coordinate) + origin, INT16_MIN, INT16_MAX));
}

// Reads the canvas under a floater's run (outside the canvas: the canvas fill).
template <class Along>
bool read_canvas_under(DocumentRecord* front, const FloaterRecord* layer, int16_t y, int16_t x, int16_t count,
                       uint32_t* canvas)
{
    return Along::get_clipped(&front->color_plane, in_document(y, layer->v), in_document(x, layer->h), count,
                              canvas);
}

// Null pointers are refused before the count is looked at, so an empty run succeeds only with a
// valid layer and row. When a mix is needed, `fresh` is overwritten with it, and the caller gets
// back what was stored.
template <class Along>
bool put_color_run(FloaterRecord* layer, int16_t y, int16_t x, int16_t count, uint32_t* fresh,
                   const uint32_t* old)
{
    if (layer == nullptr || fresh == nullptr)
        return false;
    if (count <= 0)
        return true;
    DocumentRecord* front = front_document();
    // This path needs no scratch rows, so it is not bound by kCompositeRunMax. The old pixels are
    // not needed either, because put_color leaves the stored top bytes alone.
    if (front == nullptr || front->draw_limit_on == 0)
        return Along::put_color(&layer->color_plane, y, x, count, fresh);
    if (!scratch_rows_fit(count))
        return false;
    // Nothing is written when what it is mixed with could not be read.
    if (old == nullptr) {
        if (!Along::get(&layer->color_plane, y, x, count, compositor_borrow_row(0)))
            return false;
        old = compositor_borrow_row(0);
    }
    if (layer != front) {
        // Row 0 may be holding the old pixels read just above, so the canvas goes into row 1.
        uint32_t* canvas = compositor_borrow_row(1);
        if (!read_canvas_under<Along>(front, layer, y, x, count, canvas))
            return false;
        mix_row_by_weight_row(fresh, old, canvas, count);
    } else {
        mix_row_by_source_top(fresh, old, count);
    }
    // Stores the top bytes too, which the mix has taken from `old`. A caller that passes its own
    // `old` must therefore give the layer's current top bytes, or the write changes them.
    return Along::put(&layer->color_plane, y, x, count, fresh);
}

// kKeepLow chooses both the mixing functions and the scratch rows at compile time; `low` is read
// only when it is false and the canvas supplies the weights. Unlike put_color_run, this needs
// `old` from the caller, as it never reads the layer.
template <bool kKeepLow>
bool blend_with_canvas(FloaterRecord* layer, int16_t y, int16_t x, int16_t count, uint32_t* fresh,
                       const uint32_t* old, uint8_t low)
{
    if (layer == nullptr || fresh == nullptr || old == nullptr)
        return false;
    if (count <= 0)
        return true;
    DocumentRecord* front = front_document();
    // With the document as the layer, `old` is canvas content and carries the mask itself, so no
    // canvas read is needed. The test here is has_selection, not the draw_limit_on that
    // put_color_run uses.
    if (front == nullptr || layer == front || front->has_selection == 0) {
        if constexpr (kKeepLow)
            mix_pixels_by_source_low(fresh, old, count);
        else
            mix_row_by_source_top(fresh, old, count);
        return true;
    }
    if (!scratch_rows_fit(count))
        return false;
    // The keep-low blend fills rows 0 and 1 below, so its canvas pixels must wait in row 2; the
    // other blends need just one row.
    uint32_t* canvas = compositor_borrow_row(kKeepLow ? 2 : 1);
    if (!read_canvas_under<AlongRow>(front, layer, y, x, count, canvas))
        return false;
    if constexpr (kKeepLow) {
        // This blend steps its mask row 8 bytes per element: spread the canvas
        // row over rows 0 and 1 of the block, which lie back to back.
        uint32_t* spread = compositor_borrow_row(0);
        // Element i goes to index 2 * i, so weight 3 sits at index 6. Odd elements keep whatever
        // the scratch held, and a full-length run spills into row 1.
        for (int32_t i = 0; i < count; ++i)
            spread[2 * i] = canvas[i];
        mix_pixels_by_weight_row_keep_low(fresh, old, spread, count);
    } else if (low != 0) {
        mix_pixels_by_weight_row(fresh, old, canvas, count);
    } else {
        mix_row_by_weight_row(fresh, old, canvas, count);
    }
    return true;
}

} // namespace

bool layer_put_color_row(FloaterRecord* layer, int16_t y, int16_t x, int16_t count, uint32_t* new_row,
                         const uint32_t* old_row)
{
    return put_color_run<AlongRow>(layer, y, x, count, new_row, old_row);
}

bool layer_put_color_column(FloaterRecord* layer, int16_t y, int16_t x, int16_t count, uint32_t* new_column,
                            const uint32_t* old_column)
{
    return put_color_run<AlongColumn>(layer, y, x, count, new_column, old_column);
}

bool layer_blend_row_with_canvas(FloaterRecord* layer, int16_t y, int16_t x, int16_t count, uint32_t* new_row,
                                 const uint32_t* old_row, uint8_t low)
{
    return blend_with_canvas<false>(layer, y, x, count, new_row, old_row, low);
}

bool layer_blend_row_with_canvas_keep_mask(FloaterRecord* layer, int16_t y, int16_t x, int16_t count,
                                           uint32_t* new_row, const uint32_t* old_row)
{
    // The final 0 only fills the `low` parameter, which this instantiation does not read.
    return blend_with_canvas<true>(layer, y, x, count, new_row, old_row, 0);
}
