// script/state_groups.h: the fixed groups of states whose controls are
// enabled together, and the refresh of the info palette's rectangle read-outs.
// User-interface thread only.
#pragma once
#include "platform/okt_types.h"

// The rake controls: "Rake Brush Scale" to "Rake Turn Amount".
void enable_bristle_controls(bool enable, bool draw_now);
// The wet-media controls, from "Brush Wetness" to "Diffuse Accurate".
void enable_watercolor_controls(bool enable, bool draw_now);
// "Bristle Clumpiness", "Bristle Hair Scale", "Bristle Scale Size", "Bristle Thickness".
void enable_bristle_shape_controls(bool enable, bool draw_now);
// The clone controls; "4-Point Tiling" last, and enabled only while the clone
// type is four-point cloning (4).
void enable_clone_controls(bool enable, bool draw_now);
// The layer attribute controls.
void enable_layer_controls(bool enable, bool draw_now);

// While a shape tool (2, 11 or 12) is current: stores the rectangle for the
// info palette and redraws its position, size, top-left and bottom-right
// read-outs; for any other tool nothing happens.
void info_show_rect_shape_tools(OktPoint top_left, OktPoint bottom_right, bool draw_now);
// The same for the selection and crop tools 3, 4, 7 and 8.
void info_show_rect_selection_tools(OktPoint top_left, OktPoint bottom_right, bool draw_now);
// The same for tool 8 alone.
void info_show_rect_tool8(OktPoint top_left, OktPoint bottom_right, bool draw_now);
