// brush/rendered_brush_fill.cpp: the ribbon's triangles filled without a
// call per pixel.
//
// At small radii a ribbon triangle is a few pixels wide, so the calls, the
// re-reads of the variant and the flags, and the switches on the profile and
// the source of the per-pixel procedures cost more than the paint itself.
// Here the triangle walk (brush/triangle_scan_internal.h) runs with the
// paint of brush/rendered_brush_internal.h inlined into each span: the
// profile is a compile-time choice, the piece's values and the stroke's flags
// are read once per triangle. The pattern-opacity source lays every pixel
// through the paint method's row routine and goes through the procedures.
#include "brush/rendered_brush.h"

#include "brush/engine_helpers.h"
#include "brush/rendered_brush_internal.h"
#include "brush/rendered_ribbon.h"
#include "brush/segment_renderer.h"
#include "brush/triangle_scan_internal.h"
#include "brush/variant_record.h"

#include <cstddef>

namespace {

// What a triangle's pixels read of the stroke, once per triangle.
struct RenderedFillState {
    RenderedPieceValues piece;
    int32_t profile;
    int32_t brush_source;
    int32_t mask_mode;
    bool plain; // no depth pass and no layer transparency: the inline blend
};

// A template argument standing for the value in the fill state.
constexpr int32_t kReadAtRunTime = -1;

// The three kinds of cell the scan hands over: a 32-bit pixel, the mask byte
// of one, and a byte of an 8-bit plane.
struct RenderedPixelCell {
    static constexpr ptrdiff_t kBytes = 4;
    static uint8_t* At(const QuadRenderer& renderer, int32_t row, int32_t x)
    {
        return scan_row(*renderer.color_view, row) + ptrdiff_t{x} * 4;
    }
    static void Lay(uint8_t* address, const RenderedFillState& fill, uint32_t color, uint32_t coverage)
    {
        // The plain blend leaves a pixel as it is at coverage 0, so it needs no
        // branch there; the depth and transparency blends are only called past it.
        auto* pixel = reinterpret_cast<uint32_t*>(address);
        if (fill.plain)
            *pixel = blend_coverage_plain(color, *pixel, int32_t(coverage), fill.mask_mode);
        else if (coverage != 0)
            *pixel = blend_coverage_pixel(color, *pixel, coverage);
    }
};
struct RenderedMaskByteCell {
    static constexpr ptrdiff_t kBytes = 4;
    static uint8_t* At(const QuadRenderer& renderer, int32_t row, int32_t x)
    {
        return scan_row(*renderer.color_view, row) + ptrdiff_t{x} * 4 + 3;
    }
    static void Lay(uint8_t* address, const RenderedFillState&, uint32_t color, uint32_t coverage)
    {
        if (coverage != 0)
            *address = blend_coverage_byte(color, *address, coverage);
    }
};
struct RenderedPlaneByteCell {
    static constexpr ptrdiff_t kBytes = 1;
    static uint8_t* At(const QuadRenderer& renderer, int32_t row, int32_t x)
    {
        return scan_row(*renderer.byte_view, row) + x;
    }
    static void Lay(uint8_t* address, const RenderedFillState& fill, uint32_t color, uint32_t coverage)
    {
        RenderedMaskByteCell::Lay(address, fill, color, coverage);
    }
};

// Lays the cells of one span, each as rendered_pixel_proc (or
// rendered_byte_proc) lays it. The state comes by value so that it stays in
// registers across the stores into the pixels.
template <int32_t Profile, int32_t Source, class Cell>
[[gnu::always_inline]] inline void rendered_fill_span(const RenderedFillState fill,
                                                      const QuadRenderer& renderer, const TriangleSpan& span,
                                                      FloaterRecord* maskLayer)
{
    ScanCells cells;
    if (!scan_span_cells(span, renderer.tile_clip_left, renderer.tile_clip_right, &cells))
        return;
    const int32_t profile = Profile == kReadAtRunTime ? fill.profile : Profile;
    const int32_t source = Source == kReadAtRunTime ? fill.brush_source : Source;
    uint8_t* address = Cell::At(renderer, span.row, cells.x);
    float u = cells.u, v = cells.v;
    if (maskLayer != nullptr && fill.mask_mode != 1) {
        // The layer position plus the offset to the document, as the procedures add them.
        const int32_t offset_x = span.doc_offset_x - renderer.tile_x_origin;
        const int32_t doc_y =
            renderer.tile_y_origin + span.row + (span.doc_offset_y - renderer.tile_y_origin);
        for (int32_t x = cells.x; x < cells.end; ++x, address += Cell::kBytes, u += cells.du, v += cells.dv) {
            const RenderedPaint paint = rendered_paint_at(fill.piece, profile, source, u, v);
            const uint32_t coverage = rendered_masked_coverage(
                paint.coverage, renderer.tile_x_origin + x + offset_x, doc_y, maskLayer);
            Cell::Lay(address, fill, paint.color, coverage);
        }
        return;
    }
    for (int32_t x = cells.x; x < cells.end; ++x, address += Cell::kBytes, u += cells.du, v += cells.dv) {
        const RenderedPaint paint = rendered_paint_at(fill.piece, profile, source, u, v);
        Cell::Lay(address, fill, paint.color, paint.coverage);
    }
}

// The scan of ScanTriangle and ScanSpan with the paint of the procedures
// inlined, the profile and the source fixed where they are not read at run time.
template <int32_t Profile, int32_t Source, class Cell>
void rendered_fill_triangle(QuadRenderer& renderer, const TexturedTriangle& triangle, int16_t docOffsetX,
                            int16_t docOffsetY, FloaterRecord* maskLayer)
{
    const RenderedFillState fill{
        RenderedPieceValues(*static_cast<const RenderedStrokeSource*>(renderer.proc_data)),
        current_variant.profile, current_variant.brush_source, stroke_mask_mode,
        engine_depth_pass == 0 && stroke_floater_transparency == 0};
    scan_triangle_rows(
        renderer, triangle, docOffsetX, docOffsetY,
        maskLayer, [&](const TriangleSpan& span) __attribute__((always_inline)) {
            rendered_fill_span<Profile, Source, Cell>(fill, renderer, span, maskLayer);
        });
}

// The colour source into 32-bit pixels, the common stroke, with the profile
// fixed, by profile number; a source number outside the six paints as the
// colour source does, and a profile number outside the six weighs like
// Linear: entry 0 stands for them all.
template <int32_t... Profiles>
constexpr QuadTriangleFill kColourPixelFills[] = {
    rendered_fill_triangle<Profiles, kBrushSourceColor, RenderedPixelCell>...};
static_assert(kProfileCusp == 1 && kProfileCubic == 2 && kProfileLinear == 3 && kProfileRounded == 4 &&
              kProfileWaterColor == 5 && kProfileTrapezoid == 6);

void rendered_fill_colour_pixels(QuadRenderer& renderer, const TexturedTriangle& triangle, int16_t docOffsetX,
                                 int16_t docOffsetY, FloaterRecord* maskLayer)
{
    const auto& fills = kColourPixelFills<0, kProfileCusp, kProfileCubic, kProfileLinear, kProfileRounded,
                                          kProfileWaterColor, kProfileTrapezoid>;
    const int32_t profile = current_variant.profile;
    const bool known = profile >= kProfileCusp && profile <= kProfileTrapezoid;
    fills[known ? profile : 0](renderer, triangle, docOffsetX, docOffsetY, maskLayer);
}

bool rendered_colour_source(int32_t brush_source)
{
    return brush_source <= kBrushSourceColor || brush_source > kBrushSourcePatternOpacity;
}

} // namespace

void rendered_triangle_fill(QuadRenderer& renderer, const TexturedTriangle& triangle, int16_t docOffsetX,
                            int16_t docOffsetY, FloaterRecord* maskLayer)
{
    // The procedures this fill stands in for; without them there is nothing to match.
    if (current_variant.brush_source == kBrushSourcePatternOpacity ||
        renderer.pixel_proc != rendered_pixel_proc || renderer.byte_proc != rendered_byte_proc) {
        renderer.ScanTriangle(triangle, docOffsetX, docOffsetY, maskLayer);
        return;
    }
    // The gradations and patterns sample per pixel anyway: for them, and on
    // the byte planes, the profile and source are read at run time.
    constexpr int32_t kRun = kReadAtRunTime;
    if (renderer.color_view != nullptr) {
        if (renderer.mask_byte)
            rendered_fill_triangle<kRun, kRun, RenderedMaskByteCell>(renderer, triangle, docOffsetX,
                                                                     docOffsetY, maskLayer);
        else if (rendered_colour_source(current_variant.brush_source))
            rendered_fill_colour_pixels(renderer, triangle, docOffsetX, docOffsetY, maskLayer);
        else
            rendered_fill_triangle<kRun, kRun, RenderedPixelCell>(renderer, triangle, docOffsetX, docOffsetY,
                                                                  maskLayer);
    } else if (renderer.byte_view != nullptr) {
        rendered_fill_triangle<kRun, kRun, RenderedPlaneByteCell>(renderer, triangle, docOffsetX, docOffsetY,
                                                                  maskLayer);
    }
}
