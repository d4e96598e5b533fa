// brush/triangle_scan.cpp: the textured triangle fill of the quad renderer.
//
// Rows are sampled at their integer y, columns at their integer x: a row y
// is inside when ceil(top y) <= y < ceil(bottom y), a column x when
// ceil(left x) <= x < ceil(right x), so triangles sharing an edge fill every
// pixel once. The source position advances by additions along the edges and
// across each row.
#include "brush/triangle_scan.h"

#include "brush/segment_renderer.h"
#include "raster/pixel_map_view.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

namespace {

// Pixel positions are 16-bit values: a ceiling beyond them is cut there.
int32_t scan_ceil(float value)
{
    return static_cast<int32_t>(std::clamp(std::ceil(value), -32768.0f, 32767.0f));
}

struct ScanVertex {
    float x, y, u, v;
};

// One edge of the triangle at the current row, and its change per row.
struct ScanEdge {
    float x = 0, u = 0, v = 0;
    float dx = 0, du = 0, dv = 0;

    // The edge from `from` to `to`, divided by `height` (1 when it is 0), set at row y.
    static ScanEdge From(const ScanVertex& from, const ScanVertex& to, float height, int32_t y)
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

// Address of pixel (0, row) of a view, its columns `bytes` apart.
uint8_t* scan_row(const PixelMapView& view, int32_t row)
{
    const ptrdiff_t index = view.topDown ? row : ptrdiff_t{row} + 1 - view.height;
    return static_cast<uint8_t*>(view.base) + index * view.rowStep;
}

// Calls the renderer's procedure for columns [x, end) of a span, the cells
// `Bytes` apart from `address`.
template <class Cell, ptrdiff_t Bytes, class Proc>
void scan_cells(const QuadRenderer& renderer, Proc proc, uint8_t* address, const TriangleSpan& span,
                int32_t x, int32_t end, float u, float v, float du, float dv)
{
    if (!proc)
        return;
    const int32_t y = renderer.tile_y_origin + span.row;
    const int32_t offsetX = span.doc_offset_x - renderer.tile_x_origin;
    const int32_t offsetY = span.doc_offset_y - renderer.tile_y_origin;
    for (; x < end; ++x, address += Bytes, u += du, v += dv)
        proc(renderer.proc_data, reinterpret_cast<Cell*>(address), u, v, renderer.tile_x_origin + x, y,
             offsetX, offsetY, span.mask_layer);
}

} // namespace

void QuadRenderer::ScanTriangle(const TexturedTriangle& triangle, int16_t docOffsetX, int16_t docOffsetY,
                                FloaterRecord* maskLayer)
{
    ScanVertex top{triangle.x0, triangle.y0, triangle.u0, triangle.v0};
    ScanVertex middle{triangle.x1, triangle.y1, triangle.u1, triangle.v1};
    ScanVertex bottom{triangle.x2, triangle.y2, triangle.u2, triangle.v2};
    for (const ScanVertex* vertex : {&top, &middle, &bottom})
        if (!std::isfinite(vertex->x) || !std::isfinite(vertex->y))
            return;
    if (middle.y < top.y)
        std::swap(top, middle);
    if (bottom.y < middle.y)
        std::swap(middle, bottom);
    if (middle.y < top.y)
        std::swap(top, middle);

    const int32_t yTop = scan_ceil(top.y);
    const int32_t yMid = scan_ceil(middle.y);
    const int32_t yBot = scan_ceil(bottom.y);
    if (yTop >= tile_clip_bottom || yBot == yTop)
        return;
    // Which side the long edge (top to bottom) lies on; collinear vertices fill nothing.
    const float side = (bottom.x - top.x) * (middle.y - top.y) - (middle.x - top.x) * (bottom.y - top.y);
    if (side == 0.0f)
        return;
    const bool longIsLeft = side < 0.0f;

    TriangleSpan span;
    span.doc_offset_x = docOffsetX;
    span.doc_offset_y = docOffsetY;
    span.mask_layer = maskLayer;
    auto runRows = [&](ScanEdge& longEdge, ScanEdge& shortEdge, int32_t row, int32_t end) {
        const ScanEdge& left = longIsLeft ? longEdge : shortEdge;
        const ScanEdge& right = longIsLeft ? shortEdge : longEdge;
        for (; row < end; ++row) {
            span.row = static_cast<int16_t>(row);
            span.left_x = left.x;
            span.left_u = left.u;
            span.left_v = left.v;
            span.right_x = right.x;
            span.right_u = right.u;
            span.right_v = right.v;
            ScanSpan(span);
            longEdge.Step();
            shortEdge.Step();
        }
        return row;
    };

    int32_t row = std::max(yTop, tile_clip_top);
    const float longHeight = bottom.y - top.y;
    if (row < yMid) {
        ScanEdge longEdge = ScanEdge::From(top, bottom, longHeight, row);
        ScanEdge upper = ScanEdge::From(top, middle, middle.y - top.y, row);
        row = runRows(longEdge, upper, row, std::min(yMid, tile_clip_bottom));
    }
    if (row < yBot) {
        ScanEdge longEdge = ScanEdge::From(top, bottom, longHeight, row);
        ScanEdge lower = ScanEdge::From(middle, bottom, bottom.y - middle.y, row);
        runRows(longEdge, lower, row, std::min(yBot, tile_clip_bottom));
    }
}

void QuadRenderer::ScanSpan(const TriangleSpan& span)
{
    if (!std::isfinite(span.left_x) || !std::isfinite(span.right_x))
        return;
    const int32_t x = std::max(scan_ceil(span.left_x), tile_clip_left);
    const int32_t end = std::min(scan_ceil(span.right_x), tile_clip_right);
    if (x >= end)
        return;
    const float width = span.right_x - span.left_x;
    const float k = width == 0.0f ? 1.0f : 1.0f / width;
    const float du = (span.right_u - span.left_u) * k;
    const float dv = (span.right_v - span.left_v) * k;
    const float into = static_cast<float>(x) - span.left_x;
    const float u = span.left_u + into * du;
    const float v = span.left_v + into * dv;

    if (color_view) {
        uint8_t* pixel = scan_row(*color_view, span.row) + ptrdiff_t{x} * 4;
        if (mask_byte)
            scan_cells<uint8_t, 4>(*this, byte_proc, pixel + 3, span, x, end, u, v, du, dv);
        else
            scan_cells<uint32_t, 4>(*this, pixel_proc, pixel, span, x, end, u, v, du, dv);
    } else if (byte_view) {
        scan_cells<uint8_t, 1>(*this, byte_proc, scan_row(*byte_view, span.row) + x, span, x, end, u, v, du,
                               dv);
    }
}
