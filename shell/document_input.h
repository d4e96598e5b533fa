// shell/document_input.h: clicks, idle tracking and releases in a document
// window, routed to the current tool, and the hit tests the cursor feedback
// shares with the click handling.
//
// A click decides, from the current tool, the modifier keys, the space bar
// and where it lands, which feature takes it. A feature that tracks the
// mouse sets its own tracking flag; the click then sets the window record's
// `wants_idle` byte (the tracking byte), so that the loop calls
// document_idle on every null event until document_mouse_up clears it. A
// click while the byte is still set is ignored. User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

// The message that refuses a click on a target that cannot be painted.
constexpr int16_t kInputUnpaintableMessage = 606;

struct DocumentRecord;
struct OktEventRecord;
struct WindowObject;

// ---- the document window record's input callbacks

// A click in a document window's content; the event's point is window-local.
void document_mouse_down(WindowObject* object, OktEventRecord* event);
// The release after a click in a document window.
void document_mouse_up(WindowObject* object, OktEventRecord* event);
// One null event while the window's tracking byte is set: runs the idle
// step of the first tracking flag that is set; the sleep in ticks (0).
int16_t document_idle(WindowObject* object, OktEventRecord* event);

// True while colour picking, a brush stroke, a path tool, a pending bucket
// fill or the magic wand tracks the mouse (not the grabber or a clone point
// drag): keys are refused meanwhile.
bool interaction_in_progress();

// ---- hit tests

// Which part of `rect` (image coordinates) the window point `point` lies on,
// with a tolerance of `tolerance` window pixels: 0 outside (or for a
// rectangle without width or height), 1 top-left, 2 top, 3 top-right,
// 4 right, 5 bottom-right, 6 bottom, 7 bottom-left, 8 left, 9 inside.
int16_t rect_handle_hit(const DocumentRecord* document, OktPoint point, const OktRect& rect,
                        int16_t tolerance);

// The perspective grid's part under the event's point (window-local, front
// document): 1 the second point, 2 the first point, 3 the second point's
// vertical line, 4 its horizontal line, 5 the first point's vertical line,
// 6 nothing (also when the grid is off or its overlay hidden).
int16_t perspective_grid_hit(const OktEventRecord* event);

// ---- clone points (source and destination points of the cloning transform)

// Set while a clone source (destination) point follows the mouse.
extern uint8_t clone_source_point_drag;
extern uint8_t clone_destination_point_drag;

// The index of the point nearest the event's point (window-local, front
// document) within 10 window pixels (a later point wins on an equal
// distance), or -1.
int16_t hit_clone_source_point(const OktEventRecord* event);
int16_t hit_clone_destination_point(const OktEventRecord* event);
// Idle step of a point drag: the dragged point follows the mouse.
void drag_clone_source_point();
void drag_clone_destination_point();
// Release of a point drag: the markers show again and the cloning transform
// takes the point's movement.
void end_clone_source_point_drag();
void end_clone_destination_point_drag();
// Draws the clone points' markers in the front document window (XOR).
void draw_clone_point_markers();

// ---- wet layers

// Makes the layer the current variant paints on current: a liquid-ink or a
// water-colour layer for those variants, else the canvas (the layer
// adjuster's floater is left).
void leave_wet_layer_for_variant(DocumentRecord* document);
