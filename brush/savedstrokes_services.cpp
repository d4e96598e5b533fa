// brush/savedstrokes_services.cpp: the stand-in behind savedstrokes_services.h.
#include "brush/savedstrokes_services.h"

#include "shell/app_startup.h"

int16_t get_look_library_file()
{
    return prefs_file_refnum;
}
