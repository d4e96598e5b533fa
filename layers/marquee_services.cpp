/*
 * Reports document windows as outside full-screen mode, without consulting any state.
 */
#include "layers/marquee_services.h"

bool document_window_full_screen()
{
    return false;
}
