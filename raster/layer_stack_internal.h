// raster/layer_stack_internal.h: what the layer-stack samplers share.
#pragma once
#include <cstdint>

#include "layers/floater_tree.h"
#include "raster/layer_services.h"
#include "raster/picture.h"

// The next floater of the walk in progress, or null at its end or at `stop`
// (that floater and all after it are left out; a null `stop` never matches).
inline FloaterRecord* stack_walk_next_before(const FloaterRecord* stop)
{
    FloaterRecord* floater = floater_walk_next();
    return floater == stop ? nullptr : floater;
}

inline bool stack_floater_hidden(const FloaterRecord* floater)
{
    return (floater->flags & kFloaterHidden) != 0;
}

// Packed colour with the top byte cleared.
constexpr uint32_t kStackColourBytes = 0x00FFFFFF;
