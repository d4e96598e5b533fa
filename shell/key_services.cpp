// shell/key_services.cpp: the "nothing there" answers of key_services.h.
#include "shell/key_services.h"

bool shape_tool_for_key()
{
    return false;
}

bool current_tool_shows_shape_points()
{
    return false;
}
