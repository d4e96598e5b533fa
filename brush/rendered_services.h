// brush/rendered_services.h: what the rendered brush asks of the cloning
// core, which is not built yet.
//
// The clone transform that maps a point of the painted picture into the
// clone source does not exist yet, so no point can be mapped and a rendered
// brush with clone sampling keeps its base colour. User-interface thread only.
#pragma once
#include "toolkit/fixed_point.h"

// Maps a 16.16 point of the painted picture through the current clone
// transform into the clone source; false, leaving `out` alone, when there is
// no transform to map through (always, until the cloning core exists).
bool sample_clone_source(FixedPoint in, FixedPoint* out);
