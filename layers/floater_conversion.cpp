// layers/floater_conversion.cpp: turning floaters of the other kinds into
// image floaters through the converters of their kinds, and shrinking a
// layer's planes to its content.
#include <algorithm>
#include <cstring>

#include "brush/brushtool_services.h"
#include "layers/floater_attribute_commands.h"
#include "layers/floater_creation.h"
#include "layers/floater_drops_internal.h"
#include "layers/floater_tree.h"
#include "layers/group_collapse.h"
#include "layers/layer_services.h"
#include "layers/selection_state.h"
#include "media/liquid_ink_layer.h"
#include "media/watercolor_layer.h"
#include "plugins/host/floater_host_services.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_record.h"
#include "script/recording.h"
#include "shapes/shapes_services.h"
#include "shapes/vector/shape_record.h"
#include "shapes/vector/shape_render.h"
#include "shell/alerts.h"
#include "shell/front_document.h"
#include "text/text_services.h"

namespace {

// Converts floaters to image floaters and trims layers to their content.
// convert_selected_to_floaters visits the selected floaters with convert_floater_to_image_cb,
// which picks a converter by kind, while convert_to_default_layer starts from the current floater
// and has its own rule for each kind. The callback and the command share g_conversion_step_open:
// it is cleared before the visit, set when the first conversion opens the undo step, and read
// afterwards to decide whether to close it. trim_layer_planes works apart from these, on the tile
// planes of one layer.
constexpr int16_t kUndoLabelCollapse = 136;
constexpr int16_t kUndoLabelRasterize = 195;
constexpr int16_t kUndoLabelConvert = 284;
constexpr int16_t kUndoLabelText = 312;

// Set once a conversion command has opened its undo step.
uint8_t g_conversion_step_open = 0;

void open_conversion_step(int16_t label)
{
    // One step serves the whole command and keeps the label of the first conversion: a shape
    // followed by a plug-in gives label 195, and the later call with 284 does nothing.
    if (g_conversion_step_open != 0)
        return;
    g_conversion_step_open = 1;
    (void)undo_begin_objects(label);
}

bool shape_has_area(const ShapeRecord& shape)
{
    // A stroke of width 0 does not count. An unfilled shape with such a stroke, or any shape with
    // fewer than two points, is skipped by the callback with no undo step and no alert.
    const bool fill = (shape.flags & kFloaterFillOn) != 0;
    const bool stroke = (shape.flags & kFloaterStrokeOn) != 0 && shape.stroke_width > 0;
    return shape.point_count >= 2 && (fill || stroke);
}

// The wet layers' own converters; alert 568 when one fails.
void convert_wet_layer(FloaterRecord* floater)
{
    // Every type other than water colour goes to the liquid ink converter, so callers may pass
    // only these two kinds.
    const bool converted = floater->type == kFloaterWaterColor ? watercolor_layer_convert(floater)
                                                               : liquid_ink_layer_convert(floater);
    if (!converted)
        alert_message(kAlertNotConverted);
}

// Moves the plane's rows and columns by (dh, dv) toward the origin over the
// new size, filling what is freed with the plane's fill.
void shift_plane(TileGrid* plane, int16_t dh, int16_t dv, int16_t new_height, int16_t new_width,
                 int16_t old_height, int16_t old_width, uint32_t* row)
{
    if (plane->valid == 0)
        return;
    // Rows are copied from the top down. As dv is not negative, the source row dv + i is never one
    // that has already been overwritten.
    for (int16_t i = 0; i < new_height; ++i) {
        (void)tile_grid_get_row_clipped(plane, int16_t(dv + i), 0, old_width, row);
        // The ranges overlap, hence memmove. With old_width 100, dh 10 and new_width 60, 90
        // elements move to the front and columns 60 to 99 are then filled.
        std::memmove(row, row + dh, size_t(old_width - dh) * sizeof *row);
        std::fill(row + new_width, row + old_width, plane->fill);
        (void)tile_grid_put_row(plane, i, 0, old_width, row);
    }
    // The buffer now holds only fill, and is written to each row below the new height.
    std::fill(row, row + old_width, plane->fill);
    for (int16_t i = new_height; i < old_height; ++i)
        (void)tile_grid_put_row(plane, i, 0, old_width, row);
}

int16_t tiles_for(int16_t extent)
{
    // Rounds up, with at least one tile: extents 0 and kTileSide give 1, kTileSide + 1 gives 2.
    return int16_t((std::max<int16_t>(extent, 1) + kTileSide - 1) / kTileSide);
}

} // namespace

void convert_floater_to_image_cb(FloaterRecord* floater, void*)
{
    switch (floater->type) {
    case kFloaterGroup:
        open_conversion_step(kUndoLabelCollapse);
        if (collapse_group(floater) == nullptr)
            alert_message(kAlertNotConverted);
        return;
    case kFloaterShape: {
        auto* shape = static_cast<ShapeRecord*>(floater);
        if (!shape_has_area(*shape))
            return;
        open_conversion_step(kUndoLabelRasterize);
        if (!rasterize_shape(shape))
            alert_message(kAlertNotConverted);
        return;
    }
    case kFloaterPlugin:
        open_conversion_step(kUndoLabelConvert);
        if (!commit_plugin_floater(floater, 1))
            alert_message(kAlertNotConverted);
        return;
    case kFloaterWaterColor:
    case kFloaterLiquidInk:
        open_conversion_step(kUndoLabelConvert);
        convert_wet_layer(floater);
        return;
    case kFloaterText:
        open_conversion_step(kUndoLabelText);
        (void)text_to_layers(floater, 0);
        return;
    // Image floaters end up here and stay as they are, without opening an undo step.
    default:
        return;
    }
}

void convert_selected_to_floaters()
{
    DocumentRecord* document = front_document();
    if (document == nullptr || document->current_floater == nullptr)
        return;
    g_conversion_step_open = 0;
    for_each_selected_floater(convert_floater_to_image_cb, nullptr);
    // A selection that gave nothing to convert has no open step to close.
    if (g_conversion_step_open != 0)
        undo_close_step();
    // The change mark and the token follow even when no floater was converted.
    document->changed = 1;
    record_token(kTokenConvertToFloater);
    finish_floater_conversion();
}

void convert_to_default_layer()
{
    DocumentRecord* document = front_document();
    FloaterRecord* current = document != nullptr ? document->current_floater : nullptr;
    if (current == nullptr)
        return;
    switch (current->type) {
    case kFloaterImage:
        // An image floater is already of the target kind; only a pending transform is committed.
        if (current->transform_kind != kTransformNone)
            (void)commit_floater_transform(current);
        return;
    case kFloaterText:
        (void)text_to_layers(current, 1);
        return;
    case kFloaterShape:
        // Goes through the selection, so the other selected floaters are converted along with the
        // current shape and token 195 is recorded.
        convert_selected_to_floaters();
        return;
    case kFloaterPlugin:
        (void)commit_layers_to_image(nullptr);
        return;
    case kFloaterWaterColor:
    case kFloaterLiquidInk:
        (void)undo_begin_objects(kUndoLabelConvert);
        convert_wet_layer(current);
        undo_close_step();
        return;
    default:
        return;
    }
}

void trim_layer_planes(FloaterRecord* layer)
{
    if (layer == nullptr)
        return;
    // The bounds must be fresh, since the new size and the shift both come from them.
    layer_update_bounds(layer, 0);
    const OktRect bounds = layer->bounds;
    const int16_t new_height = int16_t(bounds.bottom - bounds.top);
    const int16_t new_width = int16_t(bounds.right - bounds.left);
    // Distance from the layer's origin to its content: a layer at h 10 with content starting at 25
    // gives dh 15.
    const int16_t dh = int16_t(bounds.left - layer->h), dv = int16_t(bounds.top - layer->v);
    // Empty content, or content starting left of or above the origin, leaves the planes and
    // position alone.
    if (new_height <= 0 || new_width <= 0 || dh < 0 || dv < 0)
        return;
    const int16_t old_height = layer->height, old_width = layer->width;
    floater_drops::DropRows buffer(1, std::max(old_width, old_height));
    if (!buffer.ok())
        return;
    // Must precede the tile change below, which would otherwise cut off content lying in the outer
    // tiles.
    if (dh > 0 || dv > 0)
        for (TileGrid* plane : {&layer->color_plane, &layer->third_plane, &layer->fourth_plane})
            shift_plane(plane, dh, dv, new_height, new_width, old_height, old_width, buffer.row(0));
    layer->height = new_height;
    layer->width = new_width;
    // After the shift the content starts at the plane's origin, so the position is the bounds'
    // corner and the content offsets become 0.
    layer->h = bounds.left;
    layer->v = bounds.top;
    layer->content_h = 0;
    layer->content_v = 0;
    // Passes the tiles needed minus the tiles present, so a plane of 5 rows that needs 2 gets -3.
    for (TileGrid* plane : {&layer->color_plane, &layer->third_plane, &layer->fourth_plane})
        if (plane->valid != 0)
            (void)tile_grid_extend(plane, 0, 0, int16_t(tiles_for(new_height) - plane->rows),
                                   int16_t(tiles_for(new_width) - plane->columns));
}
