// shapes/vector/point_edit_services.cpp: the stand-ins of point_edit_services.h.
#include "shapes/vector/point_edit_services.h"

bool curve_drag_event(OktEventRecord*)
{
    return false;
}

void record_control_point_move(FixedPoint) {}

void record_pen_point(FixedPoint, FixedPoint) {}

void record_delete_back() {}

void record_corner_click(FixedPoint, FixedPoint) {}

void record_control_point_wing_change(ShapeRecord*, int16_t, int16_t, bool, bool, FixedPoint) {}

void record_full_selection_path() {}

int32_t reverse_open_shape_points(ShapeRecord*)
{
    return 0;
}
