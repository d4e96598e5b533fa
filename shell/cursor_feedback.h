// shell/cursor_feedback.h: what a document window shows while the mouse
// moves over it: the cursor a click would deserve, the info point, the
// chrome's tool tips and the brush outline overlay that can stand for the
// cursor while the brush tool is current.
//
// The cursor comes from the current tool, the modifier keys under the two
// modifier schemes (`alt_picks_color`), the space bar and what lies under
// the mouse; the hit tests are the click handling's own. User-interface
// thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

struct DocumentRecord;
struct OktEventRecord;
struct OktRegion;
struct WindowObject;

// ---- the document window record's cursor callbacks

// The mouse moved over a document window (the event's point window-local).
void document_mouse_moved(WindowObject* object, OktEventRecord* event);
// The cursor-region callback: fills `region` with the front window's content
// area (port less the 15-pixel bars) within its visible region; 0 when that
// is empty, 2 when `under_mouse` is set and `local` lies in the content
// area, else 1. Other windows give 0 and leave `region` alone.
int16_t document_cursor_region(WindowObject* object, OktPoint local, bool under_mouse, OktRegion* region);

// ---- cursors

// Makes the grab cursor current.
void set_grab_cursor();
// The cursor of the brush cursor kind (0 to 8) from the tool-cursor table,
// else the default cursor.
void set_tool_cursor();
// The cursor resource of brush cursor kind 0 to 8 (the general
// preferences' cursor setting); the arrow's, 0, for any other.
int16_t tool_cursor_id(int16_t kind);

// ---- brush outline overlay

// 1 while the outline is drawn in the front window.
extern int16_t brush_cursor_overlay;

// Renders the current dab's preview into the outline pixmap and, when it is
// more than 6 pixels in either direction (dab type 2 excepted), replaces it
// by its outline.
void build_brush_cursor_outline();
// Draws the outline centred on the window point (XOR), erasing the old one;
// with `hide` only erases. False when there is no front window or the
// stroke target is a dry water-colour layer.
bool draw_brush_cursor_overlay(OktPoint point, bool hide);
// XORs the outline away at the remembered point when it is drawn.
void erase_brush_cursor_overlay();
bool brush_cursor_overlay_shown();
// The window was redrawn over the overlay: it is no longer on screen, so the
// next erase must not XOR the fresh pixels.
void forget_brush_cursor_overlay();
// The document's view scale changed: the outline is rebuilt before it is
// drawn again.
void invalidate_tool_cursor_geometry(DocumentRecord* document);
// With the brush tool current, erases its stroke marker and the overlay.
void clear_brush_cursor_if_brush_tool();
