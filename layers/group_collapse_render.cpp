// layers/group_collapse_render.cpp: drawing a floater or a subtree into an
// image layer, and counting the pieces that takes for the progress.
//
// A layer mask is laid over each row as it is merged rather than multiplied
// into the source's own pixels first: the sources stay as they were, so a
// collapsed group that comes back on Undo is not shown through its mask
// twice.
#include "layers/group_collapse.h"

#include <algorithm>

#include "layers/floater_lifecycle.h"
#include "layers/floater_tree.h"
#include "layers/mask_records.h"
#include "layers/row_compositor_internal.h"
#include "layers/selection_state.h"
#include "media/impasto_settings.h"
#include "platform/okt_geometry.h"
#include "raster/picture.h"
#include "raster/row_buffer.h"
#include "raster/text_services.h"
#include "raster/tile_rows.h"
#include "shapes/shapes_services.h"
#include "shapes/vector/shape_record.h"
#include "shapes/vector/shape_render.h"
#include "shell/alerts.h"
#include "shell/front_document.h"
#include "shell/progress.h"

CollapseProgress g_collapse_progress;
uint8_t g_collapse_progress_shown = 0;

namespace {

// The scale depth is merged with: 7.5 in 16.16.
constexpr int32_t kDepthScale = 0x78000;

bool image_like(int16_t type)
{
    return type == kFloaterImage || type == kFloaterPlugin || type == kFloaterWaterColor ||
           type == kFloaterLiquidInk;
}

bool shape_draws(const ShapeRecord& shape)
{
    return shape.point_count >= 2 && ((shape.flags & kFloaterFillOn) != 0 ||
                                      ((shape.flags & kFloaterStrokeOn) != 0 && shape.stroke_width > 0));
}

int32_t shape_pieces(const ShapeRecord& shape)
{
    if (shape.point_count <= 1)
        return 0;
    const int32_t fill = (shape.flags & kFloaterFillOn) != 0 ? 1 : 0;
    const int32_t stroke = (shape.flags & kFloaterStrokeOn) != 0 && shape.stroke_width > 0 ? 1 : 0;
    return fill + stroke;
}

int32_t text_pieces(const TextFloaterRecord& text)
{
    TextLook look;
    if (!text_object_look(text.text, &look) || look.has_text == 0)
        return 0;
    const int32_t body = look.opacity > 0.0f ? 1 : 0;
    const int32_t second = look.second_opacity_flag != 0 && look.second_opacity > 0.0f ? 1 : 0;
    return body + second;
}

void count_piece(bool show_progress)
{
    CollapseProgress& progress = g_collapse_progress;
    ++progress.done;
    if (!show_progress || progress.total < 1)
        return;
    const int64_t fraction = std::min<int64_t>(int64_t(progress.done) * 0xFFFF / progress.total, 0xFFFF);
    (void)progress_update(uint16_t(fraction), 0);
}

// The rows a merge works in: source and target colours, source and target depths.
struct MergeRows {
    explicit MergeRows(int32_t width) : source(width), target(width), source_depth(width), target_depth(width)
    {
    }
    explicit operator bool() const { return source && target && source_depth && target_depth; }

    RowBuffer<uint32_t> source, target, source_depth, target_depth;
};

// Merges `source` into `target` over the part of the picture both cover,
// row by row through blend_layer_row, its layer mask laid over each row when
// `mask` is given and its depth added when `with_depth` is set.
void merge_layer(FloaterRecord* source, FloaterRecord* target, LayerMaskRecord* mask, bool with_depth)
{
    OktRect part;
    if (!OktSectRect(&source->bounds, &target->bounds, &part))
        return;
    const int32_t width = part.right - part.left;
    MergeRows rows(width);
    // Short of memory for the rows, this piece is left out.
    if (!rows)
        return;
    RowBuffer<uint8_t> mask_bytes(mask != nullptr ? width : 0);
    if (mask != nullptr && !mask_bytes)
        return;
    const bool depth = with_depth && source->third_plane.valid != 0 && target->third_plane.valid != 0;
    const auto n = int16_t(width);
    for (int32_t y = part.top; y < part.bottom; ++y) {
        const auto source_row = int16_t(y - source->v);
        const auto source_column = int16_t(part.left - source->h);
        const auto target_row = int16_t(y - target->v);
        const auto target_column = int16_t(part.left - target->h);
        tile_grid_get_row_clipped(&source->color_plane, source_row, source_column, n, rows.source.get());
        tile_grid_get_row_clipped(&target->color_plane, target_row, target_column, n, rows.target.get());
        if (mask != nullptr)
            compositor::apply_layer_mask(*mask, y, part.left, width, rows.source.get(), mask_bytes.get());
        blend_layer_row(rows.source.get(), rows.target.get(), width, source->mask_in_use,
                        source->mask_inverted, source->opacity);
        tile_grid_put_row(&target->color_plane, target_row, target_column, n, rows.target.get());
        if (!depth)
            continue;
        tile_grid_get_row_clipped(&source->third_plane, source_row, source_column, n,
                                  rows.source_depth.get());
        tile_grid_get_row_clipped(&target->third_plane, target_row, target_column, n,
                                  rows.target_depth.get());
        depth_method_add_row(rows.target_depth.get(), rows.source_depth.get(), rows.source.get(), kDepthScale,
                             n);
        tile_grid_put_row(&target->third_plane, target_row, target_column, n, rows.target_depth.get());
    }
}

LayerMaskRecord* mask_to_apply(FloaterRecord* floater, bool apply_layer_masks)
{
    return apply_layer_masks ? applied_layer_mask(floater) : nullptr;
}

void tell_plugins_above(FloaterRecord* floater)
{
    if (DocumentRecord* document = front_document())
        update_dynamic_floaters_above(document, floater);
}

void render_shape(ShapeRecord* shape, FloaterRecord* target, bool apply_layer_masks, bool show_progress)
{
    if (!shape_draws(*shape))
        return;
    tell_plugins_above(shape);
    FloaterRecord* fill = nullptr;
    FloaterRecord* stroke = nullptr;
    if (!render_shape_into_layers(shape, &fill, &stroke)) {
        alert_message(kAlertOutOfMemory);
        return;
    }
    for (FloaterRecord* layer : {fill, stroke}) {
        if (layer == nullptr)
            continue;
        merge_layer(layer, target, mask_to_apply(shape, apply_layer_masks), false);
        picture_release(layer);
        count_piece(show_progress);
    }
}

void render_pixels(FloaterRecord* floater, FloaterRecord* target, bool apply_layer_masks, bool show_progress)
{
    LayerMaskRecord* mask = mask_to_apply(floater, apply_layer_masks);
    FloaterRecord* source = floater;
    // A liquid-ink layer's look under its mask is its rendered copy.
    if (floater->type == kFloaterLiquidInk && mask != nullptr)
        if (FloaterRecord* copy = floater_rendered_copy(floater))
            source = copy;
    const bool wet = floater->type == kFloaterWaterColor || floater->type == kFloaterLiquidInk;
    merge_layer(source, target, mask, !wet);
    count_piece(show_progress);
}

// The container's children, back to front.
void render_children(FloaterRecord* container, FloaterRecord* target, bool apply_layer_masks,
                     bool show_progress)
{
    CircularList* head = &container->floaters;
    for (CircularList* node = head->next; node != head;) {
        CircularList* next = node->next;
        render_group_into_layer(static_cast<FloaterRecord*>(node), target, apply_layer_masks, show_progress);
        node = next;
    }
}

} // namespace

void render_group_into_layer(FloaterRecord* source, FloaterRecord* target, bool apply_layer_masks,
                             bool show_progress)
{
    switch (source->type) {
    case kFloaterGroup:
        render_children(source, target, apply_layer_masks, show_progress);
        compute_group_bounds(source);
        if (DocumentRecord* document = front_document();
            document != nullptr && document->current_floater == source)
            update_dynamic_floaters_above(document, source);
        return;
    case kFloaterShape:
        render_shape(static_cast<ShapeRecord*>(source), target, apply_layer_masks, show_progress);
        return;
    case kFloaterText:
        // Text draws nothing until the text code exists (text_object_look
        // says nothing), so it adds no piece.
        return;
    default:
        render_pixels(source, target, apply_layer_masks, show_progress);
        // An image container's children lie over it and are merged too,
        // as they are counted: they would be lost with the container.
        render_children(source, target, apply_layer_masks, show_progress);
        return;
    }
}

int32_t group_prepare_collapse(FloaterRecord* container)
{
    int32_t pieces = 0;
    bool any = false;
    OktRect united{};
    CircularList* head = &container->floaters;
    for (CircularList* node = head->next; node != head; node = node->next) {
        auto* child = static_cast<FloaterRecord*>(node);
        if (child->type == kFloaterGroup ||
            (child->type == kFloaterImage && !list_is_empty(&child->floaters)))
            pieces += group_prepare_collapse(child);
        if (any)
            OktUnionRect(&united, &child->bounds, &united);
        else
            united = child->bounds;
        any = true;
        if (image_like(child->type))
            pieces += 1;
        else if (child->type == kFloaterText)
            pieces += text_pieces(*static_cast<TextFloaterRecord*>(child));
        else if (child->type == kFloaterShape)
            pieces += shape_pieces(*static_cast<ShapeRecord*>(child));
    }
    if (container->type == kFloaterGroup && any) {
        container->bounds = united;
        container->h = united.left;
        container->v = united.top;
    }
    return pieces;
}
