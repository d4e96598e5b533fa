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

// Start value for the inverted bounding box: coordinates between -1e37 and 1e37 replace both
// extremes at the first vertex.
constexpr float kQuadFarBound = 1e37f;

// Turns corners P0..P3, given in order around the quad, into the patch form. W measures how far P2
// lies from the parallelogram corner P1 + P3 - P0. For (0,0), (10,0), (14,10), (0,10) it is (0 -
// 10) + (14 - 0) = 4 in x and 0 in y, a twist of about 4.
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
    // W is the same for all four children, a quarter of the parent's, so its length is quartered
    // too and no square root is needed per level. A twist of 4 becomes 1, then 0.25.
    const float twist = q.twist * 0.25f;
    children[0] = {q.p0x, q.p0y, h1x, h1y, h3x, h3y, qwx, qwy, twist};
    // Moving the origin to u = 1/2 turns the u v W term into an extra W/4 on the v edge; children
    // 2 and 3 gain the same on the edges they shift across. Without it neighbouring children would
    // not share an edge.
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

// The corners of a leaf patch: P1 = P0 + D1, P3 = P0 + D3, P2 = P1 + D3 + W.
struct QuadLeafCorners {
    explicit QuadLeafCorners(const BilinearQuad& q)
        : p0x(q.p0x), p0y(q.p0y), p1x(q.p0x + q.d1x), p1y(q.p0y + q.d1y), p3x(q.p0x + q.d3x),
          p3y(q.p0y + q.d3y), p2x(p1x + q.d3x + q.wx), p2y(p1y + q.d3y + q.wy)
    {
    }
    // The declaration order matters: members are initialised in this order, and p2x and p2y are
    // computed from p1x and p1y.
    float p0x, p0y, p1x, p1y, p3x, p3y, p2x, p2y;
};

// The leaf pair as its two triangles, P0, P1, P3 and P3, P1, P2 of both patches.
void quad_leaf_triangles(const QuadPair& pair, TexturedTriangle* first, TexturedTriangle* second)
{
    // Both triangles take P1 and P3 from the same computed corners, so they meet exactly along
    // that diagonal in the destination and in the source, and both run round in the same
    // direction.
    const QuadLeafCorners d(pair.destination), s(pair.source);
    *first = {d.p0x, d.p0y, d.p1x, d.p1y, d.p3x, d.p3y, s.p0x, s.p0y, s.p1x, s.p1y, s.p3x, s.p3y};
    *second = {d.p3x, d.p3y, d.p1x, d.p1y, d.p2x, d.p2y, s.p3x, s.p3y, s.p1x, s.p1y, s.p2x, s.p2y};
}

void quad_triangle_bounds(const TexturedTriangle& t, IntRect* out)
{
    // FloatRect::ExtendToPoint for each vertex, inline: it runs for every
    // triangle. A NaN coordinate extends nothing.
    FloatRect bounds{kQuadFarBound, kQuadFarBound, -kQuadFarBound, -kQuadFarBound};
    // Two separate tests rather than an else: the first vertex has to set both the low and the
    // high side of the inverted box.
    const auto extend = [](float value, float* low, float* high) {
        if (value > *high)
            *high = value;
        if (value < *low)
            *low = value;
    };
    for (const float x : {t.x0, t.x1, t.x2})
        extend(x, &bounds.left, &bounds.right);
    for (const float y : {t.y0, t.y1, t.y2})
        extend(y, &bounds.top, &bounds.bottom);
    bounds.ToIntRect(out);
}

} // namespace

// Queued triangles are discarded undrawn, so flush first if they are to be painted. The picture,
// tolerance, pixel procedures, triangle fill and queue_triangles keep their values.
void QuadRenderer::Reset()
{
    target_layer = nullptr;
    color_view = nullptr;
    byte_view = nullptr;
    mask_byte = 0;
    queue_.Clear();
}

void QuadRenderer::Init(FloaterRecord* target, FloaterRecord* document, void* strokeSelection,
                        float tolerance)
{
    target_layer = target;
    picture = document;
    selection = strokeSelection;
    flatness_tolerance = tolerance;
}

// An installed triangle_fill stays in place and still takes precedence in FillTriangle, so a
// change of procedures needs a matching SetTriangleFill.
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
    // RenderQuadPair starts at 0, so the outermost call runs at depth 1. Calls at depths 1 to 6
    // may split and depth 7 always draws, which gives at most 4^6 = 4096 leaves, or 8192
    // triangles. The decrement at the end restores the level for the next sibling.
    ++depth;
    // Either patch being twisted splits both, which keeps each destination piece paired with its
    // own source piece. A twist equal to the tolerance still splits, so with a tolerance of 0 even
    // a twist of 0 goes down to the full depth.
    if (depth <= kMaxDepth &&
        (pair.destination.twist >= flatness_tolerance || pair.source.twist >= flatness_tolerance)) {
        BilinearQuad destinations[4], sources[4];
        quad_split_bilinear(pair.destination, destinations);
        quad_split_bilinear(pair.source, sources);
        // The first child may write straight to touched because the leaf drawing empties the
        // rectangle it is given. The later children need a rectangle of their own, or each would
        // wipe what its siblings reported.
        Subdivide({destinations[0], sources[0]}, touched);
        for (int i = 1; i < 4; ++i) {
            IntRect child;
            Subdivide({destinations[i], sources[i]}, &child);
            touched->Union(child);
        }
    } else {
        TexturedTriangle first, second;
        quad_leaf_triangles(pair, &first, &second);
        RenderTriangleByTiles(first, touched);
        IntRect more;
        RenderTriangleByTiles(second, &more);
        touched->Union(more);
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
    const int16_t mode = segment_plane_mode(target_layer, picture, false);
    // The replicas of wrap-around painting are drawn from a moved copy.
    TexturedTriangle placed;
    const TexturedTriangle* drawn = &triangle;
    int16_t wrap_step = 0;
    for (;;) {
        IntRect bounds;
        quad_triangle_bounds(*drawn, &bounds);
        // The bounds only have to overlap the layer; a triangle that ends at x = 0 or starts at x
        // = width is skipped. What goes into touched is not cut to the layer, so it can reach past
        // the layer's edges.
        if (bounds.bottom > 0 && bounds.right > 0 && bounds.top < target_layer->height &&
            bounds.left < target_layer->width) {
            touched->Union(bounds);
            if (queue_triangles) {
                QueueTriangle(*drawn, bounds, mode);
            } else {
                OktRect rect;
                bounds.ToMacRect(&rect);
                TilePlaneInfo plane{};
                QuadTileData data{this, drawn};
                run_segment_tiles(TileRunRequest{target_layer, mode, &rect, &plane, &data}, quad_tile_proc);
            }
        }
        // The step is saved before vertex 0 advances it, so that vertices 1 and 2 can be moved by
        // the same step.
        const int16_t before = wrap_step;
        float x0 = drawn->x0, y0 = drawn->y0;
        if (!wrap_around_point(&wrap_step, &x0, &y0, picture))
            break;
        // Each replica starts from the previous one, so the moves add up. From the second replica
        // on, drawn already points at placed and this copies it onto itself.
        placed = *drawn;
        placed.x0 = x0;
        placed.y0 = y0;
        drawn = &placed;
        // Each vertex gets its own copy of the old step, since the call advances the step it is
        // given. Sharing one would move the three corners by different steps and distort the
        // triangle.
        int16_t step1 = before, step2 = before;
        if (!wrap_around_point(&step1, &placed.x1, &placed.y1, picture) ||
            !wrap_around_point(&step2, &placed.x2, &placed.y2, picture))
            break;
    }
}

void QuadRenderer::QueueTriangle(const TexturedTriangle& triangle, const IntRect& bounds, int16_t mode)
{
    // The driver gets the bounds as 16-bit values (IntRect::ToMacRect); the
    // queue keeps them so.
    const IntRect visited{int16_t(bounds.left), int16_t(bounds.top), int16_t(bounds.right),
                          int16_t(bounds.bottom)};
    // Narrowing can turn a box inside out: left 32760 and right 32780 become 32760 and -32756.
    // Such a triangle is not queued, and an empty one is dropped here as well.
    if (visited.right <= visited.left || visited.bottom <= visited.top)
        return;
    // Push does not check for room, so a full queue must be emptied first. The flush also has to
    // come before queue_mode_ is replaced, because the waiting triangles are drawn in the mode
    // they were queued under.
    if (queue_.full() || (!queue_.empty() && mode != queue_mode_))
        FlushTriangles();
    queue_mode_ = mode;
    // The queue stores a copy, so the caller may go on to move its triangle to the next replica.
    queue_.Push(triangle, visited);
}

// The queue does not record a layer: its triangles go into whatever target_layer is at this
// moment, so flush before pointing the renderer at another one. With nothing queued no tiles are
// visited.
void QuadRenderer::FlushTriangles()
{
    queue_.Drain(target_layer, queue_mode_, this, quad_queue_tile_proc);
}

// The view must not be null, as its size is read here, and it is kept by pointer, so it has to
// stay alive until the tile's triangles are filled.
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
    // Cleared so that a mask-byte setting from an earlier BindTileView does not carry over to the
    // 8-bit plane.
    mask_byte = 0;
    tile_clip_left = tile_clip_top = 0;
    tile_clip_right = view->width;
    tile_clip_bottom = view->height;
}
