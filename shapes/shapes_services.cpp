/*
 * Exchanging a shape's outline with an undo entry is the one operation here that alters a shape.
 * The selection-path and point-reference calls answer null or false, with parsing a path also
 * raising an alert, and the remaining calls have empty bodies, so callers can invoke them at any
 * time without effect.
 */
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

void swap_shape_points(UndoShapePointsEntry& entry)
{
    auto* shape = static_cast<ShapeRecord*>(entry.shape);
    if (shape == nullptr)
        return;
    std::swap(shape->flags, entry.flags);
    std::swap(shape->point_count, entry.point_count);
    // The handles trade places without a copy, so the entry then holds the replaced outline and a
    // second call with the same entry puts it back.
    std::swap(shape->points, entry.points);
    std::swap(shape->bounds, entry.bounds);
    std::swap(shape->extent, entry.extent);
    // The origin is not kept in the entry; it is derived from the bounds, so this has to follow
    // their swap.
    shape->h = shape->bounds.left;
    shape->v = shape->bounds.top;
}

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

OktHandle point_reference_text(ShapeRecord*, int16_t, int16_t)
{
    return nullptr;
}

bool parse_point_reference(OktHandle, ShapeRecord** outline, int16_t* index, int16_t* kind)
{
    *outline = nullptr;
    *index = -1;
    *kind = -1;
    return false;
}
void transform_shape_tree(FloaterRecord*, ShapePointCallback) {}

void set_path_callbacks(CircularList*, FixedPoint, int32_t, int32_t, FixedPoint) {}

void klwSetPathClosed(ShapeRecord*, uint8_t) {}

void shape_scale_drag(OktEventRecord*, int16_t) {}

void shape_rotate_drag(OktEventRecord*, int16_t) {}

void shape_skew_drag(OktEventRecord*, int16_t) {}
