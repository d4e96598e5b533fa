// brush/looks_services.cpp: the stand-ins behind looks_services.h.
#include "brush/looks_services.h"

#include "script/recording.h"
#include "shell/alerts.h"

// Stands in for two subsystems: choosing a library reports failure, and loading a look only
// records state again.
bool open_library_dialog(int16_t, OktFileSpec*)
{
    report_not_available("The brush looks library chooser");
    return false;
}

void load_brush_look_state()
{
    rerecord_current_state();
}
