// brush/segment_renderer_quads.cpp: the textured-quad renderer: bilinear
// patches subdivided in lockstep with their source until flat, leaves drawn
// as two textured triangles, each triangle run over the tiles it touches and
// repeated at every wrap-around replica.
#include <initializer_list>

#include "brush/engine_helpers.h"
#include "brush/segment_renderer.h"
#include "raster/picture.h"
#include "raster/pixel_map_view.h"
#include "toolkit/float_rect.h"
#include "toolkit/toolkit_maths.h"

namespace {

constexpr float kQuadFarBound = 1e37f;

BilinearQuad quad_make_bilinear(const float corners[8])
{
    BilinearQuad q;
    q.p0x = corners[0];
    q.p0y = corners[1];
    q.d1x = corners[2] - corners[0];
    q.d1y = corners[3] - corners[1];
    q.d3x = corners[6] - corners[0];
    q.d3y = corners[7] - corners[1];
    q.wx = (corners[0] - corners[2]) + (corners[4] - corners[6]);
    q.wy = (corners[1] - corners[3]) + (corners[5] - corners[7]);
    q.twist = float(fast_sqrt(double(q.wx) * q.wx + double(q.wy) * q.wy, 1e-38, 0.5f, 3.0f));
    return q;
}

// The four children of a patch split at u = 1/2 and v = 1/2, in the order
// (0, 0), (1/2, 0), (0, 1/2), (1/2, 1/2).
void quad_split_bilinear(const BilinearQuad& q, BilinearQuad children[4])
{
    const float h1x = q.d1x * 0.5f, h1y = q.d1y * 0.5f;
    const float h3x = q.d3x * 0.5f, h3y = q.d3y * 0.5f;
    const float qwx = q.wx * 0.25f, qwy = q.wy * 0.25f;
    const float twist = q.twist * 0.25f;
    children[0] = {q.p0x, q.p0y, h1x, h1y, h3x, h3y, qwx, qwy, twist};
    children[1] = {q.p0x + h1x, q.p0y + h1y, h1x, h1y, h3x + qwx, h3y + qwy, qwx, qwy, twist};
    children[2] = {q.p0x + h3x, q.p0y + h3y, h1x + qwx, h1y + qwy, h3x, h3y, qwx, qwy, twist};
    children[3] = {q.p0x + h1x + h3x + qwx,
                   q.p0y + h1y + h3y + qwy,
                   h1x + qwx,
                   h1y + qwy,
                   h3x + qwx,
                   h3y + qwy,
                   qwx,
                   qwy,
                   twist};
}

// The leaf's corners P0, P1, P3 and P3, P1, P2 as two triangles' points.
void quad_leaf_triangles(const BilinearQuad& q, float first[6], float second[6])
{
    const float p1x = q.p0x + q.d1x, p1y = q.p0y + q.d1y;
    const float p3x = q.p0x + q.d3x, p3y = q.p0y + q.d3y;
    const float p2x = p1x + q.d3x + q.wx, p2y = p1y + q.d3y + q.wy;
    const float a[6] = {q.p0x, q.p0y, p1x, p1y, p3x, p3y};
    const float b[6] = {p3x, p3y, p1x, p1y, p2x, p2y};
    for (int i = 0; i < 6; ++i) {
        first[i] = a[i];
        second[i] = b[i];
    }
}

void quad_triangle_bounds(const TexturedTriangle& t, IntRect* out)
{
    FloatRect bounds{kQuadFarBound, kQuadFarBound, -kQuadFarBound, -kQuadFarBound};
    for (const FloatVector2 p :
         {FloatVector2{t.x0, t.y0}, FloatVector2{t.x1, t.y1}, FloatVector2{t.x2, t.y2}})
        bounds.ExtendToPoint(p);
    bounds.ToIntRect(out);
}

} // namespace

void QuadRenderer::Reset()
{
    target_layer = nullptr;
    color_view = nullptr;
    byte_view = nullptr;
    mask_byte = 0;
}

void QuadRenderer::Init(FloaterRecord* target, FloaterRecord* document, void* strokeSelection,
                        float tolerance)
{
    target_layer = target;
    picture = document;
    selection = strokeSelection;
    flatness_tolerance = tolerance;
}

void QuadRenderer::SetPixelProcs(void* data, QuadPixelProc pixel, QuadByteProc byte)
{
    proc_data = data;
    pixel_proc = pixel;
    byte_proc = byte;
}

void QuadRenderer::RenderQuadPair(const float destination[8], const float source[8], IntRect* touched)
{
    const QuadPair pair{quad_make_bilinear(destination), quad_make_bilinear(source)};
    depth = 0;
    Subdivide(pair, touched);
}

void QuadRenderer::Subdivide(const QuadPair& pair, IntRect* touched)
{
    ++depth;
    if (depth <= kMaxDepth &&
        (pair.destination.twist >= flatness_tolerance || pair.source.twist >= flatness_tolerance)) {
        BilinearQuad destinations[4], sources[4];
        quad_split_bilinear(pair.destination, destinations);
        quad_split_bilinear(pair.source, sources);
        Subdivide({destinations[0], sources[0]}, touched);
        for (int i = 1; i < 4; ++i) {
            IntRect child;
            Subdivide({destinations[i], sources[i]}, &child);
            touched->Union(child);
        }
    } else {
        float d0[6], d1[6], s0[6], s1[6];
        quad_leaf_triangles(pair.destination, d0, d1);
        quad_leaf_triangles(pair.source, s0, s1);
        RenderTriangle(d0, s0, touched);
        IntRect second;
        RenderTriangle(d1, s1, &second);
        touched->Union(second);
    }
    --depth;
}

void QuadRenderer::RenderTriangle(const float destination[6], const float source[6], IntRect* touched)
{
    const TexturedTriangle triangle{destination[0], destination[1], destination[2], destination[3],
                                    destination[4], destination[5], source[0],      source[1],
                                    source[2],      source[3],      source[4],      source[5]};
    RenderTriangleByTiles(triangle, touched);
}

void QuadRenderer::RenderTriangleByTiles(const TexturedTriangle& triangle, IntRect* touched)
{
    touched->SetEmpty();
    TexturedTriangle placed = triangle;
    const int16_t mode = segment_plane_mode(target_layer, picture, false);
    int16_t wrap_step = 0;
    for (;;) {
        IntRect bounds;
        quad_triangle_bounds(placed, &bounds);
        if (bounds.bottom > 0 && bounds.right > 0 && bounds.top < target_layer->height &&
            bounds.left < target_layer->width) {
            touched->Union(bounds);
            OktRect rect;
            bounds.ToMacRect(&rect);
            TilePlaneInfo plane{};
            QuadTileData data{this, &placed};
            run_segment_tiles(TileRunRequest{target_layer, mode, &rect, &plane, &data}, quad_tile_proc);
        }
        const int16_t before = wrap_step;
        if (!wrap_around_point(&wrap_step, &placed.x0, &placed.y0, picture))
            break;
        int16_t step1 = before, step2 = before;
        if (!wrap_around_point(&step1, &placed.x1, &placed.y1, picture) ||
            !wrap_around_point(&step2, &placed.x2, &placed.y2, picture))
            break;
    }
}

void QuadRenderer::BindTileView(PixelMapView* view, bool maskByte)
{
    color_view = view;
    byte_view = nullptr;
    mask_byte = uint8_t(maskByte);
    tile_clip_left = tile_clip_top = 0;
    tile_clip_right = view->width;
    tile_clip_bottom = view->height;
}

void QuadRenderer::BindTileByteView(PixelMapView* view)
{
    byte_view = view;
    color_view = nullptr;
    mask_byte = 0;
    tile_clip_left = tile_clip_top = 0;
    tile_clip_right = view->width;
    tile_clip_bottom = view->height;
}
