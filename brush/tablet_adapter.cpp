// brush/tablet_adapter.cpp: PLACEHOLDER: being built.
#include "brush/tablet_adapter.h"

void tablet_init_pressure_curve() {}
void build_pressure_curve(bool) {}
void tablet_read_packet(const OktEventRecord*) {}
bool tablet_data_present()
{
    return false; // PLACEHOLDER
}
bool tablet_get_pen_state(int32_t*, int32_t*, int32_t*, int32_t*, int32_t*, int32_t*, int32_t*)
{
    return false; // PLACEHOLDER
}
void tablet_shutdown() {}
void tablet_reset() {}
void tablet_idle() {}
