// shapes/vector/point_edit_services.cpp: the stand-ins of point_edit_services.h.
#include "shapes/vector/point_edit_services.h"

bool drag_shape_point_or_handle(OktEventRecord*)
{
    return false;
}

void record_full_selection_path() {}
