// brush/triangle_scan_internal.h: the triangle walk under the quad renderer's
// scan and under the whole-triangle fills an engine may install in its place
// (QuadRenderer::triangle_fill). Both go through these inline pieces, so a
// fill visits the same pixels with the same source positions, operation for
// operation, as the scan that calls a procedure per pixel.
#pragma once
#include "brush/segment_renderer.h"
#include "brush/triangle_scan.h"
#include "raster/pixel_map_view.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

// Pixel positions are 16-bit values: a ceiling beyond them is cut there.
// (std::clamp, written as max then min so that it takes no branch.)
inline int32_t scan_ceil(float value)
{
    return static_cast<int32_t>(std::min(std::max(std::ceil(value), -32768.0f), 32767.0f));
}

struct ScanVertex {
    float x, y, u, v;
};

// One edge of the triangle at the current row, and its change per row.
struct ScanEdge {
    float x = 0, u = 0, v = 0;
    float dx = 0, du = 0, dv = 0;

    // The edge from `from` to `to`, divided by `height` (1 when it is 0), set at row y.
    [[gnu::always_inline]] static ScanEdge From(const ScanVertex& from, const ScanVertex& to, float height,
                                                int32_t y)
    {
        if (height == 0.0f)
            height = 1.0f;
        ScanEdge edge;
        edge.dx = (to.x - from.x) / height;
        edge.du = (to.u - from.u) / height;
        edge.dv = (to.v - from.v) / height;
        const float down = static_cast<float>(y) - from.y;
        edge.x = from.x + edge.dx * down;
        edge.u = from.u + edge.du * down;
        edge.v = from.v + edge.dv * down;
        return edge;
    }
    void Step()
    {
        x += dx;
        u += du;
        v += dv;
    }
};

// Address of pixel (0, row) of a view.
inline uint8_t* scan_row(const PixelMapView& view, int32_t row)
{
    const ptrdiff_t index = view.topDown ? row : ptrdiff_t{row} + 1 - view.height;
    return static_cast<uint8_t*>(view.base) + index * view.rowStep;
}

// scan_row with the view's fields read once: the address of pixel (0, 0)'s
// row as if the rows ran on from row 0, and the step from row to row.
struct ScanRows {
    explicit ScanRows(const PixelMapView& view)
        : origin(static_cast<uint8_t*>(view.base) +
                 (view.topDown ? 0 : 1 - ptrdiff_t{view.height}) * view.rowStep),
          step(view.rowStep)
    {
    }
    uint8_t* Row(int32_t row) const { return origin + row * step; }

    uint8_t* origin;
    ptrdiff_t step;
};

// The columns [x, end) of a span inside the clip, and the source position at
// column x with its change per column.
struct ScanCells {
    int32_t x = 0, end = 0;
    float u = 0, v = 0, du = 0, dv = 0;
};

// The cells of `span` inside columns [clip_left, clip_right); false when there are none.
[[gnu::always_inline]] inline bool scan_span_cells(const TriangleSpan& span, int32_t clip_left,
                                                   int32_t clip_right, ScanCells* out)
{
    if (!std::isfinite(span.left_x) || !std::isfinite(span.right_x))
        return false;
    out->x = std::max(scan_ceil(span.left_x), clip_left);
    out->end = std::min(scan_ceil(span.right_x), clip_right);
    if (out->x >= out->end)
        return false;
    const float width = span.right_x - span.left_x;
    const float k = width == 0.0f ? 1.0f : 1.0f / width;
    out->du = (span.right_u - span.left_u) * k;
    out->dv = (span.right_v - span.left_v) * k;
    const float into = static_cast<float>(out->x) - span.left_x;
    out->u = span.left_u + into * out->du;
    out->v = span.left_v + into * out->dv;
    return true;
}

// Walks the rows of `triangle` (tile coordinates) inside the renderer's clip
// from top to bottom and hands each row to `fill_span` as a TriangleSpan;
// degenerate and non-finite triangles hand over nothing.
template <class SpanFill>
[[gnu::always_inline]] inline void
scan_triangle_rows(const QuadRenderer& renderer, const TexturedTriangle& triangle, int16_t docOffsetX,
                   int16_t docOffsetY, FloaterRecord* maskLayer, SpanFill&& fill_span)
{
    const auto finite = [](float x, float y) { return std::isfinite(x) && std::isfinite(y); };
    if (!finite(triangle.x0, triangle.y0) || !finite(triangle.x1, triangle.y1) ||
        !finite(triangle.x2, triangle.y2))
        return;
    ScanVertex top{triangle.x0, triangle.y0, triangle.u0, triangle.v0};
    ScanVertex middle{triangle.x1, triangle.y1, triangle.u1, triangle.v1};
    ScanVertex bottom{triangle.x2, triangle.y2, triangle.u2, triangle.v2};
    if (middle.y < top.y)
        std::swap(top, middle);
    if (bottom.y < middle.y)
        std::swap(middle, bottom);
    if (middle.y < top.y)
        std::swap(top, middle);

    const int32_t yTop = scan_ceil(top.y);
    const int32_t yMid = scan_ceil(middle.y);
    const int32_t yBot = scan_ceil(bottom.y);
    if (yTop >= renderer.tile_clip_bottom || yBot == yTop)
        return;
    // Which side the long edge (top to bottom) lies on; collinear vertices fill nothing.
    const float side = (bottom.x - top.x) * (middle.y - top.y) - (middle.x - top.x) * (bottom.y - top.y);
    if (side == 0.0f)
        return;
    const bool longIsLeft = side < 0.0f;

    // The upper half runs from the top vertex to the middle one, the lower
    // half on to the bottom; each half sets its edges afresh at its first row.
    int32_t row = std::max(yTop, renderer.tile_clip_top);
    const float longHeight = bottom.y - top.y;
    for (const bool upper : {true, false}) {
        const int32_t halfEnd = upper ? yMid : yBot;
        if (row >= halfEnd)
            continue;
        ScanEdge longEdge = ScanEdge::From(top, bottom, longHeight, row);
        ScanEdge shortEdge = upper ? ScanEdge::From(top, middle, middle.y - top.y, row)
                                   : ScanEdge::From(middle, bottom, bottom.y - middle.y, row);
        for (const int32_t end = std::min(halfEnd, renderer.tile_clip_bottom); row < end; ++row) {
            const ScanEdge& left = longIsLeft ? longEdge : shortEdge;
            const ScanEdge& right = longIsLeft ? shortEdge : longEdge;
            TriangleSpan span;
            span.row = static_cast<int16_t>(row);
            span.left_x = left.x;
            span.right_x = right.x;
            span.left_u = left.u;
            span.right_u = right.u;
            span.left_v = left.v;
            span.right_v = right.v;
            span.doc_offset_x = docOffsetX;
            span.doc_offset_y = docOffsetY;
            span.mask_layer = maskLayer;
            fill_span(span);
            longEdge.Step();
            shortEdge.Step();
        }
    }
}
