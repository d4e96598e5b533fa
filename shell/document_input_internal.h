// shell/document_input_internal.h: what the files of the document-window
// input share.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

struct DocumentRecord;
struct OktWindowRecord;
struct ToolClickState;
struct OktEventRecord;
struct WindowObject;

// The stroke checks before a brush stroke, in order: 0 when the stroke may
// start, else what refused it: the alert (3, 30, 130, 136, 218, 219) or the
// message of string list 1 (301, 606, 625, 627, 641, 643) that was shown.
// Creating the water-colour or liquid-ink layer a wet brush needs is part
// of passing.
int16_t run_stroke_checks(DocumentRecord* document);

// A click that works on the clone source (or destination) points: drags the
// point within 10 pixels, else sets a new one. Sets the tracking byte.
void clone_points_click(WindowObject* object, OktEventRecord* event, bool source);

// Tool 24: while the button is held the grid part under the click follows
// the mouse.
void perspective_grid_drag(OktEventRecord* event);
// Stores `image_point` into the grid as part `part` (1 to 5) asks.
void perspective_grid_store(int16_t part, OktPoint image_point);

// The front document window's tracking byte.
void set_tracking_byte(WindowObject* object, bool on);

// The window's image area: its port rectangle less the scroll bars and the
// chrome margins (not in full-screen mode), less the ruler bands.
OktRect document_image_area(const OktWindowRecord* window, const DocumentRecord& document);
// The tool rules' view of a click or a move with `modifiers` (masked) in the
// document.
ToolClickState tool_click_state(const DocumentRecord& document, uint16_t modifiers);
