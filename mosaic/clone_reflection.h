// mosaic/clone_reflection.h: the clone source as the picture a reflective
// impasto surface mirrors. User-interface thread only.
#pragma once
#include "raster/lighting.h"

// The clone source's size and a sampler of it (bilinear, through its
// composite when it has layers, 12-bit red, green and blue); without a clone
// source the sampler is null and nothing is mirrored.
ReflectionSource clone_source_reflection();
