// shell/navigation_services.cpp: stand-ins until their owners build them.
#include "shell/navigation_services.h"

#include "raster/picture.h"
#include "shell/alerts.h"
#include "shell/view_navigation.h"
#include "toolkit/fixed_point.h"

bool key_picture_present()
{
    return false;
}

void refresh_color_controls(int16_t, int16_t) {}
