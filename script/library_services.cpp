// script/library_services.cpp: the stand-ins of later subsystems.
#include "script/library_services.h"

#include "shell/alerts.h"

bool choose_library_file(int16_t, OktFileSpec*, uint32_t*)
{
    report_not_available("Choosing a library");
    return false;
}
