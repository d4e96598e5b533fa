// Raster sampling: the wrap identities of every wrap kind for point reads and
// bilinear samples, pixel-centre exactness, clamping at the edges, the
// transparency rule, the decoded word kinds, the two formulas against each
// other, the footprint means, and the defined results of narrow pictures,
// unknown wrap kinds and absent planes.
#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <vector>

#include "raster/picture.h"
#include "raster/raster_sampling.h"
#include "raster/tile_rows.h"
#include "raster/vector_switch.h"
#include "tests/raster/raster_sampling_fixture.h"

namespace {

using namespace sampling_test;

constexpr int16_t kW = 7;
constexpr int16_t kH = 5;

uint32_t small_word(int32_t x, int32_t y)
{
    return 0x10000000u * uint32_t(y + 1) | uint32_t(y) << 12 | uint32_t(x) << 4 | 0x00A00000u;
}

// ---- point access and wrapping ----

TEST_F(SamplingTest, PointReadsWrapByKind)
{
    make(kH, kW, small_word);
    // Clamp mode: the edge pixel.
    EXPECT_EQ(at(-3, 2), small_word(0, 2));
    EXPECT_EQ(at(kW + 4, kH + 9), small_word(kW - 1, kH - 1));
    // Kind 1: modulo on each axis, also for negative positions.
    set_wrap(1, 0);
    for (const int32_t x : {-15, -1, 3, 9, 20})
        for (const int32_t y : {-11, -1, 2, 5, 13})
            EXPECT_EQ(at(x, y), small_word((x % kW + kW) % kW, (y % kH + kH) % kH)) << x << "," << y;
    // Kind 2, offset 5: (x, h) reads ((x + 5) mod w, 0); one period up shifts the other way.
    set_wrap(2, 5);
    for (int32_t x = 0; x < kW; ++x) {
        EXPECT_EQ(at(x, kH), small_word((x + 5) % kW, 0)) << x;
        EXPECT_EQ(at(x, -1), small_word(((x - 5) % kW + kW) % kW, kH - 1)) << x;
        EXPECT_EQ(at(x, 2 * kH + 1), small_word((x + 10) % kW, 1)) << x;
    }
    // Kind 3, offset 5: the mirror image across the right edge.
    set_wrap(3, 5);
    for (int32_t y = 0; y < kH; ++y) {
        EXPECT_EQ(at(kW, y), small_word(0, (y + 5) % kH)) << y;
        EXPECT_EQ(at(-1, y), small_word(kW - 1, ((y - 5) % kH + kH) % kH)) << y;
    }
}

TEST_F(SamplingTest, UnknownWrapKindClamps)
{
    make(kH, kW, small_word);
    set_wrap(7, 3);
    EXPECT_EQ(at(kW + 2, -4), small_word(kW - 1, 0));
    const uint32_t clamped = layer_sample_bilinear_mmx(picture_, kW * 0x10000 + 0x30000, centre_of(1));
    picture_->wrap_on = 0;
    EXPECT_EQ(clamped, layer_sample_bilinear_mmx(picture_, kW * 0x10000 + 0x30000, centre_of(1)));
    picture_->wrap_on = 1;
    int32_t x = -0x50000, y = kH * 0x10000 + 0x12345;
    wrap_point_by_edge_mode(picture_, &x, &y, nullptr, 0);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, kH * 0x10000 - 1);
}

TEST_F(SamplingTest, EmptyPictureHoldsEveryPointAtItsCorner)
{
    // Tiling an empty picture has no period to wrap by: every mode clamps.
    make(kH, kW, small_word);
    picture_->width = 0;
    for (int16_t kind : {1, 2, 3}) {
        set_wrap(kind, 3);
        int16_t x = 7, y = -9;
        wrap_pixel_position(picture_, &x, &y);
        EXPECT_EQ(x, 0) << kind;
        EXPECT_EQ(y, 0) << kind;
    }
    picture_->width = kW;
}

TEST_F(SamplingTest, PlaneCodesAndAbsentPlanes)
{
    make(kH, kW, small_word);
    EXPECT_EQ(layer_get_pixel(picture_, kPlaneNone, 1, 1), 0u);
    EXPECT_EQ(layer_get_pixel(picture_, 5, 1, 1), 0u);
    EXPECT_EQ(layer_get_pixel(picture_, kPlaneSecond, 1, 1), 0u); // never made: not valid
    EXPECT_EQ(layer_get_pixel(nullptr, kPlaneColor, 1, 1), 0u);
    layer_put_pixel(picture_, kPlaneSecond, 1, 1, 0x12345678); // ignored, no crash
    layer_put_pixel(nullptr, kPlaneColor, 1, 1, 0x12345678);
    uint32_t top[2], bottom[2];
    int32_t fx = 1, fy = 1;
    EXPECT_FALSE(layer_fetch_2x2_plane(picture_, kPlaneThird, centre_of(1), centre_of(1), top, bottom, &fx,
                                       &fy, nullptr, 0));
    EXPECT_EQ(top[0] | top[1] | bottom[0] | bottom[1], 0u);
    EXPECT_EQ(fx | fy, 0);
    EXPECT_EQ(layer_sample_bilinear(nullptr, 0, 0), 0u);
}

TEST_F(SamplingTest, PointWritesWrapLikeReads)
{
    make(kH, kW, small_word);
    set_wrap(2, 5);
    layer_put_color_pixel(picture_, 1, kH, 0xCAFEF00D); // lands at (6, 0)
    EXPECT_EQ(at(6, 0), 0xCAFEF00Du);
    uint32_t stored = 0;
    ASSERT_TRUE(tile_grid_get_row(&picture_->color_plane, 0, 6, 1, &stored));
    EXPECT_EQ(stored, 0xCAFEF00Du);
}

TEST_F(SamplingTest, WrapPointInARectangleWithItsOwnOffset)
{
    make(kH, kW, small_word);
    set_wrap(2, 1);
    const FixedRect rect{0x20000, 0x10000, 0x60000, 0x30000}; // 4 wide, 2 high
    int32_t x = 0x58000, y = 0x38000;                         // one period down
    wrap_point_by_edge_mode(picture_, &x, &y, &rect, 0x10000);
    EXPECT_EQ(y, 0x18000);
    EXPECT_EQ(x, 0x28000); // 5.5 + 1 = 6.5, brought into [2, 6)
    picture_->wrap_on = 0;
    x = 0x90000;
    y = -0x10000;
    wrap_point_by_edge_mode(picture_, &x, &y, &rect, 0);
    EXPECT_EQ(x, 0x5FFFF);
    EXPECT_EQ(y, 0x10000);
}

// ---- footprints ----

TEST_F(SamplingTest, FootprintTapsAndMeans)
{
    // Column 5 of row 5 holds 1 in each colour byte, everything else 0.
    make(11, 11, [](int32_t x, int32_t y) { return x == 5 && y == 5 ? 0x77010101u : 0x77000000u; });
    EXPECT_EQ(layer_sample_footprint(picture_, 5, 5, 0x17FFF), 0x77010101u); // one read, top byte kept
    EXPECT_EQ(layer_sample_footprint(picture_, 5, 5, 0x18000), 0u);          // (1 + 3) / 5
    // Bytes 0, 0, 0, 1, 1 give 1 ((2 + 3) / 5): the pixel and its right neighbour at k = 1.
    layer_put_color_pixel(picture_, 6, 5, 0x00010101);
    EXPECT_EQ(layer_sample_footprint(picture_, 5, 5, 0x2FFFF), 0x00010101u);
    // At 0x30000 k = 2, so the neighbour at distance 1 is not read.
    EXPECT_EQ(layer_sample_footprint(picture_, 5, 5, 0x30000), 0u);
    // 0, 0, 0, 0, 2 gives 1.
    layer_put_color_pixel(picture_, 5, 5, 0x00020202);
    EXPECT_EQ(layer_sample_footprint(picture_, 5, 5, 0x30000), 0x00010101u);
}

TEST_F(SamplingTest, DepthFootprintTruncatesTheLowHalves)
{
    make(11, 11, [](int32_t, int32_t) { return 0u; });
    ASSERT_TRUE(
        tile_grid_init(&picture_->third_plane, picture_, 11, 11, 0x00010004, kElementInt32, 1, 0.0, 0.0));
    layer_put_pixel(picture_, kPlaneThird, 5, 5, 0xFFFF0005);
    EXPECT_EQ(layer_sample_plane4_footprint(picture_, 5, 5, 0x10000), 0xFFFF0005u);
    EXPECT_EQ(layer_sample_plane4_footprint(picture_, 5, 5, 0x20000), (5u + 4 * 4) / 5);
}

// ---- bilinear ----

TEST_F(SamplingTest, PixelCentresAreExactInEverySampler)
{
    make_random(9, 6);
    // In clamp mode the last column and row are reached only at fraction 0x7FFF; wrapped, every centre is
    // exact.
    for (const bool wrap : {false, true}) {
        picture_->wrap_on = wrap ? 1 : 0;
        picture_->wrap_kind = 1;
        for (const bool vector : {false, true}) {
            PinnedFormula pin(vector);
            for (int32_t y = 0; y < (wrap ? 9 : 8); ++y)
                for (int32_t x = 0; x < (wrap ? 6 : 5); ++x) {
                    const uint32_t p = at(x, y);
                    EXPECT_EQ(layer_sample_bilinear_mmx(picture_, centre_of(x), centre_of(y)), p);
                    EXPECT_EQ(layer_sample_bilinear(picture_, centre_of(x), centre_of(y)), p);
                    EXPECT_EQ(layer_sample_bilinear_any(picture_, centre_of(x), centre_of(y)), p & 0xFFFFFF);
                    const Sample16 s = layer_sample_bilinear_x16_argb(picture_, centre_of(x), centre_of(y));
                    EXPECT_EQ(s.red, (p >> 16 & 0xFF) * 16);
                    EXPECT_EQ(s.green, (p >> 8 & 0xFF) * 16);
                    EXPECT_EQ(s.blue, (p & 0xFF) * 16);
                    EXPECT_EQ(s.mask, (p >> 24) * 16);
                    EXPECT_EQ(layer_sample_bilinear_x16(picture_, centre_of(x), centre_of(y)).red, s.red);
                }
        }
    }
}

TEST_F(SamplingTest, ClampModeEdges)
{
    // The last two columns step from 0 to 255.
    make(3, 6, [](int32_t x, int32_t) { return x == 5 ? 0xFFFFFFFFu : 0u; });
    for (const bool vector : {false, true}) {
        PinnedFormula pin(vector);
        for (const int32_t x : {centre_of(5), 6 * 0x10000, 40 * 0x10000})
            EXPECT_EQ(layer_sample_bilinear_mmx(picture_, x, centre_of(1)), 0xFEFEFEFEu) << vector;
        // Left of the first centre: the first column, no extrapolation.
        EXPECT_EQ(layer_sample_bilinear_mmx(picture_, -0x30000, -0x4000), 0u);
    }
}

TEST_F(SamplingTest, ScalarMixGolden)
{
    const uint32_t top[2] = {0x00000000, 0xFFFFFFFF};
    const uint32_t bottom[2] = {0x00000000, 0xFFFFFFFF};
    EXPECT_EQ(bilinear_mix_2x2(top, bottom, 0x4000, 0x1234), 0x7F7F7F7Fu);
    const uint32_t top2[2] = {0x10FF0080, 0x10FF0080};
    const uint32_t bottom2[2] = {0x3000FF00, 0x3000FF00};
    // Down only: 16 + floor(32 x 0x6000 / 32768) = 40; 255 - 191.25 -> 63; 191.25 -> 191; 128 - 96 = 32.
    EXPECT_EQ(bilinear_mix_2x2(top2, bottom2, 0x2000, 0x6000), 0x283FBF20u);
}

TEST_F(SamplingTest, TileWrapIdentityForBilinearSamples)
{
    make_random(10, 13);
    set_wrap(1, 0);
    for (const int32_t x : {-0x4321, 0x12345, 0xC8000, 0xD0000})
        for (const int32_t y : {-0x1000, 0x34567, 0x98765}) {
            const uint32_t value = layer_sample_bilinear_mmx(picture_, x, y);
            EXPECT_EQ(layer_sample_bilinear_mmx(picture_, x + 13 * 0x10000, y), value);
            EXPECT_EQ(layer_sample_bilinear_mmx(picture_, x - 2 * 13 * 0x10000, y + 10 * 0x10000), value);
            EXPECT_EQ(layer_sample_bilinear_mmx(picture_, x, y - 10 * 0x10000), value);
        }
}

TEST_F(SamplingTest, BrickWrapBlendsAcrossTheShiftedEdge)
{
    make_random(kH, kW);
    PinnedFormula pin(false);
    set_wrap(2, 5);
    const int32_t c = 3;
    // Half-way between the last row and the next one.
    const uint32_t top[2] = {at(c, kH - 1), at(c + 1, kH - 1)};
    const uint32_t bottom[2] = {at((c + 5) % kW, 0), at((c + 6) % kW, 0)};
    EXPECT_EQ(layer_sample_bilinear_mmx(picture_, centre_of(c) + 0x2000, kH * 0x10000),
              bilinear_mix_2x2(top, bottom, 0x1000, 0x4000));
    // Kind 3: across the right edge the column after is column 0 taken at rows r + 5 and r + 6.
    set_wrap(3, 5);
    const int32_t r = 2;
    const uint32_t left_top[2] = {at(kW - 1, r), at(0, (r + 5) % kH)};
    const uint32_t left_bottom[2] = {at(kW - 1, r + 1), at(0, (r + 6) % kH)};
    EXPECT_EQ(layer_sample_bilinear_mmx(picture_, kW * 0x10000, centre_of(r) + 0x4000),
              bilinear_mix_2x2(left_top, left_bottom, 0x4000, 0x2000));
}

TEST_F(SamplingTest, TileEdgesReadLikeTheInside)
{
    // Taps straddling tiles come through row reads; the values must match point reads.
    make_random(250, 250);
    PinnedFormula pin(false);
    for (const int32_t c : {237, 238, 239, 240})
        for (const int32_t r : {100, 239}) {
            const uint32_t top[2] = {at(c, r), at(c + 1, r)};
            const uint32_t bottom[2] = {at(c, r + 1), at(c + 1, r + 1)};
            EXPECT_EQ(layer_sample_bilinear_mmx(picture_, centre_of(c) + 0x6000, centre_of(r) + 0x2000),
                      bilinear_mix_2x2(top, bottom, 0x3000, 0x1000))
                << c << "," << r;
        }
}

TEST_F(SamplingTest, ScalarAndVectorFormulasDifferByAtMostOneLevel)
{
    make_random(40, 40);
    uint32_t seed = 99;
    for (int32_t i = 0; i < 2000; ++i) {
        seed = sampling_word(seed);
        const int32_t x = int32_t(seed % (40 * 0x10000));
        const int32_t y = int32_t(sampling_word(seed) % (40 * 0x10000));
        uint32_t scalar, vector;
        Sample16 scalar16, vector16;
        {
            PinnedFormula pin(false);
            scalar = layer_sample_bilinear_mmx(picture_, x, y);
            scalar16 = layer_sample_bilinear_x16(picture_, x, y);
        }
        {
            PinnedFormula pin(true);
            vector = layer_sample_bilinear_mmx(picture_, x, y);
            vector16 = layer_sample_bilinear_x16(picture_, x, y);
        }
        for (const int shift : {24, 16, 8, 0})
            ASSERT_LE(std::abs(int32_t(scalar >> shift & 0xFF) - int32_t(vector >> shift & 0xFF)), 1)
                << std::hex << x << "," << y;
        ASSERT_LE(std::abs(scalar16.red - vector16.red), 1);
        ASSERT_LE(std::abs(scalar16.green - vector16.green), 1);
        ASSERT_LE(std::abs(scalar16.blue - vector16.blue), 1);
    }
}

TEST_F(SamplingTest, TransparentTapsGiveTheirPartnersColour)
{
    // Column 0 transparent green (mask 255), column 1 opaque red (mask 0).
    make(2, 2, [](int32_t x, int32_t) { return x == 0 ? 0xFF00FF00u : 0x00FF0000u; });
    const uint32_t value = layer_sample_bilinear(picture_, 0x10000, kCentre);
    EXPECT_EQ(value & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(value >> 24, 127u);
    picture_->has_margin = 1;
    picture_->mask_in_use = 1;
    const Sample16 s = layer_sample_bilinear_x16_masked(picture_, 0x10000, kCentre);
    EXPECT_EQ(s.red, 255 * 16);
    EXPECT_EQ(s.green, 0);
    EXPECT_EQ(s.mask, (255 * 16 + 1) / 2);
    // Without the mask in use it is the plain interpolation.
    picture_->mask_in_use = 0;
    EXPECT_EQ(layer_sample_bilinear_x16_masked(picture_, 0x10000, kCentre).green, 128 * 16 - 8);
}

TEST_F(SamplingTest, AllTransparentAndInvertedMasks)
{
    make(2, 2, [](int32_t, int32_t) { return 0xFF123456u; });
    EXPECT_EQ(layer_sample_bilinear(picture_, 0x10000, 0x10000), 0xFF000000u);
    // On a margin layer with an inverted mask the empty value is 0: these taps are not empty.
    picture_->has_margin = 1;
    picture_->mask_inverted = 1;
    EXPECT_EQ(layer_sample_bilinear(picture_, 0x10000, 0x10000), 0xFF123456u);
    make(2, 2, [](int32_t, int32_t) { return 0x00123456u; });
    picture_->has_margin = 1;
    picture_->mask_inverted = 1;
    EXPECT_EQ(layer_sample_bilinear(picture_, 0x10000, 0x10000), 0u);
}

TEST_F(SamplingTest, DecodedWordKinds)
{
    const float floats[4] = {1.0f, 3.0f, -2.0f, 10.0f};
    make(2, 2, [&](int32_t x, int32_t y) { return std::bit_cast<uint32_t>(floats[y * 2 + x]); });
    picture_->type = 3;
    // A quarter across, half down: left 1 + 0.5 x -3 = -0.5, right 3 + 0.5 x 7 = 6.5.
    EXPECT_EQ(std::bit_cast<float>(layer_sample_bilinear_any(picture_, 0xC000, 0x10000)),
              -0.5f + 0.25f * 7.0f);
    const int32_t ints[4] = {-100, 300, 50, 1000};
    make(2, 2, [&](int32_t x, int32_t y) { return uint32_t(ints[y * 2 + x]); });
    picture_->type = 2;
    // Left -100 + 0.5 x 150 = -25, right 650: -25 + 0.25 x 675 = 143.75, + 0.5 truncated.
    EXPECT_EQ(int32_t(layer_sample_bilinear_any(picture_, 0xC000, 0x10000)), 144);
    make(2, 2, [](int32_t x, int32_t) { return x == 0 ? 0u : (1023u << 20 | 512u << 10 | 2u); });
    picture_->type = 5;
    EXPECT_EQ(layer_sample_bilinear_any(picture_, 0x10000, kCentre), 511u << 20 | 256u << 10 | 1u);
    make(2, 2, [](int32_t x, int32_t) { return x == 0 ? 0u : 0xFFFF0100u; });
    picture_->type = 1;
    EXPECT_EQ(layer_sample_bilinear_any(picture_, 0x10000, kCentre), 0x7FFF0080u);
}

TEST_F(SamplingTest, PicturesNarrowerThanTheTapsReadTheirPixels)
{
    make(1, 1, [](int32_t, int32_t) { return 0x80402010u; });
    for (const bool vector : {false, true}) {
        PinnedFormula pin(vector);
        for (const int32_t p : {-0x50000, 0, 0x8000, 0x1C000, 0x90000})
            EXPECT_EQ(layer_sample_bilinear_mmx(picture_, p, -p), 0x80402010u) << p;
    }
    make(3, 1, [](int32_t, int32_t y) { return uint32_t(y) * 0x40; });
    PinnedFormula pin(false);
    EXPECT_EQ(layer_sample_bilinear_mmx(picture_, 0x30000, 0x10000), 0x20u); // half-way down rows 0 and 1
}

} // namespace
