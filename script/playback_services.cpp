// script/playback_services.cpp: the "not available" answers of
// playback_services.h.
#include "script/playback_services.h"

void set_menu_bar_enabled(bool) {}
