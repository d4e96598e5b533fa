#include "toolkit/coverage_raster.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>

#include "pixel_view_fixture.h"

namespace {

constexpr uint32_t kBackground = 0x7F000000; // black; the top byte must survive
constexpr uint32_t kWhite = 0x00FFFFFF;
constexpr float kOpaque = 65536.0f;

struct Canvas {
    ViewFixture<uint32_t> pixels;
    IntRect bounds;
    CoverageRaster raster;

    Canvas(int32_t w, int32_t h, IntRect clip, bool top_down = true)
        : pixels(w, h, kBackground, top_down), bounds(clip)
    {
        raster.bounds = &bounds;
        raster.target = &pixels.view;
    }
    explicit Canvas(int32_t w = 16, int32_t h = 14, bool top_down = true)
        : Canvas(w, h, {0, 0, w, h}, top_down)
    {
    }

    void edge(float x0, float y0, float x1, float y1, uint32_t colour = kWhite)
    {
        raster.DrawEdge(x0, y0, x1, y1, kOpaque, colour);
    }
    // The blue channel of each pixel (every channel is equal when drawing white on black).
    int level(int x, int y) const { return int(pixels.at(x, y) & 0xFF); }
};

// One grey level per character, for pictures of white drawn on black.
int level_of(char c)
{
    static const std::map<char, int> levels{{'.', 0}, {'a', 26}, {'b', 49}, {'#', 255}};
    return levels.at(c);
}

void expect_picture(const Canvas& canvas, std::initializer_list<const char*> rows)
{
    int y = 0;
    for (const char* row : rows) {
        for (int x = 0; row[x] != '\0'; ++x) {
            const uint32_t want = kBackground | uint32_t(level_of(row[x])) * 0x010101u;
            ASSERT_EQ(canvas.pixels.at(x, y), want) << "pixel " << x << "," << y;
        }
        ++y;
    }
}

void draw_bow_tie(Canvas& c)
{
    c.edge(2, 2, 10, 10);
    c.edge(10, 10, 10, 2);
    c.edge(10, 2, 2, 10);
    c.edge(2, 10, 2, 2);
}

} // namespace

TEST(BlendCoverageRgb, WorkedValues)
{
    struct Case {
        uint32_t colour, pixel;
        int32_t coverage;
        uint32_t want;
    };
    for (const Case& c : {
             Case{0x00123456, 0xAB000000, 256, 0xAB123456}, // full: the colour, the pixel's top byte
             Case{0x00123456, 0xAB654321, 0, 0xAB654321},   // none: the pixel unchanged
             Case{0x000000FF, 0x00000000, 128, 0x00000080}, // (255 x 32896 + 0x8000) >> 16 = 128
             Case{0x00000000, 0x000000FF, 128, 0x0000007F}, // floor of -127.5 is -128
             Case{0x00FFFFFF, 0xCC000000, 255, 0xCCFFFFFF}, // 255 x 257 is the whole weight
             Case{0x0000FF00, 0x00FF00FF, 26, 0x00E51AE5},  // +26.5 and -25.5 both round down
         }) {
        EXPECT_EQ(blend_coverage_rgb(c.colour, c.pixel, c.coverage), c.want) << std::hex << c.pixel;
    }
}

// The unit square outlines of axis-aligned segments: full pixels, half-open at the far ends.
TEST(CoverageRaster, AxisAlignedSegmentsCoverWholePixels)
{
    Canvas c;
    c.edge(10, 2, 10, 6);
    c.edge(2, 5, 8, 5);
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 16; ++x) {
            const bool on = (x == 10 && y >= 2 && y <= 5) || (y == 5 && x >= 2 && x <= 7);
            ASSERT_EQ(c.pixels.at(x, y), on ? 0x7FFFFFFFu : kBackground) << x << "," << y;
        }
}

// A first row a quarter short: plain 3/4 when the segment arrives there, the compensated
// coverage when it starts there (256 x 255 / 256 for a whole-pixel line).
TEST(CoverageRaster, EndRowScalingFollowsTheDirection)
{
    struct Case {
        const char* name;
        float y0, y1;
        int first_row_level;
    };
    for (const Case& k : {Case{"starts at the short row", 2.25f, 6.0f, 255},
                          Case{"arrives at the short row", 6.0f, 2.25f, 192}}) {
        Canvas c;
        c.edge(10, k.y0, 10, k.y1);
        EXPECT_EQ(c.level(10, 2), k.first_row_level) << k.name;
        for (int y = 3; y <= 5; ++y)
            EXPECT_EQ(c.level(10, y), 255) << k.name;
        EXPECT_EQ(c.level(10, 6), 0) << k.name;
        EXPECT_EQ(c.level(10, 1), 0) << k.name;
    }
}

// Worked by hand: the diagonals have a half-width of 0.7071 (46341 / 65536), so each row holds
// 26 | 255 | 26; where the two diagonals cross, their outer pixels are blended twice (49) and
// the vertical sides cover whole pixels.
TEST(CoverageRaster, SelfIntersectingOutlineGolden)
{
    const std::initializer_list<const char*> golden = {
        ".............", ".............", ".a#a.....a#a.", "..##a...a##..", "..#a#a.a#a#..", "..#.a#b#a.#..",
        "..#..b#b..#..", "..#.a#b#a.#..", "..#a#a.a#a#..", "..##a...a##..", ".............", ".............",
    };
    for (const bool top_down : {true, false}) {
        Canvas c(13, 12, top_down);
        draw_bow_tie(c);
        expect_picture(c, golden);
    }
    // Drawn in reverse order and direction, the same picture: every end lies on a row edge.
    Canvas r(13, 12);
    r.edge(2, 2, 2, 10);
    r.edge(2, 10, 10, 2);
    r.edge(10, 2, 10, 10);
    r.edge(10, 10, 2, 2);
    expect_picture(r, golden);
}

// A clip rect through the middle: the part inside is the unclipped picture, nothing outside.
TEST(CoverageRaster, ClippedDrawingStaysInsideTheBounds)
{
    Canvas whole(13, 12);
    draw_bow_tie(whole);
    Canvas clipped(13, 12, IntRect{0, 3, 6, 12});
    draw_bow_tie(clipped);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 13; ++x) {
            const bool inside = x < 6 && y >= 3;
            ASSERT_EQ(clipped.pixels.at(x, y), inside ? whole.pixels.at(x, y) : kBackground) << x << "," << y;
        }
}

// A long, nearly flat edge clipped at the left: its slope rounded to 16.16
// steps the span a little further each column than the edge goes, to the
// row above the picture by its last column. That step has no coverage, so
// the pixels cannot show it; the address sanitizer sees the access when the
// picture's rows are the whole buffer.
TEST(CoverageRaster, LongClippedEdgeStaysInsideTheBounds)
{
    Canvas c(48, 48);
    c.edge(-27181.0f, 4.0f, 27.0f, 0.0f);
    int drawn = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x)
            drawn += c.pixels.at(x, y) != kBackground;
    EXPECT_GT(drawn, 20);
    EXPECT_EQ(c.pixels.at(30, 0), kBackground);
}

TEST(CoverageRaster, DrawsNothing)
{
    struct Case {
        const char* name;
        float x0, y0, x1, y1, opacity;
        bool null_bounds;
    };
    for (const Case& k : {
             Case{"zero length", 5, 5, 5, 5, kOpaque, false},
             Case{"beyond the widened bounds", 19, 0, 19, 10, kOpaque, false},
             Case{"crossing only the margin", -1.5f, -1.0f, 5, -1.0f, kOpaque, false},
             Case{"zero opacity", 2, 2, 8, 8, 0.0f, false},
             Case{"NaN end", 2, 2, std::nanf(""), 8, kOpaque, false},
             Case{"no bounds", 2, 2, 8, 8, kOpaque, true},
         }) {
        Canvas c;
        if (k.null_bounds)
            c.raster.bounds = nullptr;
        c.raster.DrawEdge(k.x0, k.y0, k.x1, k.y1, k.opacity, kWhite);
        for (uint32_t p : c.pixels.memory)
            ASSERT_EQ(p, kBackground) << k.name;
    }
}

TEST(CoverageRaster, ClipSegmentMovesEndsAndParameters)
{
    const IntRect bounds{0, 0, 10, 10};
    CoverageRaster raster;
    raster.bounds = &bounds;
    float x0 = -8, y0 = 0, t0 = 0, x1 = 12, y1 = 20, t1 = 1;
    ASSERT_TRUE(raster.ClipSegment(&x0, &y0, &t0, &x1, &y1, &t1));
    // The window is [-2, 12] x [-2, 12]: the first end moves to x = -2 (t = 0.3), the second
    // to y = 12 (t = 0.6).
    EXPECT_FLOAT_EQ(x0, -2.0f);
    EXPECT_FLOAT_EQ(y0, 6.0f);
    EXPECT_FLOAT_EQ(t0, 0.3f);
    EXPECT_FLOAT_EQ(x1, 4.0f);
    EXPECT_FLOAT_EQ(y1, 12.0f);
    EXPECT_FLOAT_EQ(t1, 0.6f);

    float a0 = 20, b0 = -5, u0 = 0, a1 = 30, b1 = 5, u1 = 1;
    EXPECT_FALSE(raster.ClipSegment(&a0, &b0, &u0, &a1, &b1, &u1)); // both right of the window
    float c0 = -8, d0 = 7, v0 = 0, c1 = 2, d1 = 17, v1 = 1;
    EXPECT_FALSE(raster.ClipSegment(&c0, &d0, &v0, &c1, &d1, &v1)); // passes the corner outside
}

// An outline's segments meeting inside a row: whichever is drawn first, the shared row gets one
// blend of the line's coverage (within rounding), as if the line were drawn in one piece.
TEST(CoverageRaster, ConnectedSegmentsBlendTheSharedRowOnce)
{
    struct Case {
        const char* name;
        float x0, y0, xm, ym, x1, y1;
    };
    for (const Case& k :
         {Case{"slanted steep", 10, 2, 11.4f, 5.5f, 12.8f, 9}, Case{"vertical half row", 6, 2, 6, 4.5f, 6, 8},
          Case{"shallow", 1, 3, 5.5f, 4, 10, 5}}) {
        Canvas whole, forward, backward;
        whole.edge(k.x0, k.y0, k.x1, k.y1);
        forward.edge(k.x0, k.y0, k.xm, k.ym);
        forward.edge(k.xm, k.ym, k.x1, k.y1);
        backward.edge(k.xm, k.ym, k.x1, k.y1);
        backward.edge(k.x0, k.y0, k.xm, k.ym);
        for (int y = 0; y < 14; ++y)
            for (int x = 0; x < 16; ++x) {
                EXPECT_NEAR(forward.level(x, y), whole.level(x, y), 3) << k.name << " " << x << "," << y;
                EXPECT_NEAR(backward.level(x, y), whole.level(x, y), 3) << k.name << " " << x << "," << y;
            }
    }
}
