// layers/transform_outline_services.h: the outline paths of transformed
// floaters, until path records exist. No path can be made yet: linking an
// outline path and moving a list's points do nothing (false).
#pragma once
#include <cstdint>

#include "toolkit/fixed_point.h"

struct CircularList;
struct FloaterTransform;

// Links a new closed path of the five 16.16 points with `flags` and the
// counted-string name into `list`. No path record exists yet: false, nothing linked.
bool link_outline_path(CircularList* list, const FixedPoint points[5], uint16_t flags, const uint8_t* name);
// Maps every point of every path of the list forward through `transform`,
// moves it by minus `origin` and recomputes each path's bounds. No path
// record exists yet, so a list holds none: nothing to map.
void map_path_list_points(CircularList* list, const FloaterTransform& transform, FixedPoint origin);
