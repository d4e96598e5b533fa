/*
 * Runs region operations beside a naive model that keeps one flag per pixel of a small window, and
 * asks that both end with the same pixels. A random region and its model grow together from the
 * same rectangles; an operation is then applied to each, and the result must be in canonical
 * band-and-span form before its rows are compared with the model. The random tests run in
 * mid-plane and in windows hanging over the 16-bit limits. Fixed cases after them pin down exact
 * bounds, band counts and empty results.
 */
#include "platform/okt_regions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// Limits for edges, not pixels: spans and bands are half-open, so 32767 can close a region but the
// last pixel column or row is 32766.
constexpr int32_t kMinEdge = -32768, kMaxEdge = 32767;

// Gives the region back through OktDisposeRgn rather than delete, also when a failed ASSERT leaves
// a test early.
struct RegionDeleter {
    void operator()(OktRegion* r) const { OktDisposeRgn(r); }
};
using RegionPtr = std::unique_ptr<OktRegion, RegionDeleter>;

// EXPECT is used because ASSERT returns without a value and so needs a void function; after a
// failure the null pointer still reaches the caller.
RegionPtr new_rgn()
{
    RegionPtr r(OktNewRgn());
    EXPECT_NE(r, nullptr);
    return r;
}

// Takes left, top, right, bottom, unlike R() below, which takes top, left, bottom, right. The
// casts narrow to 16 bits, so callers must pass edges from kMinEdge to kMaxEdge.
RegionPtr rect_rgn(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    RegionPtr r = new_rgn();
    OktSetRectRgn(r.get(), int16_t(left), int16_t(top), int16_t(right), int16_t(bottom));
    return r;
}

OktRect R(int32_t top, int32_t left, int32_t bottom, int32_t right)
{
    return OktRect{int16_t(top), int16_t(left), int16_t(bottom), int16_t(right)};
}

// The naive model: one flag per pixel of a window; pixels outside the window
// or outside the 16-bit range are never set.
class PixelSet {
  public:
    // The flags start at zero, so a new set is blank; tests also use one as the model of an empty
    // region.
    PixelSet(int32_t x0, int32_t y0, int32_t size) : x0_(x0), y0_(y0), size_(size), bits_(size_t(size * size))
    {
    }

    int32_t x0() const { return x0_; }
    int32_t y0() const { return y0_; }
    int32_t size() const { return size_; }

    // The upper comparison is strict because a pixel at 32767 would need a right or bottom edge of
    // 32768.
    static bool in_range(int32_t x, int32_t y)
    {
        return x >= kMinEdge && x < kMaxEdge && y >= kMinEdge && y < kMaxEdge;
    }
    // Guards index(): a position that fails here has no flag of its own to read or write.
    bool inside(int32_t x, int32_t y) const
    {
        return x >= x0_ && x < x0_ + size_ && y >= y0_ && y < y0_ + size_ && in_range(x, y);
    }
    // The test for inside comes first and short-circuits, so any position may be asked for and
    // those outside read as clear. The inset model and from_model() depend on that.
    bool get(int32_t x, int32_t y) const { return inside(x, y) && bits_[index(x, y)]; }
    // Writes outside the window or the 16-bit range are dropped silently, which is how the model
    // clips.
    void set(int32_t x, int32_t y, bool v)
    {
        if (inside(x, y))
            bits_[index(x, y)] = v;
    }
    // Sets the pixels of [left, right) x [top, bottom).
    void fill(int32_t left, int32_t top, int32_t right, int32_t bottom)
    {
        for (int32_t y = top; y < bottom; ++y)
            for (int32_t x = left; x < right; ++x)
                set(x, y, true);
    }
    // Pixel by pixel with another set of the same window.
    template <class F> PixelSet combine(const PixelSet& other, F f) const
    {
        // Both sets must share origin and size, since flags are paired by index alone and the loop
        // runs to the length of this set's vector.
        PixelSet out = *this;
        for (size_t i = 0; i < bits_.size(); ++i)
            out.bits_[i] = f(bits_[i] != 0, other.bits_[i] != 0);
        return out;
    }
    // Compares the window's origin and size along with the flags, so two blank sets of different
    // windows are not equal.
    bool operator==(const PixelSet&) const = default;

    // A fresh set of the same window from f(x, y).
    template <class F> PixelSet map(F f) const
    {
        // Filling a separate set lets f read the old pixels throughout; writing in place would
        // feed moved or grown pixels back into later results.
        PixelSet out(x0_, y0_, size_);
        for (int32_t y = y0_; y < y0_ + size_; ++y)
            for (int32_t x = x0_; x < x0_ + size_; ++x)
                out.set(x, y, f(x, y));
        return out;
    }

  private:
    // Row-major position, valid only after inside(). In a 72-pixel window at (-30, -20), pixel
    // (-28, -19) is 1 * 72 + 2 = 74.
    size_t index(int32_t x, int32_t y) const { return size_t((y - y0_) * size_ + (x - x0_)); }
    int32_t x0_, y0_, size_;
    std::vector<uint8_t> bits_;
};

enum class Op { Union, Sect, Diff, Xor };
// random_region() picks from this list with a modulus of 4, so its length and that number must
// change together.
constexpr Op kOps[] = {Op::Union, Op::Sect, Op::Diff, Op::Xor};

const char* op_name(Op op)
{
    switch (op) {
    case Op::Union:
        return "union";
    case Op::Sect:
        return "sect";
    case Op::Diff:
        return "diff";
    case Op::Xor:
        return "xor";
    }
    return "";
}

// dst may be the same region as a, b or both; the tests below call it in each of these ways.
void apply(Op op, const OktRegion* a, const OktRegion* b, OktRegion* dst)
{
    switch (op) {
    case Op::Union:
        return OktUnionRgn(a, b, dst);
    case Op::Sect:
        return OktSectRgn(a, b, dst);
    case Op::Diff:
        return OktDiffRgn(a, b, dst);
    case Op::Xor:
        return OktXorRgn(a, b, dst);
    }
}

// Decides one pixel from its membership in a and in b. Diff is the one case where the order of the
// inputs matters.
bool model_op(Op op, bool a, bool b)
{
    switch (op) {
    case Op::Union:
        return a || b;
    case Op::Sect:
        return a && b;
    case Op::Diff:
        return a && !b;
    case Op::Xor:
        return a != b;
    }
    return false;
}

PixelSet apply(Op op, const PixelSet& a, const PixelSet& b)
{
    return a.combine(b, [op](bool inA, bool inB) { return model_op(op, inA, inB); });
}

// The representation is the canonical one: sorted non-empty bands with
// packed spans, sorted spans that neither touch nor overlap, no two touching
// bands alike, and the tight bounding box.
::testing::AssertionResult is_canonical(const OktRegion& r)
{
    // Counts the spans claimed so far. Each band's first must equal it, so bands of 1, 2 and 1
    // spans have to start at 0, 1 and 3.
    uint32_t next = 0;
    // Starts inside out, with the low sides at the maximum and the high sides at the minimum, so
    // that the first band replaces all four.
    OktRect box{int16_t(kMaxEdge), int16_t(kMaxEdge), int16_t(kMinEdge), int16_t(kMinEdge)};
    for (size_t i = 0; i < r.bands.size(); ++i) {
        const OktRgnBand& b = r.bands[i];
        if (b.top >= b.bottom || b.count == 0 || b.first != next)
            return ::testing::AssertionFailure() << "band " << i << " is malformed";
        // A gap between two bands is allowed and stands for empty rows; only an overlap is
        // refused.
        if (i > 0 && r.bands[i - 1].bottom > b.top)
            return ::testing::AssertionFailure() << "band " << i << " overlaps the one above";
        next += b.count;
        // Has to come before spans_of(), so that a wrong count is reported instead of being used
        // to read beyond the vector.
        if (next > r.spans.size())
            return ::testing::AssertionFailure() << "band " << i << " runs past the spans";
        const auto spans = r.spans_of(b);
        for (size_t k = 0; k < spans.size(); ++k) {
            // Equality fails too: [0, 5) followed by [5, 10) must have been stored as the single
            // span [0, 10).
            if (spans[k].left >= spans[k].right || (k > 0 && spans[k - 1].right >= spans[k].left))
                return ::testing::AssertionFailure() << "band " << i << " has spans out of order or touching";
        }
        // Equal bands are a fault only when they touch. With empty rows between them they cannot
        // be merged.
        if (i > 0 && r.bands[i - 1].bottom == b.top) {
            const auto above = r.spans_of(r.bands[i - 1]);
            if (std::equal(above.begin(), above.end(), spans.begin(), spans.end()))
                return ::testing::AssertionFailure() << "band " << i << " equals the touching band above";
        }
        box.top = std::min(box.top, b.top);
        box.bottom = std::max(box.bottom, b.bottom);
        // front() and back() are valid here because a band with no spans was rejected above; as
        // spans are sorted, they hold the band's outermost edges.
        box.left = std::min(box.left, spans.front().left);
        box.right = std::max(box.right, spans.back().right);
    }
    if (next != r.spans.size())
        return ::testing::AssertionFailure() << "spans left over";
    // Without any band the box is still inside out, whereas an empty region must have the all-zero
    // rectangle as its bounds.
    if (r.bands.empty())
        box = OktRect{};
    if (box != r.bounds)
        return ::testing::AssertionFailure() << "bounds are not the tight box";
    return ::testing::AssertionSuccess();
}

// The region holds exactly the model's pixels: compared row by row through
// the row spans, and every region pixel lies in the model's window.
::testing::AssertionResult matches(const OktRegion& r, const PixelSet& m)
{
    // Goes first because the window check below trusts the bounds to enclose every span, which
    // is_canonical() has then established.
    if (auto c = is_canonical(r); !c)
        return c;
    // Also protects the row buffer: a span reaching outside the window would index it out of
    // range.
    if (!r.bands.empty() && (r.bounds.left < m.x0() || r.bounds.top < m.y0() ||
                             r.bounds.right > m.x0() + m.size() || r.bounds.bottom > m.y0() + m.size()))
        return ::testing::AssertionFailure() << "the region reaches outside the model's window";
    for (int32_t y = m.y0(); y < m.y0() + m.size(); ++y) {
        // Starts clear for each row, so rows without spans are compared too and must be blank in
        // the model.
        std::vector<bool> row(size_t(m.size()));
        for (const OktRgnSpan& s : OktRgnRowSpans(&r, y))
            for (int32_t x = s.left; x < s.right; ++x)
                row[size_t(x - m.x0())] = true;
        for (int32_t x = m.x0(); x < m.x0() + m.size(); ++x)
            if (row[size_t(x - m.x0())] != m.get(x, y))
                return ::testing::AssertionFailure() << "pixel (h " << x << ", v " << y << ") differs";
    }
    return ::testing::AssertionSuccess();
}

// The region built from the model one run of pixels at a time.
RegionPtr from_model(const PixelSet& m)
{
    RegionPtr r = new_rgn();
    for (int32_t y = m.y0(); y < m.y0() + m.size(); ++y)
        for (int32_t x = m.x0(); x < m.x0() + m.size();) {
            if (!m.get(x, y)) {
                ++x;
                continue;
            }
            // The scan needs no limit of its own, since get() is false past the window and from
            // 32767 on. The end is therefore at most 32767 and survives the cast in rect_rgn().
            int32_t end = x;
            while (m.get(end, y))
                ++end;
            const RegionPtr run = rect_rgn(x, y, end, y + 1);
            // Joining run by run reaches the same pixels by a different route than the tested
            // operation, so equality afterwards shows that the form does not depend on the
            // history.
            OktUnionRgn(r.get(), run.get(), r.get());
            x = end;
        }
    return r;
}

// Where the random regions live: the middle of the plane or against one of
// the 16-bit limits, so that offsets and insets push pixels out of range.
struct Place {
    const char* name;
    int32_t x0, y0; // the model's window, kWindow pixels square
};
// Random edges lie 12 to 60 pixels from the window's origin. A shift of up to 12 thus ends between
// 0 and 72, and no pixel leaves the window unless it also leaves the 16-bit range.
constexpr int32_t kWindow = 72, kMargin = 12;
// The last two windows deliberately hang over the limits: one starts at x = 32727 and would run to
// 32799, the other starts 20 columns and 10 rows before -32768.
const Place kPlaces[] = {
    {"middle", -30, -20},
    {"near_the_top_limit", kMaxEdge - 40, kMaxEdge - 50},
    {"near_the_bottom_limit", kMinEdge - 20, kMinEdge - 10},
};

class RegionModel : public ::testing::TestWithParam<Place> {
  protected:
    // The seed is fixed and each test gets a new fixture, so a failing round comes back with the
    // same regions on the next run.
    RegionModel() : rng_(20240611) {}

    // Draws an edge from origin + 12 to origin + 60 and clamps it. With origin 32727 the highest
    // draw, 32787, becomes 32767, so rectangles often end exactly on the limit. That value is a
    // legal edge but not a pixel.
    int32_t coordinate(int32_t origin)
    {
        const int32_t v = origin + kMargin + int32_t(rng_() % uint32_t(kWindow - 2 * kMargin + 1));
        return std::clamp(v, kMinEdge, kMaxEdge);
    }

    // A region of a few random rectangles joined, cut or toggled, with its model.
    std::pair<RegionPtr, PixelSet> random_region()
    {
        // The region and the model receive the same rectangle and operation at each step and must
        // stay in step. Equal edges are possible, so a rectangle, or the whole region, may be
        // empty.
        const Place& p = GetParam();
        RegionPtr r = new_rgn();
        PixelSet m(p.x0, p.y0, kWindow);
        const int rects = 1 + int(rng_() % 6);
        for (int k = 0; k < rects; ++k) {
            // Separate declarators are evaluated in order, so the four draws come in the same
            // sequence with any compiler; as arguments of one call they might not.
            int32_t l = coordinate(p.x0), rt = coordinate(p.x0), t = coordinate(p.y0), b = coordinate(p.y0);
            if (l > rt)
                std::swap(l, rt);
            if (t > b)
                std::swap(t, b);
            const RegionPtr rect = rect_rgn(l, t, rt, b);
            PixelSet rm(p.x0, p.y0, kWindow);
            rm.fill(l, t, rt, b);
            // The first rectangle is always joined, as cutting from an empty region would do
            // nothing. Later ones are joined at least half of the time, which keeps the result
            // from wearing away.
            const Op op = k == 0 || rng_() % 2 == 0 ? Op::Union : kOps[rng_() % 4];
            apply(op, r.get(), rect.get(), r.get());
            m = apply(op, m, rm);
        }
        return {std::move(r), std::move(m)};
    }

    // Yields -limit to limit, both included: for 5 the remainder of 11 is 0 to 10, less 5. The
    // remainder is made signed before the subtraction, which would otherwise wrap.
    int16_t small(int32_t limit) { return int16_t(int32_t(rng_() % uint32_t(2 * limit + 1)) - limit); }

    std::mt19937 rng_;
};

TEST_P(RegionModel, SetOperationsMatchThePixelModelWhateverTheOutput)
{
    for (int round = 0; round < 100; ++round) {
        auto [a, ma] = random_region();
        auto [b, mb] = random_region();
        for (Op op : kOps) {
            SCOPED_TRACE(::testing::Message() << "round " << round << ", " << op_name(op));
            const PixelSet want = apply(op, ma, mb);
            const RegionPtr fresh = new_rgn();
            apply(op, a.get(), b.get(), fresh.get());
            EXPECT_TRUE(matches(*fresh, want));

            // Copies are needed because these calls overwrite an input, while a and b serve again
            // for the next operation. An implementation that writes its output before it has
            // finished reading would fail here.
            RegionPtr intoA = new_rgn(), intoB = new_rgn();
            OktCopyRgn(a.get(), intoA.get());
            OktCopyRgn(b.get(), intoB.get());
            apply(op, intoA.get(), b.get(), intoA.get());
            EXPECT_TRUE(matches(*intoA, want)) << "output is the first input";
            apply(op, a.get(), intoB.get(), intoB.get());
            EXPECT_TRUE(matches(*intoB, want)) << "output is the second input";

            // With itself, union and intersection must return the region unchanged, difference and
            // exclusive or must leave it empty.
            RegionPtr self = new_rgn();
            OktCopyRgn(a.get(), self.get());
            apply(op, self.get(), self.get(), self.get());
            EXPECT_TRUE(matches(*self, apply(op, ma, ma))) << "both inputs and the output are one region";

            // Equal sets have equal representations, however they were made.
            EXPECT_TRUE(OktEqualRgn(fresh.get(), from_model(want).get()));
        }
        // Checked after all four operations, so a change made by any of them shows up.
        EXPECT_TRUE(matches(*a, ma)) << "inputs are left alone";
        EXPECT_TRUE(matches(*b, mb));
    }
}

TEST_P(RegionModel, IdentitiesHoldAsEquality)
{
    for (int round = 0; round < 100; ++round) {
        SCOPED_TRACE(round);
        auto [a, ma] = random_region();
        auto [b, mb] = random_region();
        const RegionPtr sect = new_rgn(), diff = new_rgn(), both = new_rgn(), xr = new_rgn(), uni = new_rgn();
        OktSectRgn(a.get(), b.get(), sect.get());
        OktDiffRgn(a.get(), b.get(), diff.get());
        OktUnionRgn(sect.get(), diff.get(), both.get());
        EXPECT_TRUE(OktEqualRgn(both.get(), a.get())) << "(a - b) + (a * b) is a";
        OktXorRgn(a.get(), b.get(), xr.get());
        OktUnionRgn(a.get(), b.get(), uni.get());
        // uni is both first input and output, and holds the union only until this call.
        OktDiffRgn(uni.get(), sect.get(), uni.get());
        EXPECT_TRUE(OktEqualRgn(xr.get(), uni.get())) << "a ^ b is (a + b) - (a * b)";
        OktXorRgn(xr.get(), b.get(), xr.get());
        EXPECT_TRUE(OktEqualRgn(xr.get(), a.get())) << "(a ^ b) ^ b is a";
        // Works in both directions: different pixels must compare unequal, and equal pixels equal.
        EXPECT_EQ(OktEqualRgn(a.get(), b.get()), ma == mb);
        EXPECT_EQ(OktEmptyRgn(sect.get()), apply(Op::Sect, ma, mb) == PixelSet(ma.x0(), ma.y0(), kWindow));
    }
}

TEST_P(RegionModel, OffsetMovesAndDropsWhatLeavesTheRange)
{
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        auto [r, m] = random_region();
        // Kept within kMargin so that the model's window still holds everything the shift leaves
        // in range.
        const int16_t dh = small(kMargin), dv = small(kMargin);
        OktOffsetRgn(r.get(), dh, dv);
        // m is a structured binding, so the lambda captures it through a named reference. Each
        // target pixel looks back to its source at (x - dh, y - dv), and map() drops targets
        // beyond the 16-bit range.
        EXPECT_TRUE(matches(*r, m.map([&, &model = m](int32_t x, int32_t y) {
            return model.get(x - dh, y - dv);
        }))) << "offset "
             << dh << ", " << dv;
    }
}

TEST_P(RegionModel, InsetShrinksAndGrowsByTheNeighbourhood)
{
    for (int round = 0; round < 100; ++round) {
        auto [r, m] = random_region();
        const int16_t dh = small(5), dv = small(5);
        SCOPED_TRACE(::testing::Message() << "round " << round << ", inset " << dh << ", " << dv);
        // Rows then columns: shrinking wants every pixel of the neighbourhood
        // in the set, growing any one of them.
        const auto pass = [](const PixelSet& s, int32_t d, int32_t stepX, int32_t stepY) {
            // The sign of d chooses between shrinking and growing, its size how far to look on
            // either side.
            const int32_t reach = std::abs(d);
            return s.map([&](int32_t x, int32_t y) {
                bool all = true, any = false;
                for (int32_t k = -reach; k <= reach; ++k) {
                    // Pixels beyond the window or range read as clear, so shrinking also eats into
                    // a region that lies against a 16-bit limit.
                    const bool in = s.get(x + k * stepX, y + k * stepY);
                    all = all && in;
                    any = any || in;
                }
                // For d = 0 the loop visits just the pixel itself, all and any agree, and the pass
                // changes nothing.
                return d > 0 ? all : any;
            });
        };
        // The order matters when the signs differ. Take pixels 0 and 1 in one row and pixel 2 in
        // the next: shrinking by 1 across first leaves nothing to grow, while growing down first
        // fills both rows and leaves pixel 1 in each.
        const PixelSet want = pass(pass(m, dh, 1, 0), dv, 0, 1);
        OktInsetRgn(r.get(), dh, dv);
        EXPECT_TRUE(matches(*r, want));
    }
}

TEST_P(RegionModel, PointAndRectangleTestsMatchThePixels)
{
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        auto [r, m] = random_region();
        for (int k = 0; k < 40; ++k) {
            const int32_t x = coordinate(GetParam().x0), y = coordinate(GetParam().y0);
            // coordinate() may return 32767, which is an edge but no pixel.
            if (PixelSet::in_range(x, y)) {
                // OktPoint is filled with the vertical coordinate first.
                EXPECT_EQ(OktPtInRgn(OktPoint{int16_t(y), int16_t(x)}, r.get()), m.get(x, y))
                    << x << ", " << y;
            }
            const int32_t l = coordinate(GetParam().x0), t = coordinate(GetParam().y0);
            // Sizes run from 0 to 8. For a size of 0 the loops below do not run, so the expected
            // answer is that an empty rectangle meets nothing.
            const int32_t right = std::min(l + int32_t(rng_() % 9), kMaxEdge),
                          bottom = std::min(t + int32_t(rng_() % 9), kMaxEdge);
            bool any = false;
            for (int32_t yy = t; yy < bottom; ++yy)
                for (int32_t xx = l; xx < right; ++xx)
                    any = any || m.get(xx, yy);
            const OktRect rect = R(t, l, bottom, right);
            EXPECT_EQ(OktRectInRgn(&rect, r.get()), any) << l << ", " << t << ", " << right << ", " << bottom;
        }
    }
}

// GoogleTest builds test names from these strings, so they must be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Places, RegionModel, ::testing::ValuesIn(kPlaces),
                         [](const ::testing::TestParamInfo<Place>& p) { return std::string(p.param.name); });

TEST(OktRegions, RectanglesAndTheEmptyRegion)
{
    const RegionPtr r = new_rgn();
    EXPECT_TRUE(OktEmptyRgn(r.get()));
    EXPECT_EQ(r->bounds, OktRect{});

    OktSetRectRgn(r.get(), 10, 20, 30, 25); // left, top, right, bottom
    EXPECT_FALSE(OktEmptyRgn(r.get()));
    EXPECT_EQ(r->bounds, R(20, 10, 25, 30));
    EXPECT_TRUE(OktPtInRgn(OktPoint{20, 10}, r.get()));
    EXPECT_FALSE(OktPtInRgn(OktPoint{25, 10}, r.get())); // bottom edge is outside
    EXPECT_FALSE(OktPtInRgn(OktPoint{20, 30}, r.get())); // so is the right one

    // No height, no width, and inverted both ways. The region holds a real rectangle before the
    // first of them, so old contents must be cleared.
    for (const OktRect& empty : {R(5, 5, 5, 9), R(5, 5, 9, 5), R(9, 9, 5, 5)}) {
        OktRectRgn(r.get(), &empty);
        EXPECT_TRUE(OktEmptyRgn(r.get()));
        EXPECT_EQ(r->bounds, OktRect{});
    }
    // Filled with nonzero values first, so the check proves that the call writes the result.
    OktRect bounds = R(1, 2, 3, 4);
    OktGetRegionBounds(r.get(), &bounds);
    EXPECT_EQ(bounds, OktRect{});
    const OktRect nothing = R(0, 0, 0, 0);
    // The region covers the entire plane, so only the emptiness of the rectangle can make the
    // answer false.
    OktSetRectRgn(r.get(), -32768, -32768, 32767, 32767);
    EXPECT_FALSE(OktRectInRgn(&nothing, r.get())) << "an empty rectangle meets nothing";
    OktDisposeRgn(nullptr);
}

TEST(OktRegions, EmptyInputsToEveryOperation)
{
    const RegionPtr empty = new_rgn(), box = rect_rgn(0, 0, 4, 4), out = new_rgn();
    for (Op op : kOps) {
        SCOPED_TRACE(op_name(op));
        // Puts an unrelated rectangle into the output, so leftovers from it would be noticed.
        OktSetRectRgn(out.get(), 50, 50, 60, 60);
        apply(op, empty.get(), box.get(), out.get());
        // Empty first: union and exclusive or give the box, intersection and empty minus box give
        // nothing.
        EXPECT_TRUE(OktEqualRgn(out.get(), op == Op::Union || op == Op::Xor ? box.get() : empty.get()));
        apply(op, box.get(), empty.get(), out.get());
        // With the box first, difference keeps it as well, so intersection alone comes out empty.
        EXPECT_TRUE(OktEqualRgn(out.get(), op == Op::Sect ? empty.get() : box.get()));
        apply(op, empty.get(), empty.get(), out.get());
        EXPECT_TRUE(OktEmptyRgn(out.get()));
        EXPECT_EQ(out->bounds, OktRect{});
    }
    // out is empty here. Moving or growing it must not shift or widen its all-zero bounds.
    OktOffsetRgn(out.get(), 100, 100);
    OktInsetRgn(out.get(), -100, -100);
    EXPECT_TRUE(OktEmptyRgn(out.get()));
    EXPECT_EQ(out->bounds, OktRect{});
}

TEST(OktRegions, CanonicalFormJoinsTouchingPiecesAndEqualBands)
{
    // Two halves of one rectangle, side by side and one above the other.
    const RegionPtr left = rect_rgn(0, 0, 5, 10), right = rect_rgn(5, 0, 10, 10),
                    whole = rect_rgn(0, 0, 10, 10);
    const RegionPtr top = rect_rgn(0, 0, 10, 4), bottom = rect_rgn(0, 4, 10, 10);
    const RegionPtr a = new_rgn(), b = new_rgn();
    OktUnionRgn(left.get(), right.get(), a.get());
    OktUnionRgn(top.get(), bottom.get(), b.get());
    for (const OktRegion* r : {a.get(), b.get()}) {
        EXPECT_TRUE(OktEqualRgn(r, whole.get()));
        EXPECT_EQ(r->bands.size(), 1u);
        EXPECT_EQ(r->spans.size(), 1u);
    }
    // A notch cut and filled again leaves one band.
    const RegionPtr notch = rect_rgn(3, 3, 6, 6);
    OktDiffRgn(a.get(), notch.get(), a.get());
    // The notch splits rows 0 to 10 at 3 and 6. The middle band has a span on either side of the
    // hole, hence 1 + 2 + 1 = 4 spans.
    EXPECT_EQ(a->bands.size(), 3u);
    EXPECT_EQ(a->spans.size(), 4u);
    OktUnionRgn(a.get(), notch.get(), a.get());
    EXPECT_TRUE(OktEqualRgn(a.get(), whole.get()));
    EXPECT_EQ(a->bands.size(), 1u);
}

struct LimitCase {
    const char* name;
    OktRect start;  // top, left, bottom, right
    int16_t dh, dv; // offset
    OktRect want;   // bounds afterwards; empty means the region is gone
};
// Edges move first and are then cut to the range. For the whole plane, left becomes -32768 + 32767
// = -1 and bottom 32767 - 32768 = -1, while top and right are held at their limits. A left edge of
// 32760 moved by 7 meets the limit at 32767, leaving no pixel.
const LimitCase kOffsetLimits[] = {
    {"right_part_pushed_out", R(0, 32700, 10, 32767), 50, 0, R(0, 32750, 10, 32767)},
    {"left_part_pushed_out", R(0, -32768, 10, -32700), -50, 0, R(0, -32768, 10, -32750)},
    {"bottom_part_pushed_out", R(32760, 0, 32767, 5), 0, 5, R(32765, 0, 32767, 5)},
    {"top_part_pushed_out", R(-32768, 0, -32760, 5), 0, -5, R(-32768, 0, -32765, 5)},
    {"whole_plane_moved_by_most", R(-32768, -32768, 32767, 32767), 32767, -32768, R(-32768, -1, -1, 32767)},
    {"all_of_it_pushed_out", R(0, 32760, 10, 32767), 7, 0, R(0, 0, 0, 0)},
    {"pushed_out_far", R(-32768, -32768, -32767, -32767), -32768, -32768, R(0, 0, 0, 0)},
};

class RegionOffsetLimits : public ::testing::TestWithParam<LimitCase> {};

TEST_P(RegionOffsetLimits, ClipToThe16BitRange)
{
    const LimitCase& c = GetParam();
    const RegionPtr r = new_rgn();
    OktRectRgn(r.get(), &c.start);
    OktOffsetRgn(r.get(), c.dh, c.dv);
    EXPECT_TRUE(is_canonical(*r));
    EXPECT_EQ(r->bounds, c.want);
    const RegionPtr want = new_rgn();
    // An all-zero want builds an empty region, so the cases where everything is pushed out need no
    // branch.
    OktRectRgn(want.get(), &c.want);
    EXPECT_TRUE(OktEqualRgn(r.get(), want.get()));
}

INSTANTIATE_TEST_SUITE_P(Cases, RegionOffsetLimits, ::testing::ValuesIn(kOffsetLimits),
                         [](const ::testing::TestParamInfo<LimitCase>& p) {
                             return std::string(p.param.name);
                         });

TEST(OktRegions, ClippedBandsThatBecomeEqualAreJoined)
{
    // An L whose arm goes out of range when moved right: what stays is one rectangle.
    const RegionPtr l = rect_rgn(100, 0, 200, 20), arm = rect_rgn(32700, 0, 32767, 10);
    OktUnionRgn(l.get(), arm.get(), l.get());
    // Rows 0 to 10 hold two spans and rows 10 to 20 one. After the move the arm would start at
    // 32800 and vanishes, leaving [200, 300) in both bands, which must then merge.
    ASSERT_EQ(l->bands.size(), 2u);
    OktOffsetRgn(l.get(), 100, 0);
    EXPECT_TRUE(is_canonical(*l));
    EXPECT_EQ(l->bands.size(), 1u);
    EXPECT_EQ(l->bounds, R(0, 200, 20, 300));
}

TEST(OktRegions, InsetAtTheLimits)
{
    const RegionPtr plane = rect_rgn(kMinEdge, kMinEdge, kMaxEdge, kMaxEdge);
    const RegionPtr r = new_rgn();
    OktCopyRgn(plane.get(), r.get());
    // -32768 has no positive counterpart in 16 bits, so its magnitude must be taken in a wider
    // type.
    OktInsetRgn(r.get(), -5, -32768);
    EXPECT_TRUE(OktEqualRgn(r.get(), plane.get())) << "growing stops at the range";
    OktInsetRgn(r.get(), 5, 7);
    EXPECT_EQ(r->bounds, R(kMinEdge + 7, kMinEdge + 5, kMaxEdge - 7, kMaxEdge - 5))
        << "pixels beyond the range count as outside";
    // The region is now 65525 columns wide, and taking 32767 from both sides would need more than
    // 65534.
    OktInsetRgn(r.get(), 32767, 0);
    EXPECT_TRUE(OktEmptyRgn(r.get()));
    EXPECT_EQ(r->bounds, OktRect{});

    // A rectangle insets as OktInsetRect does, whichever way each axis goes.
    const RegionPtr box = rect_rgn(10, 20, 50, 40);
    OktInsetRgn(box.get(), 3, -4);
    // Horizontally it shrinks, 10 + 3 = 13 and 50 - 3 = 47; vertically it grows, 20 - 4 = 16 and
    // 40 + 4 = 44.
    EXPECT_EQ(box->bounds, R(16, 13, 44, 47));
    EXPECT_EQ(box->bands.size(), 1u);
}

TEST(OktRegions, RowSpansOutsideThe16BitRangeAreEmpty)
{
    const RegionPtr r = rect_rgn(kMinEdge, kMinEdge, kMaxEdge, kMaxEdge);
    // Cut to 16 bits, 40000 would become -25536 and -40000 would become 25536, both rows that this
    // region covers. The row must therefore be compared at full width.
    EXPECT_TRUE(OktRgnRowSpans(r.get(), 40000).empty());
    EXPECT_TRUE(OktRgnRowSpans(r.get(), -40000).empty());
    // Fits in 16 bits but lies just below the last row, 32766.
    EXPECT_TRUE(OktRgnRowSpans(r.get(), kMaxEdge).empty());
    ASSERT_EQ(OktRgnRowSpans(r.get(), kMinEdge).size(), 1u);
    // The extra parentheses keep the comma inside the braces from splitting the macro's argument.
    EXPECT_EQ(OktRgnRowSpans(r.get(), kMaxEdge - 1)[0], (OktRgnSpan{int16_t(kMinEdge), int16_t(kMaxEdge)}));
}

} // namespace
