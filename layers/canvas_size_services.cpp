/*
 * Answers the trim and canvas-size calls with an alert naming the operation, then returns false.
 */
#include "layers/canvas_size_services.h"

#include "shell/alerts.h"

bool trim_floater_tree(FloaterRecord*)
{
    report_not_available("Trim Layer");
    return false;
}

bool change_canvas_size(bool, int16_t, int16_t, int16_t, int16_t)
{
    report_not_available("Canvas Size");
    return false;
}
