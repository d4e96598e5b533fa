// shapes/shapes_services.h: what the rest of the program calls of paths and
// shapes, until the shape subsystem exists.
//
// Nothing can add paths or make shapes yet, so there is nothing to free,
// move or exchange: each call leaves everything as it is; the hit tests
// answer false and rendering fails. User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"
#include "shapes/vector/shape_record.h"
#include "toolkit/fixed_point.h"

struct CircularList;
struct OktEventRecord;
struct UndoShapePointsEntry;

// Exchanges the shape's flags, point count, point handle, bounds and extent
// with the entry's (a resize step's shape-point entry).
void swap_shape_points(UndoShapePointsEntry& entry);

// ---- point walks and shape redraws (no path or shape outline is drawn yet)

// A function applied to one 16.16 point of a path or shape outline.
using ShapePointCallback = void (*)(FixedPoint* point);
// Applies `callback` to every point of a shape or group tree with undo
// entries, then recomputes the bounds; no shape outline is edited yet, so
// nothing changes.
void transform_shape_tree(FloaterRecord* floater, ShapePointCallback callback);
// Scales the paths of a list by the 16.16 factors about `old_centre` and
// moves them to `new_centre`; no path exists yet.
void set_path_callbacks(CircularList* list, FixedPoint old_centre, int32_t x_factor, int32_t y_factor,
                        FixedPoint new_centre);
// The vector-art suite's path-closed state of a shape; there is no
// vector-art suite yet, so nothing changes.
void klwSetPathClosed(ShapeRecord* shape, uint8_t closed);
// The drags of a shape's transform handles (scale, and with the command key
// rotate at a corner or skew at a side); shapes are not transformed yet, so
// the drag changes nothing.
void shape_scale_drag(OktEventRecord* event, int16_t handle);
void shape_rotate_drag(OktEventRecord* event, int16_t handle);
void shape_skew_drag(OktEventRecord* event, int16_t handle);

// ---- shape points and selection paths (not available yet)

// The selection-path notation of a floater, document or list head (a handle
// the caller frees); null: paths are not available yet.
OktHandle selection_path_of(CircularList* item);
// The floater or list head a selection path names; shows alert 551 and
// answers null, as paths are not available yet.
CircularList* parse_selection_path(OktHandle path);
// Records the current item selection as a path (token 218); nothing is
// recorded while paths are not available.
void record_item_selection_path(int16_t flag);
// The reference to one handle (kind 2 or 3) of one point of an outline (a
// handle the caller frees); null: references are not available yet.
OktHandle point_reference_text(ShapeRecord* outline, int16_t index, int16_t kind);
// The outline, point and handle kind a reference names; false (outline
// null, index and kind -1) while references are not available.
bool parse_point_reference(OktHandle text, ShapeRecord** outline, int16_t* index, int16_t* kind);
