// shapes/vector/point_drags.h: the drags that reshape one point of a shape:
// an unselected anchor or a shown handle dragged with the shape selection
// tool, and the convert-point tool (tool 18), which pulls symmetric handles
// out of an anchor, retracts them, or turns a point between smooth and
// corner through one of its handles.
//
// Each drag is one undo step and ends by recording one command
// ("control_point_move", "control_point_wing_change", "corner_click").
// Snapping and the drag loop are the pen tool's (pen_tool.h). Front
// document and its window; user-interface thread only.
#pragma once
#include <cstdint>

#include "shapes/vector/shape_record.h"
#include "toolkit/fixed_point.h"

struct OktEventRecord;

constexpr int16_t kConvertPointTool = 18;

// Undo labels.
constexpr int16_t kLabelPointDragged = 191;
constexpr int16_t kLabelConvertPoint = 194;

// The convert-point tool's dead zone, in window pixels on each axis (strict).
constexpr int32_t kConvertDeadZonePixels = 3;

// The shape selection tool's press: drags the anchor (unselected, without
// Shift) or shown handle under it; with the control modifier a handle's
// point turns between smooth and corner first, and without Shift the
// opposite handle keeps its length (with Shift it mirrors exactly). False
// when the press is left to the selection tool.
bool drag_shape_point_or_handle(OktEventRecord* event);
// A press of tool 18: with the command key the shape selection click, else
// convert_point_click with the pressed point.
void convert_point_tool_event(OktEventRecord* event);
// The convert-point press from `start` (pressed) to `end` (released). With
// an event both come from the mouse and the drag is tracked; without one
// (the replay of "corner_click") one step to `end` is applied. False when
// no anchor or handle lies under the press.
bool convert_point_click(OktEventRecord* event, FixedPoint start, FixedPoint end);

// ---- the handle drag, step by step (also the replay of "control_point_wing_change")

// Marks the handle (kind 2: point `index`'s first handle, 3: its second)
// of the outline for the drag: its owner selected with both handles shown,
// and with `corner` the owner's corner bit turned over.
void mark_handle_drag(ShapeRecord* outline, int16_t index, int16_t kind, bool corner);
// Moves the handle to `position`; when its owner is smooth the opposite
// handle follows: with `preserve` it keeps its length pointing away,
// otherwise it mirrors `position` exactly. Answers the handle's displacement.
FixedPoint move_shape_handle(ShapeRecord* outline, int16_t index, int16_t kind, bool preserve,
                             FixedPoint position);
// After the drag of a second handle arriving at the last point of an open
// outline: that point's own first handle mirrors it.
void finish_handle_drag(ShapeRecord* outline, int16_t index, int16_t kind);
