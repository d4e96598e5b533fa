// brush/triangle_scan.h: textured triangle scan conversion inside one tile,
// the fill under the quad renderer (brush/segment_renderer.h).
//
// QuadRenderer::ScanTriangle (defined in brush/triangle_scan.cpp) fills a
// destination triangle given in tile coordinates: the pixels whose integer
// points lie inside it (top and left edges inclusive, bottom and right edges
// exclusive), each handed with its source position, interpolated linearly
// across the triangle, to the renderer's pixel procedure (a 32-bit pixel) or
// byte procedure (the mask byte of a 32-bit pixel, or a byte of an 8-bit
// plane). Everything outside the tile clip is cut away row by row and column
// by column. User-interface thread only.
#pragma once
#include <cstdint>

struct FloaterRecord;

// One row of a triangle, handed from the triangle walk to the span fill.
struct TriangleSpan {
    int16_t row = 0;               // tile row
    float left_x = 0, right_x = 0; // the triangle's edges on the row
    float left_u = 0, right_u = 0; // source u on the left and right edges
    float left_v = 0, right_v = 0; // source v on the left and right edges
    int16_t doc_offset_x = 0;      // as given to the triangle scan
    int16_t doc_offset_y = 0;
    FloaterRecord* mask_layer = nullptr;
};
