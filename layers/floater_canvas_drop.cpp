// layers/floater_canvas_drop.cpp: the pixel work of dropping a floater into
// the canvas, by floater kind.
#include <algorithm>

#include "layers/floater_creation.h"
#include "layers/floater_drops.h"
#include "layers/floater_drops_internal.h"
#include "layers/mask_records.h"
#include "layers/row_compositor_internal.h"
#include "media/impasto_settings.h"
#include "platform/okt_fixmath.h"
#include "platform/okt_geometry.h"
#include "raster/picture.h"
#include "raster/row_blenders.h"
#include "raster/tile_rows.h"
#include "shapes/shapes_services.h"
#include "shapes/vector/shape_record.h"
#include "shapes/vector/shape_render.h"
#include "shell/alerts.h"
#include "shell/progress.h"
#include "text/text_services.h"

namespace {

using floater_drops::DropRows;

// One part of the progress bar, in 16.16 fractions of the whole.
struct ProgressRange {
    int32_t from;
    int32_t to;
    // An equal part of the range for each of `parts` steps; 0 for none.
    int32_t share(int32_t parts) const { return parts > 0 ? (parts / 2 + (to - from)) / parts : 0; }
};

void show_progress(int32_t position)
{
    (void)progress_update(uint16_t(std::clamp(position, 0, 0xFFFF)), 0);
}

// F's row blender, chosen with its mask-display byte cleared: a drop lays
// in the floater's colours, not the mask view.
void select_drop_blender(FloaterRecord* floater)
{
    const uint8_t show_mask = floater->show_mask;
    floater->show_mask = 0;
    select_row_blender(floater);
    floater->show_mask = show_mask;
}

// Image-like floaters: row by row through F's row blender. A liquid-ink
// floater whose layer mask is applied is read from its rendered copy, which
// carries the mask; any other floater has its mask applied here.
void composite_rows(DocumentRecord* document, FloaterRecord* floater, ProgressRange range)
{
    FloaterRecord* drawn =
        floater->type == kFloaterLiquidInk ? compositor::floater_to_draw(floater) : floater;
    const OktRect canvas{0, 0, document->height, document->width};
    OktRect rect;
    if (!OktSectRect(&canvas, &floater->bounds, &rect))
        return;
    const int16_t count = int16_t(rect.right - rect.left);
    const DropRows rows(3, count);
    if (!rows.ok()) {
        alert_message(kAlertNoMemory);
        return;
    }
    uint8_t* mask_bytes = reinterpret_cast<uint8_t*>(rows.row(2));
    select_drop_blender(floater);
    select_depth_method(floater);
    LayerMaskRecord* mask = drawn == floater ? applied_layer_mask(floater) : nullptr;
    const bool depth = document->third_plane.valid != 0 && drawn->third_plane.valid != 0;
    const int32_t height = rect.bottom - rect.top;
    const int32_t step = range.share(height);
    int32_t position = range.from;
    const int16_t fx = int16_t(rect.left - drawn->h);
    for (int16_t y = rect.top; y < rect.bottom; ++y) {
        uint32_t* source = rows.row(0);
        uint32_t* canvas_row = rows.row(1);
        const int16_t fy = int16_t(y - drawn->v);
        compositor::read_plane_run(&drawn->color_plane, fy, fx, count, source);
        if (mask != nullptr)
            compositor::apply_layer_mask(*mask, y, rect.left, count, source, mask_bytes);
        compositor::read_plane_run(&document->color_plane, y, rect.left, count, canvas_row);
        g_row_blender(canvas_row, source, count);
        if (drop_with_mask != 0)
            floater_drops::add_to_canvas_mask(canvas_row, source, count);
        (void)tile_grid_put_row(&document->color_plane, y, rect.left, count, canvas_row);
        if (depth) {
            // The mask bytes are used up for this row: their row holds the depths.
            uint32_t* depths = rows.row(2);
            compositor::read_plane_run(&drawn->third_plane, fy, fx, count, depths);
            compositor::read_plane_run(&document->third_plane, y, rect.left, count, canvas_row);
            floater_drops::combine_depth_row(canvas_row, depths, source, count);
            (void)tile_grid_put_row(&document->third_plane, y, rect.left, count, canvas_row);
        }
        position += step;
        show_progress(position);
    }
}

// The temporary layers a vector floater is drawn into, composited each over
// half the range and freed. The renderer tells the user when it cannot draw.
void composite_rendered_layers(DocumentRecord* document, FloaterRecord* first, FloaterRecord* second,
                               ProgressRange range)
{
    const int32_t middle = range.from + (range.to - range.from) / 2;
    for (FloaterRecord* layer : {first, second}) {
        if (layer != nullptr) {
            composite_floater_into_canvas(document, layer, layer == first ? range.from : middle,
                                          layer == first ? middle : range.to);
            release_floater(layer);
        }
    }
}

bool shape_draws_something(const ShapeRecord& shape)
{
    const bool fill = (shape.flags & kFloaterFillOn) != 0;
    const bool stroke = (shape.flags & kFloaterStrokeOn) != 0 && shape.stroke_width > 0;
    return (fill || stroke) && shape.point_count != 1;
}

void composite_shape(DocumentRecord* document, ShapeRecord* shape, ProgressRange range)
{
    if (!shape_draws_something(*shape))
        return;
    picture_invalidate_rect(document, shape->bounds);
    (void)tile_cache_make_room(int32_t(shape->bounds.bottom - shape->bounds.top) *
                               (shape->bounds.right - shape->bounds.left) * 4);
    FloaterRecord* fill = nullptr;
    FloaterRecord* stroke = nullptr;
    if (render_shape_layers(shape, &fill, &stroke))
        composite_rendered_layers(document, fill, stroke, range);
}

void composite_group(DocumentRecord* document, FloaterRecord* group, ProgressRange range)
{
    int32_t children = 0;
    for (CircularList* node = group->floaters.next; node != &group->floaters; node = node->next)
        ++children;
    const int32_t share = range.share(children);
    int32_t position = range.from;
    for (CircularList* node = group->floaters.next; node != &group->floaters; node = node->next) {
        composite_floater_into_canvas(document, static_cast<FloaterRecord*>(node), position,
                                      position + share);
        position += share;
    }
}

} // namespace

void composite_floater_into_canvas(DocumentRecord* document, FloaterRecord* floater, int32_t progress_from,
                                   int32_t progress_to)
{
    const ProgressRange range{progress_from, progress_to};
    switch (floater->type) {
    case kFloaterGroup:
        composite_group(document, floater, range);
        return;
    case kFloaterShape:
        composite_shape(document, static_cast<ShapeRecord*>(floater), range);
        return;
    case kFloaterText: {
        FloaterRecord* first = nullptr;
        FloaterRecord* second = nullptr;
        if (render_text_layers(floater, &first, &second))
            composite_rendered_layers(document, first, second, range);
        return;
    }
    default:
        composite_rows(document, floater, range);
        return;
    }
}

namespace floater_drops {

int32_t progress_share(int32_t count)
{
    return count > 0 ? OktFixRatio(1, int16_t(std::min<int32_t>(count, 0x7FFF))) : 0;
}

} // namespace floater_drops
