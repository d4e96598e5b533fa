// shapes/vector/shape_edit_services.h: the shape operations the editing
// commands replay, until the tools and transforms that own them are built:
// the point editing tools (join, compounds, point deletion and insertion,
// scissors, average) and the transforms of selected shapes.
//
// Each says "not available" and changes and records nothing; the queries
// answer false. The owners replace each with the real routine and delete it
// here. User-interface thread only.
#pragma once
#include <cstdint>

#include "toolkit/fixed_point.h"

// ---- the point editing tools

bool join_endpoints();
bool make_compound();
bool release_compound();
// The choices of Average Points: average the horizontal, the vertical positions.
struct AveragePointsAxes {
    bool horizontal = true;
    bool vertical = true;
};
extern AveragePointsAxes average_points_axes;
// Averages the selected points on the chosen axes; true when it did.
bool average_selected_points();
bool cut_shape_at(FixedPoint at);
bool add_point_at(FixedPoint at);
bool delete_point_at(FixedPoint at);

// ---- the transforms of selected shapes

// Duplicates the selected layers with the duplicate transform; true when it did.
bool duplicate_shape();
bool replay_adjust_shape_handles(bool x_apply, bool y_apply, int32_t x_factor, int32_t y_factor,
                                 int32_t anchor_x, int32_t anchor_y);
// The matrix in 2.30 fractions.
bool replay_rotate_shapes(int32_t m0, int32_t m1, int32_t m2, int32_t m3, int32_t anchor_x, int32_t anchor_y);
// The matrix in 16.16.
bool replay_skew_shapes(int32_t m0, int32_t m1, int32_t m2, int32_t m3, int32_t anchor_x, int32_t anchor_y);
