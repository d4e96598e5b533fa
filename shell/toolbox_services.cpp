// shell/toolbox_services.cpp: stand-ins for what switching tools asks of
// subsystems not built yet (see the header).
#include "shell/toolbox_services.h"

#include "shell/alerts.h"

void select_path_tool_group() {}
void select_normal_tool_group() {}
void show_path_outlines_on() {}

void text_tool_selected() {}
void text_tool_deselected() {}

void selection_tool_reset()
{
    report_not_available("Resetting the selection tools");
}
