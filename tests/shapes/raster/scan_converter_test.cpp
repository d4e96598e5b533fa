// The exact-area scan converter: whole and half pixels, the two fill rules,
// slanted and curved outlines against dense sampling, clipping, and the
// calls it refuses.
#include "shapes/raster/scan_converter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "outline_test_support.h"
#include "shapes/raster/bezier_flattener.h"
#include "toolkit/fixed_math.h"

namespace scan_converter_test {
namespace {

using namespace outline_test;

// Adds the polygon's edges (pixel coordinates) in order.
void add_polygon(CScanConverter& sc, const std::vector<std::pair<double, double>>& poly)
{
    // Edge i runs from point i to the next, and the modulo brings the last edge back to point 0,
    // so the contour is closed.
    for (size_t i = 0; i < poly.size(); ++i) {
        auto [x0, y0] = poly[i];
        auto [x1, y1] = poly[(i + 1) % poly.size()];
        // Rounding to the nearest unit gives a vertex the same value in both edges that share it,
        // so no gap opens between them. The result is ignored because polygons reaching past the
        // target may have edges dropped.
        sc.AddEdge(int32_t(std::lround(x0 * kOne)), int32_t(std::lround(y0 * kOne)),
                   int32_t(std::lround(x1 * kOne)), int32_t(std::lround(y1 * kOne)));
    }
}

// The polygons go into one conversion, so holes and nested shapes interact through the fill rule
// before anything is rendered.
Grid render(const std::vector<std::vector<std::pair<double, double>>>& polys, int16_t w, int16_t h,
            uint8_t rule = kScanNonZero)
{
    CScanConverter sc;
    // EXPECT is used here because ASSERT needs a function returning void.
    EXPECT_TRUE(sc.Begin(rule, w, h));
    for (const auto& poly : polys)
        add_polygon(sc, poly);
    // grid_proc adds to the grid, so a pixel delivered twice would read double and fail an exact
    // comparison.
    Grid g(w, h);
    sc.Render(&g, grid_proc);
    return g;
}

std::vector<std::pair<double, double>> square(double l, double t, double r, double b)
{
    return {{l, t}, {r, t}, {r, b}, {l, b}};
}

TEST(ScanConverter, WholePixelRectangleIsFullInsideAndEmptyOutside)
{
    const Grid g = render({square(2, 1, 6, 4)}, 8, 6);
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 8; ++x)
            EXPECT_EQ(g.at(x, y), (x >= 2 && x < 6 && y >= 1 && y < 4) ? 0x10000 : 0) << x << "," << y;
}

// The right edge at 2.5 covers half of column 2, which is 0x8000 in 16.16, and column 3 stays at
// 0.
TEST(ScanConverter, EdgeThroughTheMiddleOfAColumnHalfCoversIt)
{
    const Grid g = render({square(0, 0, 2.5, 3)}, 4, 3);
    for (int32_t y = 0; y < 3; ++y) {
        EXPECT_EQ(g.at(1, y), 0x10000);
        EXPECT_EQ(g.at(2, y), 0x8000);
        EXPECT_EQ(g.at(3, y), 0);
    }
}

// Both squares run the same way, so the centre has winding 2. That is even and therefore empty
// under even-odd, but not zero and therefore full under nonzero. Pixel (1, 1) has winding 1 and is
// full under both.
TEST(ScanConverter, NestedClockwiseSquaresLeaveTheInnerEmptyOnlyUnderEvenOdd)
{
    const std::vector<std::vector<std::pair<double, double>>> nested{square(0, 0, 8, 8), square(2, 2, 6, 6)};
    const Grid even_odd = render(nested, 8, 8, kScanEvenOdd);
    const Grid nonzero = render(nested, 8, 8, kScanNonZero);
    EXPECT_EQ(even_odd.at(4, 4), 0);
    EXPECT_EQ(even_odd.at(1, 1), 0x10000);
    EXPECT_EQ(nonzero.at(4, 4), 0x10000);
    EXPECT_EQ(nonzero.at(1, 1), 0x10000);
}

TEST(ScanConverter, HoleRunningAnticlockwiseIsEmptyUnderNonzero)
{
    std::vector<std::pair<double, double>> hole = square(2, 2, 6, 6);
    // Swapping the second and fourth corners keeps the starting point and reverses the direction.
    // The hole then adds -1 to the outer square's +1, and winding 0 is empty.
    std::swap(hole[1], hole[3]);
    const Grid g = render({square(0, 0, 8, 8), hole}, 8, 8, kScanNonZero);
    EXPECT_EQ(g.at(4, 4), 0);
    EXPECT_EQ(g.at(7, 7), 0x10000);
}

// Slanted edges, vertices inside rows and edges crossing many columns in one
// row: every pixel within 1/128 of the sampled coverage, and the sum the
// polygon's exact area.
TEST(ScanConverter, SlantedOutlinesMatchDenseSampling)
{
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> poly;
    };
    const Case cases[] = {
        {"triangle", {{1.3, 0.7}, {9.6, 4.2}, {3.1, 9.4}}},
        {"flat sliver", {{0.2, 2.1}, {11.7, 2.6}, {0.5, 3.3}}},
        {"bow", {{6.0, 0.4}, {11.2, 5.5}, {6.25, 11.0}, {4.7, 5.9}, {0.6, 5.1}}},
    };
    for (const Case& c : cases) {
        const Grid g = render({c.poly}, 12, 12);
        // Each pixel is sampled at 64 x 64 = 4096 points, and a point counts when the polygon's
        // winding there is not zero.
        const Grid ref = sampled(12, 12, 64, [&](double x, double y) { return winding(c.poly, x, y) != 0; });
        double sum = 0, area = 0;
        for (size_t i = 0; i < c.poly.size(); ++i) {
            auto [x0, y0] = c.poly[i];
            auto [x1, y1] = c.poly[(i + 1) % c.poly.size()];
            // The shoelace sum gives twice the signed area, its sign following the direction of
            // the points, hence the fabs and the halving below. For the triangle the sum is 65.91,
            // an area of 32.955 pixels.
            area += x0 * y1 - x1 * y0;
        }
        for (int32_t y = 0; y < 12; ++y)
            for (int32_t x = 0; x < 12; ++x) {
                EXPECT_NEAR(g.at(x, y), ref.at(x, y), 0x10000 / 128) << c.name << " " << x << "," << y;
                sum += g.at(x, y) / 65536.0;
            }
        EXPECT_NEAR(sum, std::fabs(area) / 2, 0.01) << c.name;
    }
}

// A grid that also takes whole runs, checking that each row's pieces arrive
// in increasing column order without overlapping.
struct RunGrid {
    Grid grid;
    // last_row starts at -1 so that row 0 counts as an increase. cursor is the first column of the
    // current row that has not been delivered yet.
    int32_t last_row = -1, cursor = 0, whole_runs = 0;
    bool ordered = true;
    RunGrid(int32_t w, int32_t h) : grid(w, h) {}
    void Next(int32_t row, int32_t first, int32_t count)
    {
        // Several pieces may share a row, so the row has to increase only when it changes, and the
        // cursor then starts again at column 0.
        if (row != last_row) {
            ordered = ordered && row > last_row;
            last_row = row;
            cursor = 0;
        }
        // Gaps between pieces are allowed and overlaps are not. After a piece at column 3 with 4
        // values the cursor is 7, so a piece starting at 6 clears the flag, which then stays
        // cleared.
        ordered = ordered && first >= cursor && count > 0;
        cursor = first + count;
    }
};

void run_grid_piece(void* user, int32_t row, int32_t first, int32_t count, const int32_t* coverage)
{
    // Both row procedures go through Next before writing, so pieces with values and whole runs are
    // checked as one sequence.
    auto* g = static_cast<RunGrid*>(user);
    g->Next(row, first, count);
    grid_proc(&g->grid, row, first, count, coverage);
}

void run_grid_whole(void* user, int32_t row, int32_t first, int32_t count)
{
    auto* g = static_cast<RunGrid*>(user);
    g->Next(row, first, count);
    ++g->whole_runs;
    // A whole run brings no values, so each of its pixels gets the 0x10000 that a full coverage
    // value would have added.
    for (int32_t i = 0; i < count; ++i)
        g->grid.values[size_t(row) * size_t(g->grid.width) + size_t(first + i)] += 0x10000;
}

// Whole runs handed over apart from the coverage values leave every pixel
// as the values alone give it: wide interiors crossed by shallow edges,
// holes, both rules, many spikes and outlines reaching past the target.
TEST(ScanConverter, WholeRunsGiveTheSameCoverageAsTheValues)
{
    using Poly = std::vector<std::pair<double, double>>;
    // The radii alternate between 95.25 and 40.5 over 60 points, which makes 30 spikes. The
    // leftmost reaches 100.3 - 95.25 = 5.05, so the star stays within the 200 x 200 target.
    Poly star;
    for (int i = 0; i < 60; ++i) {
        const double a = 2 * std::numbers::pi * i / 60, r = (i & 1) ? 40.5 : 95.25;
        star.push_back({100.3 + r * std::cos(a), 100.7 + r * std::sin(a)});
    }
    Poly circle;
    for (int i = 0; i < 200; ++i) {
        const double a = 2 * std::numbers::pi * i / 200;
        circle.push_back({100 + 97.6 * std::cos(a), 99.5 + 97.6 * std::sin(a)});
    }
    struct Case {
        const char* name;
        std::vector<Poly> polys;
        uint8_t rule;
    };
    // The triangle in the shallow case becomes a hole through even-odd. The ring in the square
    // with a hole runs the opposite way to the square, so nonzero leaves it empty.
    const Case cases[] = {
        {"star", {star}, kScanNonZero},
        {"circle", {circle}, kScanEvenOdd},
        {"shallow edges across a wide interior",
         {square(2.5, 3.25, 190.75, 150.5), {{10.2, 40.1}, {180.6, 44.9}, {12.4, 47.3}}},
         kScanEvenOdd},
        {"square with a hole",
         {square(5.5, 5.5, 195.5, 195.5), {{60.25, 60}, {60.25, 140}, {140.75, 140}, {140.75, 60}}},
         kScanNonZero},
        {"nested squares", {square(1, 1, 199, 199), square(50.5, 50.5, 150.5, 150.5)}, kScanEvenOdd},
        {"past the target",
         {square(-40.5, -10.25, 260.75, 90.5), {{-30, 120}, {230, 125.5}, {100, 240}}},
         kScanNonZero},
    };
    for (const Case& c : cases) {
        // This rendering delivers values only and serves as the reference; the same edges are then
        // added in the same order to a second converter.
        const Grid values = render(c.polys, 200, 200, c.rule);
        CScanConverter sc;
        ASSERT_TRUE(sc.Begin(c.rule, 200, 200));
        for (const Poly& poly : c.polys)
            add_polygon(sc, poly);
        RunGrid runs(200, 200);
        EXPECT_TRUE(sc.Render(&runs, run_grid_piece, run_grid_whole));
        EXPECT_TRUE(runs.ordered) << c.name;
        // Without at least one whole run the equality below would prove nothing about runs.
        EXPECT_GT(runs.whole_runs, 0) << c.name;
        // The match is exact, with no tolerance, because runs change only how the coverage is
        // delivered.
        EXPECT_EQ(runs.grid.values, values.values) << c.name;
    }
}

// The left edge at -3 lies outside the target but still has to open the span, or columns 0 and 1
// would be empty. The right edge at 2.25 leaves a quarter, 0x4000, in column 2.
TEST(ScanConverter, PartlyOutsideEdgesAreClippedAndSpansStartAtColumnZero)
{
    const Grid g = render({square(-3, -2, 2.25, 10)}, 4, 4);
    for (int32_t y = 0; y < 4; ++y) {
        EXPECT_EQ(g.at(0, y), 0x10000);
        EXPECT_EQ(g.at(1, y), 0x10000);
        EXPECT_EQ(g.at(2, y), 0x4000);
        EXPECT_EQ(g.at(3, y), 0);
    }
}

TEST(ScanConverter, EdgesWhollyAboveOrBelowAreDropped)
{
    CScanConverter sc;
    ASSERT_TRUE(sc.Begin(kScanNonZero, 4, 4));
    // This edge ends one unit above y = -1. The next one starts exactly at y = 4, the exclusive
    // bottom of a target with 4 rows. The third crosses y = 0 and is kept.
    EXPECT_FALSE(sc.AddEdge(0, -5 * kOne, kOne, -kOne - 1));
    EXPECT_FALSE(sc.AddEdge(0, 4 * kOne, kOne, 9 * kOne));
    EXPECT_TRUE(sc.AddEdge(0, -kOne, kOne, kOne));
}

TEST(ScanConverter, FewerThanTwoEdgesDrawNothing)
{
    CScanConverter sc;
    ASSERT_TRUE(sc.Begin(kScanNonZero, 4, 4));
    // A single edge encloses no area, so Render returns false and does not call the row procedure.
    sc.AddEdge(kOne, 0, kOne, 3 * kOne);
    Grid g(4, 4);
    EXPECT_FALSE(sc.Render(&g, grid_proc));
    EXPECT_EQ(g.rows_called, 0);
    // The converter is clean for the next conversion.
    ASSERT_TRUE(sc.Begin(kScanNonZero, 4, 4));
    // The same grid can be used again because the refused rendering wrote nothing into it.
    add_polygon(sc, square(0, 0, 1, 1));
    EXPECT_TRUE(sc.Render(&g, grid_proc));
    EXPECT_EQ(g.at(0, 0), 0x10000);
    EXPECT_EQ(g.at(1, 1), 0);
}

TEST(ScanConverter, RenderingTwiceWithoutBeginRendersNothingTheSecondTime)
{
    CScanConverter sc;
    ASSERT_TRUE(sc.Begin(kScanNonZero, 4, 4));
    add_polygon(sc, square(0, 0, 2, 2));
    Grid g(4, 4);
    EXPECT_TRUE(sc.Render(&g, grid_proc));
    // Rows 0 and 1, and row 2 where the bottom edge cancels the sides' span.
    const int32_t rows = g.rows_called;
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(g.at(0, 2), 0);
    // The first Render used up the edges, so the second makes no row calls. Only the call count is
    // checked here, not the return value.
    sc.Render(&g, grid_proc);
    EXPECT_EQ(g.rows_called, rows);
}

// An edge pair begun but never rendered leaves nothing behind for the next.
TEST(ScanConverter, BeginAfterAnUnrenderedConversionStartsClean)
{
    CScanConverter sc;
    ASSERT_TRUE(sc.Begin(kScanNonZero, 6, 6));
    add_polygon(sc, square(0, 0, 5, 5));
    ASSERT_TRUE(sc.Begin(kScanNonZero, 6, 6));
    add_polygon(sc, square(3, 3, 4, 4));
    Grid g(6, 6);
    EXPECT_TRUE(sc.Render(&g, grid_proc));
    // This is the pixel that decides the test: it lies in the abandoned square only, while (3, 3)
    // would be full with or without leftovers.
    EXPECT_EQ(g.at(1, 1), 0);
    EXPECT_EQ(g.at(3, 3), 0x10000);
}

struct Reentry {
    CScanConverter* sc = nullptr;
    // It starts out false, so the test also fails if the row procedure is never called.
    bool refused = false;
};

void reentering_proc(void* user, int32_t, int32_t, int32_t, const int32_t*)
{
    auto* r = static_cast<Reentry*>(user);
    // Render is still running when this is called, so Begin has to return false. Each call
    // overwrites the flag, which ends up holding the answer to the last one.
    r->refused = !r->sc->Begin(kScanNonZero, 2, 2);
}

TEST(ScanConverter, BeginFromItsOwnRowProcedureIsRefused)
{
    CScanConverter sc;
    ASSERT_TRUE(sc.Begin(kScanNonZero, 4, 4));
    add_polygon(sc, square(0, 0, 2, 2));
    Reentry r{&sc};
    sc.Render(&r, reentering_proc);
    EXPECT_TRUE(r.refused);
}

TEST(ScanConverter, FloatEdgesRoundToTheNearestUnit)
{
    CScanConverter sc;
    ASSERT_TRUE(sc.Begin(kScanNonZero, 4, 2));
    // AddEdgeFloat takes pixel coordinates and not 16.16, so 1.5f becomes 0x18000 and column 1 is
    // half covered.
    sc.AddEdgeFloat(0, 0, 1.5f, 0);
    sc.AddEdgeFloat(1.5f, 0, 1.5f, 2);
    sc.AddEdgeFloat(1.5f, 2, 0, 2);
    sc.AddEdgeFloat(0, 2, 0, 0);
    Grid g(4, 2);
    sc.Render(&g, grid_proc);
    EXPECT_EQ(g.at(0, 1), 0x10000);
    EXPECT_EQ(g.at(1, 1), 0x8000);
}

TEST(ScanConverter, FloatEdgesRoundHalvesAwayFromZeroAsTheLibraryDoes)
{
    // Ties, either sign, and values past 32 bits in 16.16 (which wrap as the library's result
    // taken to 32 bits does); each against the same edges given as lround's integers.
    const float values[] = {1.0f / 131072, -1.0f / 131072, 3.5f / 65536, -2.5f / 65536, 2.75f,
                            -0.25f,        40000.5f,       -40000.5f,    1e20f,         std::nanf("")};
    // lround sends ties away from zero: 1 / 131072 becomes 0.5 units and so 1, and -2.5 becomes
    // -3. Where long has 64 bits, 40000.5 gives 2621472768, which the cast wraps to -1673494528.
    auto lround_fixed = [](float v) { return int32_t(std::lround(double(v) * 65536.0)); };
    for (float v : values) {
        // The value under test is the x of one vertex and the y of another, so both coordinates go
        // through the rounding.
        const float poly[4][2] = {{v, 0.5f}, {6.25f, 0.75f}, {5.5f, 3.5f}, {0.5f, v}};
        CScanConverter a, b;
        ASSERT_TRUE(a.Begin(kScanNonZero, 8, 4));
        ASSERT_TRUE(b.Begin(kScanNonZero, 8, 4));
        for (int i = 0; i < 4; ++i) {
            const float* p = poly[i];
            const float* q = poly[(i + 1) % 4];
            (void)a.AddEdgeFloat(p[0], p[1], q[0], q[1]);
            (void)b.AddEdge(lround_fixed(p[0]), lround_fixed(p[1]), lround_fixed(q[0]), lround_fixed(q[1]));
        }
        Grid ga(8, 4), gb(8, 4);
        a.Render(&ga, grid_proc);
        b.Render(&gb, grid_proc);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x)
                EXPECT_EQ(ga.at(x, y), gb.at(x, y)) << v << " at " << x << ", " << y;
    }
}

struct RowCheck {
    int32_t width = 0, height = 0, last_row = -1;
    bool in_bounds = true, increasing = true;
};

void checking_proc(void* user, int32_t row, int32_t first, int32_t count, const int32_t*)
{
    auto* c = static_cast<RowCheck*>(user);
    // first + count may equal the width, since the end of a span is exclusive. Once false, the
    // flag stays false.
    c->in_bounds =
        c->in_bounds && row >= 0 && row < c->height && first >= 0 && count > 0 && first + count <= c->width;
    // The comparison is strict, so each row may arrive only once. That holds here because no
    // separate procedure for whole runs is passed.
    c->increasing = c->increasing && row > c->last_row;
    c->last_row = row;
}

// Arbitrary edges, far outside the target and in any orientation, with huge
// and degenerate coordinates: rows come in order and inside the target.
TEST(ScanConverter, ArbitraryEdgesStayInsideTheTarget)
{
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        // The low bits of such a generator repeat after short periods, so they are dropped and 24
        // bits remain.
        return seed >> 8;
    };
    // One converter serves all 300 rounds, so state left over from one round could also show up in
    // the next.
    CScanConverter sc;
    for (int32_t round = 0; round < 300; ++round) {
        const int16_t w = int16_t(1 + next() % 40), h = int16_t(1 + next() % 30);
        ASSERT_TRUE(sc.Begin(round & 1 ? kScanEvenOdd : kScanNonZero, w, h));
        // From 0 to 11 edges, with no attempt to close a contour. With fewer than two edges
        // nothing is drawn, and the check passes with its starting values.
        const int32_t n = int32_t(next() % 12);
        for (int32_t i = 0; i < n; ++i) {
            auto coordinate = [&]() -> int32_t {
                // The four kinds are fractional positions from -8 up to 56 pixels, values across
                // the 32-bit range, whole pixels from 0 to 7, and thirds of a pixel from -10 to
                // about 56.
                switch (next() % 4) {
                case 0:
                    return int32_t(next() % (64 * kOne)) - 8 * kOne;
                case 1:
                    return int32_t(next() << 8); // anywhere in 32 bits
                case 2:
                    return int32_t(next() % 8) * kOne;
                default:
                    return int32_t(next() % 200) * kOne / 3 - 10 * kOne;
                }
            };
            sc.AddEdge(coordinate(), coordinate(), coordinate(), coordinate());
        }
        RowCheck check{w, h};
        sc.Render(&check, checking_proc);
        EXPECT_TRUE(check.in_bounds) << round;
        EXPECT_TRUE(check.increasing) << round;
    }
}

TEST(ScanConverter, FixedPointHelpers)
{
    // The ratios are 16.16, so a third is 65536 / 3 = 21845, or 0x5555. The fract functions use 30
    // fraction bits, where 1 << 29 is a half and a half squared is 1 << 28. The root of 4 / 2^30
    // is 2 / 2^15, which in that format is 2 << 15.
    EXPECT_EQ(fixed_ratio(1, 3), 0x5555);
    EXPECT_EQ(fixed_ratio(-1, 2), -0x8000);
    EXPECT_EQ(short_ratio(1, 3), 0x5555);
    EXPECT_EQ(fract_mul(1 << 29, 1 << 29), 1 << 28);
    EXPECT_EQ(fract_div(1, 2), 1 << 29);
    EXPECT_EQ(fract_sqrt(4), 2 << 15);
}

TEST(ScanConverter, SharedInstanceIsMadeOnceWithTheFlattener)
{
    ASSERT_TRUE(make_shared_scan_converter());
    CScanConverter* first = g_scan_converter;
    ASSERT_TRUE(make_shared_scan_converter());
    // The second call has to succeed while leaving the existing instance in place, since code may
    // already hold the pointer.
    EXPECT_EQ(g_scan_converter, first);
    EXPECT_NE(g_shared_flattener, nullptr);
}

} // namespace
} // namespace scan_converter_test
