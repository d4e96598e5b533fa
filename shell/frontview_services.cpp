// shell/frontview_services.cpp: the stand-ins behind frontview_services.h.
#include "shell/frontview_services.h"

#include "shell/input_services.h"

#include "platform/okt_fixmath.h"

// Answers false to both queries, whatever window is passed, so callers take their ordinary path.
bool document_window_maximised(OktWindowRecord*)
{
    return false;
}

bool thumbnail_render_busy()
{
    return false;
}
