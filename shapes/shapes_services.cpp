#include "shapes/shapes_services.h"

#include <algorithm>
#include <new>
#include <utility>

#include "layers/shape_floater.h"
#include "platform/okt_memory.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "raster/undo/undo_record.h"
#include "raster/view_mapping.h"
#include "shell/alerts.h"
#include "shell/front_document.h"

namespace {

// Message of string list 1: a selection path that names nothing.
constexpr int16_t kAlertBadSelectionPath = 551;

} // namespace

void free_path_list(CircularList*) {}

void copy_path_list(CircularList*, const CircularList*) {}

CircularList* duplicate_path(const CircularList*)
{
    return nullptr;
}

void copy_annotations(FloaterRecord*, const FloaterRecord*) {}

ShapeFloaterRecord* duplicate_shape_record(const ShapeFloaterRecord*)
{
    return nullptr;
}

void apply_path_transforms(CircularList*, FixedPoint) {}

OktHandle write_path_list_resource(CircularList*, uint32_t)
{
    return nullptr;
}

bool read_path_library_item(CircularList*, OktHandle)
{
    return false;
}

void compute_shape_bounds(ShapeFloaterRecord* shape)
{
    // Stroke width, joins and caps are not drawn yet: the bounds are those of
    // the outline's anchors and control points (which hold its curves).
    if (shape == nullptr || shape->point_count <= 0 ||
        OktGetHandleSize(shape->points) < (int32_t(shape->point_count) + 1) * kShapePointBytes)
        return;
    const ShapePoint* points = shape_points(shape);
    int32_t min_x = points[0].anchor.x, max_x = min_x, min_y = points[0].anchor.y, max_y = min_y;
    for (int16_t i = 0; i < shape->point_count; ++i)
        for (const FixedPoint& p : {points[i].anchor, points[i].first_control, points[i].second_control}) {
            min_x = std::min(min_x, p.x);
            max_x = std::max(max_x, p.x);
            min_y = std::min(min_y, p.y);
            max_y = std::max(max_y, p.y);
        }
    shape->extent = IntRect{min_x, min_y, max_x, max_y};
    auto floor_pixel = [](int32_t v) { return int16_t(std::clamp<int32_t>(v >> 16, -32767, 32767)); };
    auto ceil_pixel = [](int32_t v) {
        return int16_t(std::clamp<int64_t>((int64_t(v) + 0xFFFF) >> 16, -32767, 32767));
    };
    shape->bounds = OktRect{floor_pixel(min_y), floor_pixel(min_x), ceil_pixel(max_y), ceil_pixel(max_x)};
    shape->h = shape->bounds.left;
    shape->v = shape->bounds.top;
}

void swap_shape_points(UndoShapePointsEntry& entry)
{
    auto* shape = static_cast<ShapeFloaterRecord*>(entry.shape);
    if (shape == nullptr)
        return;
    std::swap(shape->flags, entry.flags);
    std::swap(shape->point_count, entry.point_count);
    std::swap(shape->points, entry.points);
    std::swap(shape->bounds, entry.bounds);
    std::swap(shape->extent, entry.extent);
    shape->h = shape->bounds.left;
    shape->v = shape->bounds.top;
}

bool shape_hit_fill(FixedPoint, const ShapeFloaterRecord*)
{
    return false;
}

bool shape_hit_stroke(FixedPoint, const ShapeFloaterRecord*)
{
    return false;
}

bool path_list_has_attached_selection(const CircularList*)
{
    return false;
}

bool shape_render_cached_layers(ShapeFloaterRecord*, FloaterRecord** fill_layer, FloaterRecord** stroke_layer)
{
    *fill_layer = nullptr;
    *stroke_layer = nullptr;
    return false;
}

void composite_shape_row(ShapeFloaterRecord*, const OktRect*, int16_t, uint32_t*, int16_t, int16_t,
                         const OktRect*, int16_t, int16_t, uint8_t)
{
}

void show_shape_tree_points(FloaterRecord*) {}

void hide_shape_tree_points(FloaterRecord*) {}

OktHandle selection_path_of(CircularList*)
{
    return nullptr;
}

CircularList* parse_selection_path(OktHandle)
{
    alert_message(kAlertBadSelectionPath);
    return nullptr;
}

void record_item_selection_path(int16_t) {}
bool render_shape_layers(ShapeFloaterRecord*, FloaterRecord** fill_layer, FloaterRecord** stroke_layer)
{
    *fill_layer = nullptr;
    *stroke_layer = nullptr;
    report_not_available("Dropping shapes");
    return false;
}

bool rasterize_shape(ShapeFloaterRecord*)
{
    report_not_available("Converting shapes to layers");
    return false;
}

CircularList* find_path_at_point(const FixedPoint*, CircularList*)
{
    return nullptr;
}

void transform_shape_tree(FloaterRecord*, ShapePointCallback) {}

void walk_path_points(CircularList*, ShapePointCallback) {}

void set_path_callbacks(CircularList*, FixedPoint, int32_t, int32_t, FixedPoint) {}

void klwSetPathClosed(ShapeFloaterRecord*, uint8_t) {}

void set_shape_tree_orientation(ShapeFloaterRecord*, int16_t) {}

uint32_t default_shape_fill_color()
{
    return default_shape_template.fill_color;
}

uint32_t default_shape_stroke_color()
{
    return default_shape_template.stroke_color;
}

void invalidate_shape(ShapeFloaterRecord* shape)
{
    DocumentRecord* document = front_document();
    if (shape == nullptr || document == nullptr || document->window == nullptr)
        return;
    OktRect area = picture_rect_to_window_rect(*document, shape->bounds);
    OktPort* saved = nullptr;
    OktGetPort(&saved);
    OktSetPort(document->window);
    OktInvalRect(&area);
    OktSetPort(saved);
}

void shape_scale_drag(OktEventRecord*, int16_t) {}

void shape_rotate_drag(OktEventRecord*, int16_t) {}

void shape_skew_drag(OktEventRecord*, int16_t) {}
