/*
 * Runs TQZPixelFX operations and the map helpers on maps a few pixels wide and compares the
 * results with values worked out by hand. ViewFixture owns the pixels and its view is what the
 * operations write through. at() and rows_of() read rows in logical order, while comparing memory
 * directly shows storage order, which differs when rows run bottom-up. The operations return a
 * bool, and several checks pair a false result with pixels that must stay untouched. Settings such
 * as transparency, combine and fill_limit persist on a TQZPixelFX between calls, so checks needing
 * the defaults use a fresh object.
 */
#include "toolkit/pixel_blit.h"

#include <gtest/gtest.h>

#include "pixel_view_fixture.h"

namespace {

using View32 = ViewFixture<uint32_t>;
using View8 = ViewFixture<uint8_t>;

// Pixels numbered row by row from `first`, each number repeated in every byte for 32 bits.
template <class Pixel> void number_pixels(ViewFixture<Pixel>& v, uint32_t first, uint32_t scale)
{
    // With a scale of 0x01010101, pixel 5 becomes 0x05050505. The numbers must stay below 256, or
    // one byte would carry into the next.
    for (int32_t y = 0; y < v.height; ++y)
        for (int32_t x = 0; x < v.width; ++x)
            v.at(x, y) = Pixel((first + uint32_t(y * v.width + x)) * scale);
}

// Reads through at(), so the result starts at logical row 0 even when that row is last in memory.
template <class Pixel> std::vector<Pixel> rows_of(const ViewFixture<Pixel>& v)
{
    std::vector<Pixel> out;
    for (int32_t y = 0; y < v.height; ++y)
        for (int32_t x = 0; x < v.width; ++x)
            out.push_back(v.at(x, y));
    return out;
}

} // namespace

TEST(PixelBlitFill, ModesOnA32BitMap)
{
    // want applies inside the filled rectangle; outside it the background must survive.
    struct Case {
        const char* name;
        int mode; // 1: FillRect01, 2: FillRect10, 3: FillRect11, 4: BlendRect
        float transparency;
        int32_t combine;
        uint32_t background, value, want;
    };
    // At half transparency 255 x 128 / 256 = 127.5 floors to 0x7F whichever side holds the 255.
    // Multiplying gives 0x40 x 0x80 >> 8 = 0x20 with the alpha 0xAA kept. At transparency 0.75 the
    // value weighs 64 of 256, so 0xC8 over zero gives 200 x 64 / 256 = 50 = 0x32.
    for (const Case& c : {
             Case{"both", 3, 0.0f, 0, 0xAABBCCDD, 0x11223344, 0x11223344},
             Case{"alpha only", 1, 0.0f, 0, 0xAABBCCDD, 0x11223344, 0x11BBCCDD},
             Case{"colour only", 2, 0.0f, 0, 0xAABBCCDD, 0x11223344, 0xAA223344},
             Case{"half transparent", 3, 0.5f, 0, 0x00FF00FF, 0xFF00FF00, 0x7F7F7F7F},
             Case{"multiplied colour", 2, 0.0f, 6, 0xAA402010, 0x00808080, 0xAA201008},
             Case{"blend ignores the procedure", 4, 0.75f, 1, 0x00000000, 0xC8C8C8C8, 0x32323232},
         }) {
        View32 v(4, 3, c.background);
        TQZPixelFX fx;
        fx.transparency = c.transparency;
        // Number 0 yields a null procedure, so those cases fill with the plain value.
        fx.combine = pixel_combine_proc(c.combine);
        const PixRect rect{1, 0, 3, 2};
        const uint32_t value = c.value;
        const bool done = c.mode == 1   ? fx.FillRect01(v.view, rect, value)
                          : c.mode == 2 ? fx.FillRect10(v.view, rect, value)
                          : c.mode == 3 ? fx.FillRect11(v.view, rect, value)
                                        : fx.BlendRect(v.view, rect, value);
        EXPECT_TRUE(done) << c.name;
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t x = 0; x < 4; ++x) {
                // Right and bottom edges are exclusive: {1, 0, 3, 2} covers columns 1 and 2 of
                // rows 0 and 1.
                const bool inside = x >= 1 && x < 3 && y < 2;
                EXPECT_EQ(v.at(x, y), inside ? c.want : c.background) << c.name << " " << x << "," << y;
            }
    }
}

TEST(PixelBlitFill, ClippingDepthsAndRowOrder)
{
    TQZPixelFX fx;
    View32 v(4, 3, 0);
    // The fill is cut by both the map and this limit: {1, -5, 9, 2} shrinks to {1, 0, 2, 2}, which
    // is column 1 of rows 0 and 1.
    fx.fill_limit = {0, 0, 2, 3};
    EXPECT_TRUE(fx.FillRect11(v.view, {1, -5, 9, 2}, 7));
    EXPECT_EQ(rows_of(v), (std::vector<uint32_t>{0, 7, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(fx.FillRect11(v.view, {2, 0, 4, 3}, 9)); // outside the fill limit
    // Full transparency leaves nothing to draw, so the call returns false and pixel (0, 0) keeps
    // its 0.
    fx.transparency = 1.0f;
    EXPECT_FALSE(fx.FillRect11(v.view, {0, 0, 1, 1}, 9));
    EXPECT_EQ(v.at(0, 0), 0u);

    // A new object is needed because fx still carries the fill limit and full transparency.
    TQZPixelFX plain;
    View8 grey(3, 2, 1, false); // bottom-up: row 0 is the last in memory
    // An 8-bit map stores the low byte, 0xCD, even through the fill that touches only alpha at 32
    // bits. Logical row 0 occupies memory entries 3 to 5, so the two filled pixels are entries 3
    // and 4.
    EXPECT_TRUE(plain.FillRect01(grey.view, {0, 0, 2, 1}, 0x1234ABCD));
    EXPECT_EQ(grey.memory, (std::vector<uint8_t>{1, 1, 1, 0xCD, 0xCD, 1}));
    ViewFixture<uint16_t> wide(2, 1, 0);
    EXPECT_TRUE(plain.FillRect10(wide.view, {1, 0, 2, 1}, 0x1234ABCD));
    EXPECT_EQ(wide.memory, (std::vector<uint16_t>{0, 0xABCD}));
    // Only the depth field changes; that alone must make the fill refuse the map.
    wide.view.depth = 24;
    EXPECT_FALSE(plain.FillRect11(wide.view, {0, 0, 1, 1}, 1));
}

TEST(PixelBlitFill, InvertAndGradient)
{
    TQZPixelFX fx;
    View8 grey(2, 1, 0x0F);
    EXPECT_TRUE(fx.InvertRect(grey.view, {0, 0, 1, 1}, false, false)); // every byte regardless
    EXPECT_EQ(grey.memory, (std::vector<uint8_t>{0xF0, 0x0F}));
    struct Case {
        bool alpha, colour;
        uint32_t want;
    };
    for (const Case& c :
         {Case{true, false, 0xEDBCCDDE}, Case{false, true, 0x12433221}, Case{true, true, 0xED433221}}) {
        View32 v(1, 1, 0x12BCCDDE);
        EXPECT_TRUE(fx.InvertRect(v.view, {0, 0, 1, 1}, c.alpha, c.colour));
        EXPECT_EQ(v.at(0, 0), c.want);
    }
    // At 32 bits, with neither alpha nor colour selected, there is nothing to invert and the call
    // returns false, unlike the 8-bit case above.
    View32 none(1, 1, 5);
    EXPECT_FALSE(fx.InvertRect(none.view, {0, 0, 1, 1}, false, false));

    // Steps of 1 / 4: 0.5, 64.25, 128, 191.75 after adding 0.5; the top byte of the first colour.
    View32 across(4, 2, 0xEEEEEEEE);
    // The step is the colour difference divided by the width, so the second colour would fall one
    // pixel past the right edge and the last pixel stops at 0xBF. Row 1 is outside the rectangle
    // and keeps its fill.
    EXPECT_TRUE(fx.FillGradient(across.view, {0, 0, 4, 1}, 0x33000000, 0x00FFFFFF, false));
    EXPECT_EQ(rows_of(across), (std::vector<uint32_t>{0x33000000, 0x33404040, 0x33808080, 0x33BFBFBF,
                                                      0xEEEEEEEE, 0xEEEEEEEE, 0xEEEEEEEE, 0xEEEEEEEE}));
    // Clipped by the map, the gradient keeps the whole rect's steps.
    View32 down(1, 2, 0);
    // The rectangle is four rows high from -2, so the two visible rows are steps 2 and 3: 128 and
    // 191.75, truncated to 0x80 and 0xBF.
    EXPECT_TRUE(fx.FillGradient(down.view, {0, -2, 1, 2}, 0, 0x00FFFFFF, true));
    EXPECT_EQ(rows_of(down), (std::vector<uint32_t>{0x00808080, 0x00BFBFBF}));
}

TEST(PixelBlitCopy, ClipCopyRectsMovesTheOtherRect)
{
    struct Case {
        const char* name;
        PixRect s, s_limit, d, d_limit;
        bool ok;
        PixRect want_s, want_d;
    };
    // Clipping one rectangle moves the other by the same share of its size. In the doubled case 10
    // source columns cover 20, so losing 4 on the left moves the destination's left edge by 8.
    for (const Case& c : {
             Case{"source clipped, same size",
                  {-2, 0, 4, 4},
                  {0, 0, 10, 10},
                  {10, 10, 16, 14},
                  {0, 0, 99, 99},
                  true,
                  {0, 0, 4, 4},
                  {12, 10, 16, 14}},
             Case{"source clipped, doubled",
                  {-4, 0, 6, 10},
                  {0, 0, 100, 100},
                  {0, 0, 20, 20},
                  {0, 0, 99, 99},
                  true,
                  {0, 0, 6, 10},
                  {8, 0, 20, 20}},
             // 5 / 2 = 2.5 truncated on the left; 10 - 2.5 + 0.99999 truncated on the right.
             Case{"destination clipped, halved back",
                  {0, 0, 10, 10},
                  {0, 0, 100, 100},
                  {0, 0, 20, 20},
                  {5, 0, 15, 20},
                  true,
                  {2, 0, 8, 10},
                  {5, 0, 15, 20}},
             Case{"destination gone",
                  {0, 0, 4, 4},
                  {0, 0, 9, 9},
                  {20, 0, 24, 4},
                  {0, 0, 10, 10},
                  false,
                  {},
                  {}},
         }) {
        // The function edits both rectangles in place, so it works on copies of the case's data.
        PixRect s = c.s, d = c.d;
        ASSERT_EQ(clip_copy_rects(&s, c.s_limit, &d, c.d_limit), c.ok) << c.name;
        // After a refusal the contents of the rectangles are not checked, so callers should not
        // rely on them.
        if (c.ok) {
            EXPECT_EQ(s, c.want_s) << c.name;
            EXPECT_EQ(d, c.want_d) << c.name;
        }
    }
}

TEST(PixelBlitCopy, CopyAndScrollKeepOverlapsIntact)
{
    TQZPixelFX fx;
    View32 src(4, 4, 0);
    number_pixels(src, 0, 0x01010101);
    View32 dst(4, 4, 0xFFFFFFFF, false);
    // The destination rectangle overhangs the map by two on the right and bottom, so only the
    // source's top-left 2 x 2 block lands. The maps store rows in opposite directions, yet logical
    // rows must still match.
    EXPECT_TRUE(fx.CopyRect(src.view, {0, 0, 4, 4}, dst.view, {2, 2, 6, 6}));
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
            EXPECT_EQ(dst.at(x, y), x >= 2 && y >= 2 ? src.at(x - 2, y - 2) : 0xFFFFFFFF) << x << "," << y;
    View8 grey(4, 4, 0);
    EXPECT_FALSE(fx.CopyRect(src.view, {0, 0, 1, 1}, grey.view, {0, 0, 1, 1})); // formats differ

    // Bottom-up rows reverse the memory order of a vertical move, so the copy order that protects
    // unread pixels changes with it.
    for (const bool top_down : {true, false}) {
        struct Case {
            int32_t dx, dy;
        };
        // The shifts go both ways on each axis, plus purely sideways and purely downward. Copying
        // in the wrong direction would read pixels already overwritten.
        for (const Case& c : {Case{1, 1}, Case{-1, -2}, Case{2, 0}, Case{0, 1}}) {
            View8 v(5, 4, 0, top_down);
            number_pixels(v, 0, 1);
            const std::vector<uint8_t> before = rows_of(v);
            EXPECT_TRUE(fx.ScrollRect(v.view, {0, 0, 5, 4}, c.dx, c.dy));
            for (int32_t y = 0; y < 4; ++y)
                for (int32_t x = 0; x < 5; ++x) {
                    const int32_t sx = x - c.dx, sy = y - c.dy;
                    const bool moved = sx >= 0 && sx < 5 && sy >= 0 && sy < 4;
                    // Uncovered pixels are not cleared: after a shift of (1, 1), row 0 and column
                    // 0 keep their old values.
                    EXPECT_EQ(v.at(x, y), moved ? before[size_t(sy * 5 + sx)] : before[size_t(y * 5 + x)])
                        << c.dx << "," << c.dy << " at " << x << "," << y;
                }
        }
    }
}

TEST(PixelBlitCopy, StretchInterpolatesByTheFractionsHighByte)
{
    TQZPixelFX fx;
    View8 src(2, 1, 0);
    src.at(1, 0) = 200;
    View8 dst(4, 2, 9);
    // Each output column advances half a source pixel, sampling at 0, 0.5, 1 and 1.5. The second
    // gives 200 x 128 / 256 = 100; the last has no right neighbour and repeats the edge value.
    EXPECT_TRUE(fx.StretchCopy(src.view, {0, 0, 2, 1}, dst.view, {0, 0, 4, 2}));
    EXPECT_EQ(rows_of(dst), (std::vector<uint8_t>{0, 100, 200, 200, 0, 100, 200, 200}));

    View32 two(2, 2, 0);
    two.at(0, 1) = two.at(1, 1) = 0xFFFFFFFF;
    View32 four(4, 4, 0x12345678);
    // Only the top-left corner and a factor are given, so the 2 x 2 source covers 4 x 4. Row 1
    // lies halfway between 0 and 255, hence 0x7F.
    EXPECT_TRUE(fx.ScaledCopy(two.view, {0, 0, 2, 2}, four.view, {0, 0}, 2.0f));
    for (int32_t x = 0; x < 4; ++x) {
        EXPECT_EQ(four.at(x, 0), 0u);
        EXPECT_EQ(four.at(x, 1), 0x7F7F7F7Fu);
        EXPECT_EQ(four.at(x, 2), 0xFFFFFFFFu);
        EXPECT_EQ(four.at(x, 3), 0xFFFFFFFFu);
    }
    View8 wide(4, 1, 0);
    number_pixels(wide, 1, 10);
    View8 half(2, 1, 0);
    // Halving steps two source pixels at a time, landing exactly on pixels 0 and 2; the skipped 20
    // and 40 are not averaged in.
    EXPECT_TRUE(fx.StretchCopy(wide.view, {0, 0, 4, 1}, half.view, {0, 0, 2, 1}));
    EXPECT_EQ(half.memory, (std::vector<uint8_t>{10, 30}));
    EXPECT_FALSE(fx.ScaledCopy(wide.view, {0, 0, 4, 1}, half.view, {0, 0}, 0.0f));
}

TEST(PixelBlitCopy, WeightedCopies)
{
    View8 src(3, 1, 200);
    View8 dst(3, 1, 0);
    TQZPixelFX fx;
    fx.transparency = 0.75f; // weight 64
    EXPECT_TRUE(fx.BlendCopy(src.view, {0, 0, 3, 1}, dst.view, {0, 0, 3, 1}));
    EXPECT_EQ(dst.memory, (std::vector<uint8_t>{50, 50, 50}));

    View8 mask(3, 1, 0);
    mask.memory = {0, 128, 255};
    View8 masked(3, 1, 0);
    TQZPixelFX opaque;
    // Mask byte 255 has to reach weight 256 for the source to arrive whole; 200 x 129 / 256 =
    // 100.78 floors to 100.
    EXPECT_TRUE(opaque.CopyRectMasked(src.view, {0, 0, 3, 1}, masked.view, {0, 0, 3, 1}, mask.view));
    EXPECT_EQ(masked.memory, (std::vector<uint8_t>{0, 100, 200})); // weights 0, 129, 256

    // Within one map, one column on: each pixel mixes with its left neighbour as it was.
    View8 strip(4, 1, 0);
    strip.memory = {200, 0, 100, 0};
    // Pixel 2 is 100 x 192 / 256 + 0 x 64 / 256 = 75. Reading its left neighbour after that had
    // become 50 would give 87 instead.
    EXPECT_TRUE(fx.BlendCopy(strip.view, {0, 0, 3, 1}, strip.view, {1, 0, 4, 1}));
    EXPECT_EQ(strip.memory, (std::vector<uint8_t>{200, 50, 75, 25}));

    struct Case {
        float transparency;
        uint32_t want;
    };
    // The sum is formed first, with the source's alpha: 0x10 + 0xF0 saturates to 0xFF.
    // Transparency then mixes that result with the old destination, so (255 + 240) / 2 = 247.5
    // gives 0xF7 and alpha 0x80 over 0 gives 0x40.
    for (const Case& c : {Case{0.0f, 0x80FFFFFF}, Case{0.5f, 0x40F7F7F7}}) {
        View32 s(1, 1, 0x80102030), d(1, 1, 0x00F0F0F0);
        TQZPixelFX adder;
        adder.combine = pixel_combine_proc(4);
        adder.transparency = c.transparency;
        EXPECT_TRUE(adder.CopyWithCombine(s.view, {0, 0, 1, 1}, d.view, {0, 0, 1, 1}));
        EXPECT_EQ(d.at(0, 0), c.want);
    }
}

TEST(PixelBlitEffects, BlursByOneTwoOnePasses)
{
    TQZPixelFX fx;
    View8 dot(3, 3, 0);
    dot.at(1, 1) = 255;
    // One pass per axis, floored each time: 255 spreads to 63, 127, 63 along the row, then 127
    // spreads to 31, 63, 31 and 63 to 15, 31, 15 down the columns.
    EXPECT_TRUE(fx.Blur8(dot.view, {0, 0, 3, 3}, 0.5f));
    EXPECT_EQ(rows_of(dot), (std::vector<uint8_t>{15, 31, 15, 31, 63, 31, 15, 31, 15}));

    View8 line(5, 1, 0);
    line.at(2, 0) = 255;
    EXPECT_TRUE(fx.Blur8(line.view, {0, 0, 5, 1}, 2.0f)); // two passes
    // [0, 63, 127, 63, 0], then [15, 63, 95, 63, 15].
    EXPECT_EQ(line.memory, (std::vector<uint8_t>{15, 63, 95, 63, 15}));
    EXPECT_FALSE(fx.Blur8(line.view, {0, 0, 5, 1}, 0.0f));

    View32 row(3, 1, 0);
    row.at(1, 0) = 0x04080C10;
    // The four bytes are blurred separately, the top one included; multiples of four keep rounding
    // out of the result.
    EXPECT_TRUE(fx.Blur32(row.view, {0, 0, 3, 1}, 1.0f));
    EXPECT_EQ(rows_of(row), (std::vector<uint32_t>{0x01020304, 0x02040608, 0x01020304}));
    EXPECT_FALSE(fx.Blur32(line.view, {0, 0, 5, 1}, 1.0f));
}

TEST(PixelBlitEffects, LinesSplitTheColourByTheFraction)
{
    TQZPixelFX fx;
    View32 v(5, 3, 0xFF000000);
    // Both end points are drawn. At x = 1 the line is at y = 0.5, so rows 0 and 1 share the colour
    // as 0x7F and 0x80, which add up to 0xFF. The map's alpha is kept although the line colour has
    // 0 there.
    EXPECT_TRUE(fx.DrawLine(v.view, {0, 0}, {4, 2}, 0x00FFFFFF, nullptr));
    const uint32_t o = 0xFF000000, f = 0xFFFFFFFF, lo = 0xFF7F7F7F, hi = 0xFF808080;
    EXPECT_EQ(rows_of(v), (std::vector<uint32_t>{f, lo, o, o, o, o, hi, f, lo, o, o, o, o, hi, f}));

    // Upward along y: the accumulator runs down from the start.
    View8 unused(1, 1, 0);
    View32 steep(2, 5, 0xFF000000);
    // At y = 1 the line is at x = 0.25, so the left pixel gets 0xBF and the right one 0x40.
    EXPECT_TRUE(fx.DrawLine(steep.view, {1, 4}, {0, 0}, 0x000000FF, nullptr));
    EXPECT_EQ(rows_of(steep),
              (std::vector<uint32_t>{0xFF0000FF, 0xFF000000, 0xFF0000BF, 0xFF000040, 0xFF00007F, 0xFF000080,
                                     0xFF00003F, 0xFF0000C0, 0xFF000000, 0xFF0000FF}));

    View32 faint(1, 1, 0xFF000000);
    EXPECT_TRUE(fx.DrawLineWithOpacity(faint.view, {0, 0}, {0, 0}, 0x00FFFFFF, 0.5f, nullptr));
    EXPECT_EQ(faint.at(0, 0), 0xFF7F7F7Fu);

    View32 untouched(5, 3, 0);
    // The limit's right edge is exclusive, so x = 4 is outside. A line with an end outside the
    // limit or the map is refused whole, not clipped.
    const PixRect limit{0, 0, 4, 3};
    EXPECT_FALSE(fx.DrawLine(untouched.view, {0, 0}, {4, 2}, 0x00FFFFFF, &limit));
    EXPECT_FALSE(fx.DrawLine(untouched.view, {0, 0}, {5, 2}, 0x00FFFFFF, nullptr));
    EXPECT_FALSE(fx.DrawLine(unused.view, {0, 0}, {0, 0}, 0x00FFFFFF, nullptr)); // not 32-bit
    for (uint32_t p : untouched.memory)
        EXPECT_EQ(p, 0u);
}

TEST(PixelBlitEffects, HalveAndConvert)
{
    TQZPixelFX fx;
    View32 big(4, 3, 0);
    big.at(0, 0) = 0x10203040;
    big.at(0, 1) = 0x30405061;
    big.at(2, 0) = 0xFF00FF00;
    big.at(2, 1) = 0x01FF0100;
    View32 small(2, 1, 0xEEEEEEEE);
    // Each result averages a pixel with the one below it, and odd columns are skipped: 0x40 and
    // 0x61 give 0x50, floored. The third row has no partner and is dropped.
    EXPECT_TRUE(fx.HalveInto(big.view, small.view));
    EXPECT_EQ(rows_of(small), (std::vector<uint32_t>{0x20304050, 0x807F8000}));

    ViewFixture<uint16_t> big16(2, 2, 0);
    // The 5-bit fields are averaged separately, so no carry passes between them: 10 and 21 give
    // 15, 20 and 1 give 10, 31 and 0 give 15.
    big16.at(0, 0) = uint16_t(0x8000 | (10 << 10) | (20 << 5) | 31);
    big16.at(0, 1) = uint16_t((21 << 10) | (1 << 5));
    ViewFixture<uint16_t> small16(1, 1, 0);
    EXPECT_TRUE(fx.HalveInto(big16.view, small16.view));
    EXPECT_EQ(small16.at(0, 0), 0xBD4F); // flag of the upper pixel; 15, 10, 15
    ViewFixture<uint16_t> one(1, 1, 0);
    EXPECT_FALSE(fx.HalveInto(one.view, small16.view));
    EXPECT_FALSE(fx.HalveInto(big.view, small16.view));

    View8 grey(3, 1, 0);
    grey.memory = {0x00, 0x7B, 0xFF};
    View32 colour(3, 1, 0xAAAAAAAA, false);
    EXPECT_TRUE(fx.ConvertRows(grey.view, colour.view));
    EXPECT_EQ(colour.memory, (std::vector<uint32_t>{0x00000000, 0x007B7B7B, 0x00FFFFFF}));
    colour.at(0, 0) = 0xFF102030;
    View8 back(3, 1, 0);
    // Pixel 0x102030 becomes grey 0x20, and the 0xFF in the top byte has no influence.
    EXPECT_TRUE(fx.ConvertRows(colour.view, back.view));
    EXPECT_EQ(back.memory, (std::vector<uint8_t>{0x20, 0x7B, 0xFF}));
    EXPECT_FALSE(fx.ConvertRows(grey.view, back.view));
}

TEST(PixelBlit, MapTests)
{
    View32 a(2, 2, 0), b(2, 2, 0);
    View8 c(2, 2, 0);
    EXPECT_TRUE(pixel_maps_same_format(a.view, b.view));
    EXPECT_FALSE(pixel_maps_same_format(a.view, c.view));
    PixelMapView empty = a.view;
    empty.base = nullptr;
    EXPECT_FALSE(pixel_maps_same_format(a.view, empty));
    // Equal size and depth are not enough here: the two maps have separate memory. A copied view
    // passes until its row direction differs.
    EXPECT_FALSE(pixel_maps_same_geometry(a.view, b.view));
    PixelMapView alias = a.view;
    EXPECT_TRUE(pixel_maps_same_geometry(a.view, alias));
    alias.topDown = 0;
    EXPECT_FALSE(pixel_maps_same_geometry(a.view, alias));
}
