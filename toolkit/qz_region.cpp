/*
 * Holds one band region and hands its edits to the band-region routines, which write their result
 * back into the same region. Rect and set operations go through ensure(), so a region that is
 * missing gets created on demand, while queries answer as if it were empty. The iterator keeps the
 * address of a region pointer and one flag per rect, so that a rect merged into an earlier one is
 * skipped later. Its position is set up by Init or Reset, which must come before Next.
 */
#include "toolkit/qz_region.h"

#include <cstring>
#include <new>

#include "toolkit/band_region_internal.h"
#include "toolkit/mem_mgr.h"

QZRegion::QZRegion() : region_(region_create()) {}

QZRegion::~QZRegion()
{
    Free();
}

void QZRegion::Free()
{
    region_destroy(region_);
    region_ = nullptr;
}

// Also brings a holder back to life after Free, which leaves region_ null.
QZResult QZRegion::ensure()
{
    if (!region_)
        region_ = region_create();
    return region_ ? kQZNoError : kQZOutOfMemory;
}

QZResult QZRegion::UnionRect(const PixRect& rect)
{
    if (rect.IsEmpty())
        return kQZNoError;
    if (const QZResult r = ensure())
        return r;
    return region_union_rect(region_, rect, region_);
}

QZResult QZRegion::SetRect(const PixRect& rect)
{
    if (const QZResult r = ensure())
        return r;
    if (rect.IsEmpty()) {
        SetEmpty();
        return kQZNoError;
    }
    // Checked before the region is touched, so a rect out of range leaves the old contents in
    // place.
    if (!band_region_internal::rect_in_band_range(rect))
        return kQZBadParameter;
    // A region on the stack that borrows the caller's rect as its one-element array and as its
    // bounds, so building it needs no allocation. It must not outlive this call.
    const BandRegion one{1, 1, const_cast<PixRect*>(&rect), rect};
    return region_copy(region_, &one);
}

void QZRegion::SetEmpty()
{
    if (region_) {
        // Count and bounds are cleared together; the region object stays for reuse.
        region_->count = 0;
        region_->bounds = kPixRectZero;
    }
}

bool QZRegion::IsEmpty() const
{
    return !region_ || region_is_empty(region_);
}

int32_t QZRegion::RectIn(const PixRect& rect) const
{
    if (!region_)
        return kRectOutside;
    // The corners become a width and a height. Subtracting in 64 bits avoids signed overflow when
    // left is far below zero and right far above it.
    return region_rect_in(region_, rect.left, rect.top, int32_t(int64_t(rect.right) - rect.left),
                          int32_t(int64_t(rect.bottom) - rect.top));
}

namespace {

const BandRegion kNoRects{};

// Another holder may have no region, so an empty one stands in and the set routines do not receive
// a null operand.
const BandRegion* region_or_empty(const QZRegion& holder)
{
    return holder.region() ? holder.region() : &kNoRects;
}

} // namespace

QZResult QZRegion::Union(const QZRegion& other)
{
    if (const QZResult r = ensure())
        return r;
    return region_union(region_, region_or_empty(other), region_);
}

QZResult QZRegion::Subtract(const QZRegion& other)
{
    if (const QZResult r = ensure())
        return r;
    return region_subtract(region_, region_or_empty(other), region_);
}

QZResult QZRegion::Intersect(const QZRegion& other)
{
    if (const QZResult r = ensure())
        return r;
    return region_intersect(region_, region_or_empty(other), region_);
}

QZResult QZRegion::IntersectRect(const PixRect& rect)
{
    if (const QZResult r = ensure())
        return r;
    if (rect.IsEmpty()) {
        SetEmpty();
        return kQZNoError;
    }
    const BandRegion one{1, 1, const_cast<PixRect*>(&rect), rect};
    return region_intersect(region_, &one, region_);
}

bool QZRegion::LastRect(PixRect* out)
{
    if (!region_) {
        *out = kPixRectZero;
        return false;
    }
    return region_last_rect(region_, out);
}

PixRect QZRegion::Bounds() const
{
    return region_ ? region_->bounds : kPixRectZero;
}

int32_t QZRegion::ForEachRect(RegionRectProc procedure, uintptr_t user_value) const
{
    return region_ ? region_for_each_rect(region_, procedure, user_value) : 0;
}

QZResult QZRegion::Offset(const FixedPoint& by)
{
    return region_ ? region_offset(region_, by.x, by.y) : kQZNoError;
}

// Despite the name, the new holder carries this region's rects. A missing region yields an empty
// holder, not null.
std::unique_ptr<QZRegion> QZRegion::NewEmpty() const
{
    std::unique_ptr<QZRegion> copy(new (std::nothrow) QZRegion);
    if (!copy || !copy->Valid() || copy->Union(*this) != kQZNoError)
        return nullptr;
    return copy;
}

RegionRectIterator::~RegionRectIterator()
{
    Free();
}

QZResult RegionRectIterator::Init(BandRegion* const* region, const PixRect* default_value)
{
    region_ = region;
    has_default_ = default_value != nullptr;
    default_ = default_value ? *default_value : kPixRectZero;
    return Reset();
}

void RegionRectIterator::Free()
{
    memmgr_free(consumed_);
    consumed_ = nullptr;
    flag_capacity_ = 0;
    current_ = nullptr;
    region_ = nullptr;
}

QZResult RegionRectIterator::Reset()
{
    index_ = 0;
    current_ = nullptr;
    delivered_ = 0;
    const BandRegion* r = region();
    if (!r || r->count == 0)
        return kQZNoError;
    // The flag array only grows. The old one is freed after the new one is obtained, so on failure
    // array and capacity still match, and current_ stays null.
    if (flag_capacity_ < r->count) {
        auto* flags = static_cast<uint8_t*>(memmgr_alloc(uint32_t(r->count)));
        if (!flags)
            return kQZOutOfMemory;
        memmgr_free(consumed_);
        consumed_ = flags;
        flag_capacity_ = r->count;
    }
    std::memset(consumed_, 0, size_t(r->count));
    // Counts the rects of the region used up so far, not the merged rects handed out. It starts at
    // 1 for the first rect, and merge_down adds those it absorbs.
    delivered_ = 1;
    merge_down();
    return kQZNoError;
}

// Example, as left, top, right, bottom: 0,0,10,5 followed by 0,5,10,9 gives 0,0,10,9; the second
// rect is flagged and delivered_ rises by one. The grown bottom then serves to find a third.
void RegionRectIterator::merge_down()
{
    const BandRegion* r = region();
    current_ = &r->rects[index_];
    merged_ = *current_;
    for (int32_t j = index_ + 1; j < r->count; ++j) {
        const PixRect& below = r->rects[j];
        // Stopping here relies on the rects being ordered by top: later ones start no higher, so
        // none can touch the merged bottom.
        if (below.top > merged_.bottom)
            break;
        if (!consumed_[j] && below.top == merged_.bottom && below.left == merged_.left &&
            below.right == merged_.right) {
            merged_.bottom = below.bottom;
            consumed_[j] = 1;
            ++delivered_;
        }
    }
}

bool RegionRectIterator::Current(PixRect* out) const
{
    if (!region()) {
        *out = default_;
        return has_default_;
    }
    if (!current_)
        return false;
    *out = merged_;
    return true;
}

bool RegionRectIterator::Next(PixRect* out)
{
    const BandRegion* r = region();
    if (!r || !current_)
        return false;
    int32_t j = index_ + 1;
    while (j < r->count && consumed_[j])
        ++j;
    if (j >= r->count) {
        // With current_ null, Current, Next and More all answer false for this region until Reset.
        current_ = nullptr;
        return false;
    }
    index_ = j;
    ++delivered_;
    merge_down();
    *out = merged_;
    return true;
}

bool RegionRectIterator::More()
{
    const BandRegion* r = region();
    if (!r) {
        const bool once = has_default_;
        has_default_ = false;
        return once;
    }
    // Turns false while the last merged rect is still current, so it tells whether Next would
    // succeed, not whether Current would.
    return current_ != nullptr && delivered_ < r->count;
}
