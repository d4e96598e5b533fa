// layers/floater_picking.h: what the layer adjuster, the layers list, undo and
// scripts share on the selected floaters: picking the floater under a point,
// selecting floaters, moving them by an offset or by the move delta,
// duplicating them in place, selecting one by name, the adjuster's context
// menu, and publishing the selected floaters' bounds; with the script
// commands float_move_delta / float_move and floating_duplicate_selection.
// User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_menus.h"
#include "platform/okt_types.h"
#include "script/script_registry.h"

struct DocumentRecord;
struct FloaterRecord;
struct OktEventRecord;

constexpr int16_t kTokenFloatMove = 32;                  // delta form 12 bytes, rectangle form 16
constexpr int16_t kTokenFloatingDuplicateSelection = 96; // bare
constexpr int16_t kFloatMoveDeltaLength = 12;
constexpr int16_t kFloatMoveRectLength = 16;
// Undo labels: a move, a duplication.
constexpr int16_t kUndoLabelFloatMove = 32;
constexpr int16_t kUndoLabelDuplicate = 96;
// String list 400 item ending the adjuster's floater menu (the canvas).
constexpr int16_t kStringListAdjusterMenu = 400;
constexpr int16_t kStringAdjusterCanvasItem = 123;

// The move delta applied by move_floater_by_delta and noted by
// note_floater_move.
struct FloaterMoveDelta {
    int16_t dx = 0, dy = 0;
};
extern FloaterMoveDelta g_floater_move_delta;

// The unions published by publish_selected_floaters_bounds and the layer
// adjuster: the selected floaters' bounds (picture) and window rectangles.
extern OktRect g_selected_floaters_bounds;
extern OktRect g_selected_floaters_window_rect;

// The floater the adjuster picks at the event's point (global), or null;
// *text_hit is 1 when a text floater was hit on its handles.
FloaterRecord* floater_under_point(const OktEventRecord* event, DocumentRecord* document, uint8_t* text_hit);
// Makes a floater selected and current (with `extend`, a selected one is
// deselected instead); `adjuster_tool` refreshes the adjuster's controls,
// `record` records the item selection.
void select_floater(DocumentRecord* document, FloaterRecord* floater, int16_t adjuster_tool, int16_t extend,
                    int16_t record);
// Clears every selected byte under the container (groups and image
// containers recursively), telling the plug-in floaters.
void deselect_all_floaters_notify(FloaterRecord* container);
// True when a floater under the container is selected.
bool any_floater_selected(FloaterRecord* container);

// Moves a floater (children, points, transform origin with it) by (dx, dy).
// False, nothing moved, when the move would take a coordinate out of 16 bits.
bool offset_floater(FloaterRecord* floater, int16_t dx, int16_t dy);
// Moves a floater by the move delta, telling the plug-in floaters above it.
void move_floater_by_delta(FloaterRecord* floater);
// Notes the move delta of a floater in the open object undo step.
void note_floater_move(FloaterRecord* floater);
// Recomputes the bounds of the group that holds the floater at top level.
void update_parent_group_bounds(FloaterRecord* floater);

// The floating_duplicate_selection command: each selected floater copied
// right after itself, in one undo step; only the copies stay selected.
void duplicate_selected_floaters();
// One floater's copy linked after it and selected; false when it failed.
bool duplicate_floater_in_place(FloaterRecord* floater);

// The window rectangle covering the floater, grown for its handles.
void get_floater_visual_bounds(DocumentRecord* document, FloaterRecord* floater, OktRect* out);
// Publishes the union of the selected floaters' bounds to the info display
// ((0, 0) without a current floater); `flag` is passed through.
void publish_selected_floaters_bounds(bool flag);
// Invalidates the front window's selection window rectangle grown by 2.
void invalidate_selection_window_rect();

// The front document's first pickable non-group floater of that counted name.
FloaterRecord* select_floater_by_name(const uint8_t* name);
// Appends one item per floater under the event's point, then the canvas
// item, and inserts the menu as a submenu; returns the menu.
OktMenuHandle list_floaters_under_point(const OktEventRecord* event, OktMenuHandle menu, int16_t first_item);
// Makes the canvas current (recorded) and hides the shape points; menus
// recomputed with `refresh_menus`.
void exit_layer_adjuster(DocumentRecord* document, bool refresh_menus);

// Token 32 in its delta form; token 96.
void record_float_move_delta(int16_t dx, int16_t dy);
void record_floating_duplicate_selection();

uint8_t script_cmd_float_move(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                              int16_t flag);
uint8_t script_cmd_floating_duplicate_selection(ScriptOp op, Session* session, ScriptToken* header,
                                                ScriptContext context, int16_t flag);
