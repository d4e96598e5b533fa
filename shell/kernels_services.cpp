// shell/kernels_services.cpp: stand-ins for shell parts not built yet.
#include "shell/kernels_services.h"

void set_grab_cursor() {}
