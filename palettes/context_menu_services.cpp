// palettes/context_menu_services.cpp: the context menus' calls into features
// not built yet: the queries find nothing, the actions say "not available".
#include "palettes/context_menu_services.h"

#include "shell/alerts.h"

bool convert_to_selection(bool test_only)
{
    if (!test_only)
        report_not_available("Making a selection from shapes");
    return false;
}

void delete_control_points(bool)
{
    report_not_available("Deleting shape points");
}
