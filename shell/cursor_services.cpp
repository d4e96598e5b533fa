// shell/cursor_services.cpp: the "nothing there" answers of cursor_services.h.
#include "shell/cursor_services.h"

int16_t hit_test_path_handle(const OktEventRecord*)
{
    return -1;
}

bool brush_creator_handler_mouse_moved(BLEventHandler*, OktEventRecord*)
{
    return false;
}
