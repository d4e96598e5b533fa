/*
 * Holds the undo snapshot switch and answers tracking queries with defaults.
 */
#include "plugins/host/brushsvc_services.h"

uint8_t stroke_undo_snapshot = 0;

void get_brush_tracking(BrushTracking* record)
{
    if (record != nullptr)
        *record = BrushTracking{};
}
