// shapes/vector/shape_edit_services.cpp: the stand-ins of shape_edit_services.h.
#include "shapes/vector/shape_edit_services.h"

#include "shell/alerts.h"

// Answers each shape operation by reporting its feature as not available and returning false, so
// the replay functions of the command table record nothing for it. The shared axes choice is set
// by the replay of average_points before it calls average_selected_points.
AveragePointsAxes average_points_axes;

namespace {

// The constant false lets each operation report and refuse in one return statement; callers read
// it as nothing done.
bool not_available(const char* feature)
{
    report_not_available(feature);
    return false;
}

} // namespace

bool join_endpoints()
{
    return not_available("Joining end points");
}

bool make_compound()
{
    return not_available("Making compound shapes");
}

bool release_compound()
{
    return not_available("Releasing compound shapes");
}

bool average_selected_points()
{
    return not_available("Averaging points");
}

bool cut_shape_at(FixedPoint)
{
    return not_available("The scissors tool");
}

bool add_point_at(FixedPoint)
{
    return not_available("Adding points");
}

bool delete_point_at(FixedPoint)
{
    return not_available("Deleting points");
}

bool duplicate_shape()
{
    return not_available("Duplicating shapes");
}

bool replay_adjust_shape_handles(bool, bool, int32_t, int32_t, int32_t, int32_t)
{
    return not_available("Scaling shapes");
}

bool replay_rotate_shapes(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t)
{
    return not_available("Rotating shapes");
}

bool replay_skew_shapes(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t)
{
    return not_available("Skewing shapes");
}
