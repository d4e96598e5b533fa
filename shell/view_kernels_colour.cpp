// shell/view_kernels_colour.cpp: the colour draw modes 0-4 (canvas and floater
// tiles) and the dispatch of draw_view_rows.
#include <algorithm>
#include <cstring>

#include "raster/row_blenders.h"
#include "raster/vector_switch.h"
#include "shell/view_kernels_internal.h"

namespace view_kernels {

void gather_span_words(const uint32_t* source, int32_t stride, const ClippedSpan& span, int32_t du,
                       int32_t dv, uint32_t* out)
{
    if (span.kind == SpanKind::kRowConstant && du == 0x10000) {
        std::memcpy(out, source + (span.v >> 16) * stride + (span.u >> 16), size_t(span.count) * 4);
        return;
    }
    visit_span(span, du, dv,
               [=](int32_t i, int32_t row, int32_t column) { out[i] = source[row * stride + column]; });
}

void apply_layer_mask_portable(uint32_t* pixels, const uint8_t* mask, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t t = pixels[i] >> 24;
        pixels[i] = (pixels[i] & 0xFFFFFF) | (255 - ((mask[i] * (255 - t)) >> 8)) << 24;
    }
}

void apply_layer_mask(uint32_t* pixels, const uint8_t* mask, int32_t count)
{
    if (kernels_use_avx2())
        apply_layer_mask_avx2(pixels, mask, count);
    else
        apply_layer_mask_portable(pixels, mask, count);
}

void draw_height_rows(const ViewRows& rows);
void draw_impasto_light_rows(const ViewRows& rows);

} // namespace view_kernels

namespace {

using view_kernels::BandRun;

constexpr uint32_t kCheckerLight = 0xFFFFFF;
constexpr uint32_t kCheckerDark = 0xCCCCCC;
// Layer-mask rows are laid out like a mask tile row: 960 bytes.
constexpr int32_t kLayerMaskRowBytes = 960;

uint32_t translate_colour(const DisplayTables& t, uint32_t pixel)
{
    return uint32_t(t.red[(pixel >> 16) & 0xFF]) << 16 | uint32_t(t.green[(pixel >> 8) & 0xFF]) << 8 |
           t.blue[pixel & 0xFF];
}

// The checkerboard of 8 x 8 window squares, whatever the zoom.
void draw_checker_run(const BandRun& run, int32_t count)
{
    const uint32_t row_phase = uint32_t(run.window_y) >> 3;
    int32_t x = run.window_x;
    for (int32_t i = 0; i < count;) {
        const uint32_t colour = ((uint32_t(x) >> 3) + row_phase) & 1 ? kCheckerLight : kCheckerDark;
        const int32_t square_end = std::min(count, i + 8 - (x & 7));
        for (; i < square_end; ++i, ++x)
            run.pixels[i] = colour;
    }
}

// The floater tile's pixels of a span into the scratch row, each
// transparency scaled by the layer mask when there is one.
void gather_floater_span(const ViewRows& rows, const ClippedSpan& span)
{
    const auto* source = static_cast<const uint32_t*>(rows.source);
    uint32_t* scratch = rows.scratch;
    const int32_t stride = rows.source_stride;
    if (!rows.mask_rows) {
        view_kernels::gather_span_words(source, stride, span, rows.steps.du_dx, rows.steps.dv_dx, scratch);
        return;
    }
    const uint8_t* mask = rows.mask_rows;
    if (span.kind == SpanKind::kRowConstant && rows.steps.du_dx == 0x10000) {
        // Unit steps along a row: the row and its mask bytes are runs.
        const int32_t row = span.v >> 16, column = span.u >> 16;
        std::memcpy(scratch, source + row * stride + column, size_t(span.count) * 4);
        view_kernels::apply_layer_mask(scratch, mask + row * kLayerMaskRowBytes + column, span.count);
        return;
    }
    // Captures by value: a capture by reference would be reloaded after
    // every store to the scratch row, which may alias it.
    view_kernels::visit_span(span, rows.steps.du_dx, rows.steps.dv_dx,
                             [=](int32_t i, int32_t row, int32_t column) {
                                 const uint32_t pixel = source[row * stride + column];
                                 const uint32_t t = pixel >> 24; // 255 stays 255
                                 const uint32_t m = mask[row * kLayerMaskRowBytes + column];
                                 scratch[i] = (pixel & 0xFFFFFF) | (255 - ((m * (255 - t)) >> 8)) << 24;
                             });
}

// Translated colours keep the floater's transparency, so the blender still
// sees which of its pixels are there.
void gather_translated_span(const ViewRows& rows, const ClippedSpan& span, uint32_t* out, uint32_t keep)
{
    const auto* source = static_cast<const uint32_t*>(rows.source);
    const int32_t stride = rows.source_stride;
    const DisplayTables* tables = rows.tables;
    // Captures by value: a capture by reference would be reloaded after
    // every store to the scratch row, which may alias it.
    view_kernels::visit_span(span, rows.steps.du_dx, rows.steps.dv_dx,
                             [=](int32_t i, int32_t row, int32_t column) {
                                 const uint32_t pixel = source[row * stride + column];
                                 out[i] = translate_colour(*tables, pixel) | (pixel & keep);
                             });
}

} // namespace

void draw_view_rows(const ViewRows& rows)
{
    const auto* source = static_cast<const uint32_t*>(rows.source);
    const ViewSteps& s = rows.steps;
    switch (rows.mode) {
    case ViewDrawMode::kCopy:
        view_kernels::walk_view_rows(rows, [&](const BandRun& run, const ClippedSpan& span) {
            view_kernels::gather_span_words(source, rows.source_stride, span, s.du_dx, s.dv_dx, run.pixels);
        });
        break;
    case ViewDrawMode::kCheckerboard:
        view_kernels::walk_view_rows(
            rows, [&](const BandRun& run, const ClippedSpan& span) { draw_checker_run(run, span.count); });
        break;
    case ViewDrawMode::kDisplayTables:
        view_kernels::walk_view_rows(rows, [&](const BandRun& run, const ClippedSpan& span) {
            gather_translated_span(rows, span, run.pixels, 0);
        });
        break;
    case ViewDrawMode::kFloater:
        view_kernels::walk_view_rows(rows, [&](const BandRun& run, const ClippedSpan& span) {
            gather_floater_span(rows, span);
            g_row_blender(run.pixels, rows.scratch, int16_t(span.count));
        });
        break;
    case ViewDrawMode::kFloaterDisplayTables:
        view_kernels::walk_view_rows(rows, [&](const BandRun& run, const ClippedSpan& span) {
            gather_translated_span(rows, span, rows.scratch, 0xFF000000);
            g_row_blender(run.pixels, rows.scratch, int16_t(span.count));
        });
        break;
    case ViewDrawMode::kHeightAdd:
    case ViewDrawMode::kHeightMethod:
        view_kernels::draw_height_rows(rows);
        break;
    case ViewDrawMode::kImpastoLight:
        view_kernels::draw_impasto_light_rows(rows);
        break;
    default:
        draw_mask_rows(rows);
        break;
    }
}
