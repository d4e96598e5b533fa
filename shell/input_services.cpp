// shell/input_services.cpp: the features a document-window click reaches,
// until they exist: nothing starts, nothing is there, and a click the user
// means for one of them is told that it is not available.
#include "shell/input_services.h"

#include <cstdio>

#include "raster/picture.h"
#include "shell/alerts.h"
#include "shell/toolbox.h"
#include "shell/toolbox_internal.h"

namespace {

// A press with a tool whose feature is not built yet: the user is told which.
void tool_not_available()
{
    char feature[64];
    std::snprintf(feature, sizeof feature, "The %s tool", tool_name(current_tool));
    report_not_available(feature);
}

} // namespace

uint8_t alt_picks_color = 1;

bool brush_creator_handler_click(BLEventHandler*, OktEventRecord*)
{
    return false;
}
void brush_creator_handler_mouse_up(BLEventHandler*, OktEventRecord*) {}
bool brush_creator_tracker_exists()
{
    return false;
}
void track_current_variant() {}

PerspectiveGridPoints& perspective_grid_points()
{
    static PerspectiveGridPoints grid;
    return grid;
}
void redraw_perspective_grid() {}

uint8_t path_tool_tracking = 0;
void path_tool_mouse_down(OktEventRecord*, int16_t)
{
    tool_not_available();
}
void path_tool_update_cursor() {}
void path_tool_idle() {}
bool hit_test_paths(OktEventRecord*)
{
    return false;
}
void shape_marquee_tool_event(OktEventRecord*)
{
    tool_not_available();
}
void text_or_shape_tool_event_1(OktEventRecord*)
{
    tool_not_available();
}
void text_or_shape_tool_event_2(OktEventRecord*)
{
    tool_not_available();
}
void text_tool_mouse_down(OktEventRecord*)
{
    tool_not_available();
}
