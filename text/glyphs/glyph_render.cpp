/*
 * Turns glyph outlines, quadrilaterals and frames into pixels through a caller's scan converter.
 * Each render first finds the clipped pixel rectangle of the mapped bounds, takes a sub-view of it
 * and begins the converter at that size; then it adds edges relative to the rectangle's corner and
 * finally calls Render, which hands rows of 16.16 coverage to a span procedure. That order
 * matters, because the edges and the span records are both expressed in the sub-view's
 * coordinates. Points go through the placement mapper first and the affine transform second.
 * Finding nothing to draw counts as success.
 */
#include "text/glyphs/glyph_render.h"

#include <cmath>
#include <memory>
#include <new>

#include "raster/pixel_map_view.h"
#include "raster/row_composite.h"
#include "shapes/raster/outline_fill.h"
#include "text/glyph_contour.h"
#include "text/glyphs/float_affine.h"
#include "text/glyphs/float_curve_flattener.h"
#include "text/glyphs/glyph_methods.h"
#include "text/object_placement.h"
#include "toolkit/fixed_point.h"
#include "toolkit/memory_savers.h"

namespace {

// Sub-contours deeper than this are not drawn: no glyph nests so far, and a damaged tree
// cannot exhaust the stack.
constexpr int kMostContourDepth = 32;
// Halvings of a side carried along the curve before it is taken as straight.
constexpr int kMostCurvedEdgeDepth = 16;

// The record of span_two_colour.
struct TwoColourSpan {
    // The pointers are borrowed: the view, the mask and the buffer must outlive the converter's
    // Render call.
    PixelMapView* view = nullptr;
    int32_t opacity = 0; // 16.16
    int16_t method = 0;
    uint32_t colour = 0;
    const PixelMapView* mask = nullptr;
    IntRect mask_rect; // in the sub-view's coordinates
    uint32_t second_colour = 0;
    int32_t second_opacity = 0;
    int16_t second_method = 0;
    uint32_t* buffer = nullptr; // the sub-view's width
};

uint32_t* span_row(const PixelMapView* view, int32_t y)
{
    return reinterpret_cast<uint32_t*>(view->RowPointer8(y));
}

// 255 minus the coverage rounded to 8 bits into each pixel's top byte; the colours stay.
void span_write_mask(void* record, int32_t y, int32_t x, int32_t n, const int32_t* c)
{
    // The opacity only switches the write on or off and does not scale the mask. Coverage 0x10000
    // rounds to 255 and stores 0, opaque; 0x8000 rounds to 128 and stores 127. The old top byte is
    // replaced, not combined with the new one.
    const auto* t = static_cast<const ColorSpanTarget*>(record);
    if (t->opacity == 0)
        return;
    uint32_t* row = span_row(t->view, y) + x;
    for (int32_t i = 0; i < n; ++i) {
        const uint32_t m = (uint32_t((int64_t(c[i]) * 255 + 0x8000) >> 16) ^ 0xFF) & 0xFF;
        row[i] = (row[i] & 0x00FFFFFFu) | m << 24;
    }
}

void span_two_colour(void* record, int32_t y, int32_t x, int32_t n, const int32_t* c)
{
    const auto* t = static_cast<const TwoColourSpan*>(record);
    if (t->opacity == 0)
        return;
    uint32_t* buffer = t->buffer;
    // The row's colours are prepared in the buffer first: the fill colour, the second colour over
    // it, then the fill colour again through the mask. Only the finished mix meets the view, so
    // the shape's coverage c is applied once and not once per colour.
    for (int32_t i = 0; i < n; ++i)
        buffer[i] = t->colour;
    composite_color_row(t->second_method, t->second_opacity, buffer, t->second_colour, int16_t(n));
    const IntRect& m = t->mask_rect;
    if (t->mask != nullptr && y >= m.top && y < m.bottom && x < m.right && x + n > m.left) {
        // The span is cut to the mask's columns, and buffer and mask are then indexed from their
        // own left edges. With m.left -3, x 0 and n 10, from is 0, the mask is read from its
        // column 3 and the buffer from 0. A negative left arises when the clip cuts into the mask.
        const int32_t from = x > m.left ? x : m.left, to = x + n < m.right ? x + n : m.right;
        const uint8_t* mask_row = t->mask->RowPointer8(y - m.top) + (from - m.left);
        composite_color_row_cov8(0, 0x10000, buffer + (from - x), t->colour, mask_row, int16_t(to - from));
    }
    composite_row_cov32(t->method, t->opacity, span_row(t->view, y) + x, buffer, c, int16_t(n));
}

// A segment is straight when each control lies on one of its ends.
bool segment_is_straight(const ContourSegment& a, const ContourSegment& b)
{
    // Segment a holds both controls of the curve to b. The caller passes the stored points, not
    // the mapped ones, so a straight side stays a single edge between its mapped anchors even
    // where the mapper bends.
    return (a.control_1 == a.anchor || a.control_1 == b.anchor) &&
           (a.control_2 == a.anchor || a.control_2 == b.anchor);
}

// Walks a contour tree and feeds its mapped sides to the converter. The children's edges join the
// same shape as the parent's, so the root's fill rule decides which of them cut holes.
struct EdgeBuilder {
    CScanConverter* converter;
    FloatCurveFlattener* flattener;
    const PlacementMapper& mapper;
    FloatAffine local; // the transform followed by minus the area's corner
    int16_t height;

    ContourSegment Map(const ContourSegment& s) const
    {
        ContourSegment m;
        mapper.MapElement(s, &m);
        for (FloatVector2* p : {&m.anchor, &m.control_1, &m.control_2})
            local.TransformPoint(p);
        return m;
    }
    void Edge(const FloatVector2& a, const FloatVector2& b) const
    {
        converter->AddEdgeFloat(a.x, a.y, b.x, b.y);
    }

    void Contour(const GlyphContour& c, int depth) const
    {
        const bool open = c.IsOpen();
        // A closed contour of 4 elements has 4 sides, the last running to element 4, which is the
        // stored copy or element 0. An open one has 3 and is closed by a straight edge after the
        // loop, since a fill needs a closed outline.
        const int32_t n = open ? c.count - 1 : c.count;
        const uint32_t stored = c.segments.Count();
        if (c.count > 0 && stored > 0) {
            // The element after the last: the stored copy of the first, or the first itself.
            auto element = [&](int32_t i) -> const ContourSegment& {
                return uint32_t(i) < stored ? c.segments[uint32_t(i)] : c.segments[0];
            };
            ContourSegment prev = Map(element(0));
            const ContourSegment first = prev;
            for (int32_t i = 0; i < n; ++i) {
                const ContourSegment next = Map(element(i + 1));
                if (segment_is_straight(element(i), element(i + 1))) {
                    Edge(prev.anchor, next.anchor);
                } else {
                    FloatRect b;
                    contour_segment_bounds(prev, next, &b);
                    IntRect r;
                    b.ToShortIntRect(&r);
                    // Curves wholly above or below the area are dropped before flattening. Those
                    // to its left or right must stay: an edge left of a row still changes the
                    // winding inside it.
                    if (r.top < height && r.bottom >= 0) {
                        flattener->Flatten(prev.anchor, prev.control_1, prev.control_2, next.anchor, 0.25f);
                        // These points are used up before the next Flatten, as every curve goes
                        // through the one shared flattener.
                        const FloatVector2* p = flattener->points();
                        for (int32_t k = 0; k + 1 < flattener->count(); ++k)
                            Edge(p[k], p[k + 1]);
                    }
                }
                prev = next;
            }
            if (open)
                Edge(prev.anchor, first.anchor);
        }
        // Reached for a contour without segments too, so an empty parent still draws its children.
        if (depth < kMostContourDepth)
            for (const GlyphContour* child : c.children)
                Contour(*child, depth + 1);
    }
};

// Steps 1 to 6 of every contour render: the area, the sub-view, the converter begun and the
// flattener; false (nothing drawn) with *drew set when there is nothing to draw.
struct ContourRender {
    IntRect area;
    PixelMapView sub;
    FloatCurveFlattener* flattener = nullptr;

    // Cleared at once so that the destructor has a defined view to release even when Begin returns
    // before SubView.
    ContourRender() { sub.Clear(); }
    ~ContourRender() { sub.Release(); }

    // 1: ready to draw; 0: nothing to draw (true); -1: failure (false).
    int Begin(CScanConverter* converter, const GlyphContour& c, const PlacementMapper& mapper,
              const FloatAffine& m, PixelMapView& view, const IntRect& clip)
    {
        if (c.bounds.IsEmptyEitherAxis())
            return 0;
        FloatRect q;
        mapper.MapRect(c.bounds, &q);
        if (!glyph_pixel_rect(q, m, clip, &area))
            return 0;
        view.SubView({0, 0}, area, &sub);
        // Tested only after the area is known, so a missing converter is no failure when there is
        // nothing to draw.
        if (converter == nullptr)
            return -1;
        const uint8_t rule = (c.flags & kGlyphContourEvenOdd) ? kScanEvenOdd : kScanNonZero;
        if (!converter->Begin(rule, int16_t(area.right - area.left), int16_t(area.bottom - area.top)))
            return -1;
        flattener = shared_float_flattener();
        return flattener != nullptr ? 1 : -1;
    }
    void AddEdges(CScanConverter* converter, const GlyphContour& c, const PlacementMapper& mapper,
                  const FloatAffine& m) const
    {
        FloatAffine local = m;
        // Moves the area's top left corner to 0, 0, where the converter's and the sub-view's
        // coordinates start.
        local.Translate({-float(area.left), -float(area.top)});
        const EdgeBuilder builder{converter, flattener, mapper, local, int16_t(area.bottom - area.top)};
        builder.Contour(c, 0);
    }
};

// The side a-b carried along the curve: halved until the mapped midpoint lies within 0.25 of
// the mapped ends' midpoint, or 16 halvings deep.
void add_edge_through_curve(CScanConverter* converter, const FloatVector2& a, const FloatVector2& b,
                            const PlacementMapper& mapper, const FloatAffine& t, int depth)
{
    // The side is halved before mapping, so both halves map the very same point m and meet without
    // a gap.
    const FloatVector2 m{(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f};
    FloatVector2 ma, mb, mm;
    mapper.MapPoint(a, &ma);
    mapper.MapPoint(b, &mb);
    mapper.MapPoint(m, &mm);
    t.TransformPoint(&ma);
    t.TransformPoint(&mb);
    t.TransformPoint(&mm);
    const float dx = mm.x - (ma.x + mb.x) * 0.5f, dy = mm.y - (ma.y + mb.y) * 0.5f;
    // 0.0625 is 0.25 squared, which spares the square root. Mapped ends 0, 0 and 8, 0 with a
    // midpoint at 4, 1 give dy 1, so the side is split. The negated comparison also stops on NaN,
    // which would otherwise recurse to the depth limit.
    if (depth >= kMostCurvedEdgeDepth || !(dx * dx + dy * dy >= 0.0625f)) {
        converter->AddEdgeFloat(ma.x, ma.y, mb.x, mb.y);
        return;
    }
    add_edge_through_curve(converter, a, m, mapper, t, depth + 1);
    add_edge_through_curve(converter, m, b, mapper, t, depth + 1);
}

// The steps every contour render shares: the area, the sub-view, the converter and the
// flattener, then `draw` with the edges added.
template <typename Draw>
bool render_contour_area(CScanConverter* converter, GlyphContour* contour, const PlacementMapper& mapper,
                         const FloatAffine& transform, PixelMapView& view, const IntRect& clip, Draw draw)
{
    if (contour == nullptr)
        return true;
    ContourRender r;
    // r lives until draw has returned, so the sub-view is released only after rendering.
    const int ready = r.Begin(converter, *contour, mapper, transform, view, clip);
    if (ready <= 0)
        return ready == 0;
    return draw(r);
}

} // namespace

// ---- Contours

bool render_contour(CScanConverter* converter, GlyphContour* contour, int16_t method,
                    const PlacementMapper& mapper, const FloatAffine& transform, PixelMapView& view,
                    const IntRect& clip, bool mask_only)
{
    return render_contour_area(converter, contour, mapper, transform, view, clip, [&](ContourRender& r) {
        r.AddEdges(converter, *contour, mapper, transform);
        // The layer method is translated to the row compositors' numbering here; the two-colour
        // and quadrilateral renders take that numbering from their callers. For mask_only just the
        // view and the opacity count, so a fill opacity of 0 writes no mask.
        ColorSpanTarget target{&r.sub, contour->fill_colour, float_to_fixed(contour->fill_opacity),
                               row_method_for_layer_method(method)};
        return converter->Render(&target, mask_only ? span_write_mask : color_span_proc);
    });
}

bool render_contour_two_colour(CScanConverter* converter, GlyphContour* contour, int16_t method,
                               const PlacementMapper& mapper, const FloatAffine& transform,
                               PixelMapView& view, const IntRect& clip, const PixelMapView* mask,
                               const IntRect& mask_rect, uint32_t second_colour, float second_opacity,
                               int16_t second_method)
{
    return render_contour_area(converter, contour, mapper, transform, view, clip, [&](ContourRender& r) {
        const size_t width = size_t(r.area.right - r.area.left);
        // One row of the area is enough, because span_two_colour refills the buffer for each span.
        // A failed allocation is retried once if memory could be freed.
        std::unique_ptr<uint32_t[]> buffer(new (std::nothrow) uint32_t[width]);
        if (!buffer && ensure_free_memory())
            buffer.reset(new (std::nothrow) uint32_t[width]);
        if (!buffer)
            return false;
        r.AddEdges(converter, *contour, mapper, transform);
        TwoColourSpan span;
        span.view = &r.sub;
        span.opacity = float_to_fixed(contour->fill_opacity);
        span.method = method;
        span.colour = contour->fill_colour;
        span.mask = mask;
        // From the view's coordinates to the sub-view's: a mask at left 100 over an area at left
        // 103 becomes -3.
        span.mask_rect = {mask_rect.left - r.area.left, mask_rect.top - r.area.top,
                          mask_rect.right - r.area.left, mask_rect.bottom - r.area.top};
        span.second_colour = second_colour;
        span.second_opacity = float_to_fixed(second_opacity);
        span.second_method = second_method;
        span.buffer = buffer.get();
        return converter->Render(&span, span_two_colour);
    });
}

bool render_contour_coverage8(CScanConverter* converter, GlyphContour* contour, const PlacementMapper& mapper,
                              const FloatAffine& transform, PixelMapView& view, const IntRect& clip)
{
    return render_contour_area(converter, contour, mapper, transform, view, clip, [&](ContourRender& r) {
        r.AddEdges(converter, *contour, mapper, transform);
        CoverageSpanTarget target{&r.sub, 0x10000};
        return converter->Render(&target, coverage_span_proc);
    });
}

// ---- Quadrilaterals

bool glyph_pixel_rect(const FloatRect& bounds, const FloatAffine& transform, const IntRect& clip,
                      IntRect* out)
{
    if (bounds.IsEmptyEitherAxis())
        return false;
    FloatRect q = bounds;
    transform.TransformRect(&q);
    IntRect r;
    q.ToShortIntRect(&r);
    // The 16-bit casts refuse sizes the converter's int16_t arguments cannot hold: a width of
    // 40000 turns negative and is rejected, even if the clip would have narrowed it.
    if (r.IsEmpty() || int16_t(r.bottom - r.top) <= 0 || int16_t(r.right - r.left) <= 0 || r.IsDisjoint(clip))
        return false;
    r.Intersect(clip);
    // Checked again after clipping; *out is written only on success.
    if (r.right <= r.left || r.bottom <= r.top)
        return false;
    *out = r;
    return true;
}

namespace {

// fill_quad and fill_quad_through_curve: the area of the (mapped) bounds, the converter begun
// over it, the sides added by `sides` with the transform moved to the area, then rendered.
template <typename Sides>
bool fill_quad_area(CScanConverter* converter, const FloatRect& bounds, uint32_t colour, float opacity,
                    int16_t method, const FloatAffine& transform, PixelMapView& view, const IntRect& clip,
                    Sides sides)
{
    IntRect r;
    if (!glyph_pixel_rect(bounds, transform, clip, &r))
        return true;
    if (converter == nullptr)
        return false;
    PixelMapView sub;
    sub.Clear();
    view.SubView({0, 0}, r, &sub);
    // A failure from here on must still reach the Release below, so the result is kept in ok
    // instead of returned early.
    bool ok = converter->Begin(kScanNonZero, int16_t(r.right - r.left), int16_t(r.bottom - r.top));
    if (ok) {
        FloatAffine local = transform;
        local.Translate({-float(r.left), -float(r.top)});
        sides(local);
        ColorSpanTarget target{&sub, colour, float_to_fixed(opacity), method};
        ok = converter->Render(&target, color_span_proc);
    }
    sub.Release();
    return ok;
}

} // namespace

bool fill_quad(CScanConverter* converter, const FloatRect& bounds, const FloatVector2& p1,
               const FloatVector2& p2, const FloatVector2& p3, const FloatVector2& p4, uint32_t colour,
               float opacity, int16_t method, const FloatAffine& transform, PixelMapView& view,
               const IntRect& clip)
{
    return fill_quad_area(converter, bounds, colour, opacity, method, transform, view, clip,
                          [&](const FloatAffine& local) {
                              // The corners take no part in finding the area: bounds must already
                              // enclose them, or the shape is cut off at the bounds.
                              FloatVector2 q[4] = {p1, p2, p3, p4};
                              for (FloatVector2& p : q)
                                  local.TransformPoint(&p);
                              for (int i = 0; i < 4; ++i)
                                  converter->AddEdgeFloat(q[i].x, q[i].y, q[(i + 1) % 4].x, q[(i + 1) % 4].y);
                          });
}

bool fill_quad_through_curve(CScanConverter* converter, const FloatRect& bounds, const FloatVector2& p1,
                             const FloatVector2& p2, const FloatVector2& p3, const FloatVector2& p4,
                             uint32_t colour, float opacity, int16_t method, const PlacementMapper& mapper,
                             const FloatAffine& transform, PixelMapView& view, const IntRect& clip)
{
    FloatRect mapped;
    mapper.MapRect(bounds, &mapped);
    return fill_quad_area(converter, mapped, colour, opacity, method, transform, view, clip,
                          [&](const FloatAffine& local) {
                              // The corners stay unmapped, as add_edge_through_curve maps them
                              // itself; only the bounds were mapped above. fill_quad, in contrast,
                              // expects both already mapped.
                              const FloatVector2 q[4] = {p1, p2, p3, p4};
                              for (int i = 0; i < 4; ++i)
                                  add_edge_through_curve(converter, q[i], q[(i + 1) % 4], mapper, local, 0);
                          });
}

bool draw_frame_through_curve(CScanConverter* converter, const FloatRect& rect, const PlacementMapper& mapper,
                              float a, float b, uint32_t colour, float opacity, int16_t method,
                              const FloatAffine& transform, PixelMapView& view, const IntRect& clip)
{
    const float l = rect.left, t = rect.top, r = rect.right, btm = rect.bottom;
    // The side strips run the full height and the other two fit between them, so corners are not
    // painted twice at partial opacity. For a rectangle 0, 0, 100, 50 with a 10 and b 5, the sides
    // cover x 0 .. 10 and 90 .. 100, and the top strip x 10 .. 90, y 0 .. 5.
    const FloatRect strips[4] = {
        {l, t, l + a, btm}, {r - a, t, r, btm}, {l + a, t, r - a, t + b}, {l + a, btm - b, r - a, btm}};
    bool ok = true;
    for (const FloatRect& s : strips) {
        FloatVector2 c[4];
        s.Corners(c);
        // Starts inside out so that the first corner sets all four sides.
        FloatRect bounds{1e38f, 1e38f, -1e38f, -1e38f};
        for (FloatVector2& p : c) {
            mapper.MapPoint(p, &p);
            bounds.ExtendToPoint(p);
        }
        // fill_quad stands before ok in the condition so that the remaining strips are still drawn
        // after one has failed.
        ok = fill_quad(converter, bounds, c[0], c[1], c[2], c[3], colour, opacity, method, transform, view,
                       clip) &&
             ok;
    }
    return ok;
}
