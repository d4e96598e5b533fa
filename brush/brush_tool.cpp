// brush/brush_tool.cpp: PLACEHOLDER: being built.
#include "brush/brush_tool.h"

uint8_t brush_tracking = 0;
uint8_t stroke_playback_mode = 0;
uint8_t record_next_stroke_pending = 0;

bool brush_tool_click(OktEventRecord*)
{
    return false; // PLACEHOLDER
}
void brush_tool_track_mouse() {}
void brush_tool_track_until_release() {}
