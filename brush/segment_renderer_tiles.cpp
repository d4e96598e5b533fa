// brush/segment_renderer_tiles.cpp: plane modes, the tile run and the
// per-tile procedures of both renderers: save the tile for undo, bind views
// over its pixels on the stack, clip to the tile and the layer, and hand the
// primitive over in tile coordinates.
#include <algorithm>
#include <initializer_list>

#include "brush/dab_methods_internal.h"
#include "brush/engine_helpers.h"
#include "brush/segment_renderer.h"
#include "brush/stroke_state.h"
#include "raster/picture.h"
#include "raster/pixel_map_view.h"
#include "raster/tile_store.h"
#include "raster/undo/undo_record.h"

namespace {

// The snapshot grid of the open undo step that keeps `grid`, one of the
// layer's planes; null for any other grid (the step's colour snapshot then
// serves, as for a selection plane) or without an open step.
TileGrid* segment_snapshot_for(FloaterRecord* layer, const TileGrid* grid)
{
    UndoRecord* record = undo_newest_record();
    if (record == nullptr)
        return nullptr;
    if (grid == &layer->second_plane)
        return &record->plane2_snapshot;
    if (grid == &layer->third_plane)
        return &record->plane3_snapshot;
    if (grid == &layer->fourth_plane)
        return &record->plane4_snapshot;
    return nullptr;
}

// Fetches a tile without the write flag and keeps it pinned while `grid`'s
// tile at the same position is saved for undo; false when the tile cannot be
// had.
bool segment_save_pinned(TileGrid* pinned_grid, FloaterRecord* layer, TileGrid* grid, const TileVisit& visit)
{
    if (tile_grid_get_tile(pinned_grid, visit.column, visit.row, 0, 0) == nullptr)
        return false;
    const TilePin pin(&pinned_grid->cells[int32_t(visit.row) * pinned_grid->columns + visit.column]);
    undo_save_tile_before_write(grid, visit.column, visit.row, dab_undo_snapshot_flag(),
                                segment_snapshot_for(layer, grid));
    return true;
}

// Saves the tiles a mode writes; false when a save failed now or earlier in
// the undo step (every later tile is then skipped too).
bool segment_save_visited(FloaterRecord* layer, int16_t mode, const TileVisit& visit)
{
    if (undo_failure_count() > 0)
        return false;
    switch (mode) {
    case kTileModeDepth:
        if (!segment_save_pinned(visit.main_grid, layer, visit.third_grid, visit))
            return false;
        break;
    case kTileModeWet:
        for (TileGrid* grid : {visit.main_grid, visit.second_grid, visit.third_grid})
            if (!segment_save_pinned(grid, layer, grid, visit))
                return false;
        break;
    default:
        undo_save_tile_before_write(visit.main_grid, visit.column, visit.row, dab_undo_snapshot_flag(),
                                    nullptr);
        break;
    }
    return undo_failure_count() <= 0;
}

void segment_bind_view(PixelMapView* view, uint32_t* pixels, int32_t width, int32_t height, int32_t depth)
{
    view->base = pixels;
    view->rowBytes = kTileRowBytes;
    view->width = width;
    view->height = height;
    view->depth = depth;
    view->stepDepth = depth;
    view->bytesPerPixel = depth / 8;
    view->topDown = 1;
    view->valid = 1;
    pixmap_view_update_steps(view);
}

// One visited tile, saved for undo and pinned while its rows are written,
// with views over the pixels the mode paints: the colour view (colour, depth
// or wet pigment tile), the water view (the wet layer's water tile) or the
// byte view (a one-byte selection plane). `ready` is false when the tile was
// skipped.
class SegmentBoundTile {
  public:
    SegmentBoundTile(FloaterRecord* layer, const TileVisitRequest& request, const TileVisit& visit)
        : run_(*static_cast<const TileRunRequest*>(request.user)),
          saved_(segment_save_visited(layer, run_.mode, visit)), main_(saved_ ? visit.main_cell : nullptr),
          second_(saved_ && run_.mode == kTileModeWet ? visit.second_cell : nullptr),
          third_(saved_ && (run_.mode == kTileModeWet || run_.mode == kTileModeDepth) ? visit.third_cell
                                                                                      : nullptr)
    {
        if (!saved_ || main_.pixels() == nullptr)
            return;
        switch (run_.mode) {
        case kTileModeDepth:
            ready_ = BindColor(third_.pixels());
            break;
        case kTileModeWet:
            ready_ = BindColor(third_.pixels()) && second_.pixels() != nullptr;
            if (ready_) {
                segment_bind_view(&water_, second_.pixels(), kTileSide, kTileSide, 32);
                has_water_ = true;
            }
            break;
        case kTileModeMask:
            if (run_.plane != nullptr && run_.plane->bytes_per_pixel == 1) {
                segment_bind_view(&byte_, main_.pixels(), visit.tile_width, visit.tile_height, 8);
                has_byte_ = true;
                ready_ = true;
            } else {
                ready_ = BindColor(main_.pixels());
                mask_byte_ = true;
            }
            break;
        default:
            ready_ = BindColor(main_.pixels());
            break;
        }
    }
    SegmentBoundTile(const SegmentBoundTile&) = delete;
    SegmentBoundTile& operator=(const SegmentBoundTile&) = delete;

    bool ready() const { return ready_; }
    const TileRunRequest& run() const { return run_; }
    PixelMapView* color() { return has_color_ ? &color_ : nullptr; }
    PixelMapView* water() { return has_water_ ? &water_ : nullptr; }
    PixelMapView* byte() { return has_byte_ ? &byte_ : nullptr; }
    bool mask_byte() const { return mask_byte_; }

  private:
    bool BindColor(uint32_t* pixels)
    {
        if (pixels == nullptr)
            return false;
        segment_bind_view(&color_, pixels, kTileSide, kTileSide, 32);
        has_color_ = true;
        return true;
    }

    const TileRunRequest& run_;
    bool saved_;
    TilePin main_, second_, third_;
    PixelMapView color_, water_, byte_;
    bool has_color_ = false, has_water_ = false, has_byte_ = false;
    bool mask_byte_ = false;
    bool ready_ = false;
};

// Mask lookups against the document canvas: wanted when a layer (not the
// canvas itself) is painted, in a depth pass, and on a one-byte plane.
struct SegmentMaskLookup {
    FloaterRecord* layer = nullptr;
    int16_t offset_x = 0, offset_y = 0;
};

SegmentMaskLookup segment_mask_lookup(FloaterRecord* target, FloaterRecord* picture, bool byte_plane,
                                      const TileVisit& visit)
{
    if (target == picture && engine_depth_pass == 0 && !byte_plane)
        return {};
    return {picture, int16_t(target->h + visit.tile_left), int16_t(target->v + visit.tile_top)};
}

// The part of the tile's clip that lies inside the layer.
void segment_clip_to_layer(const FloaterRecord* layer, const TileVisit& visit, int32_t* right,
                           int32_t* bottom)
{
    *right = std::min(*right, int32_t(layer->width) - visit.tile_left);
    *bottom = std::min(*bottom, int32_t(layer->height) - visit.tile_top);
}

} // namespace

int16_t segment_plane_mode(const FloaterRecord* target, const FloaterRecord* picture, bool lines)
{
    if (engine_depth_pass != 0)
        return kTileModeDepth;
    const int32_t kind = stroke_selection != nullptr ? stroke_selection->kind : 0;
    if (kind >= 1 && kind <= 4)
        return kTileModeMask;
    if (lines && target != picture && target != nullptr && target->type == kFloaterWaterColor)
        return kTileModeWet;
    return kTileModeColor;
}

void run_segment_tiles(const TileRunRequest& request, TileCallback proc)
{
    const TileVisitRequest visit_request{request.layer, request.mode, request.bounds, nullptr,
                                         const_cast<TileRunRequest*>(&request)};
    const TargetPlanes planes = choose_target_planes(visit_request);
    if (request.plane != nullptr) {
        request.plane->bytes_per_pixel = planes.bytes_per_pixel;
        request.plane->byte_index = planes.byte_index;
    }
    visit_target_planes(visit_request, planes, proc);
}

namespace {

// Binds the renderer's views and tile clip to the bound tile; the mask
// lookups the tile's lines take.
SegmentMaskLookup bind_to_tile(SegmentRenderer& renderer, SegmentBoundTile& tile, const TileVisit& visit)
{
    renderer.color_view = tile.color();
    renderer.water_view = tile.water();
    renderer.byte_view = tile.byte();
    renderer.mask_byte = uint8_t(tile.mask_byte());
    renderer.tile_clip_left = 0;
    renderer.tile_clip_top = 0;
    renderer.tile_clip_right = tile.byte() != nullptr ? visit.tile_width : kTileSide;
    renderer.tile_clip_bottom = tile.byte() != nullptr ? visit.tile_height : kTileSide;
    segment_clip_to_layer(renderer.target_layer, visit, &renderer.tile_clip_right,
                          &renderer.tile_clip_bottom);
    return segment_mask_lookup(renderer.target_layer, renderer.picture, tile.byte() != nullptr, visit);
}

void unbind_from_tile(SegmentRenderer& renderer)
{
    renderer.color_view = nullptr;
    renderer.water_view = nullptr;
    renderer.byte_view = nullptr;
}

// Binds the quad renderer's view, clip and tile origin to the bound tile; the
// mask lookups the tile's triangles take.
SegmentMaskLookup bind_to_tile(QuadRenderer& renderer, SegmentBoundTile& tile, const TileVisit& visit)
{
    if (tile.byte() != nullptr)
        renderer.BindTileByteView(tile.byte());
    else
        renderer.BindTileView(tile.color(), tile.mask_byte());
    // The layer's edge tiles reach past the layer; pixels there would show
    // when the layer grows, so the clip stops at the layer's edge.
    segment_clip_to_layer(renderer.target_layer, visit, &renderer.tile_clip_right,
                          &renderer.tile_clip_bottom);
    renderer.tile_x_origin = visit.tile_left;
    renderer.tile_y_origin = visit.tile_top;
    return segment_mask_lookup(renderer.target_layer, renderer.picture, tile.byte() != nullptr, visit);
}

void unbind_from_tile(QuadRenderer& renderer)
{
    renderer.color_view = nullptr;
    renderer.byte_view = nullptr;
}

// Saves the visited tile, binds the renderer to it, has `draw` draw into it
// with the tile's mask lookups and unbinds the renderer; nothing when the
// tile is skipped.
template <class Renderer, class Draw>
void draw_in_tile(Renderer& renderer, const TileVisitRequest& request, const TileVisit& visit, Draw&& draw)
{
    SegmentBoundTile tile(renderer.target_layer, request, visit);
    if (!tile.ready())
        return;
    draw(bind_to_tile(renderer, tile, visit));
    unbind_from_tile(renderer);
}

// Draws into the visited tile, with `draw`, the queued primitives whose
// bounds meet it, in the order they were queued. A primitive's own walk
// visits the tiles under its bounds; a tile none of them meets is neither
// saved nor drawn.
template <class Renderer, class Queue, class Draw>
void draw_queue_in_tile(Renderer& renderer, const Queue& queue, const TileVisitRequest& request,
                        const TileVisit& visit, Draw&& draw)
{
    const int32_t left = visit.tile_left, top = visit.tile_top;
    const int32_t right = left + visit.tile_width, bottom = top + visit.tile_height;
    const auto meets = [&](const typename Queue::Entry& entry) {
        const IntRect& b = entry.bounds;
        return b.left < right && left < b.right && b.top < bottom && top < b.bottom;
    };
    if (std::none_of(queue.begin(), queue.end(), meets))
        return;
    draw_in_tile(renderer, request, visit, [&](const SegmentMaskLookup& mask) {
        for (const typename Queue::Entry& entry : queue)
            if (meets(entry))
                draw(entry.primitive, mask);
    });
}

// Draws a segment given in layer coordinates into the bound tile.
void segment_draw_in_tile(SegmentRenderer& renderer, const TileVisit& visit, const SegmentMaskLookup& mask,
                          float x0, float y0, float opacity0, uint32_t color0, float x1, float y1,
                          float opacity1, uint32_t color1, bool pick_up)
{
    const float tx = float(visit.tile_left), ty = float(visit.tile_top);
    IntRect touched;
    renderer.RenderInTile(x0 - tx, y0 - ty, opacity0, color0, x1 - tx, y1 - ty, opacity1, color1, &touched,
                          pick_up, mask.offset_x, mask.offset_y, mask.layer);
}

// Fills a triangle given in layer coordinates into the bound tile.
void quad_fill_in_tile(QuadRenderer& renderer, const TexturedTriangle& placed, const TileVisit& visit,
                       const SegmentMaskLookup& mask)
{
    TexturedTriangle triangle = placed;
    const float tx = visit.tile_left, ty = visit.tile_top;
    triangle.x0 -= tx, triangle.x1 -= tx, triangle.x2 -= tx;
    triangle.y0 -= ty, triangle.y1 -= ty, triangle.y2 -= ty;
    renderer.FillTriangle(triangle, mask.offset_x, mask.offset_y, mask.layer);
}

} // namespace

void segment_tile_proc(const TileVisitRequest& request, const TileVisit& visit)
{
    const auto& run = *static_cast<const TileRunRequest*>(request.user);
    const auto& data = *static_cast<const SegmentTileData*>(run.data);
    SegmentRenderer& renderer = *data.renderer;
    draw_in_tile(renderer, request, visit, [&](const SegmentMaskLookup& mask) {
        segment_draw_in_tile(renderer, visit, mask, data.start_x, data.start_y, data.start_opacity,
                             data.start_color, data.end_x, data.end_y, data.end_opacity, data.end_color,
                             data.pick_up != 0);
    });
}

void segment_queue_tile_proc(const TileVisitRequest& request, const TileVisit& visit)
{
    const auto& run = *static_cast<const TileRunRequest*>(request.user);
    SegmentRenderer& renderer = *static_cast<SegmentRenderer*>(run.data);
    draw_queue_in_tile(renderer, renderer.queue_, request, visit,
                       [&](const SegmentRenderer::QueuedSegment& q, const SegmentMaskLookup& mask) {
                           segment_draw_in_tile(renderer, visit, mask, q.x0, q.y0, q.opacity0, q.color0, q.x1,
                                                q.y1, q.opacity1, q.color1, false);
                       });
}

void quad_tile_proc(const TileVisitRequest& request, const TileVisit& visit)
{
    const auto& run = *static_cast<const TileRunRequest*>(request.user);
    const auto& data = *static_cast<const QuadTileData*>(run.data);
    QuadRenderer& renderer = *data.renderer;
    draw_in_tile(renderer, request, visit, [&](const SegmentMaskLookup& mask) {
        quad_fill_in_tile(renderer, *data.triangle, visit, mask);
    });
}

void quad_queue_tile_proc(const TileVisitRequest& request, const TileVisit& visit)
{
    const auto& run = *static_cast<const TileRunRequest*>(request.user);
    QuadRenderer& renderer = *static_cast<QuadRenderer*>(run.data);
    draw_queue_in_tile(renderer, renderer.queue_, request, visit,
                       [&](const TexturedTriangle& triangle, const SegmentMaskLookup& mask) {
                           quad_fill_in_tile(renderer, triangle, visit, mask);
                       });
}

void pixmap_view_update_steps(PixelMapView* view)
{
    if (view->valid != 0)
        view->Recompute();
}
