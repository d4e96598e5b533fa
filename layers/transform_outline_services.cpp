/*
 * Links no path and maps no point: the link call returns false.
 */
#include "layers/transform_outline_services.h"

bool link_outline_path(CircularList*, const FixedPoint*, uint16_t, const uint8_t*)
{
    return false;
}

void map_path_list_points(CircularList*, const FloaterTransform&, FixedPoint) {}
