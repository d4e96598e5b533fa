// Coverage blurs of 32-bit and 5-5-5 views: the border fades to
// transparency (32-bit) or to 0 (5-5-5), and the pair sample is halved.
#include <gtest/gtest.h>

#include <cstdint>

#include "raster/pixel_map_view.h"
#include "tests/raster/pixel_view_fixture.h"

namespace {

// 0 inside, 1 on an edge, 2 in a corner.
int32_t edges_at(int32_t x, int32_t y, int32_t w, int32_t h)
{
    // Each bracket adds at most 1, so the result indexes a three-entry table. That needs views at
    // least two pixels wide and high: with w = 1 the column would be both edges yet count once.
    return (x == 0 || x == w - 1) + (y == 0 || y == h - 1);
}

TEST(Blur32, UniformViewFadesToTransparentBorder)
{
    constexpr int32_t w = 6, h = 5;
    PixelMapView view;
    view.Create32(IntRect{0, 0, w, h});
    ASSERT_NE(view.base, nullptr);
    view.Fill32(0x00C8C8C8);
    // 0x20000 is 2.0 in 16.16, which runs one full 1-2-1 pass of step 1. A colour byte of 200 on
    // an edge loses one neighbour: (2 x 200 + 200) >> 2 = 150. In a corner the second direction
    // starts from 150: (2 x 150 + 150) >> 2 = 112.
    view.Blur32(0x20000);
    // Colour bytes 200, 150, 112 as in the 8-bit blur; the top byte
    // (255 + 0 + 0) >> 2 = 63 on edges, (255 + 2 x 63 + 63) >> 2 = 111 in corners.
    const uint32_t expected[3] = {0x00C8C8C8, 0x3F969696, 0x6F707070};
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            EXPECT_EQ(view.GetPixel32(int16_t(x), int16_t(y)), expected[edges_at(x, y, w, h)])
                << x << "," << y;
    view.Release();
}

TEST(Blur32, OnePixelLeavesTheView)
{
    BufferView<uint32_t> v(5, 4, RowOrder::bottom_up);
    v.fill([](int32_t x, int32_t y) { return uint32_t(x * 0x01030507 + y * 0x0B0D1113); });
    // The blur works in place, so a second view filled by the same formula keeps the values to
    // compare with.
    BufferView<uint32_t> before(5, 4, RowOrder::bottom_up);
    before.fill([](int32_t x, int32_t y) { return uint32_t(x * 0x01030507 + y * 0x0B0D1113); });
    // A radius of exactly 1.0 has log2 0, which leaves neither a whole pass nor a fraction to
    // apply.
    v.view.Blur32(0x10000);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 5; ++x)
            EXPECT_EQ(v.at(x, y), before.at(x, y));
}

TEST(MotionPairSample32, ZeroOffsetHalvedWithTransparentEdgeCopies)
{
    BufferView<uint32_t> v(5, 4, RowOrder::top_down);
    v.fill([](int32_t x, int32_t y) { return uint32_t(0x00102030 + x * 0x00010203 + y * 0x00020100); });
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 5; ++x) {
            const uint32_t sample = v.view.MotionPairSample32(int16_t(x), int16_t(y), 0, 0);
            // Away from the first row and column both blocks read the same pixel, and (a + a) >> 1
            // gives a back in every byte.
            if (x > 0 && y > 0) {
                EXPECT_EQ(sample, v.at(x, y)) << x << "," << y;
                continue;
            }
            // Block B starts outside: moved to the edge, read transparent.
            // Its lower right pixel is the neighbour of the moved start.
            const int32_t bx = x == 0 ? 1 : x;
            const int32_t by = y == 0 ? 1 : y;
            const uint32_t a = v.at(x, y);
            // The fill leaves every top byte 0, and transparent is 255 there, so the expected top
            // byte is (0 + 255) >> 1 = 127.
            const uint32_t b = v.at(bx, by) | 0xFF000000u;
            uint32_t expected = 0;
            // Each byte is averaged by itself with its low bit dropped; averaging the whole words
            // would let a carry or a shifted-out bit run into the next byte.
            for (int32_t shift = 0; shift < 32; shift += 8)
                expected |= ((((a >> shift) & 0xFF) + ((b >> shift) & 0xFF)) >> 1) << shift;
            EXPECT_EQ(sample, expected) << x << "," << y;
        }
}

TEST(MotionBlur32, ImpulseSpreadsPerByte)
{
    PixelMapView view;
    view.Create32(IntRect{0, 0, 8, 7});
    ASSERT_NE(view.base, nullptr);
    view.Fill32(0);
    // Indexes the block directly, which counts on rows lying 8 pixels apart. Row 3 of 7 is the
    // middle one, so the impulse is at y = 3 whichever end the rows start from.
    static_cast<uint32_t*>(view.base)[3 * 8 + 3] = 0x00C864C8;
    // One full pass along x gives half to the centre and a quarter to each side: 0xC8 (200)
    // becomes 0x64 and 0x32, 0x64 (100) becomes 0x32 and 0x19. Angle 0 leaves the rows above and
    // below at 0.
    view.MotionBlur32(0x20000, 0);
    EXPECT_EQ(view.GetPixel32(3, 3), 0x00643264u);
    EXPECT_EQ(view.GetPixel32(2, 3), 0x00321932u);
    EXPECT_EQ(view.GetPixel32(4, 3), 0x00321932u);
    EXPECT_EQ(view.GetPixel32(3, 4), 0u);
    view.Release();
}

TEST(Blur16, UniformViewDarkensChannelsAndKeepsFlags)
{
    constexpr int32_t w = 6, h = 5;
    PixelMapView view;
    view.Create16(IntRect{0, 0, w, h});
    ASSERT_NE(view.base, nullptr);
    // Puts the same level into all three 5-bit channels, so c must stay within 0..31 or it would
    // spill into the next channel or the flag.
    const auto pixel = [](int32_t c, bool flag) {
        return uint16_t((flag ? 0x8000 : 0) | c << 10 | c << 5 | c);
    };
    view.Fill16(pixel(20, true));
    view.Blur16(0x20000);
    // 20 inside, (2 x 20 + 20) >> 2 = 15 on edges, (2 x 15 + 15) >> 2 = 11 in corners.
    const int32_t expected[3] = {20, 15, 11};
    // The flag is expected in corners as well: only the channels fade towards 0, bit 15 is carried
    // over as it was.
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            EXPECT_EQ(view.GetPixel16(int16_t(x), int16_t(y)), pixel(expected[edges_at(x, y, w, h)], true))
                << x << "," << y;
    view.Release();
}

TEST(MotionPairSample16, ZeroOffsetHalvedWithoutFlag)
{
    BufferView<uint16_t> v(4, 3, RowOrder::bottom_up);
    // The largest channel value is 7, at (3, 2), so no field overflows its five bits, and each
    // pixel has the flag set.
    v.fill([](int32_t x, int32_t y) { return 0x8000 | (x + 3) << 10 | (y + 5) << 5 | (x + y); });
    // Both blocks read the same pixel, so the halved sum equals it, but the sample comes back with
    // bit 15 clear even though both sources have it set.
    EXPECT_EQ(v.view.MotionPairSample16(2, 1, 0, 0), v.at(2, 1) & 0x7FFF);
    // First column: B repeats (1, 1); (3 + 4) / 2, (6 + 6) / 2, (1 + 2) / 2.
    EXPECT_EQ(v.view.MotionPairSample16(0, 1, 0, 0), uint16_t(3 << 10 | 6 << 5 | 1));
}

TEST(MotionBlur16, FractionalPassKeepsFlag)
{
    PixelMapView view;
    view.Create16(IntRect{0, 0, 8, 7});
    ASSERT_NE(view.base, nullptr);
    view.Fill16(0x8000);
    view.RowPointer16(3)[3] = uint16_t(0x8000 | 20 << 10);
    // A radius of 1.5 has no whole pass, only 38336 / 65536 of the step-1 pass, which alone would
    // give 10 at the centre and 5 beside it.
    view.MotionBlur16(0x18000, 0);
    // 20 + (10 - 20) x 38336 / 65536 and 5 x 38336 / 65536, floored.
    EXPECT_EQ(view.GetPixel16(3, 3), uint16_t(0x8000 | 14 << 10));
    // 5 x 38336 / 65536 = 2.9, which floors to 2.
    EXPECT_EQ(view.GetPixel16(2, 3), uint16_t(0x8000 | 2 << 10));
    // A pixel off the blur direction keeps level 0 and its flag.
    EXPECT_EQ(view.GetPixel16(3, 2), 0x8000);
    view.Release();
}

} // namespace
