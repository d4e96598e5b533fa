// layers/floater_free.h: freeing floater records by their type.
// User-interface thread only.
#pragma once

#include "layers/floater_lifecycle.h"

struct TransformData;

// Frees a pending transform's data (no transform can be pending yet).
void free_transform_data(TransformData* data);
