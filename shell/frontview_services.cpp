// shell/frontview_services.cpp: the stand-ins behind frontview_services.h.
#include "shell/frontview_services.h"

#include "shell/input_services.h"

#include "platform/okt_fixmath.h"

bool document_window_maximised(OktWindowRecord*)
{
    return false;
}

bool scrap_has_text()
{
    return false;
}
FloaterRecord* copied_floater()
{
    return nullptr;
}
bool thumbnail_render_busy()
{
    return false;
}
