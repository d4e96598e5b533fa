// brush/brush_tool.h: the brush tool's side of painting: a click in a
// document window, the tracking of the pen while the button is down, the
// release, the straight-line drawing style, and the commands and script
// tokens that record a stroke and replay it. User-interface thread only.
#pragma once
#include <cstdint>

#include "script/script_registry.h"

struct OktEventRecord;

// Set while the brush tool tracks the pen: the document window's idle and
// mouse-up callbacks then call the tracking below.
extern uint8_t brush_tracking;
// While on, a click replays the recorded stroke instead of painting.
extern uint8_t stroke_playback_mode;
// Armed: the next stroke fills recorded_stroke.
extern uint8_t record_next_stroke_pending;

// Starts a stroke, a replay or a straight-line point; true when the stroke
// tracks the mouse.
bool brush_tool_click(OktEventRecord* event);
void brush_tool_track_mouse();
void brush_tool_track_until_release();
