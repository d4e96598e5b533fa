// brush/segment_renderer.h: the tile-driven renderers under the engines that
// draw a stroke itself rather than stamping dab masks.
//
// SegmentRenderer draws one-pixel-wide anti-aliased line segments (a bristle
// or spray line moving between two stroke points) into the target's tiles,
// or runs the same walk backwards and averages the pixels under a segment (a
// colour pick-up). QuadRenderer fills a quadrilateral of the target from a
// quadrilateral of a source image: bilinear patches are subdivided until flat
// and drawn as textured triangles.
//
// Both bound the primitive, let the tile driver visit every tile of the
// chosen plane the bound touches, and in each tile save the tile for undo,
// bind pixel views over its memory on the stack, move the primitive into tile
// coordinates and hand it to a rasterizer. Both clip to the layer, so a layer
// that later grows shows no paint that was laid outside it. Each call returns
// the union of what it touched. Nothing is cached between calls and nothing
// is allocated per segment or per tile. User-interface thread only; the
// renderers are not re-entrant.
#pragma once
#include <cstdint>

#include "brush/tile_driver.h"
#include "platform/okt_types.h"
#include "toolkit/int_rect.h"

struct FloaterRecord;
struct PixelMapView;
struct TriangleSpan;

// The plane layout the tile driver reports for the plane it visits.
struct TilePlaneInfo {
    int16_t bytes_per_pixel = 0; // 1 or 4
    int16_t byte_index = 0;      // 0, or 3 for the mask byte of a colour pixel
};

// What the renderers ask of the tile driver, built on the caller's stack.
struct TileRunRequest {
    FloaterRecord* layer = nullptr;
    int16_t mode = kTileModeColor;
    const OktRect* bounds = nullptr;
    TilePlaneInfo* plane = nullptr; // zeroed by the caller, filled before the first tile
    void* data = nullptr;           // SegmentTileData, QuadTileData, or a queue's renderer
};

// Runs the tile driver for `request`, handing each visited tile to `proc`;
// the driver's request carries the TileRunRequest as its user pointer.
void run_segment_tiles(const TileRunRequest& request, TileCallback proc);

// A fixed queue of primitives (segments, triangles) that a renderer draws
// tile by tile: each entry with the bounds its own tile walk would visit, in
// layer coordinates, and the union of those bounds. A full queue is drained
// by its owner before the next entry is pushed.
template <class Primitive, int32_t Capacity> class TileQueue {
  public:
    struct Entry {
        Primitive primitive;
        IntRect bounds;
    };

    bool empty() const { return count_ == 0; }
    bool full() const { return count_ == Capacity; }
    void Push(const Primitive& primitive, const IntRect& bounds)
    {
        entries_[count_++] = {primitive, bounds};
        bounds_.Union(bounds);
    }
    // Runs `proc` over the tiles of the `mode` plane of `layer` under the
    // queued bounds, the run's data `owner`, then empties the queue.
    void Drain(FloaterRecord* layer, int16_t mode, void* owner, TileCallback proc)
    {
        if (count_ > 0) {
            OktRect rect;
            bounds_.ToMacRect(&rect);
            TilePlaneInfo plane{};
            run_segment_tiles(TileRunRequest{layer, mode, &rect, &plane, owner}, proc);
        }
        Clear();
    }
    void Clear()
    {
        count_ = 0;
        bounds_.SetEmpty();
    }
    const Entry* begin() const { return entries_; }
    const Entry* end() const { return entries_ + count_; }

  private:
    Entry entries_[Capacity];
    int32_t count_ = 0;
    IntRect bounds_{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
};

// Called once per row (or column) of a line with the parameter t (16.16,
// 0 at the segment's start, 1.0 at its end); it may change the row's colour
// word and its opacity (16.16).
using SegmentRowProc = void (*)(void* data, int32_t t, uint32_t* color, int32_t* opacity);

class SegmentRenderer {
  public:
    uint32_t* result_color = nullptr;                        // where a pick-up stores its average
    int32_t tile_clip_left = 0, tile_clip_top = 0;           // tile coordinates, for the tile being drawn
    int32_t tile_clip_right = 0, tile_clip_bottom = 0;       //
    int32_t stroke_clip_left = 0, stroke_clip_top = 0;       // layer coordinates: (0, 0, width, height)
    int32_t stroke_clip_right = 0, stroke_clip_bottom = 0;   //
    PixelMapView* color_view = nullptr;                      // 32-bit: colour, depth or wet pigment plane
    PixelMapView* water_view = nullptr;                      // float water plane of a water-colour layer
    uint8_t mask_byte = 0;                                   // paint only the top byte of each pixel
    PixelMapView* byte_view = nullptr;                       // 8-bit selection plane
    FloaterRecord* target_layer = nullptr;                   // the layer painted
    FloaterRecord* picture = nullptr;                        // the document's canvas record
    void* selection = nullptr;                               // the stroke's selection object
    void* row_proc_data = nullptr;                           // first argument of row_proc
    SegmentRowProc row_proc = nullptr;                       // optional per-row colour and opacity
    float red_sum = 0.0f, green_sum = 0.0f, blue_sum = 0.0f; // pick-up accumulators
    float weight_sum = 0.0f;                                 //
    float depth_sum = 0.0f;                                  // during a depth pass
    float mask_sum = 0.0f;                                   // when a selection plane is painted
    const float* previous_segment = nullptr;                 // x0, y0, x1, y1 of the previous segment

    // Clears the views, the mask-byte flag, the result pointer, the tile clip,
    // the row procedure and the previous-segment link, and drops any queued
    // segments; the stroke clip, the layers and the sums stay.
    void Reset();

    // Draws (or, with pickUp, averages under) the segment from (x0, y0) to
    // (x1, y1), in layer coordinates, at every wrap-around replica. Colours
    // are pixel words, or depth values in a depth pass. `touched` gets the
    // union of the bounds drawn. Returns true after painting; a pick-up
    // returns true when something was covered (the average stored in
    // *result_color) and false when nothing was.
    bool RenderSegment(float x0, float y0, float opacity0, uint32_t color0, float x1, float y1,
                       float opacity1, uint32_t color1, IntRect* touched, bool pickUp);

    // Pixel bounds of the segment, clipped to the stroke clip; empty
    // (SetEmpty) when nothing would be drawn.
    void SegmentBounds(float x0, float y0, float x1, float y1, IntRect* out) const;

    // Draws the segment, already in tile coordinates, into the bound views:
    // clips it near the tile, orders its ends and runs the line rasterizer.
    // The parameter t runs from 0 at (x0, y0) to 1 at (x1, y1).
    void RenderInTile(float x0, float y0, float opacity0, uint32_t color0, float x1, float y1, float opacity1,
                      uint32_t color1, IntRect* touched, bool pickUp, int16_t docOffsetX, int16_t docOffsetY,
                      FloaterRecord* maskLayer);

    // Cohen-Sutherland clip of a segment to the tile clip grown by 2 pixels.
    // Moves the clipped ends (position, opacity, parameter, colour); false
    // when the segment misses the grown clip or needs more than 8 steps.
    bool ClipToTile(float* x0, float* y0, float* opacity0, float* t0, uint32_t* color0, float* x1, float* y1,
                    float* opacity1, float* t1, uint32_t* color1) const;

    // The anti-aliased line rasterizers (brush/line_rasterizer*): steep
    // segments have y0 <= y1 and |dy| >= |dx|, shallow ones x0 <= x1 and
    // |dx| > |dy|, both in tile coordinates with the pixel centre offset
    // already added on the minor axis.
    void RasterizeSteep(float x0, float y0, float opacity0, float t0, uint32_t color0, float x1, float y1,
                        float opacity1, float t1, uint32_t color1, IntRect* touched, bool pickUp,
                        int16_t docOffsetX, int16_t docOffsetY, FloaterRecord* maskLayer);
    void RasterizeShallow(float x0, float y0, float opacity0, float t0, uint32_t color0, float x1, float y1,
                          float opacity1, float t1, uint32_t color1, IntRect* touched, bool pickUp,
                          int16_t docOffsetX, int16_t docOffsetY, FloaterRecord* maskLayer);
    // Pick-up accumulation of one 32-bit pixel (or depth value), and of one
    // 8-bit mask value (brush/line_rasterizer*).
    void PickUpPixel(uint32_t pixel, float weight, int16_t docX, int16_t docY);
    void PickUpByte(uint8_t value, float weight);

    // ---- Segments painted together
    //
    // Many bristles move in one stroke segment, mostly inside one tile. Drawn
    // one by one, each line walks the tiles again, asks the undo store again
    // and binds the tile's views again; queued, the lines of a segment are
    // drawn tile by tile: each tile under them is visited once and the lines
    // that touch it are drawn into it in the order they were queued. Every
    // pixel receives the same lines in the same order as from RenderSegment,
    // so the pixels are the same. Only painting is queued (a pick-up reads
    // what the lines before it laid), and only under one stroke state: the
    // plane mode and the row procedure must not change until the flush.

    // Queues what RenderSegment(x0, ..., color1, touched, false) would paint,
    // the joint rule with previous_segment applied now; a full queue is
    // drawn first.
    void QueueSegment(float x0, float y0, float opacity0, uint32_t color0, float x1, float y1, float opacity1,
                      uint32_t color1);
    // Draws the queued segments; `touched` gets the union of the bounds of
    // every segment queued since the last flush (empty when none).
    void FlushSegments(IntRect* touched);

  private:
    friend void segment_queue_tile_proc(const TileVisitRequest& request, const TileVisit& visit);

    // One queued segment (or wrap-around replica), layer coordinates.
    struct QueuedSegment {
        float x0, y0, opacity0;
        uint32_t color0;
        float x1, y1, opacity1;
        uint32_t color1;
    };

    void DrawQueue();

    TileQueue<QueuedSegment, 256> queue_;
    // Of everything queued since the last flush.
    IntRect queue_touched_{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
};

// What the segment renderer lends its tile procedure.
struct SegmentTileData {
    SegmentRenderer* renderer = nullptr;
    float start_x = 0.0f, start_y = 0.0f;
    float start_opacity = 0.0f;
    uint32_t start_color = 0;
    float end_x = 0.0f, end_y = 0.0f;
    float end_opacity = 0.0f;
    uint32_t end_color = 0;
    uint8_t pick_up = 0;
};

// One destination triangle and the source triangle it is filled from:
// destination x, y of vertices 0..2, then source u, v of vertices 0..2.
struct TexturedTriangle {
    float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f, x2 = 0.0f, y2 = 0.0f;
    float u0 = 0.0f, v0 = 0.0f, u1 = 0.0f, v1 = 0.0f, u2 = 0.0f, v2 = 0.0f;
};
static_assert(sizeof(TexturedTriangle) == 12 * sizeof(float));

// A bilinear patch F(u, v) = P0 + u D1 + v D3 + u v W, u and v in [0, 1],
// with the twist W = (P0 - P1) + (P2 - P3) and its length; W is 0 for a
// parallelogram.
struct BilinearQuad {
    float p0x = 0.0f, p0y = 0.0f;
    float d1x = 0.0f, d1y = 0.0f;
    float d3x = 0.0f, d3y = 0.0f;
    float wx = 0.0f, wy = 0.0f;
    float twist = 0.0f;
};

// Two patches subdivided in lockstep: the destination, then the source.
struct QuadPair {
    BilinearQuad destination;
    BilinearQuad source;
};
static_assert(sizeof(QuadPair) == 18 * sizeof(float));

// Pixel procedures of the quad renderer, called once per filled pixel with
// (data, pixel or byte address, source u, v, layer x, y of the pixel, the
// offset from layer to document coordinates, mask layer or null).
using QuadPixelProc = void (*)(void* data, uint32_t* pixel, float u, float v, int32_t x, int32_t y,
                               int32_t offsetX, int32_t offsetY, FloaterRecord* maskLayer);
using QuadByteProc = void (*)(void* data, uint8_t* byte, float u, float v, int32_t x, int32_t y,
                              int32_t offsetX, int32_t offsetY, FloaterRecord* maskLayer);

class QuadRenderer;
// A fill of one whole triangle (tile coordinates, inside the bound view's
// clip) that an engine may install beside its pixel procedures, so that no
// procedure is called per pixel. It must paint exactly what ScanTriangle with
// those procedures paints; it may hand a triangle back to ScanTriangle.
using QuadTriangleFill = void (*)(QuadRenderer& renderer, const TexturedTriangle& triangle,
                                  int16_t docOffsetX, int16_t docOffsetY, FloaterRecord* maskLayer);

class QuadRenderer {
  public:
    FloaterRecord* target_layer = nullptr;
    FloaterRecord* picture = nullptr; // the document; also the mask layer for mask lookups
    void* selection = nullptr;        // kept for the engine, not used here
    PixelMapView* color_view = nullptr;
    uint8_t mask_byte = 0; // the byte procedure works on the top byte of each pixel
    PixelMapView* byte_view = nullptr;
    int32_t tile_x_origin = 0, tile_y_origin = 0; // layer coordinates of the tile's top-left pixel
    int32_t tile_clip_left = 0, tile_clip_top = 0, tile_clip_right = 0, tile_clip_bottom = 0;
    float flatness_tolerance = 0.0f; // subdivision stops when both twist lengths are below it
    int16_t depth = 0;               // current subdivision depth
    QuadPixelProc pixel_proc = nullptr;
    QuadByteProc byte_proc = nullptr;
    void* proc_data = nullptr;
    QuadTriangleFill triangle_fill = nullptr; // optional, in place of ScanTriangle

    // Deepest subdivision level: at most 4^6 leaf quads per call.
    static constexpr int16_t kMaxDepth = 6;

    // Clears the target layer, both views and the mask-byte flag, and drops
    // any queued triangles.
    void Reset();
    void Init(FloaterRecord* target, FloaterRecord* document, void* strokeSelection, float tolerance);
    void SetPixelProcs(void* data, QuadPixelProc pixel, QuadByteProc byte);
    void SetTriangleFill(QuadTriangleFill fill) { triangle_fill = fill; }

    // Fills the destination quad (P0..P3 as 4 x, y pairs, in order around it)
    // from the source quad; `touched` gets the union of what was drawn.
    void RenderQuadPair(const float destination[8], const float source[8], IntRect* touched);
    // One destination triangle (3 x, y pairs) from one source triangle.
    void RenderTriangle(const float destination[6], const float source[6], IntRect* touched);
    // Draws the triangle (layer coordinates) at every wrap-around replica.
    void RenderTriangleByTiles(const TexturedTriangle& triangle, IntRect* touched);
    // Splits a twisted pair into four children until flat or kMaxDepth deep,
    // then draws each leaf as two triangles.
    void Subdivide(const QuadPair& pair, IntRect* touched);

    // Binds one view for the tile being drawn (the other one null) and makes
    // the clip the view's full extent.
    void BindTileView(PixelMapView* view, bool maskByte);
    void BindTileByteView(PixelMapView* view);

    // The triangle scan (brush/triangle_scan*): fills the triangle, in tile
    // coordinates, inside the tile clip.
    void ScanTriangle(const TexturedTriangle& triangle, int16_t docOffsetX, int16_t docOffsetY,
                      FloaterRecord* maskLayer);
    // Fills one row of the triangle (brush/triangle_scan*).
    void ScanSpan(const TriangleSpan& span);
    // The installed triangle fill, or ScanTriangle without one.
    void FillTriangle(const TexturedTriangle& triangle, int16_t docOffsetX, int16_t docOffsetY,
                      FloaterRecord* maskLayer)
    {
        if (triangle_fill != nullptr)
            triangle_fill(*this, triangle, docOffsetX, docOffsetY, maskLayer);
        else
            ScanTriangle(triangle, docOffsetX, docOffsetY, maskLayer);
    }

    // ---- Triangles painted together
    //
    // A ribbon piece at a small radius is a few triangles of a few dozen
    // pixels, mostly inside one tile. Drawn one by one, each walks the tiles
    // again, asks the undo store again and binds the tile's views again. With
    // queue_triangles set, RenderTriangleByTiles queues each triangle (and
    // each wrap-around replica) instead, giving the same `touched`, and
    // FlushTriangles draws the queue tile by tile: each tile under it is
    // visited once and its triangles are filled into it in the order they
    // were queued, so every pixel receives the same triangles in the same
    // order and the pixels are the same. The owner flushes before anything
    // the pixel procedures read changes (their data, the stroke's passes); a
    // change of plane mode or a full queue draws the queue first.
    bool queue_triangles = false;
    void FlushTriangles();

  private:
    friend void quad_queue_tile_proc(const TileVisitRequest& request, const TileVisit& visit);

    void QueueTriangle(const TexturedTriangle& triangle, const IntRect& bounds, int16_t mode);

    // The queued triangles (layer coordinates) with their bounds as the tile
    // driver would get them, and the plane mode they are drawn in.
    TileQueue<TexturedTriangle, 128> queue_;
    int16_t queue_mode_ = 0;
};

// The quad tile procedure's data.
struct QuadTileData {
    QuadRenderer* renderer = nullptr;
    const TexturedTriangle* triangle = nullptr;
};

// The tile mode the segment renderer (lines = true) or the quad renderer uses
// for `target` under the current stroke: the depth plane in a depth pass,
// the selection's plane for selection kinds 1 to 4, the wet planes of a
// water-colour layer (lines only), else the colour plane.
int16_t segment_plane_mode(const FloaterRecord* target, const FloaterRecord* picture, bool lines);

// The per-tile procedures given to the tile driver. The queue's procedure
// takes the SegmentRenderer itself as the run's data.
void segment_tile_proc(const TileVisitRequest& request, const TileVisit& visit);
void segment_queue_tile_proc(const TileVisitRequest& request, const TileVisit& visit);
void quad_tile_proc(const TileVisitRequest& request, const TileVisit& visit);
void quad_queue_tile_proc(const TileVisitRequest& request, const TileVisit& visit);

// Colour interpolation at f in 1/256 steps from `from` toward `to`, per
// channel with a zero top byte; in a depth pass the values are depths.
uint32_t lerp_segment_color(uint32_t to, uint32_t from, int32_t f);

// Re-derives a view's step fields after its size fields were set.
void pixmap_view_update_steps(PixelMapView* view);
