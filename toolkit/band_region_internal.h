// toolkit/band_region_internal.h: helpers the band-region files share.
#pragma once
#include <cstdint>

#include "toolkit/band_region.h"

namespace band_region_internal {

bool in_band_range(int32_t v);
bool rect_in_band_range(const PixRect& r);
// A rect array from the toolkit allocator; null when memory is short.
PixRect* allocate_rects(int32_t capacity);
// Recomputes the bounds from the rects (all 0 for an empty region).
void recompute_bounds(BandRegion* region);
// Frees the region's array and takes `rects` in its place.
void adopt_rects(BandRegion* region, PixRect* rects, int32_t count, int32_t capacity);
void set_empty(BandRegion* region);
// Moves every rect and the bounds, with no range test (the shrink works beyond the range and
// tests its final bounds).
void offset_unchecked(BandRegion* region, int32_t dx, int32_t dy);

} // namespace band_region_internal
