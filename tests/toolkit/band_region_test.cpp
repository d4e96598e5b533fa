/*
 * Tests band regions, which keep an area as a sorted list of rectangles, by running the same
 * operation on a region and on a plain bitset of pixels. Random rectangles are unioned into
 * regions, pixels_of turns these into bitsets, bitwise operators give the expected area, and
 * canonical turns that area back into the rect list the region must hold. The list and bounds are
 * compared exactly, so a right area cut into the wrong rectangles still fails. Worked examples
 * with small numbers cover coordinate limits, failed allocations, the rect iterator and the
 * QZRegion holder.
 */
#include "toolkit/band_region.h"

#include <gtest/gtest.h>

#include <bitset>
#include <random>
#include <vector>

#include "mem_fail_scope.h"
#include "toolkit/qz_region.h"

namespace {

// A region with its life bound to the scope.
struct Rgn {
    // Owned by this object: the destructor passes it to region_destroy, so a region given to the
    // constructor must not be destroyed elsewhere.
    BandRegion* r;
    explicit Rgn(BandRegion* region = region_create()) : r(region) {}
    ~Rgn() { region_destroy(r); }
    // Copying is off because two copies would destroy the same region.
    Rgn(const Rgn&) = delete;
    Rgn& operator=(const Rgn&) = delete;
    // Returns a copy of the list, so it can be kept and compared after the region has changed.
    std::vector<PixRect> rects() const { return {r->rects, r->rects + r->count}; }
};

// Unions the rects one by one into a new region, so they may come in any order and may touch or
// overlap. The caller owns the result; the tests put it in a unique_ptr.
Rgn* make_region(std::initializer_list<PixRect> rects)
{
    auto* out = new Rgn;
    // EXPECT rather than ASSERT, because an ASSERT macro returns without a value and would not
    // compile in a function that returns a pointer.
    for (const PixRect& rect : rects)
        EXPECT_EQ(region_union_rect(out->r, rect, out->r), kQZNoError);
    return out;
}

// The per-pixel model: a set of pixels in a small window.
constexpr int kOrigin = -4;
// Random rects span 0 to 32 and grow by at most 3, which gives -3 to 35, so a window from -4 to 36
// keeps a clear border around them.
constexpr int kSide = 40;
using Pixels = std::bitset<kSide * kSide>;

// The region must lie inside the window, as nothing is clipped here: a pixel at x = 36 would get
// the index of x = -4 one row further down.
Pixels pixels_of(const BandRegion* region)
{
    Pixels p;
    for (int32_t i = 0; i < region->count; ++i) {
        const PixRect& r = region->rects[i];
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                p.set(size_t((y - kOrigin) * kSide + (x - kOrigin)));
    }
    return p;
}

// Pixels outside the window count as clear, so callers can ask for a neighbour such as x - 1 at
// the left border without a check of their own.
bool at(const Pixels& p, int x, int y)
{
    if (x < kOrigin || y < kOrigin || x >= kOrigin + kSide || y >= kOrigin + kSide)
        return false;
    return p.test(size_t((y - kOrigin) * kSide + (x - kOrigin)));
}

// Lists the x positions where the row switches between clear and set, so even entries start an
// interval and odd entries end it. Pixels 0 to 3 and 8 to 11 give {0, 4, 8, 12}.
std::vector<int> intervals_of_row(const Pixels& p, int y)
{
    std::vector<int> edges;
    for (int x = kOrigin; x < kOrigin + kSide; ++x)
        if (at(p, x, y) != at(p, x - 1, y))
            edges.push_back(x);
    // An interval that reaches the last column sees no switch inside the loop and is closed here,
    // which keeps the number of edges even for canonical.
    if (at(p, kOrigin + kSide - 1, y))
        edges.push_back(kOrigin + kSide);
    return edges;
}

// The one canonical band form of a pixel set: rows with equal intervals merged into bands.
std::vector<PixRect> canonical(const Pixels& p)
{
    std::vector<PixRect> out;
    int y = kOrigin;
    while (y < kOrigin + kSide) {
        const std::vector<int> edges = intervals_of_row(p, y);
        int bottom = y + 1;
        // Extends the band down while the rows have the same intervals. For a 10 by 10 square
        // without its lower right quarter, rows 0 to 4 have {0, 10} and rows 5 to 9 have {0, 5},
        // so two bands come out.
        while (bottom < kOrigin + kSide && intervals_of_row(p, bottom) == edges)
            ++bottom;
        // A row without pixels has no edges, so a gap between bands adds no rect.
        for (size_t i = 0; i < edges.size(); i += 2)
            out.push_back({edges[i], y, edges[i + 1], bottom});
        y = bottom;
    }
    return out;
}

PixRect bounds_of(const std::vector<PixRect>& rects)
{
    // front() needs at least one rect, and an empty region must report exactly kPixRectZero as its
    // bounds.
    if (rects.empty())
        return kPixRectZero;
    PixRect b = rects.front();
    for (const PixRect& r : rects)
        b.UnionWith(r);
    return b;
}

// Compares the rect list, then the bounds derived from it. A failed ASSERT leaves only this
// helper, so the calling test goes on.
void expect_region_is(const BandRegion* region, const Pixels& expected)
{
    const std::vector<PixRect> want = canonical(expected);
    ASSERT_EQ(std::vector<PixRect>(region->rects, region->rects + region->count), want);
    EXPECT_EQ(region->bounds, bounds_of(want));
    // Even an empty region must have room for one rect.
    EXPECT_GE(region->capacity, std::max(region->count, 1));
}

PixRect random_rect(std::mt19937& rng)
{
    // Draws from 0 to 31, which leaves four clear pixels to the window's border on every side.
    std::uniform_int_distribution<int> coord(kOrigin + 4, kOrigin + kSide - 5);
    int a = coord(rng), b = coord(rng), c = coord(rng), d = coord(rng);
    // The + 1 makes the right and bottom edges exclusive and keeps the rect at least one pixel
    // wide and high, even when both draws are equal.
    return {std::min(a, b), std::min(c, d), std::max(a, b) + 1, std::max(c, d) + 1};
}

// Adds to what the region already holds. The rects may overlap, so the final rect count is not the
// number passed in.
void fill_random(BandRegion* region, std::mt19937& rng, int rects)
{
    for (int i = 0; i < rects; ++i)
        ASSERT_EQ(region_union_rect(region, random_rect(rng), region), kQZNoError);
}

} // namespace

TEST(BandRegion, WorkedExamples)
{
    // Rects that touch side by side become one, and so do equally wide ones that touch top to
    // bottom; otherwise the same area could have several lists.
    std::unique_ptr<Rgn> a(make_region({{0, 0, 10, 10}, {10, 0, 20, 10}}));
    EXPECT_EQ(a->rects(), (std::vector<PixRect>{{0, 0, 20, 10}}));
    std::unique_ptr<Rgn> b(make_region({{0, 0, 10, 10}, {0, 10, 10, 20}}));
    EXPECT_EQ(b->rects(), (std::vector<PixRect>{{0, 0, 10, 20}}));

    std::unique_ptr<Rgn> square(make_region({{0, 0, 10, 10}}));
    std::unique_ptr<Rgn> corner(make_region({{5, 5, 10, 10}}));
    Rgn diff;
    ASSERT_EQ(region_subtract(square->r, corner->r, diff.r), kQZNoError);
    EXPECT_EQ(diff.rects(), (std::vector<PixRect>{{0, 0, 10, 5}, {0, 5, 5, 10}}));
    // The bounds still cover the removed corner, because the first band reaches x = 10 and the
    // second reaches y = 10.
    EXPECT_EQ(diff.r->bounds, (PixRect{0, 0, 10, 10}));

    // The region test counts the right and bottom edges as in, so (10, 10) is a hit here, while
    // the half-open test of the rect itself refuses it.
    EXPECT_TRUE(region_contains_point(square->r, 10, 10));
    EXPECT_TRUE(region_contains_point(square->r, 0, 0));
    EXPECT_FALSE(region_contains_point(square->r, 11, 5));
    EXPECT_FALSE(PixRect({0, 0, 10, 10}).ContainsPointHalfOpen({10, 10}));

    struct ShrinkCase {
        int32_t dx, dy;
        PixRect want;
    };
    // Positive amounts move both edges of an axis inwards and negative ones move them outwards:
    // with dx = 3, 0 to 10 becomes 3 to 7.
    for (const ShrinkCase& c : {ShrinkCase{2, 2, {2, 2, 8, 8}}, ShrinkCase{-2, -2, {-2, -2, 12, 12}},
                                ShrinkCase{3, 0, {3, 0, 7, 10}}, ShrinkCase{0, -5, {0, -5, 10, 15}}}) {
        std::unique_ptr<Rgn> r(make_region({{0, 0, 10, 10}}));
        ASSERT_EQ(region_shrink(r->r, c.dx, c.dy), kQZNoError);
        EXPECT_EQ(r->rects(), (std::vector<PixRect>{c.want})) << c.dx << "," << c.dy;
    }
    std::unique_ptr<Rgn> gone(make_region({{0, 0, 10, 10}}));
    // Taking 5 from both sides of a width of 10 leaves left and right at 5, so nothing remains and
    // the bounds must go back to zero.
    ASSERT_EQ(region_shrink(gone->r, 5, 0), kQZNoError);
    EXPECT_TRUE(region_is_empty(gone->r));
    EXPECT_EQ(gone->r->bounds, kPixRectZero);
}

// Every operation on random regions against the per-pixel model; the rect lists must be the
// canonical band form, so sorting, merging and bounds are checked with the pixels.
TEST(BandRegion, OperationsMatchPixelModel)
{
    // The fixed seed repeats the same rects on each run with a given standard library, so a
    // failing round can be reproduced.
    std::mt19937 rng(1234);
    for (int round = 0; round < 150; ++round) {
        Rgn a, b;
        fill_random(a.r, rng, 1 + round % 6);
        fill_random(b.r, rng, 1 + round % 4);
        const Pixels pa = pixels_of(a.r), pb = pixels_of(b.r);
        expect_region_is(a.r, pa);

        // Reused for the four operations, so each must replace the earlier result and not add to
        // it.
        Rgn out;
        ASSERT_EQ(region_union(a.r, b.r, out.r), kQZNoError);
        expect_region_is(out.r, pa | pb);
        ASSERT_EQ(region_intersect(a.r, b.r, out.r), kQZNoError);
        expect_region_is(out.r, pa & pb);
        ASSERT_EQ(region_subtract(a.r, b.r, out.r), kQZNoError);
        expect_region_is(out.r, pa & ~pb);
        ASSERT_EQ(region_xor(a.r, b.r, out.r), kQZNoError);
        expect_region_is(out.r, pa ^ pb);

        // Results written into an operand.
        ASSERT_EQ(region_subtract(a.r, b.r, a.r), kQZNoError);
        expect_region_is(a.r, pa & ~pb);
        // At this point a holds a minus b, and joining that with b gives the same area as the
        // union of the original a and b.
        ASSERT_EQ(region_union(b.r, a.r, b.r), kQZNoError);
        expect_region_is(b.r, pa | pb);
        // Both operands and the result are one region, which must come out unchanged.
        ASSERT_EQ(region_intersect(b.r, b.r, b.r), kQZNoError);
        expect_region_is(b.r, pa | pb);
    }
}

TEST(BandRegion, ShrinkAndGrowMatchPixelModel)
{
    std::mt19937 rng(99);
    std::uniform_int_distribution<int> amount(-3, 3);
    for (int round = 0; round < 120; ++round) {
        Rgn region;
        fill_random(region.r, rng, 1 + round % 5);
        const Pixels before = pixels_of(region.r);
        const int dx = amount(rng), dy = amount(rng);
        // Shrinking keeps a pixel whose neighbours within (dx, dy) are all in; growing adds
        // every pixel with a neighbour within (-dx, -dy).
        Pixels want;
        for (int y = kOrigin; y < kOrigin + kSide; ++y)
            for (int x = kOrigin; x < kOrigin + kSide; ++x) {
                // The start values are neutral for the loops: true where every neighbour is
                // needed, false where a single one is enough. With an amount of 0 the loop visits
                // only the pixel's own row or column.
                bool row_ok = dx >= 0;
                for (int k = -std::abs(dx); k <= std::abs(dx); ++k) {
                    bool col_ok = dy >= 0;
                    for (int m = -std::abs(dy); m <= std::abs(dy); ++m)
                        col_ok =
                            dy >= 0 ? col_ok && at(before, x + k, y + m) : col_ok || at(before, x + k, y + m);
                    row_ok = dx >= 0 ? row_ok && col_ok : row_ok || col_ok;
                }
                if (dx == 0 || dy == 0 || (dx > 0) == (dy > 0))
                    want.set(size_t((y - kOrigin) * kSide + (x - kOrigin)), row_ok);
            }
        if (dx != 0 && dy != 0 && (dx > 0) != (dy > 0))
            continue; // mixed shrink and grow depends on the axis order; covered below
        ASSERT_EQ(region_shrink(region.r, dx, dy), kQZNoError);
        expect_region_is(region.r, want);
    }
    // Mixed: the horizontal step comes first. An L shape shrunk across, grown down.
    std::unique_ptr<Rgn> l(make_region({{0, 0, 4, 10}, {0, 6, 12, 10}}));
    // Narrowing gives {1, 0, 3, 6} and {1, 6, 11, 10}. Growing by one row up and down makes them
    // span rows -1 to 7 and 5 to 11, and the shared rows 5 and 6 go to the wider band.
    ASSERT_EQ(region_shrink(l->r, 1, -1), kQZNoError);
    EXPECT_EQ(l->rects(), (std::vector<PixRect>{{1, -1, 3, 5}, {1, 5, 11, 11}}));
}

TEST(BandRegion, RectInAndPointsMatchPixelModel)
{
    std::mt19937 rng(7);
    for (int round = 0; round < 60; ++round) {
        Rgn region;
        fill_random(region.r, rng, 1 + round % 5);
        const Pixels p = pixels_of(region.r);
        for (int probe = 0; probe < 40; ++probe) {
            const PixRect q = random_rect(rng);
            int in = 0, out = 0;
            for (int y = q.top; y < q.bottom; ++y)
                for (int x = q.left; x < q.right; ++x)
                    (at(p, x, y) ? in : out) += 1;
            // random_rect never gives an empty rect, so at least one of the two counts is above
            // zero and the order of these checks cannot hide a case.
            const int32_t want = in == 0 ? kRectOutside : out == 0 ? kRectInside : kRectPartlyInside;
            // The call takes a position and a size, not four edges.
            ASSERT_EQ(region_rect_in(region.r, q.left, q.top, q.right - q.left, q.bottom - q.top), want);
        }
        for (int y = kOrigin; y < kOrigin + kSide; ++y)
            for (int x = kOrigin; x < kOrigin + kSide; ++x) {
                // Edges included: a point is in when a pixel it is a corner of is in.
                const bool want = at(p, x, y) || at(p, x - 1, y) || at(p, x, y - 1) || at(p, x - 1, y - 1);
                ASSERT_EQ(region_contains_point(region.r, x, y), want) << x << "," << y;
            }
    }
    Rgn empty;
    EXPECT_EQ(region_rect_in(empty.r, 0, 0, 5, 5), kRectOutside);
    std::unique_ptr<Rgn> square(make_region({{0, 0, 10, 10}}));
    // A probe of zero width covers no pixel, so it is outside even though its position is within
    // the square.
    EXPECT_EQ(region_rect_in(square->r, 2, 2, 0, 5), kRectOutside);
}

TEST(BandRegion, CoordinatesOutside16BitsAreRefused)
{
    EXPECT_EQ(region_from_rect({0, 0, 40000, 10}), nullptr);
    EXPECT_EQ(region_from_rect({-32769, 0, 0, 10}), nullptr);

    // Both limits, -32768 and 32767, are themselves allowed.
    std::unique_ptr<Rgn> edge(make_region({{-32768, 0, 32767, 10}}));
    EXPECT_EQ(edge->rects(), (std::vector<PixRect>{{-32768, 0, 32767, 10}}));
    const std::vector<PixRect> before = edge->rects();

    EXPECT_EQ(region_union_rect(edge->r, {0, 0, 40000, 10}, edge->r), kQZBadParameter);
    // Each refused call would pass a limit by one: the right edge 32767 + 1, the bottom edge 10 +
    // 32758 = 32768, and the left edge -32768 - 1 when growing.
    EXPECT_EQ(region_offset(edge->r, 1, 0), kQZBadParameter);
    EXPECT_EQ(region_offset(edge->r, 0, 32758), kQZBadParameter);
    EXPECT_EQ(region_shrink(edge->r, -1, 0), kQZBadParameter);
    // A refused call must leave rects and bounds as they were, including when the region is both
    // operand and result.
    EXPECT_EQ(edge->rects(), before);
    EXPECT_EQ(edge->r->bounds, before.front());

    ASSERT_EQ(region_offset(edge->r, 0, 32757), kQZNoError);
    EXPECT_EQ(edge->r->bounds, (PixRect{-32768, 32757, 32767, 32767}));
    // Shrinking by far more than the range empties the region instead of overflowing.
    ASSERT_EQ(region_shrink(edge->r, INT32_MAX, 0), kQZNoError);
    EXPECT_TRUE(region_is_empty(edge->r));
}

// Whatever allocation fails, an operation answers kQZOutOfMemory with its result region as it
// was, or succeeds with the whole result: never a truncated region.
TEST(BandRegion, FailedGrowthIsAnErrorAndLeavesTheResult)
{
    // Eight columns against eight rows: the union has far more rects than its first array.
    Rgn columns, rows, into;
    // The columns are 2 wide and the rows 1 high, both 4 apart. Their union alternates one full
    // row with a band of 8 column pieces, so it has 8 * (1 + 8) = 72 rects against 8 in either
    // operand.
    for (int i = 0; i < 8; ++i) {
        ASSERT_EQ(region_union_rect(columns.r, {i * 4, 0, i * 4 + 2, 32}, columns.r), kQZNoError);
        ASSERT_EQ(region_union_rect(rows.r, {-2, i * 4, 34, i * 4 + 1}, rows.r), kQZNoError);
    }
    ASSERT_EQ(region_union_rect(into.r, {1, 1, 3, 3}, into.r), kQZNoError);
    Rgn full;
    ASSERT_EQ(region_union(columns.r, rows.r, full.r), kQZNoError);
    ASSERT_GT(full.r->count, 4 * std::max(columns.r->count, rows.r->count));

    int failed = 0, succeeded = 0;
    for (uint32_t state = 1; state <= 64; ++state) {
        Rgn saved;
        // Taken before the failures start, since it seeds the model and restores the result region
        // afterwards.
        ASSERT_EQ(region_copy(saved.r, into.r), kQZNoError);
        QZResult results[4];
        {
            // The scope covers only the four operations. Their results are stored and checked
            // after it ends, so the allocations of the checks and the model run normally.
            MemFailScope scope(0x60000000u, state * 0x9E3779B9u);
            results[0] = region_union(columns.r, rows.r, into.r);
            results[1] = region_xor(columns.r, rows.r, into.r);
            results[2] = region_shrink(into.r, -1, -1);
            results[3] = region_subtract(rows.r, columns.r, into.r);
        }
        Rgn model;
        ASSERT_EQ(region_copy(model.r, saved.r), kQZNoError);
        // A failed step is left out of the model. The model then equals the real region only if
        // failed steps changed nothing and successful ones did their whole work.
        const auto check = [&](QZResult r, auto op) {
            if (r == kQZNoError) {
                ++succeeded;
                ASSERT_EQ(op(model.r), kQZNoError);
            } else {
                ++failed;
                ASSERT_EQ(r, kQZOutOfMemory);
            }
        };
        // Replays each step outside the failure mode where it succeeded.
        check(results[0], [&](BandRegion* m) { return region_union(columns.r, rows.r, m); });
        check(results[1], [&](BandRegion* m) { return region_xor(columns.r, rows.r, m); });
        check(results[2], [](BandRegion* m) { return region_shrink(m, -1, -1); });
        check(results[3], [&](BandRegion* m) { return region_subtract(rows.r, columns.r, m); });
        ASSERT_TRUE(region_equal(into.r, model.r)) << "state " << state;
        expect_region_is(into.r, pixels_of(model.r));
        // Each state starts from the same small region, so its outcome does not build on that of
        // the state before.
        ASSERT_EQ(region_copy(into.r, saved.r), kQZNoError);
    }
    // Both outcomes must occur, or the loop would have tested only one side of the rule.
    EXPECT_GT(failed, 0);
    EXPECT_GT(succeeded, 0);
}

TEST(BandRegion, LastRectForEachAndEqual)
{
    std::unique_ptr<Rgn> r(make_region({{0, 0, 4, 4}, {8, 0, 12, 4}, {2, 6, 6, 9}}));
    std::vector<PixRect> seen;
    // The callback has no captures and gets the vector's address through the integer argument; the
    // call returns the number of rects visited.
    EXPECT_EQ(region_for_each_rect(
                  r->r,
                  [](const PixRect& rect, uintptr_t user) {
                      reinterpret_cast<std::vector<PixRect>*>(user)->push_back(rect);
                  },
                  reinterpret_cast<uintptr_t>(&seen)),
              3);
    EXPECT_EQ(seen, r->rects());

    std::unique_ptr<Rgn> same(make_region({{8, 0, 12, 4}, {2, 6, 6, 9}, {0, 0, 4, 4}}));
    EXPECT_TRUE(region_equal(r->r, same->r));

    PixRect last;
    // The call hands out the last rect and also removes it, so the bounds shrink from a bottom of
    // 9 to 4 and the region no longer equals its twin.
    ASSERT_TRUE(region_last_rect(r->r, &last));
    EXPECT_EQ(last, (PixRect{2, 6, 6, 9}));
    EXPECT_EQ(r->r->bounds, (PixRect{0, 0, 12, 4}));
    EXPECT_FALSE(region_equal(r->r, same->r));
    ASSERT_TRUE(region_last_rect(r->r, &last));
    ASSERT_TRUE(region_last_rect(r->r, &last));
    EXPECT_EQ(r->r->bounds, kPixRectZero);
    // A nonzero value shows that the failing call itself writes the zero rect.
    last = {1, 1, 1, 1};
    EXPECT_FALSE(region_last_rect(r->r, &last));
    EXPECT_EQ(last, kPixRectZero);
    Rgn empty;
    EXPECT_TRUE(region_equal(r->r, empty.r));
}

TEST(RegionRectIterator, MergesContinuingRectsDownward)
{
    // The band {0..10} continues under the first band; {20..30} starts in the second.
    std::unique_ptr<Rgn> r(make_region({{0, 0, 10, 5}, {0, 5, 10, 10}, {20, 5, 30, 10}, {0, 12, 10, 14}}));
    ASSERT_EQ(r->rects(),
              (std::vector<PixRect>{{0, 0, 10, 5}, {0, 5, 10, 10}, {20, 5, 30, 10}, {0, 12, 10, 14}}));
    RegionRectIterator it;
    // Init takes the address of the region pointer, not the region, which is what lets Reset
    // notice a changed holder further down.
    ASSERT_EQ(it.Init(&r->r, nullptr), kQZNoError);
    std::vector<PixRect> got;
    PixRect rect;
    ASSERT_TRUE(it.Current(&rect));
    got.push_back(rect);
    while (it.More() && it.Next(&rect))
        got.push_back(rect);
    // The piece at y = 5 is reported with the rect above it and not a second time. The rect at y =
    // 12 stays separate, because rows 10 and 11 are clear between them.
    EXPECT_EQ(got, (std::vector<PixRect>{{0, 0, 10, 10}, {20, 5, 30, 10}, {0, 12, 10, 14}}));
    EXPECT_FALSE(it.More());
    EXPECT_FALSE(it.Next(&rect));

    ASSERT_EQ(it.Reset(), kQZNoError);
    ASSERT_TRUE(it.Current(&rect));
    EXPECT_EQ(rect, (PixRect{0, 0, 10, 10}));

    // Without a region: the default, and More true exactly once.
    BandRegion* none = nullptr;
    const PixRect fallback{1, 2, 3, 4};
    RegionRectIterator bare;
    ASSERT_EQ(bare.Init(&none, &fallback), kQZNoError);
    ASSERT_TRUE(bare.Current(&rect));
    EXPECT_EQ(rect, fallback);
    EXPECT_TRUE(bare.More());
    EXPECT_FALSE(bare.More());

    // A holder's region, through its slot: emptied and freed holders are seen as they change.
    QZRegion holder;
    ASSERT_EQ(holder.SetRect({1, 1, 4, 4}), kQZNoError);
    RegionRectIterator of_holder;
    ASSERT_EQ(of_holder.Init(holder.region_slot(), &fallback), kQZNoError);
    ASSERT_TRUE(of_holder.Current(&rect));
    EXPECT_EQ(rect, (PixRect{1, 1, 4, 4}));
    // The slot changes while the iterator still stands on the old region, so Reset has to come
    // before the next read.
    holder.Free();
    ASSERT_EQ(of_holder.Reset(), kQZNoError);
    ASSERT_TRUE(of_holder.Current(&rect));
    EXPECT_EQ(rect, fallback);
}

TEST(QZRegion, HolderOperations)
{
    QZRegion a;
    ASSERT_TRUE(a.Valid());
    EXPECT_TRUE(a.IsEmpty());
    ASSERT_EQ(a.SetRect({0, 0, 10, 10}), kQZNoError);
    ASSERT_EQ(a.UnionRect({5, 5, 5, 20}), kQZNoError); // empty: ignored
    EXPECT_EQ(a.Bounds(), (PixRect{0, 0, 10, 10}));
    EXPECT_EQ(a.SetRect({0, 0, 40000, 1}), kQZBadParameter);
    EXPECT_EQ(a.Bounds(), (PixRect{0, 0, 10, 10}));

    QZRegion b;
    ASSERT_EQ(b.SetRect({5, 0, 15, 10}), kQZNoError);
    std::unique_ptr<QZRegion> copy = a.NewEmpty();
    ASSERT_NE(copy, nullptr);
    // The new holder starts with the area of a: taking 5 to 15 away from 0 to 10 leaves 0 to 5.
    ASSERT_EQ(copy->Subtract(b), kQZNoError);
    EXPECT_EQ(copy->Bounds(), (PixRect{0, 0, 5, 10}));
    EXPECT_EQ(copy->RectIn({0, 0, 5, 10}), kRectInside);
    EXPECT_EQ(copy->RectIn({4, 0, 6, 10}), kRectPartlyInside);

    ASSERT_EQ(a.Intersect(b), kQZNoError);
    EXPECT_EQ(a.Bounds(), (PixRect{5, 0, 10, 10}));
    ASSERT_EQ(a.Union(*copy), kQZNoError);
    // The union has put back 0 to 10, so the clip rect lies fully inside and becomes the result;
    // the offset then moves {2, 2, 8, 4} to {0, 5, 6, 7}.
    ASSERT_EQ(a.IntersectRect({2, 2, 8, 4}), kQZNoError);
    EXPECT_EQ(a.Bounds(), (PixRect{2, 2, 8, 4}));
    ASSERT_EQ(a.Offset({-2, 3}), kQZNoError);
    PixRect last;
    ASSERT_TRUE(a.LastRect(&last));
    EXPECT_EQ(last, (PixRect{0, 5, 6, 7}));
    a.SetEmpty();
    EXPECT_TRUE(a.IsEmpty());
    a.Free();
    EXPECT_EQ(a.Bounds(), kPixRectZero);
    ASSERT_EQ(a.UnionRect({1, 1, 2, 2}), kQZNoError); // made again after Free
    EXPECT_EQ(a.Bounds(), (PixRect{1, 1, 2, 2}));
}
