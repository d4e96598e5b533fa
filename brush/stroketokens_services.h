// brush/stroketokens_services.h: what the playback of stroke tokens asks of
// units not built yet, by their final names (the plug-in hosting and layer
// conversion it shares with the brush tool are in brushtool_services.h).
//
// - The paint target's origin: the floater's position. A layer mask, whose
//   bounds would be the origin, cannot be painted yet.
// User-interface thread only.
#pragma once
#include <cstdint>

struct FloaterRecord;

// The origin of the paint target in picture pixels (0 for none or the
// canvas).
int32_t target_origin_x(const FloaterRecord* layer);
int32_t target_origin_y(const FloaterRecord* layer);
