// The band operation behind union, intersection and subtraction, and the operations built on
// it (exclusive-or, shrink and grow).
#include "toolkit/band_region.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "toolkit/band_region_internal.h"
#include "toolkit/mem_mgr.h"

using band_region_internal::adopt_rects;
using band_region_internal::allocate_rects;
using band_region_internal::offset_unchecked;
using band_region_internal::rect_in_band_range;
using band_region_internal::set_empty;

namespace {

// The output of one band operation. Starts with room for twice the larger operand's count,
// doubles when one rect from full, and records a failed growth instead of dropping rects.
class BandBuilder {
  public:
    // The minimum of 2 lets a first rect in, because room_for_one_more keeps one place spare.
    // capacity_ must stay declared before rects_, whose initializer reads it.
    explicit BandBuilder(int32_t capacity)
        : capacity_(std::max(capacity, 2)), rects_(allocate_rects(capacity_))
    {
    }
    // finish sets rects_ to null when it hands the array over, so this frees only an array that
    // was never delivered.
    ~BandBuilder() { memmgr_free(rects_); }
    BandBuilder(const BandBuilder&) = delete;
    BandBuilder& operator=(const BandBuilder&) = delete;

    bool failed() const { return rects_ == nullptr; }

    // Between begin_band and end_band, rects must be added from left to right without touching;
    // add does not sort or join them.
    void begin_band(int32_t top, int32_t bottom)
    {
        band_start_ = count_;
        top_ = top;
        bottom_ = bottom;
    }

    void add(int32_t left, int32_t right)
    {
        // After a failed growth each add does nothing, so the rules need no error checks and
        // finish reports the failure once.
        if (!rects_ || !room_for_one_more())
            return;
        rects_[count_++] = {left, top_, right, bottom_};
    }

    // Merges the band just built into the band above when they touch and have the same
    // intervals.
    void end_band()
    {
        // Compares the new band, from band_start_ on, with the previous one just before it.
        // Merging needs equal counts, equal left and right sides, and the upper bottom equal to
        // the new top; this keeps the banding canonical, which region_equal depends on.
        const int32_t size = count_ - band_start_;
        if (!rects_ || size == 0 || previous_start_ < 0)
            return remember_band(size);
        const PixRect* above = rects_ + previous_start_;
        const bool same =
            band_start_ - previous_start_ == size && above->bottom == top_ &&
            std::equal(above, above + size, rects_ + band_start_, [](const PixRect& a, const PixRect& b) {
                return a.left == b.left && a.right == b.right;
            });
        if (!same)
            return remember_band(size);
        // Stretches the upper band and drops the new one: 0..10 over rows 0..5 and again over rows
        // 5..8 becomes one rect over rows 0..8. previous_start_ stays, so a third matching band
        // can merge as well.
        for (int32_t i = previous_start_; i < band_start_; ++i)
            rects_[i].bottom = bottom_;
        count_ = band_start_;
    }

    // Hands the rects to `into`, shrinking the array when less than half of it is used.
    QZResult finish(BandRegion* into)
    {
        if (!rects_)
            return kQZOutOfMemory;
        // Failing to get the smaller array is no error, as the larger one is simply kept. The
        // minimum of 1 holds the rule that a region has room for at least one rect, even when
        // empty.
        if (count_ < capacity_ / 2) {
            const int32_t fitted = std::max(count_, 1);
            if (PixRect* smaller = allocate_rects(fitted)) {
                std::memcpy(smaller, rects_, size_t(count_) * sizeof(PixRect));
                memmgr_free(rects_);
                rects_ = smaller;
                capacity_ = fitted;
            }
        }
        // The target is first touched here, after all reading of the operands is over, which is
        // why it may be one of them and why a failure leaves it unchanged.
        adopt_rects(into, rects_, count_, capacity_);
        rects_ = nullptr;
        return kQZNoError;
    }

  private:
    void remember_band(int32_t size)
    {
        // An empty band is not remembered, so the last band with rects stays the merge candidate;
        // the test of its bottom against the new top still rejects it across a gap.
        if (size != 0)
            previous_start_ = band_start_;
    }

    bool room_for_one_more()
    {
        // Grows one rect early: with room for 8, the array doubles to 16 when 7 are in use.
        if (count_ < capacity_ - 1)
            return true;
        auto* grown =
            static_cast<PixRect*>(memmgr_realloc(rects_, uint32_t(capacity_) * 2u * sizeof(PixRect)));
        if (!grown) {
            // The rects built so far are given up; null in rects_ is the failure mark that add,
            // end_band and finish look at.
            memmgr_free(rects_);
            rects_ = nullptr;
            return false;
        }
        rects_ = grown;
        capacity_ *= 2;
        return true;
    }

    int32_t capacity_;
    PixRect* rects_;
    int32_t count_ = 0;
    int32_t band_start_ = 0;
    int32_t previous_start_ = -1;
    int32_t top_ = 0, bottom_ = 0;
};

// The bands of one operand, walked from the top.
struct BandCursor {
    // Borrowed from the region, so the region's array must not be replaced while the cursor is in
    // use.
    const PixRect* rects;
    int32_t count;
    int32_t at = 0;
    int32_t end = 0;

    explicit BandCursor(const BandRegion* region) : rects(region->rects), count(region->count) { find_end(); }
    bool done() const { return at >= count; }
    // Valid only while done() is false, as is bottom(); any rect of a band would do, since they
    // share both edges.
    int32_t top() const { return rects[at].top; }
    int32_t bottom() const { return rects[at].bottom; }
    const PixRect* begin_rect() const { return rects + at; }
    const PixRect* end_rect() const { return rects + end; }
    void next()
    {
        at = end;
        find_end();
    }

  private:
    // Sets the half-open range [at, end) to the rects with the same top; past the last rect it is
    // empty.
    void find_end()
    {
        end = at;
        while (end < count && rects[end].top == rects[at].top)
            ++end;
    }
};

void copy_intervals(BandBuilder& out, const BandCursor& band)
{
    for (const PixRect* r = band.begin_rect(); r != band.end_rect(); ++r)
        out.add(r->left, r->right);
}

// The rules share one shape: kKeepA and kKeepB say whether rows covered by one operand alone
// survive, and overlap writes the intervals for rows covered by both. Here both kinds of lone row
// are kept.
struct UnionRule {
    static constexpr bool kKeepA = true, kKeepB = true;
    static void overlap(BandBuilder& out, const BandCursor& a, const BandCursor& b)
    {
        const PixRect *pa = a.begin_rect(), *pb = b.begin_rect();
        bool open = false;
        int32_t left = 0, right = 0;
        // Takes the intervals of both bands in order of left edge and holds one open until the
        // next starts beyond it. The <= also joins intervals that merely touch: 0..4 and 8..10
        // with 4..6 give 0..6 and 8..10.
        while (pa != a.end_rect() || pb != b.end_rect()) {
            const bool take_a = pb == b.end_rect() || (pa != a.end_rect() && pa->left <= pb->left);
            const PixRect* next = take_a ? pa++ : pb++;
            if (open && next->left <= right) {
                right = std::max(right, next->right);
                continue;
            }
            if (open)
                out.add(left, right);
            open = true;
            left = next->left;
            right = next->right;
        }
        if (open)
            out.add(left, right);
    }
};

struct IntersectRule {
    static constexpr bool kKeepA = false, kKeepB = false;
    static void overlap(BandBuilder& out, const BandCursor& a, const BandCursor& b)
    {
        const PixRect *pa = a.begin_rect(), *pb = b.begin_rect();
        while (pa != a.end_rect() && pb != b.end_rect()) {
            const int32_t left = std::max(pa->left, pb->left);
            const int32_t right = std::min(pa->right, pb->right);
            // Strict, so intervals that only share an edge add no rect of zero width.
            if (left < right)
                out.add(left, right);
            // The interval that ends first cannot meet anything further on, so it is the one to
            // leave. For 0..10 against 2..4 and 6..12 this yields 2..4, then 6..10.
            if (pa->right < pb->right)
                ++pa;
            else
                ++pb;
        }
    }
};

struct SubtractRule {
    static constexpr bool kKeepA = true, kKeepB = false;
    static void overlap(BandBuilder& out, const BandCursor& a, const BandCursor& b)
    {
        const PixRect* pb = b.begin_rect();
        for (const PixRect* pa = a.begin_rect(); pa != a.end_rect(); ++pa) {
            int32_t left = pa->left;
            // Skips cuts that end before this interval; pb never moves back, since the later
            // intervals of a lie further right.
            while (pb != b.end_rect() && pb->right <= left)
                ++pb;
            // A separate pointer is used because one cut may reach into several intervals of a.
            // For 0..10 less 2..4 and 6..12, left goes 0, 4, 12 and the pieces are 0..2 and 4..6;
            // with left past 10, no tail is added.
            for (const PixRect* cut = pb; cut != b.end_rect() && cut->left < pa->right; ++cut) {
                if (cut->left > left)
                    out.add(left, cut->left);
                left = std::max(left, cut->right);
            }
            if (left < pa->right)
                out.add(left, pa->right);
        }
    }
};

// One band of one operand alone over rows [top, bottom).
template <bool kKeep> void lone_slab(BandBuilder& out, const BandCursor& band, int32_t top, int32_t bottom)
{
    // Empty slabs are left out here, so callers may pass a range that has already been used up.
    if (!kKeep || top >= bottom)
        return;
    out.begin_band(top, bottom);
    copy_intervals(out, band);
    out.end_band();
}

// Sweeps both operands downward, cutting the rows into slabs within which neither changes. y is
// the row up to which output is complete. With a over rows 0..10 and b over 5..15, the slabs are a
// alone for 0..5, both for 5..10, and b alone for 10..15.
template <class Rule> QZResult band_operation(const BandRegion* a, const BandRegion* b, BandRegion* into)
{
    BandBuilder out(2 * std::max(a->count, b->count));
    if (out.failed())
        return kQZOutOfMemory;
    BandCursor ca(a), cb(b);
    int32_t y = std::min(ca.done() ? INT32_MAX : ca.top(), cb.done() ? INT32_MAX : cb.top());
    while (!ca.done() && !cb.done()) {
        const int32_t top_a = std::max(ca.top(), y);
        const int32_t top_b = std::max(cb.top(), y);
        if (top_a < top_b) {
            // The lone slab stops where the other operand begins, or sooner if its own band ends
            // first.
            y = std::min(ca.bottom(), top_b);
            lone_slab<Rule::kKeepA>(out, ca, top_a, y);
        } else if (top_b < top_a) {
            y = std::min(cb.bottom(), top_a);
            lone_slab<Rule::kKeepB>(out, cb, top_b, y);
        } else {
            y = std::min(ca.bottom(), cb.bottom());
            out.begin_band(top_a, y);
            Rule::overlap(out, ca, cb);
            out.end_band();
        }
        // A cursor moves on only when its band is used up; otherwise the rest of the band is taken
        // up again from y on the next pass.
        if (ca.bottom() <= y)
            ca.next();
        if (cb.bottom() <= y)
            cb.next();
    }
    // At most one operand has bands left. The first of them may be partly consumed, hence the
    // start at y when that is lower than its top.
    for (; !ca.done(); ca.next())
        lone_slab<Rule::kKeepA>(out, ca, std::max(ca.top(), y), ca.bottom());
    for (; !cb.done(); cb.next())
        lone_slab<Rule::kKeepB>(out, cb, std::max(cb.top(), y), cb.bottom());
    return out.finish(into);
}

// A single rect fills its bounds, so if it contains the other's bounds it contains the whole other
// region; with more rects there could be holes.
bool covers_bounds(const BandRegion* one_rect, const BandRegion* other)
{
    return one_rect->count == 1 && one_rect->bounds.Contains(other->bounds);
}

// A temporary region freed at the end of its scope.
struct ScopedRegion {
    // May be null when memory is short, so users test it before use.
    BandRegion* region = region_create();
    ~ScopedRegion() { region_destroy(region); }
    ScopedRegion() = default;
    ScopedRegion(const ScopedRegion&) = delete;
    ScopedRegion& operator=(const ScopedRegion&) = delete;
};

// `a` combined with `shift` copies of `b` moved by -k along one axis: the helper of the shrink.
template <class Rule>
QZResult combine_shifted(BandRegion* a, const BandRegion* b, int32_t k, bool horizontal, BandRegion* scratch)
{
    // The shift is done on a copy, so `a` and `b` may be the same region, as when the run is
    // combined with itself.
    if (const QZResult copied = region_copy(scratch, b))
        return copied;
    offset_unchecked(scratch, horizontal ? -k : 0, horizontal ? 0 : -k);
    return band_operation<Rule>(a, scratch, a);
}

// Combines `region` with its copies moved by 0 .. -2|d| along one axis (intersection to shrink,
// union to grow), building the run of 2|d| + 1 shifts from powers of two, then moves it by |d|.
template <class Rule> QZResult shrink_axis(BandRegion* region, int32_t d, bool horizontal)
{
    // Traced for d = 3: remaining is 6. Power 1 is not needed, and run grows to shifts 0..1. Power
    // 2 adds run moved by 1, so region has shifts 0..2, and run grows to 0..3. Power 4 adds run
    // moved by 3, completing 0..6, which is 2 * 3 + 1 shifts. Intersecting turns a width of 0..10
    // into 0..4, and the final move by 3 makes it 3..7.
    ScopedRegion run, scratch;
    if (!run.region || !scratch.region)
        return kQZOutOfMemory;
    if (const QZResult copied = region_copy(run.region, region))
        return copied;
    // `region` holds the combination of shifts 0 .. done - 1, `run` that of 0 .. power - 1.
    int32_t remaining = 2 * std::abs(d);
    int32_t done = 1;
    for (int32_t power = 1; remaining != 0; power *= 2) {
        if (remaining & power) {
            if (const QZResult r =
                    combine_shifted<Rule>(region, run.region, done, horizontal, scratch.region))
                return r;
            done += power;
            remaining -= power;
        }
        // The last doubling is skipped, as no shift would be left to use it.
        if (remaining != 0) {
            if (const QZResult r =
                    combine_shifted<Rule>(run.region, run.region, power, horizontal, scratch.region))
                return r;
        }
    }
    // Recentres the result: the shifts 0 .. -2|d| become |d| .. -|d|, so both sides move by the
    // same amount.
    offset_unchecked(region, horizontal ? std::abs(d) : 0, horizontal ? 0 : std::abs(d));
    return kQZNoError;
}

QZResult shrink_axis_either(BandRegion* region, int32_t d, bool horizontal)
{
    // Any shrink by half the coordinate range or more empties the region; capping it keeps
    // 2|d| within 32 bits.
    d = std::min(d, 32768);
    return d > 0 ? shrink_axis<IntersectRule>(region, d, horizontal)
                 : shrink_axis<UnionRule>(region, d, horizontal);
}

} // namespace

QZResult region_union(const BandRegion* a, const BandRegion* b, BandRegion* into)
{
    // These shortcuts avoid the sweep when one operand adds nothing to the other; the copy itself
    // does nothing if the result is that operand.
    if (a == b || b->count == 0 || covers_bounds(a, b))
        return region_copy(into, a);
    if (a->count == 0 || covers_bounds(b, a))
        return region_copy(into, b);
    return band_operation<UnionRule>(a, b, into);
}

QZResult region_union_rect(const BandRegion* region, const PixRect& rect, BandRegion* into)
{
    if (rect.IsEmpty())
        return region_copy(into, region);
    if (!rect_in_band_range(rect))
        return kQZBadParameter;
    // A stack region that borrows the caller's rect as its array of one. The const_cast holds
    // because region_union only reads its operands, and this region must never be destroyed or
    // used as a result.
    const BandRegion one{1, 1, const_cast<PixRect*>(&rect), rect};
    return region_union(region, &one, into);
}

QZResult region_intersect(const BandRegion* a, const BandRegion* b, BandRegion* into)
{
    // Separate bounds prove there is no common pixel, so the result is empty without allocating.
    if (a->count == 0 || b->count == 0 || !a->bounds.Overlaps(b->bounds)) {
        set_empty(into);
        return kQZNoError;
    }
    return band_operation<IntersectRule>(a, b, into);
}

QZResult region_subtract(const BandRegion* a, const BandRegion* b, BandRegion* into)
{
    if (a->count == 0 || b->count == 0 || !a->bounds.Overlaps(b->bounds))
        return region_copy(into, a);
    return band_operation<SubtractRule>(a, b, into);
}

QZResult region_xor(const BandRegion* a, const BandRegion* b, BandRegion* into)
{
    // Both differences are complete before the result is written, so `into` may be a or b. For
    // 0..10 and 5..15 over the same rows they are 0..5 and 10..15, and the union joins them.
    ScopedRegion a_only, b_only;
    if (!a_only.region || !b_only.region)
        return kQZOutOfMemory;
    if (const QZResult r = region_subtract(a, b, a_only.region))
        return r;
    if (const QZResult r = region_subtract(b, a, b_only.region))
        return r;
    return region_union(a_only.region, b_only.region, into);
}

QZResult region_shrink(BandRegion* region, int32_t dx, int32_t dy)
{
    if (region->count == 0 || (dx == 0 && dy == 0))
        return kQZNoError;
    // Growing may leave the coordinate range; shrinking never does.
    PixRect grown = region->bounds;
    // Only the growing amounts count: dx = -5 with dy = 3 tests the bounds widened by 5 on the
    // left and right, with top and bottom unchanged.
    grown.Inset(std::min(dx, 0), std::min(dy, 0));
    // INT32_MIN is refused because its absolute value does not fit in 32 bits.
    if (!rect_in_band_range(grown) || dx == INT32_MIN || dy == INT32_MIN)
        return kQZBadParameter;
    // Worked on a copy, so a failure leaves the region as it was.
    ScopedRegion work;
    if (!work.region)
        return kQZOutOfMemory;
    if (const QZResult r = region_copy(work.region, region))
        return r;
    // The axes are handled one after the other, the vertical pass working on the horizontal
    // result; a zero amount skips its pass.
    if (dx != 0) {
        if (const QZResult r = shrink_axis_either(work.region, dx, true))
            return r;
    }
    if (dy != 0) {
        if (const QZResult r = shrink_axis_either(work.region, dy, false))
            return r;
    }
    // Exchanges the contents, not the addresses, so the caller's pointer stays valid and the old
    // rect array is freed along with the temporary.
    std::swap(*work.region, *region);
    return kQZNoError;
}
