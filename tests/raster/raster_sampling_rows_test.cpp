// Rows of an affine walk against the single-point samplers they stand for,
// across tile seams, picture edges and walks that leave 32 bits; and the
// 12-bit 2 x 2 fetch.
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "tests/raster/raster_sampling_fixture.h"

namespace {

using sampling_test::PinnedFormula;
using sampling_test::SamplingTest;

class AffineRows : public SamplingTest {
  protected:
    // What the walk must give at one point, from the point samplers.
    uint32_t expected(int64_t u, int64_t v, int16_t interpolation)
    {
        const int64_t w = int64_t(picture_->width) << 16, h = int64_t(picture_->height) << 16;
        if (u < 0 || v < 0 || u >= w || v >= h)
            return picture_->color_plane.fill;
        if (interpolation == 1)
            return layer_sample_bilinear_mmx(picture_, int32_t(u), int32_t(v));
        const auto x = int16_t(std::min<int64_t>((u + 0x8000) >> 16, picture_->width - 1));
        const auto y = int16_t(std::min<int64_t>((v + 0x8000) >> 16, picture_->height - 1));
        return layer_get_color_pixel(picture_, x, y);
    }
};

TEST_F(AffineRows, MatchThePointSamplersOnEveryWalk)
{
    make_random(500, 600); // tile seams at 240 and 480 both ways
    const struct {
        const char* name;
        int64_t u, v;
        int32_t du, dv;
        int32_t count;
    } walks[] = {
        {"turned 30 degrees across seams", 10 << 16, 5 << 16, 56756, 32768, 700},
        {"steep, entering from above", 300 << 16, -40 << 16, 9000, 60000, 700},
        {"backwards from beyond the right edge", 640LL << 16, 499 << 16, -70000, -3000, 700},
        {"along the last column and row", (599 << 16) + 0xC000, 0, 0, 0x10000, 520},
        {"reduced to a third", -100 << 16, 250 << 16, 3 << 16, 123, 300},
        {"half-pixel phases", 0x8000, 0x8000, 0x8001, 0x7FFF, 900},
        {"creeping in from just left of the picture", -0x4000, 100 << 16, 0x1000, 0x10, 60},
        {"inside one tile, still", 3 << 16, 4 << 16, 0, 0, 10},
    };
    for (const bool vector : {true, false}) {
        PinnedFormula pin(vector);
        for (const int16_t interpolation : {int16_t(0), int16_t(1)})
            for (const auto& w : walks) {
                std::vector<uint32_t> row(size_t(w.count), 0xDEADBEEF);
                ASSERT_TRUE(sample_affine_row(picture_, kPlaneColor, w.u, w.v, w.du, w.dv, w.count,
                                              interpolation, row.data()));
                for (int32_t i = 0; i < w.count; ++i) {
                    const uint32_t want =
                        expected(w.u + int64_t(i) * w.du, w.v + int64_t(i) * w.dv, interpolation);
                    ASSERT_EQ(row[size_t(i)], want) << w.name << " at " << i << ", interpolation "
                                                    << interpolation << ", vector " << vector;
                }
            }
    }
}

// A walk whose 32-bit coordinates would wrap round into the picture reads
// nothing but the fill.
TEST_F(AffineRows, WalksBeyondThirtyTwoBitsStayOutside)
{
    make_random(50, 50);
    picture_->color_plane.fill = 0x12345678;
    std::vector<uint32_t> row(64, 0);
    ASSERT_TRUE(
        sample_affine_row(picture_, kPlaneColor, int64_t(0x7FFF0000), 0, 0x40000000, 0, 64, 1, row.data()));
    for (const uint32_t pixel : row)
        EXPECT_EQ(pixel, 0x12345678u);
}

TEST_F(AffineRows, OtherPlanesAndInterpolationsAreRefused)
{
    make_random(10, 10);
    uint32_t out[4] = {7, 7, 7, 7};
    EXPECT_FALSE(sample_affine_row(picture_, kPlaneSecond, 0, 0, 0x10000, 0, 4, 0, out));
    EXPECT_FALSE(sample_affine_row(picture_, kPlaneColor, 0, 0, 0x10000, 0, 4, 2, out));
    EXPECT_FALSE(sample_affine_row(nullptr, kPlaneColor, 0, 0, 0x10000, 0, 4, 0, out));
    EXPECT_EQ(out[0], 7u);
}

TEST_F(AffineRows, TwelveBitFetchWidensEachByte)
{
    // Column 0 black and opaque, column 1 white with a half top byte.
    make(4, 4, [](int32_t x, int32_t) { return x == 0 ? 0x00000000u : 0x80FFFFFFu; });
    uint16_t out[4] = {};
    ASSERT_TRUE(layer_fetch_2x2(picture_, sampling_test::centre_of(1), sampling_test::centre_of(1), out));
    EXPECT_EQ(out[0], 2056); // 0x80 -> (0x80 << 4) | (0x80 >> 4)
    EXPECT_EQ(out[1], 4095);
    EXPECT_EQ(out[3], 4095);
    // Half-way between the columns: 4095 x 16384 >> 15 = 2047; its top byte 2056 / 2.
    ASSERT_TRUE(layer_fetch_2x2(picture_, 0x10000, sampling_test::centre_of(2), out));
    EXPECT_EQ(out[0], 1028);
    EXPECT_EQ(out[2], 2047);
    // Brought back to 8 bits as the pyramid does: (c x 255 + 2048) >> 12.
    EXPECT_EQ((out[2] * 255 + 2048) >> 12, 127);
}

} // namespace
