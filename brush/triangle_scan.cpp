// brush/triangle_scan.cpp: the textured triangle fill of the quad renderer.
//
// Rows are sampled at their integer y, columns at their integer x: a row y
// is inside when ceil(top y) <= y < ceil(bottom y), a column x when
// ceil(left x) <= x < ceil(right x), so triangles sharing an edge fill every
// pixel once. The source position advances by additions along the edges and
// across each row. The walk itself is in brush/triangle_scan_internal.h.
#include "brush/triangle_scan.h"

#include "brush/segment_renderer.h"
#include "brush/triangle_scan_internal.h"

#include <cstddef>

namespace {

// Calls the renderer's procedure for the cells of a span, `Bytes` apart from
// `address`, the cell of column cells.x.
template <class Cell, ptrdiff_t Bytes, class Proc>
void scan_cells(const QuadRenderer& renderer, Proc proc, uint8_t* address, const TriangleSpan& span,
                const ScanCells& cells)
{
    if (!proc)
        return;
    const int32_t y = renderer.tile_y_origin + span.row;
    const int32_t offsetX = span.doc_offset_x - renderer.tile_x_origin;
    const int32_t offsetY = span.doc_offset_y - renderer.tile_y_origin;
    float u = cells.u, v = cells.v;
    for (int32_t x = cells.x; x < cells.end; ++x, address += Bytes, u += cells.du, v += cells.dv)
        proc(renderer.proc_data, reinterpret_cast<Cell*>(address), u, v, renderer.tile_x_origin + x, y,
             offsetX, offsetY, span.mask_layer);
}

} // namespace

void QuadRenderer::ScanTriangle(const TexturedTriangle& triangle, int16_t docOffsetX, int16_t docOffsetY,
                                FloaterRecord* maskLayer)
{
    scan_triangle_rows(*this, triangle, docOffsetX, docOffsetY, maskLayer,
                       [this](const TriangleSpan& span) { ScanSpan(span); });
}

void QuadRenderer::ScanSpan(const TriangleSpan& span)
{
    ScanCells cells;
    if (!scan_span_cells(span, tile_clip_left, tile_clip_right, &cells))
        return;
    if (color_view) {
        uint8_t* pixel = scan_row(*color_view, span.row) + ptrdiff_t{cells.x} * 4;
        if (mask_byte)
            scan_cells<uint8_t, 4>(*this, byte_proc, pixel + 3, span, cells);
        else
            scan_cells<uint32_t, 4>(*this, pixel_proc, pixel, span, cells);
    } else if (byte_view) {
        scan_cells<uint8_t, 1>(*this, byte_proc, scan_row(*byte_view, span.row) + cells.x, span, cells);
    }
}
