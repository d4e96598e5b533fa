// brush/engtable_services.cpp: stand-ins for the mixer pad (none) and the
// clone transform (none).
#include "brush/engtable_services.h"

#include "brush/engine_table.h"

bool mixer_pick_valid()
{
    return false;
}

uint32_t mixer_color_at(int32_t, int32_t)
{
    return 0;
}
