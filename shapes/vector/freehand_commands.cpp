// shapes/vector/freehand_commands.cpp: "Close Selection" and the keys that
// step the one selected anchor along its outline (freehand_curve.h).
#include "layers/shape_floater.h"
#include "script/command_dispatch.h"
#include "shapes/vector/freehand_curve.h"
#include "shapes/vector/shape_point_selection.h"
#include "shell/front_document.h"
#include "shell/menu_state.h"

namespace {

// Moves the selection of the one selected anchor to the index `to` gives
// from its own index and the outline's point count.
template <class To> bool step_selected_point(To to)
{
    // The reference is filled in only when exactly one anchor is selected, and success also means
    // the outline has at least one point, so n - 1 below is a valid index.
    PointRef ref;
    if (!sole_selected_anchor(front_document(), &ref))
        return false;
    ShapePoint* points = shape_points(ref.shape);
    const int32_t n = ref.shape->point_count;
    const int32_t target = to(int32_t(ref.index), n);
    // Clearing comes before setting: at either end of the outline the target can be the same
    // point, which must come out still selected.
    points[ref.index].flags &= ~kShapePointSelected;
    points[target].flags |= kShapePointSelected;
    // The entry after the last point is a copy of point 0, flags included, so it is renewed in
    // case point 0 was selected or deselected.
    points[n] = points[0];
    invalidate_shape(ref.shape);
    update_menus();
    return true;
}

} // namespace

bool select_first_shape_point()
{
    return step_selected_point([](int32_t, int32_t) { return 0; });
}

bool select_last_shape_point()
{
    return step_selected_point([](int32_t, int32_t n) { return n - 1; });
}

bool select_next_shape_point()
{
    // With n = 5, index 3 gives 4 and index 4 stays 4; the step does not wrap round.
    return step_selected_point([](int32_t i, int32_t n) { return i + 1 < n ? i + 1 : n - 1; });
}

bool select_previous_shape_point()
{
    return step_selected_point([](int32_t i, int32_t) { return i > 0 ? i - 1 : 0; });
}

void bind_freehand_commands()
{
    // close_selection() gives no result, so this routine reports true even with nothing to close;
    // the steps below pass on their own result.
    bind_command_routine("close_selection", [](const CommandCall&) {
        close_selection();
        return true;
    });
    bind_command_routine("select_first_shape_point",
                         [](const CommandCall&) { return select_first_shape_point(); });
    bind_command_routine("select_last_shape_point",
                         [](const CommandCall&) { return select_last_shape_point(); });
    bind_command_routine("select_next_shape_point",
                         [](const CommandCall&) { return select_next_shape_point(); });
    bind_command_routine("select_previous_shape_point",
                         [](const CommandCall&) { return select_previous_shape_point(); });
}
