// shapes/vector/point_edit_services.cpp: the stand-ins of point_edit_services.h.
#include "shapes/vector/point_edit_services.h"

bool drag_shape_point_or_handle(OktEventRecord*)
{
    return false;
}

bool curve_drag_event(OktEventRecord*)
{
    return false;
}

void record_control_point_move(FixedPoint) {}

void record_full_selection_path() {}

int32_t reverse_open_shape_points(ShapeRecord*)
{
    return 0;
}
