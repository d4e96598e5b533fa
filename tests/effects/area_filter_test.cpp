// The area filter: its widths and table, the line kernel against plain
// window means, whole runs against a plain reference of the four passes
// (clamped reads, clipped writes, growth), and the edge cases of the radius.
#include "effects/area_filter.h"

#include <algorithm>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "layers/channel_list.h"
#include "layers/mask_records.h"
#include "platform/okt_headless.h"
#include "platform/okt_input.h"
#include "tests/layers/selection_fixture.h"
#include "toolkit/user_abort.h"

namespace {

// ---- widths, table and kernel (no document) ----------------------------------------

TEST(AreaFilterWidths, FollowTheRadius)
{
    struct Case {
        OktFixed radius;
        int32_t d, e, f, width;
    };
    // Radii are 16.16 fixed point, so 0x8000 is half a pixel. The window is 2e + 1 wide: e = 7
    // gives 15. At radius 2 f is 0, which leaves out the second pair of passes.
    for (const Case& c : {Case{0x8000, 0, 0, 0, 1}, Case{2 << 16, 2, 2, 0, 5}, Case{3 << 16, 3, 2, 2, 5},
                          Case{10 << 16, 10, 7, 7, 15}, Case{50 << 16, 50, 35, 35, 71}}) {
        const AreaFilterWidths w = area_filter_widths(c.radius);
        EXPECT_EQ(w.d, c.d) << c.radius;
        EXPECT_EQ(w.e, c.e) << c.radius;
        EXPECT_EQ(w.f, c.f) << c.radius;
        EXPECT_EQ(w.width(), c.width) << c.radius;
    }
}

TEST(BoxAverageTable, HoldsTheQuotientThen255)
{
    for (uint32_t width : {1u, 5u, 15u, 301u}) {
        BoxAverageTable table;
        ASSERT_TRUE(box_average_table(width, &table));
        // The largest sum a window can have is 255 x width, 1275 for width 5, and it must give
        // 255. The table runs on to 256 x width, so the last width - 1 entries lie above any real
        // sum and hold 255 as well.
        for (uint32_t s = 0; s < 256 * width; ++s)
            ASSERT_EQ(table.entries[s], s < 255 * width ? s / width : 255u) << width << " " << s;
    }
}

// Each window mean of the top bytes worked out the plain way.
std::vector<uint32_t> window_means(const std::vector<uint32_t>& in, size_t lines, uint32_t width)
{
    // The lines are interleaved: position i of line l is at i x lines + l. Starting from a copy of
    // the input leaves the positions without a whole window as they were.
    std::vector<uint32_t> out = in;
    // Only positions with h neighbours on both sides are averaged. For width 15, h is 7: a count
    // of 14 has no such position, and a count of 15 has just position 7.
    const size_t count = in.size() / lines, h = width / 2;
    for (size_t l = 0; l < lines; ++l)
        for (size_t i = h; i + h < count; ++i) {
            uint32_t sum = 0;
            for (size_t j = i - h; j <= i + h; ++j)
                sum += in[j * lines + l] >> 24;
            out[i * lines + l] = (in[i * lines + l] & 0x00FFFFFFu) | (sum / width) << 24;
        }
    return out;
}

TEST(BoxFilterTopByte, AveragesWholeWindowsOnlyAndKeepsTheColours)
{
    std::mt19937 random(7);
    for (uint32_t width : {1u, 5u, 15u, 301u})
        for (size_t lines : {size_t(1), size_t(3), kFilterBandLines})
            for (size_t count : {size_t(1), size_t(14), size_t(15), size_t(40), size_t(700)}) {
                // The output starts as zeros, so the kernel itself has to copy the ends that have
                // no whole window. The counts 14 and 15 lie on either side of the width 15, and
                // width 301 has whole windows only at 700.
                std::vector<uint32_t> in(count * lines), out(count * lines);
                for (uint32_t& v : in)
                    v = random();
                BoxAverageTable table;
                ASSERT_TRUE(box_average_table(width, &table));
                box_filter_top_byte(in.data(), out.data(), count, table, lines);
                EXPECT_EQ(out, window_means(in, lines, width)) << width << " " << lines << " " << count;
            }
}

TEST(BoxFilterTopByte, A255WindowStays255)
{
    std::vector<uint32_t> in(64, 0xFF000000u), out(64);
    BoxAverageTable table;
    ASSERT_TRUE(box_average_table(15, &table));
    // Each whole window sums to 15 x 255 = 3825, which must divide back to exactly 255, or a full
    // mask would fade with each pass.
    box_filter_top_byte(in.data(), out.data(), in.size(), table);
    EXPECT_EQ(out, in);
}

// ---- runs over the canvas -----------------------------------------------------------

class AreaFilter : public SelectionTest {
  protected:
    using Plane = std::vector<uint32_t>;

    void put(const Plane& pixels)
    {
        for (int16_t y = 0; y < kHeight; ++y)
            ASSERT_TRUE(
                tile_grid_put_row(&document_->color_plane, y, 0, kWidth, &pixels[size_t(y) * kWidth]));
    }
    static uint32_t& at(Plane& p, int32_t x, int32_t y) { return p[size_t(y) * kWidth + size_t(x)]; }
    static uint32_t at(const Plane& p, int32_t x, int32_t y) { return p[size_t(y) * kWidth + size_t(x)]; }

    // One pass the plain way: every line of `lines` (rows, or columns when
    // `vertical`) reaching `g` beyond [from, to), read with clamping,
    // averaged over windows of 2g + 1 and written back inside the picture.
    static void reference_pass(Plane& p, bool vertical, int32_t first, int32_t last, int32_t from, int32_t to,
                               int32_t g)
    {
        // The size is measured along a line, and `across` is the number of lines the picture has.
        const int32_t size = vertical ? kHeight : kWidth, across = vertical ? kWidth : kHeight;
        for (int32_t line = std::max(first, 0); line < std::min(last, across); ++line) {
            std::vector<uint32_t> in;
            // The whole line is copied before anything is written, so no window mixes old and new
            // values. Positions outside the picture repeat its edge pixel.
            for (int32_t q = from - g; q < to + g; ++q) {
                const int32_t c = std::clamp(q, 0, size - 1);
                in.push_back(vertical ? at(p, line, c) : at(p, c, line));
            }
            const std::vector<uint32_t> out = window_means(in, 1, uint32_t(2 * g + 1));
            // The g positions at each end of the copy have no whole window, so they go back
            // unchanged and only [from, to) is really averaged. Subtracting from - g turns a
            // picture position into an index of the copy.
            for (int32_t q = std::max(from - g, 0); q < std::min(to + g, size); ++q)
                (vertical ? at(p, line, q) : at(p, q, line)) = out[size_t(q - (from - g))];
        }
    }
    static void reference_run(Plane& p, OktRect r, OktFixed radius)
    {
        const AreaFilterWidths w = area_filter_widths(radius);
        // The rectangle first grows by d on each side, and after each pair of passes by that
        // pair's g. The column pass covers g more columns at each side than the row pass averaged.
        int32_t t = r.top - w.d, l = r.left - w.d, b = r.bottom + w.d, rt = r.right + w.d;
        for (int32_t g : {w.e, w.f}) {
            if (g == 0)
                continue;
            reference_pass(p, false, t, b, l, rt, g);
            reference_pass(p, true, l - g, rt + g, t, b, g);
            t -= g, l -= g, b += g, rt += g;
        }
    }
    static Plane random_mask(uint32_t seed)
    {
        std::mt19937 random(seed);
        Plane p(size_t(kWidth) * kHeight);
        // The low 24 bits are random too, so comparing whole pixels also shows whether the colours
        // were kept.
        for (uint32_t& v : p)
            v = random();
        return p;
    }
};

struct RunCase {
    OktRect rect;
    int32_t radius_half; // in halves of a pixel
};

TEST_F(AreaFilter, MatchesThePlainPassesAndGrowsByDPlusEPlusF)
{
    for (const RunCase& c :
         {RunCase{OktRect{100, 200, 180, 300}, 1}, RunCase{OktRect{100, 200, 180, 300}, 4},
          RunCase{OktRect{100, 200, 180, 300}, 6}, RunCase{OktRect{100, 200, 180, 300}, 20},
          RunCase{OktRect{0, 0, 40, 30}, 20}, RunCase{OktRect{250, 450, 300, 500}, 7},
          RunCase{OktRect{0, 0, kHeight, kWidth}, 100}}) {
        // A half pixel is 0x8000 in 16.16, hence the shift by 15: 20 halves give 10 << 16.
        const OktFixed radius = c.radius_half << 15;
        Plane expected = random_mask(uint32_t(c.radius_half));
        put(expected);
        reference_run(expected, c.rect, radius);
        // The filter writes the grown rectangle back through its pointer, so it gets a copy and
        // the growth is measured from the case's own.
        OktRect rect = c.rect;
        ASSERT_TRUE(area_filter_into_selection(&rect, radius, document_, 0, 0));
        EXPECT_EQ(canvas_rows(), expected) << c.radius_half;
        const AreaFilterWidths w = area_filter_widths(radius);
        const int32_t grow = w.d + w.e + w.f;
        // The reported growth stops at the picture's edges. At radius 10 the growth is 10 + 7 + 7
        // = 24, so {0, 0, 40, 30} becomes {0, 0, 64, 54}.
        EXPECT_EQ(rect.top, std::max(c.rect.top - grow, 0));
        EXPECT_EQ(rect.left, std::max(c.rect.left - grow, 0));
        EXPECT_EQ(rect.bottom, std::min(c.rect.bottom + grow, int32_t(kHeight)));
        EXPECT_EQ(rect.right, std::min(c.rect.right + grow, int32_t(kWidth)));
    }
}

TEST_F(AreaFilter, BelowOnePixelChangesNothingAndRadiusTenGrowsBy24)
{
    const Plane mask = random_mask(5);
    put(mask);
    OktRect rect{100, 200, 180, 300};
    // 0xFFFF is the largest radius below one pixel. The call still succeeds, with the rectangle
    // left as given.
    ASSERT_TRUE(area_filter_into_selection(&rect, 0xFFFF, document_, 0, 0));
    EXPECT_EQ(canvas_rows(), mask);
    EXPECT_EQ(rect, (OktRect{100, 200, 180, 300}));
    ASSERT_TRUE(area_filter_into_selection(&rect, 10 << 16, document_, 0, 0));
    EXPECT_EQ(rect, (OktRect{76, 176, 204, 324}));
}

TEST_F(AreaFilter, UniformAndEdgeFullMasksStay)
{
    // Full (255) up to the left edge, empty far to the right: the edge stays
    // full; a uniform area far from the step keeps its value.
    Plane mask(size_t(kWidth) * kHeight);
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x)
            at(mask, x, y) = (x < 200 ? 0xFF000000u : 0x00000000u) | 0x00345678u;
    put(mask);
    OktRect rect{0, 0, kHeight, kWidth};
    // The two row passes reach 7 pixels each, so the step at x = 200 can affect nothing more than
    // 14 pixels away, and x = 150 and x = 260 must keep their values. At x = 0 the clamped reads
    // repeat full pixels; zeros from outside would darken the edge.
    ASSERT_TRUE(area_filter_into_selection(&rect, 10 << 16, document_, 0, 0));
    const Plane out = canvas_rows();
    for (int32_t y : {0, 150, kHeight - 1}) {
        EXPECT_EQ(at(out, 0, y), 0xFF345678u);
        EXPECT_EQ(at(out, 150, y), 0xFF345678u);
        EXPECT_EQ(at(out, 260, y), 0x00345678u);
        // The step is a ramp: some partly selected bytes around it.
        const uint32_t step = at(out, 200, y) >> 24;
        EXPECT_GT(step, 0u);
        EXPECT_LT(step, 255u);
    }
}

TEST_F(AreaFilter, EscapeKeepsTheLinesWrittenAndLeavesTheCancelSet)
{
    const Plane mask = random_mask(9);
    Plane whole = mask;
    reference_run(whole, OktRect{0, 0, kHeight, kWidth}, 10 << 16);
    put(mask);
    OktRect rect{0, 0, kHeight, kWidth};
    // The key is waiting before the filter starts, so the cancel is found during the run.
    ASSERT_TRUE(OktHeadlessPostKey(kOktKeyEscape, 0x1B, 0, true));
    EXPECT_FALSE(area_filter_into_selection(&rect, 10 << 16, document_, 0, 0));
    OktHeadlessResetEvents();
    EXPECT_NE(user_cancelled, 0);
    // The filter leaves the flag set for its caller, so the test clears it before it can stop a
    // later run.
    user_cancelled = 0;
    EXPECT_EQ(rect, (OktRect{0, 0, kHeight, kWidth}));
    // What was filtered before the cancel was seen stays; not all passes ran.
    const Plane out = canvas_rows();
    EXPECT_NE(out, mask);
    EXPECT_NE(out, whole);
}

TEST_F(AreaFilter, AMaskChannelIsFilteredAsTheTopBytes)
{
    MaskRecord* record = add_user_mask(document_, document_, nullptr);
    ASSERT_NE(record, nullptr);
    ChannelNode node;
    node.kind = kChannelKindDocumentMask;
    node.owner = document_;
    node.mask = record;
    document_->current_channel = &node;
    const Plane mask = random_mask(13);
    // Lane 3 is the top byte of each 32-bit pixel, so the mask starts from the same bytes the
    // reference filters.
    for (int16_t y = 0; y < kHeight; ++y)
        mask_write_row_from_lane(record, y, 0, kWidth, &mask[size_t(y) * kWidth], 3);
    Plane expected = mask;
    const OktRect given{40, 60, 120, 200};
    reference_run(expected, given, 3 << 16);
    OktRect rect = given;
    ASSERT_TRUE(area_filter_mask(document_, &rect, 3 << 16));
    // Radius 3 grows the rectangle by 3 + 2 + 2 = 7 on each side.
    EXPECT_EQ(rect, (OktRect{33, 53, 127, 207}));
    std::vector<uint32_t> row(kWidth);
    for (int16_t y = 0; y < kHeight; ++y) {
        mask_read_row_to_lane(record, y, 0, kWidth, row.data(), 3);
        for (int32_t x = 0; x < kWidth; ++x)
            ASSERT_EQ(row[size_t(x)] >> 24, at(expected, x, y) >> 24) << x << "," << y;
    }
    // Not a mask channel: nothing happens.
    node.kind = kChannelKindComposite;
    EXPECT_FALSE(area_filter_mask(document_, &rect, 3 << 16));
    // The node lives on this function's stack, so the document must not keep pointing to it.
    document_->current_channel = nullptr;
}

} // namespace
