// shapes/vector/point_edit_services.cpp: the stand-ins of point_edit_services.h.
#include "shapes/vector/point_edit_services.h"

int32_t reverse_open_shape_points(ShapeRecord*)
{
    return 0;
}

void record_full_selection_path() {}
