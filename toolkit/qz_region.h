// toolkit/qz_region.h: a holder of one band region, and an iterator that delivers a region's
// rects with vertically continuing rects merged into one.
#pragma once
#include <cstdint>
#include <memory>

#include "toolkit/band_region.h"

class QZRegion {
  public:
    QZRegion(); // a new empty region (none when memory is short: see Valid)
    ~QZRegion();
    QZRegion(const QZRegion&) = delete;
    QZRegion& operator=(const QZRegion&) = delete;

    // False when the region could not be made; every operation then treats it as empty and
    // the changing ones try to make it again.
    bool Valid() const { return region_ != nullptr; }
    void Free();

    QZResult UnionRect(const PixRect& rect); // an empty rect changes nothing
    // The region becomes one rect, or empty for an empty rect.
    QZResult SetRect(const PixRect& rect);
    void SetEmpty();
    bool IsEmpty() const;
    int32_t RectIn(const PixRect& rect) const; // region_rect_in's answers
    QZResult Union(const QZRegion& other);
    QZResult Subtract(const QZRegion& other);
    QZResult Intersect(const QZRegion& other);
    QZResult IntersectRect(const PixRect& rect);
    bool LastRect(PixRect* out); // region_last_rect
    PixRect Bounds() const;
    int32_t ForEachRect(RegionRectProc procedure, uintptr_t user_value) const;
    QZResult Offset(const FixedPoint& by);
    // A new holder with a copy of this region made by union; null when memory is short.
    std::unique_ptr<QZRegion> NewEmpty() const;

    BandRegion* region() const { return region_; }
    BandRegion* const* region_slot() const { return &region_; }

  private:
    QZResult ensure();
    BandRegion* region_ = nullptr;
};

// Delivers each rect of a region once, a rect extended down over the rects of later bands that
// continue it exactly (same left and right, top at its bottom). The region must not change
// while the iterator walks it (Reset after a change).
class RegionRectIterator {
  public:
    RegionRectIterator() = default;
    ~RegionRectIterator();
    RegionRectIterator(const RegionRectIterator&) = delete;
    RegionRectIterator& operator=(const RegionRectIterator&) = delete;

    // `region` points to the region pointer (null, or pointing to null: no region);
    // `default_value` is answered by Current when there is no region (null: none).
    QZResult Init(BandRegion* const* region, const PixRect* default_value);
    void Free();
    // Back to the first rect, every rect unconsumed; kQZOutOfMemory when the flags of a grown
    // region cannot be had.
    QZResult Reset();
    // The current merged rect; without a region the default value. False when there is none.
    bool Current(PixRect* out) const;
    // Moves to the next rect not yet merged into another; false when all are delivered.
    bool Next(PixRect* out);
    // Whether rects remain to be delivered; without a region, true once when a default value
    // is set (clearing it).
    bool More();

  private:
    const BandRegion* region() const { return region_ ? *region_ : nullptr; }
    void merge_down();

    BandRegion* const* region_ = nullptr;
    int32_t index_ = 0;
    const PixRect* current_ = nullptr;
    PixRect merged_{};
    PixRect default_{};
    bool has_default_ = false;
    uint8_t* consumed_ = nullptr; // one flag per rect, from the toolkit allocator
    int32_t flag_capacity_ = 0;
    int32_t delivered_ = 0;
};
