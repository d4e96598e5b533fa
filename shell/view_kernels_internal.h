// shell/view_kernels_internal.h: the row walk that every view draw mode
// shares, and the nearest-pixel visit of a clipped span in its three forms.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "shell/view_kernels.h"

namespace view_kernels {

// A band row's window run from `first`, and the window row.
struct BandRun {
    uint32_t* pixels; // the band pixel of the run's first window pixel
    int32_t window_x; // window column of pixels[0]
    int32_t window_y;
};

// For each window row of rows.window (cut to the band): clips the row to the
// source and calls draw(run, span) for the part inside; the source position
// of the next row moves by (du_dy, dv_dy).
template <class Draw> void walk_view_rows(const ViewRows& rows, Draw&& draw)
{
    const int32_t band_width = rows.band_rect.right - rows.band_rect.left;
    const int32_t umin = int32_t(rows.source_rect.left) << 16, umax = int32_t(rows.source_rect.right) << 16;
    const int32_t vmin = int32_t(rows.source_rect.top) << 16, vmax = int32_t(rows.source_rect.bottom) << 16;
    const ViewSteps& s = rows.steps;
    // Nothing outside the band is written, whatever the caller asks.
    const int32_t top = std::max(rows.window.top, rows.band_rect.top);
    const int32_t bottom = std::min(rows.window.bottom, rows.band_rect.bottom);
    const int32_t left = std::max(rows.window.left, rows.band_rect.left);
    const int32_t right = std::min(rows.window.right, rows.band_rect.right);
    if (left >= right)
        return;
    // The source position of the first row's first pixel drawn.
    const int32_t skip_x = left - rows.window.left, skip_y = top - rows.window.top;
    int32_t u = rows.start.x - (int32_t(rows.source_origin.h) << 16) + skip_x * s.du_dx + skip_y * s.du_dy;
    int32_t v = rows.start.y - (int32_t(rows.source_origin.v) << 16) + skip_x * s.dv_dx + skip_y * s.dv_dy;
    ptrdiff_t row_start = ptrdiff_t(top - rows.band_rect.top) * band_width;
    for (int32_t y = top; y < bottom; ++y) {
        ClippedSpan span;
        if (clip_view_span(left, right, u, v, s.du_dx, s.dv_dx, umin, vmin, umax, vmax, &span))
            draw(BandRun{rows.band + row_start + (span.first - rows.band_rect.left), span.first, y}, span);
        u += s.du_dy;
        v += s.dv_dy;
        row_start += band_width;
    }
}

// Calls visit(i, row, column) with the nearest source row and column of each
// pixel i of the span, in the span's loop form; the constant coordinate is
// hoisted out of the fast forms.
template <class Visit> inline void visit_span(const ClippedSpan& span, int32_t du, int32_t dv, Visit&& visit)
{
    // Locals, so stores through the visit cannot make the loop reload them.
    int32_t u = span.u, v = span.v;
    const int32_t count = span.count;
    switch (span.kind) {
    case SpanKind::kRowConstant: {
        const int32_t row = v >> 16;
        for (int32_t i = 0; i < count; ++i, u += du)
            visit(i, row, u >> 16);
        break;
    }
    case SpanKind::kColumnConstant: {
        const int32_t column = u >> 16;
        for (int32_t i = 0; i < count; ++i, v += dv)
            visit(i, v >> 16, column);
        break;
    }
    case SpanKind::kGeneral:
        for (int32_t i = 0; i < count; ++i, u += du, v += dv)
            visit(i, v >> 16, u >> 16);
        break;
    }
}

// Reads the span's nearest source words into `out`; the plain copy of a
// unit-step source row is a block copy.
void gather_span_words(const uint32_t* source, int32_t stride, const ClippedSpan& span, int32_t du,
                       int32_t dv, uint32_t* out);

// Scales each pixel's transparency t by the layer-mask byte m beside it:
// t becomes 255 - ((m x (255 - t)) >> 8), which leaves t = 255 as it is. The
// AVX2 form gives the same words; apply_layer_mask picks the form.
void apply_layer_mask_portable(uint32_t* pixels, const uint8_t* mask, int32_t count);
void apply_layer_mask_avx2(uint32_t* pixels, const uint8_t* mask, int32_t count);
void apply_layer_mask(uint32_t* pixels, const uint8_t* mask, int32_t count);

} // namespace view_kernels
