// shapes/vector/shape_commands.cpp: the command-table routines of the shape
// and selection-path commands.
#include <cstdio>

#include "script/command_dispatch.h"
#include "shapes/paths/path_widen.h"
#include "shapes/vector/shape_render.h"

namespace {

bool make_selection_routine(const CommandCall&)
{
    return make_selection();
}

// "Widen Selection" (0), "Contract Selection" (1), "Border Selection" (2):
// the operation is the row's fixed argument (plain rows pass no value).
bool resize_border_routine(const CommandCall& call)
{
    int operation = -1;
    if (call.row.arguments == nullptr || std::sscanf(call.row.arguments, "%d", &operation) != 1 ||
        operation < kOutlineWiden || operation > kOutlineBorder)
        return false;
    resize_selection_border(static_cast<OutlineOperation>(operation));
    return true;
}

bool smooth_selection_routine(const CommandCall&)
{
    smooth_selection();
    return true;
}

} // namespace

void bind_shape_commands()
{
    bind_command_routine("make_selection", make_selection_routine);
    bind_command_routine("resize_selection_border", resize_border_routine);
    bind_command_routine("smooth_selection", smooth_selection_routine);
}
