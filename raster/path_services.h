// raster/path_services.h: the paths services the picture record calls, until
// the paths code exists. Nothing can add paths yet, so both have nothing to do.
#pragma once
#include "toolkit/fixed_point.h"

struct CircularList;

// Frees every path of a list.
void free_path_list(CircularList* head);
// Moves the paths of a list by a 16.16 offset.
void apply_path_transforms(CircularList* head, FixedPoint offset);
