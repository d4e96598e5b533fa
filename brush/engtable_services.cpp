// brush/engtable_services.cpp: stand-ins for the parameter sliders' group
// refreshes (nothing to refresh yet), the mixer pad (none), the clone
// transform (none).
#include "brush/engtable_services.h"

#include "brush/engine_table.h"

void refresh_well_values() {}
void refresh_spread_flow_values() {}
void refresh_mouse_values() {}
void refresh_volume_bristle_values() {}
void refresh_impasto_values() {}
void refresh_watercolor_values() {}
void refresh_wet_fringe_values() {}

bool mixer_pick_valid()
{
    return false;
}

uint32_t mixer_color_at(int32_t, int32_t)
{
    return 0;
}

void sample_clone_source(const FixedPoint& in, FixedPoint* out)
{
    *out = in;
}
