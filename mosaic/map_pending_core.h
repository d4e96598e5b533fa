// Temporary: where the clone source, points and offsets live until the
// cloning core's own headers land.
#pragma once
#include "shell/input_services.h"
#include "shell/render_services.h"
