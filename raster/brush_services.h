// raster/brush_services.h: the brush engine's state that undo steps
// keep and exchange, until the brush engine exists.
#pragma once
#include <cstdint>

// The last stroke point (16.16 h, v): the anchor of straight-line strokes.
extern int32_t g_last_stroke_point[2];
