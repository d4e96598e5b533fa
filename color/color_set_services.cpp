// color/color_set_services.cpp: stand-ins for the colour set palette (see
// the header): no window or list control exists yet.
#include "color/color_set_services.h"

void rebuild_color_set_list() {}
void update_color_set_lock_enabling() {}
void reset_color_set_scroll() {}
