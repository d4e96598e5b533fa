// shell/view_kernels_colour.cpp: the colour draw modes 0-4 (canvas and floater
// tiles) and the dispatch of draw_view_rows.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "raster/row_blenders.h"
#include "shell/view_kernels_internal.h"

namespace view_kernels {

void draw_height_rows(const ViewRows& rows);
void draw_impasto_light_rows(const ViewRows& rows);

} // namespace view_kernels

namespace {

using view_kernels::BandRun;

constexpr uint32_t kCheckerLight = 0xFFFFFF;
constexpr uint32_t kCheckerDark = 0xCCCCCC;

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
    const ViewSteps& s = rows.steps;
    view_kernels::gather_span_words(static_cast<const uint32_t*>(rows.source), rows.source_stride, span,
                                    s.du_dx, s.dv_dx, rows.scratch);
    if (rows.mask_rows)
        view_kernels::apply_span_layer_mask(rows.scratch, rows.mask_rows, span, s.du_dx, s.dv_dx);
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

// An enlarged view reads the same source pixels on neighbouring window rows.
// Tracks the spans of one walk: a span repeats the one before it when it
// covers the same window pixels from the same source row (or column) and the
// same start along it.
class RepeatedSpans {
  public:
    enum class Repeat : uint8_t {
        kNone,
        kSource,           // the span before it read the same source pixels
        kSourceOnRowAbove, // and lay on the window row above
    };
    // What `span`, on window row y, shares with the span before it; records it.
    Repeat repeat_of(const ClippedSpan& span, int32_t y)
    {
        Repeat repeat = Repeat::kNone;
        if (recorded_ && same_source_pixels(last_, span))
            repeat = y_ == y - 1 ? Repeat::kSourceOnRowAbove : Repeat::kSource;
        last_ = span;
        y_ = y;
        recorded_ = true;
        return repeat;
    }

  private:
    static bool same_source_pixels(const ClippedSpan& a, const ClippedSpan& b)
    {
        if (a.first != b.first || a.count != b.count || a.kind != b.kind)
            return false;
        switch (b.kind) {
        case SpanKind::kRowConstant:
            return a.u == b.u && (a.v >> 16) == (b.v >> 16);
        case SpanKind::kColumnConstant:
            return a.v == b.v && (a.u >> 16) == (b.u >> 16);
        case SpanKind::kGeneral:
            return false; // a turned view's neighbouring rows read other pixels
        }
        return false;
    }

    ClippedSpan last_;
    int32_t y_ = 0;
    bool recorded_ = false;
};
using Repeat = RepeatedSpans::Repeat;

// Blends the scratch row into band runs. A blend whose pixels depend on the
// source and band pixels alone gives a run the result of the run above when
// both read the same scratch pixels and held the same band pixels before:
// the run's band pixels before its blend are kept in a second scratch row.
class ScratchBlend {
  public:
    explicit ScratchBlend(const ViewRows& rows)
        : scratch_(rows.scratch), before_(rows.scratch2),
          band_width_(rows.band_rect.right - rows.band_rect.left)
    {
        // Rows repeat only while a window row moves less than a source pixel.
        const bool enlarged = std::abs(rows.steps.du_dy) < 0x10000 && std::abs(rows.steps.dv_dy) < 0x10000;
        if (before_ != nullptr && !(enlarged && row_blender_is_pointwise()))
            before_ = nullptr;
    }

    void blend(const BandRun& run, const ClippedSpan& span, Repeat repeat) const
    {
        const size_t bytes = size_t(span.count) * 4;
        // Only runs along a source row or column can repeat.
        if (before_ != nullptr && span.kind != SpanKind::kGeneral) {
            if (repeat == Repeat::kSourceOnRowAbove && std::memcmp(run.pixels, before_, bytes) == 0) {
                std::memcpy(run.pixels, run.pixels - band_width_, bytes);
                return;
            }
            std::memcpy(before_, run.pixels, bytes);
        }
        g_row_blender(run.pixels, scratch_, int16_t(span.count));
    }

  private:
    const uint32_t* scratch_;
    uint32_t* before_;
    int32_t band_width_;
};

} // namespace

void draw_view_rows(const ViewRows& rows)
{
    const auto* source = static_cast<const uint32_t*>(rows.source);
    const ViewSteps& s = rows.steps;
    const int32_t band_width = rows.band_rect.right - rows.band_rect.left;
    RepeatedSpans repeated;
    // Direct modes copy a repeated span from the band row above; blended ones
    // blend the scratch row they already hold again.
    auto copy_row_above = [&](const BandRun& run, const ClippedSpan& span) {
        std::memcpy(run.pixels, run.pixels - band_width, size_t(span.count) * 4);
    };
    switch (rows.mode) {
    case ViewDrawMode::kCopy:
        view_kernels::walk_view_rows(rows, [&](const BandRun& run, const ClippedSpan& span) {
            if (repeated.repeat_of(span, run.window_y) == Repeat::kSourceOnRowAbove)
                copy_row_above(run, span);
            else
                view_kernels::gather_span_words(source, rows.source_stride, span, s.du_dx, s.dv_dx,
                                                run.pixels);
        });
        break;
    case ViewDrawMode::kCheckerboard:
        view_kernels::walk_view_rows(
            rows, [&](const BandRun& run, const ClippedSpan& span) { draw_checker_run(run, span.count); });
        break;
    case ViewDrawMode::kDisplayTables:
        view_kernels::walk_view_rows(rows, [&](const BandRun& run, const ClippedSpan& span) {
            if (repeated.repeat_of(span, run.window_y) == Repeat::kSourceOnRowAbove)
                copy_row_above(run, span);
            else
                gather_translated_span(rows, span, run.pixels, 0);
        });
        break;
    case ViewDrawMode::kFloater:
    case ViewDrawMode::kFloaterDisplayTables: {
        const ScratchBlend blend(rows);
        const bool tables = rows.mode == ViewDrawMode::kFloaterDisplayTables;
        view_kernels::walk_view_rows(rows, [&](const BandRun& run, const ClippedSpan& span) {
            const Repeat repeat = repeated.repeat_of(span, run.window_y);
            if (repeat == Repeat::kNone) {
                if (tables)
                    gather_translated_span(rows, span, rows.scratch, 0xFF000000);
                else
                    gather_floater_span(rows, span);
            }
            blend.blend(run, span, repeat);
        });
        break;
    }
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
