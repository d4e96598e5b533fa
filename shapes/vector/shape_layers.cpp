// shapes/vector/shape_layers.cpp: a shape's fill and stroke rendered into
// image layers, for the layers' caches, for drops into the canvas and for
// turning a shape into pixels for good.
#include <algorithm>
#include <cstring>

#include "layers/channel_list.h"
#include "layers/floater_attribute_commands.h"
#include "layers/floater_lifecycle.h"
#include "layers/group_collapse.h"
#include "layers/selection_state.h"
#include "layers/shape_floater.h"
#include "platform/okt_geometry.h"
#include "platform/okt_memory.h"
#include "raster/picture.h"
#include "raster/tile_store.h"
#include "raster/undo/undo_engine.h"
#include "raster/view_mapping.h"
#include "shapes/paths/path_record.h"
#include "shapes/vector/shape_render.h"
#include "shell/front_document.h"
#include "shell/menu_state.h"
#include "toolkit/circular_list.h"

namespace {

// Renders a shape's fill and stroke as separate image layers, each the size of the shape's bounds.
// draws_something decides whether there is anything to render; render_shape_into_layers then makes
// one layer per active pass through render_pass_layer, which has the pixels produced tile by tile.
// render_shape_layers adds the shape's mask to the results, while rasterize_shape puts them into
// the document in place of the shape, grouped and collapsed when both exist, and notes the change
// for undo.
bool draws_something(const ShapeRecord& shape)
{
    const bool fill = (shape.flags & kFloaterFillOn) != 0;
    const bool stroke = (shape.flags & kFloaterStrokeOn) != 0 && shape.stroke_width > 0;
    // A record whose point block is missing or shorter than its count has no outline to draw.
    const bool outline = shape.points != nullptr && shape.point_count > 1 &&
                         size_t(OktGetHandleSize(shape.points)) >= shape_points_bytes(shape.point_count);
    return (fill || stroke) && outline;
}

// An image layer over the shape's frame holding one pass, with the pass's
// outline as its path; null when memory runs out.
FloaterRecord* render_pass_layer(ShapeRecord* shape, int16_t pass)
{
    const OktRect frame = shape->bounds;
    if (frame.bottom <= frame.top || frame.right <= frame.left)
        return nullptr;
    FloaterRecord* layer = layer_new_for_rect(nullptr, frame, 0xFF000000);
    if (layer == nullptr)
        return nullptr;
    // bounds, h and v must be set before the rendering call, which subtracts h and v to get the
    // layer's own coordinates: a frame from 100 to 150 with h = 100 becomes 0 to 50.
    layer->bounds = frame;
    layer->h = frame.left;
    layer->v = frame.top;
    render_shape_into_layer_tiles(shape, layer, pass);
    layer->composite_method =
        pass == kShapePassFill ? shape_fill_method(*shape) : shape_stroke_method(*shape);
    if (PathRecord* path = shape_to_path(shape, pass)) {
        list_insert_after(layer->paths.previous, path);
        // Shifting by the negative frame corner makes the path relative to the layer: with
        // frame.left = 100, an x of 130 becomes 30.
        apply_path_transforms(&layer->paths, FixedPoint{-frame.left * kFixedOne, -frame.top * kFixedOne});
    }
    return layer;
}

} // namespace

void render_shape_into_layer_tiles(ShapeRecord* shape, FloaterRecord* layer, int16_t pass)
{
    // The layer's bounds in its own coordinates.
    const int32_t top = layer->bounds.top - layer->v, left = layer->bounds.left - layer->h;
    const int32_t bottom = layer->bounds.bottom - layer->v, right = layer->bounds.right - layer->h;
    // Keeps the low 24 bits and sets the top byte to FF: 0x00123456 becomes 0xFF123456.
    const uint32_t colour =
        ((pass == kShapePassFill ? shape->fill_color : shape->stroke_color) & 0x00FFFFFF) | 0xFF000000u;
    for (int32_t row = std::max(top, 0) / kTileSide; row * kTileSide < bottom; ++row) {
        for (int32_t column = std::max(left, 0) / kTileSide; column * kTileSide < right; ++column) {
            const TileSlotHandle tile =
                tile_grid_get_tile(&layer->color_plane, int16_t(column), int16_t(row), 1, 1);
            if (tile == nullptr)
                return;
            uint32_t* pixels = tile_slot_of(tile)->data;
            // The whole tile gets the colour first, also the part outside the layer's bounds.
            std::fill_n(pixels, kTileElements, colour);
            const int32_t tile_top = row * kTileSide, tile_left = column * kTileSide;
            // The part of the tile that the layer covers, in tile coordinates. If kTileSide were
            // 64 and the layer ran from 0 to 100, row 1 would have top 0 and bottom 36. `area` is
            // the same rectangle moved back by the tile's and the layer's position.
            const OktRect origin{int16_t(std::max(top, tile_top) - tile_top),
                                 int16_t(std::max(left, tile_left) - tile_left),
                                 int16_t(std::min(bottom, tile_top + kTileSide) - tile_top),
                                 int16_t(std::min(right, tile_left + kTileSide) - tile_left)};
            const OktRect area{
                int16_t(origin.top + tile_top + layer->v), int16_t(origin.left + tile_left + layer->h),
                int16_t(origin.bottom + tile_top + layer->v), int16_t(origin.right + tile_left + layer->h)};
            composite_shape_row(shape, area, 1, pixels, kTileSide, kTileSide, origin, pass, 1, 0);
        }
    }
    std::memcpy(layer->name, shape->name, sizeof layer->name);
    layer->opacity = pass == kShapePassFill ? shape->fill_opacity : shape->stroke_opacity;
    layer->selected = 0;
}

// The results are null at first and filled only when every needed pass has succeeded, so after
// false the caller has nothing to release.
bool render_shape_into_layers(ShapeRecord* shape, FloaterRecord** fill_layer, FloaterRecord** stroke_layer)
{
    *fill_layer = nullptr;
    *stroke_layer = nullptr;
    if (!draws_something(*shape))
        return false;
    // Both layers take their frame from shape->bounds, so it must be current before the first
    // pass.
    compute_shape_bounds(shape);
    FloaterRecord* fill = nullptr;
    FloaterRecord* stroke = nullptr;
    if (shape->flags & kFloaterFillOn) {
        fill = render_pass_layer(shape, kShapePassFill);
        if (fill == nullptr)
            return false;
    }
    if ((shape->flags & kFloaterStrokeOn) && shape->stroke_width > 0) {
        stroke = render_pass_layer(shape, kShapePassStroke);
        if (stroke == nullptr) {
            release_floater(fill);
            return false;
        }
    }
    *fill_layer = fill;
    *stroke_layer = stroke;
    return true;
}

bool render_shape_layers(ShapeRecord* shape, FloaterRecord** fill_layer, FloaterRecord** stroke_layer)
{
    if (!render_shape_into_layers(shape, fill_layer, stroke_layer))
        return false;
    // Each layer composites through the shape's own layer mask.
    for (FloaterRecord* layer : {*fill_layer, *stroke_layer})
        if (layer != nullptr)
            layer->layer_mask = shape->layer_mask;
    return true;
}

bool rasterize_shape(ShapeRecord* shape)
{
    DocumentRecord* document = front_document();
    if (document == nullptr || !draws_something(*shape))
        return false;
    // Kept because the shape gives up its mask below; the new layer receives it at the end, or the
    // shape gets it back if no group can be made.
    void* layer_mask = shape->layer_mask;
    const bool was_selected = shape->selected != 0;
    // Marks the old area before rendering recomputes the bounds; the new layer's area is marked at
    // the end.
    picture_invalidate_rect(document, shape->bounds);
    update_dynamic_floaters_above(document, shape);
    FloaterRecord* fill = nullptr;
    FloaterRecord* stroke = nullptr;
    if (!render_shape_into_layers(shape, &fill, &stroke))
        return false;
    shape->layer_mask = nullptr;

    FloaterRecord* made = fill != nullptr ? fill : stroke;
    FloaterRecord* group = nullptr;
    if (fill != nullptr && stroke != nullptr) {
        group = new_group_floater();
        if (group == nullptr) {
            release_floater(fill);
            release_floater(stroke);
            shape->layer_mask = layer_mask;
            return false;
        }
        std::memcpy(group->name, shape->name, sizeof group->name);
        // Inserting after `previous` appends to the circular list, so the group holds the stroke,
        // then the fill.
        list_insert_after(group->floaters.previous, stroke);
        list_insert_after(group->floaters.previous, fill);
        OktUnionRect(&fill->bounds, &stroke->bounds, &group->bounds);
        group->h = group->bounds.left;
        group->v = group->bounds.top;
        made = group;
    }
    // The replacement is inserted while the shape is still in the list, since the shape marks the
    // position.
    list_insert_after(shape, made);
    (void)undo_note_object_added(made, nullptr);
    update_dynamic_floaters_above(document, made);
    (void)undo_note_object_deleted(shape, nullptr);
    if (group != nullptr) {
        // A null result leaves the group itself as the replacement.
        if (FloaterRecord* collapsed = collapse_group(group)) {
            std::memcpy(collapsed->name, shape->name, sizeof collapsed->name);
            made = collapsed;
        }
    }
    if (was_selected) {
        document->current_floater = made;
        made->selected = 1;
    }
    // The new layer takes over the shape's mask (never another layer's place).
    made->layer_mask = layer_mask;
    made->rendered_copy_stale = 1;
    picture_invalidate_rect(document, made->bounds);
    rebuild_channel_list();
    update_ui_for_current_floater(1);
    update_menus();
    return true;
}
