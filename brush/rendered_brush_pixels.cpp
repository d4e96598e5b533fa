// brush/rendered_brush_pixels.cpp: the rendered engine's pixel procedures,
// called by the quad renderer for every pixel of the ribbon, and the depth
// row of the pattern-opacity source.
#include "brush/rendered_brush.h"

#include "brush/dab_methods.h"
#include "brush/engine_helpers.h"
#include "brush/rendered_brush_internal.h"
#include "brush/rendered_ribbon.h"
#include "brush/variant_record.h"
#include "plugins/host/brush_services.h"
#include "raster/picture.h"
#include "raster/raster_sampling.h"

#include <algorithm>

namespace {

// Lays one pixel of the pattern-opacity source through the paint method's
// row routine, as a one-pixel row.
void rendered_deposit_through_method(const RenderedPaint& paint, void* destination, int32_t doc_x,
                                     int32_t doc_y, FloaterRecord* mask_layer)
{
    if (engine_depth_pass ? !stroke_paints_depth : !stroke_paints_color)
        return;
    const RowRoutine routine = engine_depth_pass ? rendered_depth_row : paint_procs.row;
    if (routine == nullptr)
        return;
    const uint8_t* grain = klwGetPaperGrainAt(int16_t(doc_x), int16_t(doc_y), 1);
    static constexpr uint8_t kNoGrain = 0;
    if (grain == nullptr) {
        // Without paper a grain method has nothing to lay.
        if (current_variant.UsesGrain())
            return;
        grain = &kNoGrain;
    }
    const uint8_t coverage = uint8_t((paint.coverage * 255 + 0x8000) >> 16);
    uint32_t selection_word = 0;
    DepositRow row;
    row.mode =
        uint16_t((stroke_mask_mode & kDepositRowMaskModeBits) | kDepositRowHasGrain | kDepositRowHasSource);
    row.count = 1;
    row.destination = destination;
    row.coverage = &coverage;
    row.grain = grain;
    row.source = &paint.pattern;
    row.mask_row = static_cast<const uint32_t*>(destination);
    if (stroke_pick_up_underlying && mask_layer != nullptr) {
        selection_word = layer_get_color_pixel(mask_layer, int16_t(doc_x), int16_t(doc_y));
        row.mask_row = &selection_word;
    }
    row.x = int16_t(doc_x);
    row.y = int16_t(doc_y);
    // The row routines read the paint colour from the paint record; the
    // user's colour comes back once the pixel is laid.
    const uint32_t saved_color = dab_paint_record.primary_color;
    dab_paint_record.primary_color = paint.color;
    routine(&row, &dab_paint_record);
    dab_paint_record.primary_color = saved_color;
}

} // namespace

uint32_t rendered_masked_coverage(uint32_t coverage, int32_t doc_x, int32_t doc_y, FloaterRecord* mask_layer)
{
    if (mask_layer == nullptr || stroke_mask_mode == 1)
        return coverage;
    uint32_t m = layer_get_color_pixel(mask_layer, int16_t(doc_x), int16_t(doc_y)) >> 24;
    if (stroke_mask_mode == 3)
        m = 255 - m;
    const uint32_t c = coverage * m;
    return (c + (c >> 8)) >> 8;
}

namespace {

void blend_into(uint32_t* pixel, uint32_t color, uint32_t coverage)
{
    *pixel = blend_coverage_pixel(color, *pixel, coverage);
}

void blend_into(uint8_t* byte, uint32_t color, uint32_t coverage)
{
    *byte = blend_coverage_byte(color, *byte, coverage);
}

// One pixel or byte of the ribbon: the paint at (a, v) on the piece, laid
// through the paint method for the pattern-opacity source, else blended by
// its coverage under the mask.
template <class Destination>
void rendered_proc(void* data, Destination* destination, float a, float v, int32_t x, int32_t y,
                   int32_t offset_x, int32_t offset_y, FloaterRecord* mask_layer)
{
    const RenderedPieceValues piece(*static_cast<const RenderedStrokeSource*>(data));
    const RenderedPaint paint =
        rendered_paint_at(piece, current_variant.profile, current_variant.brush_source, a, v);
    const int32_t doc_x = x + offset_x, doc_y = y + offset_y;
    if (current_variant.brush_source == kBrushSourcePatternOpacity) {
        rendered_deposit_through_method(paint, destination, doc_x, doc_y, mask_layer);
        return;
    }
    const uint32_t coverage = rendered_masked_coverage(paint.coverage, doc_x, doc_y, mask_layer);
    if (coverage != 0)
        blend_into(destination, paint.color, coverage);
}

} // namespace

void rendered_pixel_proc(void* data, uint32_t* pixel, float a, float v, int32_t x, int32_t y,
                         int32_t offset_x, int32_t offset_y, FloaterRecord* mask_layer)
{
    rendered_proc(data, pixel, a, v, x, y, offset_x, offset_y, mask_layer);
}

void rendered_byte_proc(void* data, uint8_t* byte, float a, float v, int32_t x, int32_t y, int32_t offset_x,
                        int32_t offset_y, FloaterRecord* mask_layer)
{
    rendered_proc(data, byte, a, v, x, y, offset_x, offset_y, mask_layer);
}

int32_t rendered_depth_row(DepositRow* row, DabPaintRecord* params)
{
    const int32_t mode = row->mode & kDepositRowMaskModeBits;
    if (mode < 1 || mode > 3)
        return 0;
    const uint64_t depth = params->impasto_depth8;
    const bool subtract = (params->impasto_draw_method & kDrawToSubtract) != 0;
    auto* cells = static_cast<uint32_t*>(row->destination);
    for (int32_t i = 0; i < row->count; ++i) {
        const uint64_t c = row->coverage[i];
        if (c == 0)
            continue;
        uint64_t step = 0;
        if (mode == 1) {
            step = (c * depth * 257) >> 15;
        } else {
            uint64_t m = row->mask_row[i] >> 24;
            if (mode == 3)
                m = 255 - m;
            step = (depth * ((c * m * 257 + 128) >> 8)) >> 15;
        }
        const int64_t height = int64_t(cells[i] & 0xFFFF);
        const int64_t moved =
            std::clamp<int64_t>(subtract ? height - int64_t(step) : height + int64_t(step), 0, 0xFFFF);
        cells[i] = (cells[i] & 0xFFFF0000u) | uint32_t(moved);
    }
    return 0;
}
