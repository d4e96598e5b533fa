// shell/input_services.h: the features a click in a document window reaches
// that are not built yet, each under the name its feature will give it.
//
// Every entry stands in for its feature until that feature exists and does
// nothing observable: no tool starts a tracking operation (the starters
// answer false), no rulers, brush creator or path is there, and the
// queries answer "nothing there". A press with a tool whose feature is not
// built (the selection, crop, path, shape, text and paint bucket
// starters) is told "not available", naming the tool, instead. The
// tracking flags are the features' own and stay clear until a feature sets
// them. The few records here (the perspective grid, the preference byte that
// chooses the modifier scheme) hold what those features will keep. The
// owners replace each entry with the real routine and delete it here.
// User-interface thread only.
#pragma once
#include <cstdint>

#include "brush/build_state.h"
#include "platform/okt_types.h"

class BLEventHandler;
struct DocumentRecord;
struct OktEventRecord;

// ---- Preferences

// The general preference that chooses the modifier scheme of the canvas
// tools: set, option picks the colour and the cmd combinations reach the
// layer adjuster; clear, cmd picks the colour. (A byte of the general
// preferences once its place there is settled.)
extern uint8_t alt_picks_color;

// ---- Brush creator

// The brush creator's handler takes a click in its canvas first: true when
// it took it.
bool brush_creator_handler_click(BLEventHandler* handler, OktEventRecord* event);
// The handler gets the release first.
void brush_creator_handler_mouse_up(BLEventHandler* handler, OktEventRecord* event);
// True when the brush creator's tracker of recent variants exists.
bool brush_creator_tracker_exists();
// Adds the current variant to the tracker's list of recent variants.
void track_current_variant();

// ---- The perspective grid

// The perspective grid's points as its tool edits them, in image
// coordinates.
struct PerspectiveGridPoints {
    uint8_t enabled = 0;           // the perspective grid is on
    uint8_t overlay_shown = 0;     // its overlay is drawn
    uint8_t second_point_used = 0; // the second point takes part
    OktPoint first_point{};
    OktPoint second_point{};
};
PerspectiveGridPoints& perspective_grid_points();
// Redraws the front document's view after the grid changed.
void redraw_perspective_grid();

// ---- Brushes

// brush_tool_click and its tracking: brush/brush_tool.h; brush_target_unpaintable:
// brush/stroke_driver.h; brush_build_if_stale and track_brush_resize:
// brush/build_state.h.

// ---- Paths, shapes and text

extern uint8_t path_tool_tracking;
void path_tool_mouse_down(OktEventRecord* event, int16_t mode);
void path_tool_update_cursor();
void path_tool_idle();
// True when a path lies under the click.
bool hit_test_paths(OktEventRecord* event);
void shape_marquee_tool_event(OktEventRecord* event);
void text_or_shape_tool_event_1(OktEventRecord* event);
void text_or_shape_tool_event_2(OktEventRecord* event);
void text_tool_mouse_down(OktEventRecord* event);

// ---- View navigation, until its header (shell/view_navigation.h) is merged
