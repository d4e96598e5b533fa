// shapes/vector/shape_point_selection.h: the selection of shape points.
//
// The selection lives in the points themselves (kShapePointSelected,
// kShapePointHandlesShown, kShapePointRedraw); the layer selection follows
// it after every gesture, which records "control_point_scan". Every
// operation here writes entries 0 to n - 1 and then refreshes entry n from
// entry 0 (or writes all n + 1), so the closing copy never differs. Clicks,
// the marquee and drags work on the front document and its window; shared
// state is single-instance: user-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"
#include "script/script_registry.h"
#include "shapes/vector/shape_record.h"
#include "toolkit/fixed_point.h"
#include "toolkit/int_rect.h"

struct FloaterRecord;
struct OktEventRecord;

constexpr uint32_t kShapePointMarked = kShapePointSelected | kShapePointHandlesShown;

constexpr int16_t kControlPointScanToken = 255;
constexpr uint16_t kControlPointScanFlags = 0x82;
// The undo label of a drag of points.
constexpr int16_t kMovePointsUndoLabel = 196;

// A drag moves nothing until 30 ticks have passed or the pointer has gone 7 window pixels.
constexpr uint32_t kDragDelayTicks = 30;
constexpr int16_t kDragSlopPixels = 7;
// A rubber band under 3 window pixels both ways selects nothing.
constexpr int32_t kMarqueeMinimumPixels = 3;

// ---- the toggle rules

// Set from Shift at each click: selecting a selected point or handle then deselects it.
extern bool point_toggle_mode;
void toggle_point_selected(ShapePoint& point);
void toggle_handles_shown(ShapePoint& point);
// The toggle mode from Shift; without Shift or `keep` the point selection is
// cleared (and redrawn) first. The redraw marks of every point are cleared.
void set_point_toggle_mode(bool shift, bool keep);

// ---- clicks and drags (the mouse-down event)

// A point-level click of the shape selection tool (and of the drawing tools
// with the command key).
void shape_selection_click(OktEventRecord* event);
// A whole-shape click (the shape selection tool with the command key).
void shape_object_selection_click(OktEventRecord* event);
// Selects or toggles the anchor under the pointer; false when none.
bool click_shape_point(OktEventRecord* event, bool* now_selected);
// A rubber band from the press; what it encloses is selected (whole shapes or points).
void shape_marquee_drag(OktEventRecord* event, bool whole_shapes);
// Moves the selected points with the pointer as one undo step; a drag that
// ends where it began leaves no step and records nothing.
void drag_move_selected_points(OktEventRecord* event);
// Moves the selected points by a 16.16 delta in one go (replay and the
// arrow keys); opens no undo step. True when a document was there.
bool drag_selected_shape_points(FixedPoint delta);

// ---- selection operations (the front document)

void select_all_shape_points();
void deselect_shape_points_and_redraw();
// Every point of the shape, or of every shape under a group, selected with
// its handles hidden; or both marks cleared.
void show_shape_tree_points(FloaterRecord* layer);
void hide_shape_tree_points(FloaterRecord* layer);
void select_shape_points(ShapeRecord* shape);
bool all_shape_points_selected(ShapeRecord* shape);
// Mirrors the point selection into the layer selection and records token 255.
bool sync_layer_selection_from_points();

// ---- hit tests (16.16 picture coordinates)

// The first anchor within the point tolerance, bottom layer first; sets
// last_point_hit.
struct PointRef {
    ShapeRecord* shape = nullptr; // the outline (a shape or a child outline)
    int16_t index = 0;
};
extern PointRef last_point_hit;
bool find_shape_point_at(FloaterRecord* container, FixedPoint point);
// The topmost filled shape that takes hits and holds the point.
ShapeRecord* topmost_filled_shape_at(FloaterRecord* container, FixedPoint point);
// An anchor of the shape near the point, or its outline within the segment tolerance.
bool shape_outline_hit(FixedPoint point, ShapeRecord* shape);
// Some anchor, segment or child outline of the shape lies in the rectangle.
bool shape_meets_rect(ShapeRecord* shape, const IntRect& rect);
// The current tool edits shape points with these modifiers.
bool shape_point_selection_active(uint16_t modifiers);

// ---- marquees over a container's tree

void marquee_select_shapes(FloaterRecord* container, const IntRect& rect);
void marquee_select_points(FloaterRecord* container, const IntRect& rect);

// ---- the point collection

constexpr int kPointCollectionSlots = 4;
struct PointCollection {
    int16_t count = 0; // goes on to 5 past the four slots
    PointRef slots[kPointCollectionSlots];
};
extern PointCollection point_collection;
// Adds the selected points of the container's tree to point_collection (the
// caller sets its count to 0 first).
void collect_selected_points(FloaterRecord* container);
bool has_several_selected_points();

// ---- redraw and the drag machinery

// The 16.16 area (outlines, anchors and handles) of the shapes of the tree
// that have a point with a flag of `mask`; empty when none.
IntRect area_of_shapes_with(FloaterRecord* container, uint32_t mask);
// That area, grown by 4 pixels, redrawn in the front document's picture.
void invalidate_shapes_with(FloaterRecord* container, uint32_t mask);
// Marks the shape for render and redraws its area, anchors and handles included.
void invalidate_shape(ShapeRecord* shape);
void mark_redraw_segments(FloaterRecord* container);
void draw_marked_segments(FloaterRecord* container);
bool refresh_marked_shape_bounds(FloaterRecord* container, int depth);
// Selected anchors and their first handles move by the delta, as do the
// second handles arriving at selected anchors.
void offset_selected_points(FloaterRecord* container, FixedPoint delta);

// ---- "control_point_scan"

uint8_t control_point_scan_command(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                                   int16_t keyword_flag);
