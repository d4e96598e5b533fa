// The scan-line seed fill over small drawn regions and random mazes, each
// checked against a plain four-way fill of the same picture.
#include "layers/seed_fill.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

// A picture of '.' (inside) and '#' (outside); the test claims what it
// accepts, so it accepts a pixel once.
struct SeedPicture {
    int32_t width = 0, height = 0;
    std::vector<char> cells;
    // Set when picture_inside accepts a pixel and not cleared afterwards, so a second fill needs a
    // fresh picture.
    std::vector<uint8_t> claimed;
    std::vector<int32_t> reported; // times each pixel lay in a reported span
    std::vector<std::pair<int32_t, int32_t>> asked_outside;
    int32_t spans = 0;
    // The span count is raised before it is compared, so it is at least 1 there and -1 never
    // matches: no abort.
    int32_t abort_after_spans = -1;
    // Starts at neither 0 nor -1, so a nested call that never ran cannot pass for a refused one.
    int32_t nested_result = 1;
    bool nest = false;

    // Needs at least one row, and rows of equal length: the width is read from the first row
    // alone, and at() relies on it.
    explicit SeedPicture(const std::vector<std::string>& rows)
        : width(int32_t(rows[0].size())), height(int32_t(rows.size()))
    {
        for (const std::string& row : rows)
            cells.insert(cells.end(), row.begin(), row.end());
        claimed.assign(cells.size(), 0);
        reported.assign(cells.size(), 0);
    }
    // Index without a range check: at width 3 the pixel (1, 2) is 2 * 3 + 1 = 7. A negative x
    // would land in the row before, so callers test the coordinates first.
    size_t at(int32_t x, int32_t y) const { return size_t(y) * size_t(width) + size_t(x); }
};

// The callbacks receive coordinates but no context argument, so they find their picture here. It
// must be set before seed_fill is called and points at a local of the running test.
SeedPicture* picture = nullptr;

bool picture_inside(int32_t x, int32_t y)
{
    if (x < 0 || y < 0 || x >= picture->width || y >= picture->height) {
        picture->asked_outside.emplace_back(x, y);
        return false;
    }
    if (picture->nest) {
        // Cleared before the nested call, so questions asked by that call could not start a
        // further one.
        picture->nest = false;
        picture->nested_result = seed_fill(x, y, picture_inside, nullptr);
    }
    const size_t i = picture->at(x, y);
    if (picture->cells[i] != '.' || picture->claimed[i])
        return false;
    picture->claimed[i] = 1;
    return true;
}

// Both ends belong to the span: 2 to 4 raises three counters. Counters rather than flags make a
// pixel reported twice show up as 2.
void picture_span(int32_t first_x, int32_t last_x, int32_t y)
{
    ++picture->spans;
    for (int32_t x = first_x; x <= last_x; ++x)
        ++picture->reported[picture->at(x, y)];
    if (picture->spans == picture->abort_after_spans)
        seed_fill_request_abort();
}

// The region of (x, y) found by a plain breadth-first fill.
std::vector<uint8_t> reference_region(const SeedPicture& p, int32_t x, int32_t y)
{
    std::vector<uint8_t> region(p.cells.size(), 0);
    if (p.cells[p.at(x, y)] != '.')
        return region;
    std::deque<std::pair<int32_t, int32_t>> queue{{x, y}};
    // Marked when queued, not when taken out, so two neighbours cannot queue the same pixel twice.
    region[p.at(x, y)] = 1;
    while (!queue.empty()) {
        auto [cx, cy] = queue.front();
        queue.pop_front();
        const int32_t dx[] = {1, -1, 0, 0}, dy[] = {0, 0, 1, -1};
        for (int k = 0; k < 4; ++k) {
            const int32_t nx = cx + dx[k], ny = cy + dy[k];
            // The range tests come first because at() is only meaningful for coordinates inside
            // the picture.
            if (nx < 0 || ny < 0 || nx >= p.width || ny >= p.height || p.cells[p.at(nx, ny)] != '.' ||
                region[p.at(nx, ny)])
                continue;
            region[p.at(nx, ny)] = 1;
            queue.emplace_back(nx, ny);
        }
    }
    return region;
}

class SeedFill : public testing::Test {
  protected:
    void TearDown() override
    {
        // The node limit and the picture pointer outlive a test, so both are put back here, even
        // after a failed assertion; the pointer would otherwise dangle.
        seed_fill_limit_nodes(-1);
        picture = nullptr;
    }
    // Fills from (x, y); every pixel of the reference region claimed and
    // reported exactly once, nothing else.
    void expect_whole_region(SeedPicture& p, int32_t x, int32_t y)
    {
        picture = &p;
        ASSERT_EQ(seed_fill(x, y, picture_inside, picture_span), 0);
        // The reference reads only the cells, which the fill does not change, so it can be worked
        // out after the fill has made its claims.
        const std::vector<uint8_t> want = reference_region(p, x, y);
        for (int32_t yy = 0; yy < p.height; ++yy)
            for (int32_t xx = 0; xx < p.width; ++xx) {
                const size_t i = p.at(xx, yy);
                ASSERT_EQ(p.claimed[i], want[i]) << "claimed at " << xx << "," << yy;
                ASSERT_EQ(p.reported[i], int32_t(want[i])) << "reported at " << xx << "," << yy;
            }
    }
};

// A refused seed counts as a finished fill of an empty region, hence 0 and not -1.
TEST_F(SeedFill, FailingStartReportsNothing)
{
    SeedPicture p({"...", ".#.", "..."});
    picture = &p;
    EXPECT_EQ(seed_fill(1, 1, picture_inside, picture_span), 0);
    EXPECT_EQ(p.spans, 0);
    EXPECT_EQ(std::count(p.claimed.begin(), p.claimed.end(), 1), 0);
}

TEST_F(SeedFill, OnePixelRegionIsOneSpan)
{
    SeedPicture p({"###", "#.#", "###"});
    picture = &p;
    std::vector<std::pair<int32_t, int32_t>> calls;
    EXPECT_EQ(seed_fill(1, 1, picture_inside,
                        [](int32_t first, int32_t last, int32_t y) {
                            EXPECT_EQ(first, 1);
                            EXPECT_EQ(last, 1);
                            EXPECT_EQ(y, 1);
                            picture_span(first, last, y);
                        }),
              0);
    EXPECT_EQ(p.spans, 1);
}

TEST_F(SeedFill, ShapesAroundObstaclesFillWhole)
{
    struct Shape {
        const char* name;
        std::vector<std::string> rows;
        int32_t x, y;
    };
    const Shape shapes[] = {
        // A U opened downwards, filled from the foot of its left leg: the
        // leak pieces carry the fill over the top and down the other leg.
        {"u_from_left_leg", {".......", ".#####.", ".#...#.", ".#.#.#.", ".#.#.#.", ".#.#.#."}, 0, 5},
        {"u_from_right_leg", {".....", ".###.", ".#.#.", ".#.#."}, 4, 3},
        {"u_opened_upwards", {".#.#.", ".#.#.", ".###.", "....."}, 0, 0},
        {"spiral",
         {"#########", "#.......#", "#.#####.#", "#.#...#.#", "#.#.#.#.#", "#.#.###.#", "#.#.....#",
          "#.#######", "#........"},
         4,
         4},
        {"comb", {"#.#.#.#.#", "#.#.#.#.#", "#.......#", "#.#.#.#.#", "#.#.#.#.#"}, 1, 0},
        {"open_field", {".....", ".....", "....."}, 2, 1},
    };
    // The picture is made anew for each shape because claims persist. In the first U the wall in
    // column 1 reaches the bottom edge, so the hollow behind it is not connected to the start and
    // has to stay unclaimed.
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        SeedPicture p(shape.rows);
        expect_whole_region(p, shape.x, shape.y);
    }
}

// seed_fill is given no picture size: the false answers of picture_inside are all that stops it at
// the edges, so it has to ask one pixel beyond them.
TEST_F(SeedFill, TestIsAskedBeyondTheAreaAndBoundsIt)
{
    SeedPicture p({"...", "...", "..."});
    expect_whole_region(p, 0, 0);
    const auto asked = [&](int32_t x, int32_t y) {
        return std::find(p.asked_outside.begin(), p.asked_outside.end(), std::make_pair(x, y)) !=
               p.asked_outside.end();
    };
    EXPECT_TRUE(asked(-1, 0)) << "x - 1 at the left edge";
    EXPECT_TRUE(asked(3, 0)) << "x + 1 at the right edge";
    bool row_above = false;
    for (const auto& [x, y] : p.asked_outside)
        row_above = row_above || y == -1;
    EXPECT_TRUE(row_above) << "row -1 at the top";
}

TEST_F(SeedFill, AbortFromTheFirstSpanStopsWithWhatWasFound)
{
    SeedPicture p({".....", ".....", ".....", "....."});
    p.abort_after_spans = 1;
    picture = &p;
    // The abort is requested inside the first span callback, after the five pixels of row 0 were
    // counted. The fill then gives -1 without claiming pixels of the other rows.
    EXPECT_EQ(seed_fill(2, 0, picture_inside, picture_span), -1);
    int32_t claimed = 0, reported = 0;
    for (size_t i = 0; i < p.cells.size(); ++i) {
        claimed += p.claimed[i];
        reported += p.reported[i];
        EXPECT_EQ(p.claimed[i], p.reported[i]) << i;
    }
    EXPECT_EQ(reported, 5) << "only the seed row's run";
    EXPECT_EQ(claimed, 5);
    // The module is free again: the next fill runs to the end.
    SeedPicture again({"...", "..."});
    expect_whole_region(again, 0, 0);
}

TEST_F(SeedFill, OutOfMemoryReturnsFailureAndKeepsClaims)
{
    SeedPicture p({".#.#.#.#.", ".#.#.#.#.", ".........", ".#.#.#.#.", ".#.#.#.#."});
    // The seed row is open along its whole width and has five openings above and five below, so
    // three nodes are not enough to follow them.
    seed_fill_limit_nodes(3);
    picture = &p;
    EXPECT_EQ(seed_fill(0, 2, picture_inside, picture_span), -1);
    int32_t claimed = 0;
    for (size_t i = 0; i < p.cells.size(); ++i) {
        claimed += p.claimed[i];
        EXPECT_EQ(p.claimed[i], p.reported[i]) << i;
    }
    EXPECT_GT(claimed, 0);
    // The picture has 4 * 5 + 9 = 29 inside pixels, so between 1 and 28 may be claimed when the
    // fill gives up.
    EXPECT_LT(claimed, int32_t(std::count(p.cells.begin(), p.cells.end(), '.')));
    seed_fill_limit_nodes(-1);
    SeedPicture again(std::vector<std::string>{".#.#.#.#.", ".........", ".#.#.#.#."});
    expect_whole_region(again, 0, 0);
}

TEST_F(SeedFill, NestedFillIsRefused)
{
    SeedPicture p({"....", "...."});
    // The first question inside the picture starts the nested fill. It has no span callback, so a
    // pixel it claimed would be missing from the reports and fail the whole-region check.
    p.nest = true;
    expect_whole_region(p, 0, 0);
    EXPECT_EQ(p.nested_result, -1);
}

TEST_F(SeedFill, RandomMazesMatchThePlainFill)
{
    // A fixed seed gives the same mazes on each run, so a failing maze number can be run again.
    std::mt19937 random(4711);
    for (int maze = 0; maze < 40; ++maze) {
        // Widths run from 8 to 67 and heights from 8 to 47.
        const int32_t width = 8 + int32_t(random() % 60), height = 8 + int32_t(random() % 40);
        const uint32_t walls = 25 + random() % 30; // percent of wall cells
        std::vector<std::string> rows(size_t(height), std::string(size_t(width), '.'));
        for (std::string& row : rows)
            for (char& c : row)
                c = random() % 100 < walls ? '#' : '.';
        const int32_t x = int32_t(random() % uint32_t(width)), y = int32_t(random() % uint32_t(height));
        // The start is opened whatever was drawn there, so the region holds at least one pixel.
        rows[size_t(y)][size_t(x)] = '.';
        SCOPED_TRACE(testing::Message() << "maze " << maze << " " << width << "x" << height);
        SeedPicture p(rows);
        expect_whole_region(p, x, y);
    }
}

} // namespace
