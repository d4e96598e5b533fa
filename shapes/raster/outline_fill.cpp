// shapes/raster/outline_fill.cpp: the frame shared by the outline fills, the
// edge feeding of contour trees and ovals, and the two row procedures.
#include "shapes/raster/outline_fill.h"

#include <smmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <numbers>

#include "raster/pixel_map_view.h"
#include "raster/row_composite.h"
#include "shapes/raster/bezier_flattener.h"
#include "shapes/raster/outline_internal.h"
#include "shapes/raster/scan_converter.h"
#include "shapes/raster/shape_outline.h"
#include "shapes/raster/stroke_outliner.h"
#include "toolkit/fixed_affine.h"

namespace {

// Curved segments are flattened to a quarter pixel.
constexpr int32_t kFillTolerance = 0x4000;
// The count used is floor(2 pi sqrt(2 rx)) with rx in pixels, which keeps each chord within about
// 1/16 pixel of a circle's arc. A radius of 8 gives 25 segments. The floor of 8 takes over below a
// radius of about 0.8, the cap of 300 above about 1140.
constexpr int32_t kOvalMinSegments = 8;
constexpr int32_t kOvalMaxSegments = 300;
// Runs of fully covered pixels at least this long are filled outright.
constexpr int32_t kFullRunMinimum = 16;

// Only the root contour is asked: begin_tree adds the children's edges to the same converter, so
// they fill by the root's rule whatever their own flags say.
uint8_t fill_rule_of(const CShape& contour)
{
    return (contour.flags & kShapeOutlineEvenOdd) ? kScanEvenOdd : kScanNonZero;
}

// The C library's wide fill stores long runs without reading them first.
void fill_words(uint32_t* pixels, int32_t count, uint32_t value)
{
    // wmemset stores wchar_t units, so the build must stop where wchar_t isn't 32 bits wide;
    // otherwise the count would cover the wrong number of bytes.
    static_assert(sizeof(wchar_t) == sizeof(uint32_t));
    std::wmemset(reinterpret_cast<wchar_t*>(pixels), wchar_t(value), size_t(count));
}

// Four values at a time: the first index from i whose coverage is full, or
// n; and the first from i whose coverage is not.
int32_t next_full(const int32_t* coverage, int32_t i, int32_t n)
{
    // SSE has a signed greater-than but no greater-or-equal, so full coverage is tested as being
    // above kFixedOne - 1.
    const __m128i below = _mm_set1_epi32(kFixedOne - 1);
    for (; i + 4 <= n; i += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(coverage + i));
        // A nonzero mask says only that one of the four is full. The scalar loop below finds
        // which, and also handles the last one to three values.
        if (_mm_movemask_epi8(_mm_cmpgt_epi32(v, below)) != 0)
            break;
    }
    while (i < n && coverage[i] < kFixedOne)
        ++i;
    return i;
}

int32_t full_run_end(const int32_t* coverage, int32_t i, int32_t n)
{
    const __m128i below = _mm_set1_epi32(kFixedOne - 1);
    for (; i + 4 <= n; i += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(coverage + i));
        // All sixteen mask bits set means all four values are full; the first block with a gap is
        // left to the scalar loop.
        if (_mm_movemask_epi8(_mm_cmpgt_epi32(v, below)) != 0xFFFF)
            break;
    }
    while (i < n && coverage[i] >= kFixedOne)
        ++i;
    return i;
}

// Eight bytes united with their coverage at full opacity: none below 1, all at 0x10000 and
// above, else v + ((255 - v) c + 0x8000) >> 16 (at most 255).
void union_full_opacity8(uint8_t* bytes, const int32_t* coverage)
{
    // Exactly eight bytes are loaded here and eight stored at the end, so the bytes beyond the
    // group are neither read nor written.
    const __m128i v8 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes));
    const __m128i zero = _mm_setzero_si128(), most = _mm_set1_epi32(0xFFFF), ff = _mm_set1_epi32(255);
    const __m128i half = _mm_set1_epi32(0x8000);
    __m128i out[2];
    for (int k = 0; k < 2; ++k) {
        const __m128i v = _mm_cvtepu8_epi32(k == 0 ? v8 : _mm_srli_si128(v8, 4));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(coverage + 4 * k));
        // Clamping to 0..0xFFFF keeps the product inside 32 bits. For a byte of 100 at coverage
        // 0x8000, (155 * 32768 + 32768) >> 16 is 78, giving 178.
        const __m128i part = _mm_min_epi32(_mm_max_epi32(c, zero), most);
        __m128i mixed = _mm_add_epi32(
            v, _mm_srli_epi32(_mm_add_epi32(_mm_mullo_epi32(_mm_sub_epi32(ff, v), part), half), 16));
        mixed = _mm_min_epi32(mixed, ff);
        const __m128i none = _mm_cmpgt_epi32(_mm_set1_epi32(1), c), full = _mm_cmpgt_epi32(c, most);
        mixed = _mm_blendv_epi8(mixed, v, none);
        out[k] = _mm_blendv_epi8(mixed, ff, full);
    }
    // The values are already at most 255, so the two saturating packs only narrow them, 32 to 16
    // to 8 bits, with their order kept.
    const __m128i words = _mm_packus_epi32(out[0], out[1]);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(bytes), _mm_packus_epi16(words, words));
}

bool is_straight(const ShapePoint& a, const ShapePoint& b)
{
    // A cubic whose handles each sit on one of its anchors never leaves its chord, so one edge
    // replaces it. Handles lying elsewhere on the chord fail this exact test and the segment is
    // flattened, which costs time but not accuracy.
    const bool first = a.first_control == a.anchor || a.first_control == b.anchor;
    const bool second = a.second_control == a.anchor || a.second_control == b.anchor;
    return first && second;
}

// Begins the converter over the sub-view of `view` for the pixel rectangle.
bool begin_target(CScanConverter* converter, uint8_t rule, PixelMapView& view, const IntRect& p,
                  PixelMapView* sub)
{
    sub->Clear();
    // The sub-view carries the offset: the converter counts rows and columns from the corner of p,
    // and the span procedures use those numbers directly on `sub`. Edges must therefore be given
    // relative to that same corner.
    view.SubView({0, 0}, p, sub);
    return converter->Begin(rule, int16_t(p.right - p.left), int16_t(p.bottom - p.top));
}

// Points are mapped before flattening, so the tolerance is measured in output pixels at any scale.
// `band` is the target's height in pixels, with row 0 at its top.
void add_contour_edges(CScanConverter* converter, BezierFlattener* flattener, CShape* contour,
                       const FixedAffine& t, int32_t band)
{
    const ShapePoint* points = contour->points;
    const int32_t count = contour->count;
    if (points == nullptr || count <= 0)
        return;
    const bool open = contour->IsOpen();
    // A closed contour of n points has n segments, and the last one reads points[n], so the array
    // must hold a closing point after the counted ones. An open contour stops at points[n - 1].
    const int32_t segments = open ? count - 1 : count;
    FixedPoint start = outline_internal::mapped(t, points[0].anchor);
    for (int32_t i = 0; i < segments; ++i) {
        const ShapePoint& a = points[i];
        const ShapePoint& b = points[i + 1];
        const FixedPoint end = outline_internal::mapped(t, b.anchor);
        if (is_straight(a, b)) {
            converter->AddEdge(start.x, start.y, end.x, end.y);
        } else {
            const FixedPoint h1 = outline_internal::mapped(t, a.first_control),
                             h2 = outline_internal::mapped(t, a.second_control);
            IntRect box;
            bezier_control_bounds(start, h1, h2, end).ToPixelRect(&box);
            // A cubic stays within the box of its four control points, so one wholly above or
            // below the target can be dropped unflattened. Nothing is dropped for lying to the
            // left or right, because edges outside the target's columns still affect the winding
            // within them.
            if (box.bottom >= 0 && box.top < band && flattener != nullptr) {
                flattener->Flatten(start, h1, h2, end, kFillTolerance);
                const FixedPoint* flat = nullptr;
                const int16_t n = flattener->GetPoints(&flat);
                // The first flattened point is `start` and the last is `end`, unchanged, so the
                // chords meet the neighbouring segments without a gap. They are handed over at
                // once because the next Flatten overwrites the block.
                for (int16_t k = 1; k < n; ++k)
                    converter->AddEdge(flat[k - 1].x, flat[k - 1].y, flat[k].x, flat[k].y);
            }
        }
        start = end;
    }
    // A fill needs a closed boundary, so an open contour gets a straight edge from its last point
    // back to its first.
    if (open) {
        const FixedPoint first = outline_internal::mapped(t, points[0].anchor);
        converter->AddEdge(start.x, start.y, first.x, first.y);
    }
}

// The whole tree goes into one converter before anything is rendered, so the fill rule decides how
// nested contours combine, for example as holes. Recursion goes as deep as the tree.
void add_tree_edges(CScanConverter* converter, BezierFlattener* flattener, CShape* contour,
                    const FixedAffine& t, int32_t band)
{
    add_contour_edges(converter, flattener, contour, t, band);
    for (CShape* child = contour->FirstChild(); child != nullptr;
         child = child->NextSibling(contour->children))
        add_tree_edges(converter, flattener, child, t, band);
}

// Fully covered runs at full opacity take the colour word outright.
void color_full_run(void* record, int32_t row, int32_t x, int32_t count)
{
    const auto* target = static_cast<const ColorSpanTarget*>(record);
    // RowPointer8 addresses bytes, so the cast comes before adding x, which counts 32-bit pixels.
    fill_words(reinterpret_cast<uint32_t*>(target->view->RowPointer8(row)) + x, count, target->color);
}

void coverage_full_run(void* record, int32_t row, int32_t x, int32_t count)
{
    const auto* target = static_cast<const CoverageSpanTarget*>(record);
    std::memset(target->view->RowPointer8(row) + x, 255, size_t(count));
}

void render_color(CScanConverter* converter, ColorSpanTarget* target)
{
    // Only with method 0 at full opacity is a fully covered pixel simply the colour word, whatever
    // was there before. In other cases no run procedure is passed.
    const bool plain = target->method == 0 && target->opacity == kFixedOne;
    converter->Render(target, color_span_proc, plain ? color_full_run : nullptr);
}

void render_coverage(CScanConverter* converter, CoverageSpanTarget* target)
{
    converter->Render(target, coverage_span_proc, target->opacity == kFixedOne ? coverage_full_run : nullptr);
}

// Begins the converter over the pixel rect and adds the tree's edges.
bool begin_tree(CScanConverter* converter, CShape* contour, PixelMapView& view, const IntRect& p,
                const FixedAffine& transform, PixelMapView* sub)
{
    // Begin has to succeed before edges are added. On false the callers skip rendering but still
    // release `sub`.
    if (!begin_target(converter, fill_rule_of(*contour), view, p, sub))
        return false;
    add_shape_edges(converter, path_flattener(), contour, transform, p);
    return true;
}

} // namespace

bool outline_pixel_rect(const IntRect& bounds, const FixedAffine& transform, const IntRect& clip,
                        IntRect* out)
{
    return grown_outline_pixel_rect(bounds, 0, transform, clip, out);
}

bool grown_outline_pixel_rect(const IntRect& bounds, int32_t grow, const FixedAffine& transform,
                              const IntRect& clip, IntRect* out)
{
    if (outline_internal::rect_is_empty(bounds))
        return false;
    IntRect r = bounds;
    transform.TransformRect(&r);
    // The growth follows the transform, so `grow` is in 16.16 output pixels and is not scaled:
    // 0x18000 adds 1.5 pixels on each side.
    r.InsetBy(-grow, -grow);
    IntRect p;
    r.ToPixelRect(&p);
    if (int16_t(p.right - p.left) <= 0 || int16_t(p.bottom - p.top) <= 0 || p.IsDisjoint(clip))
        return false;
    p.Intersect(clip);
    if (p.right <= p.left || p.bottom <= p.top)
        return false;
    *out = p;
    // `out` is written only on success; after false it keeps its old value.
    return true;
}

// The root's bounds alone size the target, so they must be up to date, and any part of a child
// reaching beyond them is cut off.
void fill_glyph_outline(CScanConverter* converter, CShape* contour, int16_t method,
                        const FixedAffine& transform, PixelMapView& view, const IntRect& clip, int32_t,
                        int32_t, int32_t)
{
    IntRect p;
    if (converter == nullptr || contour == nullptr ||
        !outline_pixel_rect(contour->bounds, transform, clip, &p))
        return;
    PixelMapView sub;
    // The target keeps a pointer to `sub`, which is still empty here; begin_tree fills it before
    // rendering reads it.
    ColorSpanTarget target{&sub, contour->fill_color, contour->fill_opacity, method};
    if (begin_tree(converter, contour, view, p, transform, &sub))
        render_color(converter, &target);
    sub.Release();
}

void fill_glyph_bitmap(CScanConverter* converter, CShape* contour, const FixedAffine& transform,
                       PixelMapView& view, const IntRect& clip)
{
    IntRect p;
    if (converter == nullptr || contour == nullptr ||
        !outline_pixel_rect(contour->bounds, transform, clip, &p))
        return;
    const int32_t fill_opacity = contour->fill_opacity, stroke_opacity = contour->stroke_opacity;
    // Both opacities are changed in the caller's contour for the length of the call. The early
    // return lies above this line; a return added between here and the restore would leave the
    // contour fully opaque.
    contour->fill_opacity = contour->stroke_opacity = kFixedOne;
    PixelMapView sub;
    CoverageSpanTarget target{&sub, kFixedOne};
    if (begin_tree(converter, contour, view, p, transform, &sub))
        render_coverage(converter, &target);
    sub.Release();
    contour->fill_opacity = fill_opacity;
    contour->stroke_opacity = stroke_opacity;
}

void fill_oval(CScanConverter* converter, const IntRect& rect, uint32_t color, int32_t opacity,
               int16_t method, const FixedAffine& transform, PixelMapView& view, const IntRect& clip)
{
    IntRect p;
    if (converter == nullptr || !outline_pixel_rect(rect, transform, clip, &p))
        return;
    PixelMapView sub;
    if (begin_target(converter, kScanNonZero, view, p, &sub)) {
        add_oval_edges(converter, rect, transform, p);
        ColorSpanTarget target{&sub, color, opacity, method};
        render_color(converter, &target);
    }
    sub.Release();
}

void stroke_shape_outline(CScanConverter* converter, CShape* contour, int16_t method,
                          const FixedAffine& transform, PixelMapView& view, const IntRect& clip)
{
    IntRect p;
    // Half of the stroke's width falls outside the outline, so the bounds grow by that much: a
    // width of 0x30000 adds 1.5 pixels per side.
    if (converter == nullptr || contour == nullptr ||
        !grown_outline_pixel_rect(contour->bounds, contour->stroke_width / 2, transform, clip, &p))
        return;
    PixelMapView sub;
    // Non-zero whatever the contour's own flag, since pieces of a stroke that overlap with the
    // same winding must stay filled; even-odd would open holes there.
    if (begin_target(converter, kScanNonZero, view, p, &sub)) {
        outline_stroke::StrokeOutliner outliner;
        outliner.Init(converter, path_flattener(), contour, transform, p);
        outliner.Run();
        ColorSpanTarget target{&sub, contour->stroke_color, contour->stroke_opacity, method};
        render_color(converter, &target);
    }
    sub.Release();
}

void add_shape_edges(CScanConverter* converter, BezierFlattener* flattener, CShape* contour,
                     const FixedAffine& transform, const IntRect& pixel_rect)
{
    add_tree_edges(converter, flattener, contour,
                   outline_internal::moved_to_origin(transform, pixel_rect.left, pixel_rect.top),
                   pixel_rect.bottom - pixel_rect.top);
}

void add_oval_edges(CScanConverter* converter, const IntRect& rect, const FixedAffine& transform,
                    const IntRect& pixel_rect)
{
    IntRect r = rect;
    // Only the rectangle is transformed and the oval is then built inside the result, so its axes
    // stay horizontal and vertical.
    transform.TransformRect(&r);
    IntRect box;
    r.ToPixelRect(&box);
    if (box.top >= pixel_rect.bottom || box.bottom < pixel_rect.top)
        return;
    // The subtraction is done in double because a pixel position times 65536 leaves the 32-bit
    // range from 32768 on. The result is in pixels from the target's corner.
    const double left = (double(r.left) - double(pixel_rect.left) * 65536.0) / 65536.0;
    const double top = (double(r.top) - double(pixel_rect.top) * 65536.0) / 65536.0;
    // 131072 is twice 65536, halving the side and converting it to pixels at once: a width of
    // 0x100000 (16 pixels) gives a radius of 8.
    const float rx = float((double(r.right) - r.left) / 131072.0);
    const float ry = float((double(r.bottom) - r.top) / 131072.0);
    const float cx = float(left + rx), cy = float(top + ry);
    const int32_t n = std::clamp(int32_t(std::floor(2 * std::numbers::pi * std::sqrt(2.0 * rx))),
                                 kOvalMinSegments, kOvalMaxSegments);
    const float step = float(2 * std::numbers::pi / n);
    auto fixed = [](float v) { return int32_t(std::lround(double(v) * 65536.0)); };
    FixedPoint previous{};
    float a = 0;
    for (int32_t i = 0; i < n; ++i, a += step) {
        const FixedPoint point{fixed(cx + rx * std::cos(a)), fixed(cy + ry * std::sin(a))};
        if (i > 0)
            converter->AddEdge(previous.x, previous.y, point.x, point.y);
        previous = point;
    }
    // The loop adds n - 1 edges and this one closes the ring. It ends on the exact point for angle
    // 0, not on the accumulated angle, so rounding in `step` can't leave a gap.
    converter->AddEdge(previous.x, previous.y, fixed(cx + rx), fixed(cy));
}

void color_span_proc(void* record, int32_t row, int32_t x, int32_t count, const int32_t* coverage)
{
    const auto* target = static_cast<const ColorSpanTarget*>(record);
    if (target->opacity == 0)
        return;
    auto* pixels = reinterpret_cast<uint32_t*>(target->view->RowPointer8(row)) + x;
    if (target->method != 0 || target->opacity != kFixedOne) {
        composite_color_row_cov32(target->method, target->opacity, pixels, target->color, coverage,
                                  int16_t(count));
        return;
    }
    // At full opacity a fully covered pixel takes the colour word: long runs
    // of them are filled.
    int32_t start = 0;
    // `start` marks the first pixel not yet written. With 50 pixels fully covered from 10 to 39,
    // pixels 0 to 9 are composited, 10 to 39 filled, and 40 to 49 composited after the loop.
    for (int32_t i = next_full(coverage, 0, count); i < count; i = next_full(coverage, i, count)) {
        const int32_t end = full_run_end(coverage, i, count);
        if (end - i >= kFullRunMinimum) {
            composite_color_row_cov32(0, kFixedOne, pixels + start, target->color, coverage + start,
                                      int16_t(i - start));
            fill_words(pixels + i, end - i, target->color);
            start = end;
        }
        // A run too short to fill stays pending behind `start` and is composited with its
        // neighbours, sparing extra calls. `end` is always past i because coverage[i] was full, so
        // the loop advances.
        i = end;
    }
    composite_color_row_cov32(0, kFixedOne, pixels + start, target->color, coverage + start,
                              int16_t(count - start));
}

void coverage_span_proc(void* record, int32_t row, int32_t x, int32_t count, const int32_t* coverage)
{
    const auto* target = static_cast<const CoverageSpanTarget*>(record);
    if (target->opacity == 0)
        return;
    scale_coverage_row(target->opacity, target->view->RowPointer8(row) + x, coverage, int16_t(count));
}

void scale_coverage_row(int32_t opacity, uint8_t* bytes, const int32_t* coverage, int16_t count)
{
    if (opacity == 0 || count <= 0)
        return;
    if (opacity == kFixedOne) {
        int16_t i = 0;
        for (; i + 8 <= count; i += 8)
            union_full_opacity8(bytes + i, coverage + i);
        // The last one to seven pixels use the same arithmetic as union_full_opacity8; the two
        // must stay in step, or a pixel's value would depend on its place in the row.
        for (; i < count; ++i) {
            const int32_t c = coverage[i];
            if (c <= 0)
                continue;
            const int32_t v = bytes[i];
            bytes[i] = c >= kFixedOne ? 255 : uint8_t(std::min(255, v + (((255 - v) * c + 0x8000) >> 16)));
        }
        return;
    }
    for (int16_t i = 0; i < count; ++i) {
        // Halving both factors and shifting by 14 equals opacity * coverage >> 16, apart from the
        // dropped low bits. Opacity 0x8000 with coverage 0x10000 gives 0x4000 * 0x8000 >> 14 =
        // 0x8000.
        const int32_t c = int32_t((int64_t(opacity >> 1) * (coverage[i] >> 1)) >> 14);
        bytes[i] = union_coverage_byte(bytes[i], c);
    }
}

uint8_t union_coverage_byte(uint8_t byte, int32_t coverage)
{
    if (coverage > 0xFFFF)
        return 255;
    if (coverage <= 0)
        return byte;
    // Coverage is at most 0xFFFF here, so its half fits in 15 bits. Byte 100 at 0x8000 gives
    // (16384 * 155 + 16384) >> 15 = 78, so 178. The lowest coverage bit is lost, and a coverage of
    // 1 changes nothing.
    const int32_t half = int16_t(coverage >> 1);
    return uint8_t(std::min(255, byte + ((half * (255 - byte) + 0x4000) >> 15)));
}
