/*
 * Creates, copies, moves, compares and queries regions held as sorted bands of rects, and supplies
 * the array and bounds helpers that the band operations share. The queries rely on the sort order:
 * they walk the rects from the top and stop once a band starts too low to matter. Code that
 * changes the rects must also bring the cached bounds up to date, because the range test of a move
 * and the quick rejections read the bounds alone. Replacement arrays are allocated before old ones
 * are freed, so a failed copy leaves its destination intact.
 */
#include "toolkit/band_region.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "toolkit/band_region_internal.h"
#include "toolkit/mem_mgr.h"

namespace band_region_internal {

bool in_band_range(int32_t v)
{
    return v >= kBandCoordMin && v <= kBandCoordMax;
}

bool rect_in_band_range(const PixRect& r)
{
    return in_band_range(r.left) && in_band_range(r.top) && in_band_range(r.right) && in_band_range(r.bottom);
}

PixRect* allocate_rects(int32_t capacity)
{
    return static_cast<PixRect*>(memmgr_alloc(uint32_t(capacity) * uint32_t(sizeof(PixRect))));
}

void recompute_bounds(BandRegion* region)
{
    if (region->count == 0) {
        region->bounds = kPixRectZero;
        return;
    }
    // Bands are sorted, so the top and bottom come from the first and last rects.
    PixRect b{INT32_MAX, region->rects[0].top, INT32_MIN, region->rects[region->count - 1].bottom};
    // Left and right need the full scan, since each band has its own extent: rects 5..9 above 0..3
    // give 0..9.
    for (int32_t i = 0; i < region->count; ++i) {
        b.left = std::min(b.left, region->rects[i].left);
        b.right = std::max(b.right, region->rects[i].right);
    }
    region->bounds = b;
}

void adopt_rects(BandRegion* region, PixRect* rects, int32_t count, int32_t capacity)
{
    // The old array is freed first, so `rects` must not be the array the region already holds;
    // ownership of it passes to the region.
    memmgr_free(region->rects);
    region->rects = rects;
    region->count = count;
    region->capacity = capacity;
    recompute_bounds(region);
}

void set_empty(BandRegion* region)
{
    // The array and its capacity stay, so emptying a region cannot fail and later results can
    // reuse the room.
    region->count = 0;
    region->bounds = kPixRectZero;
}

void offset_unchecked(BandRegion* region, int32_t dx, int32_t dy)
{
    for (int32_t i = 0; i < region->count; ++i)
        region->rects[i].Offset(dx, dy);
    if (region->count != 0)
        region->bounds.Offset(dx, dy);
}

} // namespace band_region_internal

using band_region_internal::allocate_rects;
using band_region_internal::offset_unchecked;
using band_region_internal::recompute_bounds;
using band_region_internal::rect_in_band_range;

BandRegion* region_create()
{
    PixRect* rects = allocate_rects(1);
    if (!rects)
        return nullptr;
    void* memory = memmgr_alloc(sizeof(BandRegion));
    if (!memory) {
        memmgr_free(rects);
        return nullptr;
    }
    // The allocator hands out raw memory, so the fields get their defaults through placement new
    // before the array is attached.
    auto* region = new (memory) BandRegion;
    region->capacity = 1;
    region->rects = rects;
    return region;
}

void region_destroy(BandRegion* region)
{
    if (!region)
        return;
    memmgr_free(region->rects);
    memmgr_free(region);
}

BandRegion* region_from_rect(const PixRect& rect)
{
    // An empty rect skips the range test, so it gives an empty region even when its sides lie
    // outside the range.
    if (!rect.IsEmpty() && !rect_in_band_range(rect))
        return nullptr;
    BandRegion* region = region_create();
    if (region && !rect.IsEmpty()) {
        region->rects[0] = rect;
        region->count = 1;
        region->bounds = rect;
    }
    return region;
}

QZResult region_copy(BandRegion* destination, const BandRegion* source)
{
    if (destination == source)
        return kQZNoError;
    if (destination->capacity < source->count) {
        PixRect* rects = allocate_rects(source->count);
        if (!rects)
            return kQZOutOfMemory;
        // Freed only once the new array exists, so running out of memory leaves the destination as
        // it was.
        memmgr_free(destination->rects);
        destination->rects = rects;
        destination->capacity = source->count;
    }
    if (source->count != 0)
        std::memcpy(destination->rects, source->rects, size_t(source->count) * sizeof(PixRect));
    // Capacity is not lowered to match: a large destination keeps its array when it takes a small
    // source.
    destination->count = source->count;
    destination->bounds = source->bounds;
    return kQZNoError;
}

QZResult region_offset(BandRegion* region, int32_t dx, int32_t dy)
{
    if (region->count == 0)
        return kQZNoError;
    const PixRect& b = region->bounds;
    // The sum is made in 64 bits so that a huge offset cannot wrap back into range. Testing the
    // bounds covers every rect: with a right edge of 32000, dx = 1000 gives 33000, above 32767,
    // and nothing moves.
    const auto moved_in_range = [](int32_t low, int32_t high, int32_t d) {
        return int64_t(low) + d >= kBandCoordMin && int64_t(high) + d <= kBandCoordMax;
    };
    if (!moved_in_range(b.left, b.right, dx) || !moved_in_range(b.top, b.bottom, dy))
        return kQZBadParameter;
    offset_unchecked(region, dx, dy);
    return kQZNoError;
}

bool region_is_empty(const BandRegion* region)
{
    return region->count == 0;
}

bool region_equal(const BandRegion* a, const BandRegion* b)
{
    if (a->count != b->count)
        return false;
    if (a->count == 0)
        return true;
    return a->bounds == b->bounds && std::equal(a->rects, a->rects + a->count, b->rects);
}

bool region_contains_point(const BandRegion* region, int32_t x, int32_t y)
{
    for (int32_t i = 0; i < region->count; ++i) {
        const PixRect& r = region->rects[i];
        // Rects are sorted by top, so once one starts below y none of the later ones can hold the
        // point.
        if (r.top > y)
            break;
        if (r.left <= x && x <= r.right && y <= r.bottom)
            return true;
    }
    return false;
}

int32_t region_rect_in(const BandRegion* region, int32_t x, int32_t y, int32_t width, int32_t height)
{
    const PixRect probe{x, y, int32_t(int64_t(x) + width), int32_t(int64_t(y) + height)};
    if (width <= 0 || height <= 0 || region->count == 0 || !probe.Overlaps(region->bounds))
        return kRectOutside;
    bool part_in = false;
    bool part_out = false;
    int32_t covered_to = probe.top; // rows above this are accounted for
    int32_t i = 0;
    // Each pass handles one band, rects i to band_end - 1. part_in records that some of the probe
    // is covered and part_out that some is not; once both are set the answer is settled.
    while (i < region->count && covered_to < probe.bottom) {
        const int32_t band_top = region->rects[i].top;
        const int32_t band_bottom = region->rects[i].bottom;
        int32_t band_end = i;
        while (band_end < region->count && region->rects[band_end].top == band_top)
            ++band_end;
        // A band that ends at or above the probe's top has no rows in common with it and is
        // stepped over.
        if (band_bottom > probe.top) {
            if (band_top >= probe.bottom)
                break;
            if (band_top > covered_to)
                part_out = true; // a gap between bands
            // Sweeps the probe's width from left to right, with everything left of covered_x
            // accounted for. For a probe 0..10 over rects 0..4 and 6..10, covered_x goes to 4, the
            // next left of 6 reveals a gap and sets part_out, and covered_x ends at 10.
            int32_t covered_x = probe.left;
            for (int32_t k = i; k < band_end && covered_x < probe.right; ++k) {
                const PixRect& r = region->rects[k];
                if (r.right <= covered_x)
                    continue;
                if (r.left >= probe.right)
                    break;
                if (r.left > covered_x)
                    part_out = true;
                part_in = true;
                covered_x = r.right;
            }
            if (covered_x < probe.right)
                part_out = true;
            covered_to = band_bottom;
            if (part_in && part_out)
                return kRectPartlyInside;
        }
        i = band_end;
    }
    // Rows remain below the last band examined, whether the rects ran out or the next band began
    // under the probe.
    if (covered_to < probe.bottom)
        part_out = true;
    // The bounds overlapped, but the probe fell wholly into a gap between rects.
    if (!part_in)
        return kRectOutside;
    return part_out ? kRectPartlyInside : kRectInside;
}

int32_t region_for_each_rect(const BandRegion* region, RegionRectProc procedure, uintptr_t user_value)
{
    // The procedure gets a reference into the region's own array and the count is read again on
    // each pass, so it must not change the region.
    for (int32_t i = 0; i < region->count; ++i)
        procedure(region->rects[i], user_value);
    return region->count;
}

bool region_last_rect(BandRegion* region, PixRect* out)
{
    if (region->count == 0) {
        *out = kPixRectZero;
        return false;
    }
    *out = region->rects[region->count - 1];
    // Repeated calls peel the rects off from the bottom band upward, right to left within a band;
    // the array keeps its capacity.
    --region->count;
    recompute_bounds(region);
    return true;
}
