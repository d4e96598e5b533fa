// shell/view_kernels_internal.h: the row walk that every view draw mode
// shares, and the nearest-pixel visit of a clipped span in its three forms.
#pragma once
#include <algorithm>
#include <climits>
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

// Asks the cache for the source lines a walk will read before it reads
// them. A view that is not turned reads one source row per window row, rows
// apart when reduced: each window row hints at the row it reads a few window
// rows on. A turned view walks the source diagonally, which the processor's
// own prefetching does not follow: the walk reads a byte of every line of
// the source box of its whole window rectangle at its start, in order, as
// the memory streams it best. The layer-mask rows beside a floater's source
// are asked for alike.
class SourcePrefetch {
  public:
    enum class Ask : uint8_t { kHint, kRead };

    // For a walk of `width` x `height` window pixels whose first pixel reads
    // (u, v) (16.16, relative to the source origin).
    SourcePrefetch(const ViewRows& rows, int32_t u, int32_t v, int32_t width, int32_t height);
    // Before the window row whose first pixel reads (u, v).
    void before_row(int32_t u, int32_t v)
    {
        if (row_wise_)
            ask_row(u + ahead_u_, v + ahead_v_);
    }

  private:
    // Window rows between a row's ask and its read.
    static constexpr int32_t kRowsAhead = 8;

    void ask_row(int32_t u, int32_t v);
    void ask_box(int32_t top, int32_t bottom, int32_t first, int32_t last, Ask ask) const;

    const uint8_t* source_ = nullptr; // null: nothing to ask for
    const uint8_t* mask_rows_ = nullptr;
    int32_t row_bytes_ = 0;
    int32_t element_bytes_ = 4;
    OktRect bounds_;
    int32_t width_ = 0;
    int32_t du_ = 0;
    int32_t ahead_u_ = 0, ahead_v_ = 0;
    bool row_wise_ = false;
    int32_t last_row_asked_ = INT32_MIN;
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
    SourcePrefetch prefetch(rows, u, v, right - left, bottom - top);
    for (int32_t y = top; y < bottom; ++y) {
        prefetch.before_row(u, v);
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
// unit-step source row is a block copy, that of a unit-step source column
// (a quarter turn at 100%) a strided copy. The portable form is the reference;
// the AVX2 form gives the same words, and gather_span_words picks the form.
void gather_span_words(const uint32_t* source, int32_t stride, const ClippedSpan& span, int32_t du,
                       int32_t dv, uint32_t* out);
void gather_span_words_portable(const uint32_t* source, int32_t stride, const ClippedSpan& span, int32_t du,
                                int32_t dv, uint32_t* out);
void gather_span_words_avx2(const uint32_t* source, int32_t stride, const ClippedSpan& span, int32_t du,
                            int32_t dv, uint32_t* out);

// Scales each pixel's transparency t by the layer-mask byte m beside it:
// t becomes 255 - ((m x (255 - t)) >> 8), which leaves t = 255 as it is. The
// AVX2 form gives the same words; apply_layer_mask picks the form.
void apply_layer_mask_portable(uint32_t* pixels, const uint8_t* mask, int32_t count);
void apply_layer_mask_avx2(uint32_t* pixels, const uint8_t* mask, int32_t count);
void apply_layer_mask(uint32_t* pixels, const uint8_t* mask, int32_t count);

// Layer-mask rows are laid out like a mask tile row: source row r starts
// 960 x r bytes in.
constexpr int32_t kLayerMaskRowBytes = 960;

// apply_layer_mask along a span: pixel i takes the mask byte of the span's
// source position i. The AVX2 form reads the mask a 32-bit word at a time,
// so it needs `mask_rows` on a 4-byte boundary (it falls back to the
// portable form otherwise).
void apply_span_layer_mask(uint32_t* pixels, const uint8_t* mask_rows, const ClippedSpan& span, int32_t du,
                           int32_t dv);
void apply_span_layer_mask_portable(uint32_t* pixels, const uint8_t* mask_rows, const ClippedSpan& span,
                                    int32_t du, int32_t dv);
void apply_span_layer_mask_avx2(uint32_t* pixels, const uint8_t* mask_rows, const ClippedSpan& span,
                                int32_t du, int32_t dv);

} // namespace view_kernels
