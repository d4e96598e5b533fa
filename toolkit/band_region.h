// toolkit/band_region.h: regions as lists of non-overlapping rects kept in y-x bands.
//
// The rects are sorted by top, then left; rects with the same top form a band and share its
// bottom; the rects of a band neither touch nor overlap; two bands that touch vertically and
// have the same left-right structure are always merged. So two equal pixel sets have equal
// rect lists. An empty region has count 0 and all-zero bounds.
//
// Coordinates lie in -32768 .. 32767: an operation that would take a rect or a moved region
// outside that range answers kQZBadParameter and changes nothing, instead of wrapping. An
// operation whose rect array cannot grow answers kQZOutOfMemory and leaves its result region as
// it was, never holding a truncated result. Results may be written into an operand.
// Rect arrays come from the toolkit allocator. User-interface thread only.
#pragma once
#include <cstdint>

#include "toolkit/pix_rect.h"
#include "toolkit/result_codes.h"

struct BandRegion {
    int32_t capacity = 0; // rects the array can hold (at least 1)
    int32_t count = 0;    // rects in use; 0: empty
    PixRect* rects = nullptr;
    PixRect bounds{}; // of all rects; all 0 when empty
};

inline constexpr int32_t kBandCoordMin = -32768;
inline constexpr int32_t kBandCoordMax = 32767;

// What region_rect_in answers.
enum : int32_t { kRectOutside = 0, kRectInside = 1, kRectPartlyInside = 2 };

// A new empty region with room for one rect; null when memory is short.
BandRegion* region_create();
void region_destroy(BandRegion* region); // null does nothing
// A new region holding `rect` (an empty rect gives an empty region); null when memory is short
// or a side of a non-empty rect lies outside the coordinate range.
BandRegion* region_from_rect(const PixRect& rect);

QZResult region_copy(BandRegion* destination, const BandRegion* source);
QZResult region_offset(BandRegion* region, int32_t dx, int32_t dy);
// `region` united with `rect` (an empty rect adds nothing), into `into`.
QZResult region_union_rect(const BandRegion* region, const PixRect& rect, BandRegion* into);
QZResult region_union(const BandRegion* a, const BandRegion* b, BandRegion* into);
QZResult region_intersect(const BandRegion* a, const BandRegion* b, BandRegion* into);
// a minus b.
QZResult region_subtract(const BandRegion* a, const BandRegion* b, BandRegion* into);
// (a - b) united with (b - a).
QZResult region_xor(const BandRegion* a, const BandRegion* b, BandRegion* into);
// Moves the left and right edges in by dx and the top and bottom edges in by dy; negative
// amounts grow the region.
QZResult region_shrink(BandRegion* region, int32_t dx, int32_t dy);

bool region_is_empty(const BandRegion* region);
// Same count, bounds and rects in order; two empty regions are equal.
bool region_equal(const BandRegion* a, const BandRegion* b);
// Whether (x, y) lies in a rect, edges included on all four sides.
bool region_contains_point(const BandRegion* region, int32_t x, int32_t y);
// The rect at (x, y) of the given size: kRectOutside, kRectInside or kRectPartlyInside. A
// rect without area is outside.
int32_t region_rect_in(const BandRegion* region, int32_t x, int32_t y, int32_t width, int32_t height);

using RegionRectProc = void (*)(const PixRect& rect, uintptr_t user_value);
// Calls `procedure` with each rect in order; answers the count.
int32_t region_for_each_rect(const BandRegion* region, RegionRectProc procedure, uintptr_t user_value);
// Takes the last rect off the region into *out (recomputing the bounds) and answers true; an
// empty region gives a zero rect and false.
bool region_last_rect(BandRegion* region, PixRect* out);
