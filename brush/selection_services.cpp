// brush/selection_services.cpp: the stand-ins of collaboration and
// the library item dialog.
#include "brush/selection_services.h"

#include "shell/alerts.h"

bool collaboration_active()
{
    return false;
}

bool library_item_name_dialog(int16_t, const uint8_t*, int16_t)
{
    report_not_available("The missing library item dialog");
    return false;
}
