// shell/view_kernels_mask.cpp: the mask draw modes 5-10: a mask shown alone
// as grey, a floater's mask blended as its layer, and the user-mask overlay.
#include "raster/pixel_colour.h"
#include "raster/row_blenders.h"
#include "shell/view_kernels_internal.h"

namespace {

using view_kernels::BandRun;

// Calls put(i, m) with the nearest mask byte of each pixel of the span.
template <class Put> void visit_mask_span(const ViewRows& rows, const ClippedSpan& span, Put&& put)
{
    const auto* mask = static_cast<const uint8_t*>(rows.source);
    const int32_t stride = rows.source_stride;
    view_kernels::visit_span(span, rows.steps.du_dx, rows.steps.dv_dx,
                             [mask, stride, &put](int32_t i, int32_t row, int32_t column) {
                                 put(i, mask[row * stride + column]);
                             });
}

// The band moves towards rows.colour where the mask allows, by
// (coverage x opacity + 0x8000) >> 8 with coverage = coverage_of(m).
template <class Coverage> void draw_mask_tint(const ViewRows& rows, Coverage&& coverage_of)
{
    const uint32_t opacity = rows.opacity;
    const uint32_t colour = rows.colour;
    view_kernels::walk_view_rows(rows, [&](const BandRun& run, const ClippedSpan& span) {
        visit_mask_span(rows, span, [&](int32_t i, uint32_t m) {
            const uint32_t coverage = coverage_of(m);
            if (coverage != 0)
                run.pixels[i] =
                    mix_colors_dithered(run.pixels[i], colour, (coverage * opacity + 0x8000) >> 8);
        });
    });
}

// Mask bytes made into scratch words by `word`, then blended by the current
// row blender.
template <class Word> void draw_mask_blend(const ViewRows& rows, Word&& word)
{
    uint32_t* scratch = rows.scratch;
    view_kernels::walk_view_rows(rows, [&](const BandRun& run, const ClippedSpan& span) {
        visit_mask_span(rows, span, [&](int32_t i, uint32_t m) { scratch[i] = word(m); });
        g_row_blender(run.pixels, scratch, int16_t(span.count));
    });
}

// Mask bytes written into the band as words made by `word`.
template <class Word> void draw_mask_direct(const ViewRows& rows, Word&& word)
{
    view_kernels::walk_view_rows(rows, [&](const BandRun& run, const ClippedSpan& span) {
        visit_mask_span(rows, span, [&](int32_t i, uint32_t m) { run.pixels[i] = word(m); });
    });
}

} // namespace

void draw_mask_rows(const ViewRows& rows)
{
    const DisplayTables* tables = rows.tables;
    switch (rows.mode) {
    case ViewDrawMode::kMaskGrey:
        draw_mask_direct(rows, [](uint32_t m) { return m * 0x010101u; });
        break;
    case ViewDrawMode::kMaskGreyTable:
        draw_mask_direct(rows, [tables](uint32_t m) { return tables->alpha[m] * 0x010101u; });
        break;
    case ViewDrawMode::kMaskBlend:
        draw_mask_blend(rows, [](uint32_t m) { return m * 0x01010101u; });
        break;
    case ViewDrawMode::kMaskBlendTable:
        draw_mask_blend(rows, [tables](uint32_t m) { return tables->alpha[m] * 0x010101u; });
        break;
    case ViewDrawMode::kMaskOverlay:
        draw_mask_tint(rows, [](uint32_t m) { return 255 - m; });
        break;
    case ViewDrawMode::kMaskTint:
        draw_mask_tint(rows, [](uint32_t m) { return m; });
        break;
    default: // the colour and height modes are draw_view_rows'; other values draw nothing
        break;
    }
}
