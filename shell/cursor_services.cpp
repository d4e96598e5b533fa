// shell/cursor_services.cpp: the "nothing there" answers of cursor_services.h.
#include "shell/cursor_services.h"

bool transform_handle_at(OktPoint, int16_t* handle)
{
    if (handle != nullptr)
        *handle = -1;
    return false;
}

int16_t hit_test_path_handle(const OktEventRecord*)
{
    return -1;
}

bool watercolor_layer_is_wet(const FloaterRecord*)
{
    return false;
}

bool brush_creator_handler_mouse_moved(BLEventHandler*, OktEventRecord*)
{
    return false;
}
