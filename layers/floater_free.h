// layers/floater_free.h: until the floater lifecycle lands, the free routine
// its callers include. Goes with that landing.
#pragma once
#include "layers/floater_lifecycle.h"

struct TransformData;
void free_transform_data(TransformData* data);
