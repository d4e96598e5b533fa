// Blur kernels: windows and weights of the smooth radial falloff, the four
// reductions, edge copies counted as empty, and the row form against the
// single-window form.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <span>
#include <string>
#include <vector>

#include "raster/blur_kernels.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "raster/vector_switch.h"
#include "tests/raster/tile_store_fixture.h"

namespace {

struct KernelWindowCase {
    const char* name;
    int32_t radius;
    int16_t first; // top and left
    int16_t end;   // bottom and right
};

class BlurKernelWindowTest : public ::testing::TestWithParam<KernelWindowCase> {};

TEST_P(BlurKernelWindowTest, WindowIsSquareAndCentred)
{
    BlurKernel kernel;
    kernel.Init(GetParam().radius);
    EXPECT_EQ(kernel.radius, GetParam().radius);
    EXPECT_EQ(kernel.top, GetParam().first);
    EXPECT_EQ(kernel.left, GetParam().first);
    EXPECT_EQ(kernel.bottom, GetParam().end);
    EXPECT_EQ(kernel.right, GetParam().end);
    EXPECT_EQ(kernel.weights, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Radii, BlurKernelWindowTest,
                         ::testing::Values(KernelWindowCase{"half", 0x8000, 0, 1},
                                           KernelWindowCase{"one", 0x10000, -1, 2},
                                           KernelWindowCase{"one_and_half", 0x18000, -1, 2},
                                           KernelWindowCase{"two", 0x20000, -2, 3},
                                           KernelWindowCase{"twenty", 0x140000, -20, 21}),
                         [](const auto& test) { return std::string(test.param.name); });

// Kernels allocate through the framework and ask the tile cache for room.
class BlurKernelTest : public TileStoreTest {
  protected:
    void TearDown() override
    {
        kernel_.Free();
        TileStoreTest::TearDown();
    }
    void build(int32_t radius)
    {
        kernel_.Free();
        kernel_.Init(radius);
        ASSERT_TRUE(kernel_.Build());
    }
    std::vector<int32_t> weights() const
    {
        return {kernel_.weights, kernel_.weights + kernel_.window_width() * kernel_.window_height()};
    }
    std::span<int32_t> weights_span()
    {
        return {kernel_.weights, size_t(kernel_.window_width() * kernel_.window_height())};
    }
    BlurKernel kernel_;
};

TEST_F(BlurKernelTest, WeightsOfSmallRadii)
{
    build(0x8000);
    EXPECT_EQ(weights(), std::vector<int32_t>{0x10000});
    build(0x18000);
    EXPECT_EQ(weights(), (std::vector<int32_t>{298, 8189, 298, 8189, 31587, 8189, 298, 8189, 298}));
    build(0x20000);
    const std::vector<int32_t> expected = {
        0, 0,    0,     0,    0, //
        0, 3545, 8559,  3545, 0, //
        0, 8559, 17118, 8559, 0, //
        0, 3545, 8559,  3545, 0, //
        0, 0,    0,     0,    0,
    };
    EXPECT_EQ(weights(), expected);
}

TEST_F(BlurKernelTest, LargeKernelIsSymmetricAndSumsToOne)
{
    build(0x140000);
    const std::vector<int32_t> w = weights();
    const int32_t side = kernel_.window_width();
    ASSERT_EQ(side, 41);
    for (int32_t i = 0; i < side; ++i)
        for (int32_t j = 0; j < side; ++j) {
            EXPECT_EQ(w[size_t(i * side + j)], w[size_t(j * side + i)]);
            EXPECT_EQ(w[size_t(i * side + j)], w[size_t((side - 1 - i) * side + j)]);
        }
    EXPECT_EQ(w[0], 0); // the corners lie beyond the radius
    EXPECT_NEAR(std::accumulate(w.begin(), w.end(), 0), 0x10000, 200);
}

TEST_F(BlurKernelTest, EmptyWindowDoesNotBuild)
{
    kernel_.Init(-0x8000);
    EXPECT_FALSE(kernel_.Build());
    EXPECT_EQ(kernel_.weights, nullptr);
}

TEST_F(BlurKernelTest, HalfPixelRadiusReturnsThePixelInPlainMode)
{
    build(0x8000);
    const uint32_t window[1] = {0x80A1B2C3};
    EXPECT_EQ(kernel_.Apply(window, BlurMode{}), 0x00A1B2C3u);
}

TEST_F(BlurKernelTest, UniformWindowsKeepTheirValueInEveryMode)
{
    build(0x28000);
    const std::vector<uint32_t> window(size_t(kernel_.window_width() * kernel_.window_height()), 0x5A3C7E91);
    EXPECT_EQ(kernel_.Apply(window.data(), BlurMode{}), 0x003C7E91u);
    EXPECT_EQ(kernel_.Apply(window.data(), BlurMode{.mask_lane = true}), 0x91u);
    EXPECT_EQ(kernel_.Apply(window.data(), BlurMode{.top_only = true}), 0x5A000000u);
    // Partial coverage everywhere: the colour is kept, the coverage too.
    EXPECT_EQ(kernel_.Apply(window.data(), BlurMode{.transparency_aware = true, .top_is_coverage = true}),
              0x5A3C7E91u);
}

TEST_F(BlurKernelTest, FullyTransparentWindowGivesColourZeroWithoutCoverage)
{
    build(0x18000);
    const std::vector<uint32_t> clear(9, 0xFF123456);
    EXPECT_EQ(kernel_.Apply(clear.data(), BlurMode{.transparency_aware = true}), 0xFF000000u);
    const std::vector<uint32_t> no_coverage(9, 0x00123456);
    EXPECT_EQ(
        kernel_.Apply(no_coverage.data(), BlurMode{.transparency_aware = true, .top_is_coverage = true}),
        0x00000000u);
}

TEST_F(BlurKernelTest, TransparencyAwareMeanLeavesEmptyWordsOut)
{
    build(0x18000);
    // Opaque red at the centre column, transparent green beside it: the colour stays red.
    std::vector<uint32_t> window(9, 0xFF00FF00);
    for (int32_t i = 0; i < 3; ++i)
        window[size_t(i * 3 + 1)] = 0x00FF0000;
    const uint32_t value = kernel_.Apply(window.data(), BlurMode{.transparency_aware = true});
    EXPECT_EQ(value & 0xFFFFFF, 0xFF0000u);
    // Coverage: the centre column's weight share, 8189 + 31587 + 8189 of 0x10000, of 255.
    const uint32_t coverage = ((uint32_t(8189 + 31587 + 8189) * 64 * 255 >> 6) + 0x8000) >> 16;
    EXPECT_EQ(value >> 24, 255 - coverage);
}

TEST_F(BlurKernelTest, WeightsAboveOneStillGiveBytes)
{
    // Rounded weights can sum past 0x10000; a white window must stay white, not wrap to 0.
    kernel_.Init(0x18000);
    kernel_.weights = reinterpret_cast<int32_t*>(OktNewPtr(9 * 4));
    ASSERT_NE(kernel_.weights, nullptr);
    std::fill_n(kernel_.weights, 9, 0x10000 / 9 + 100);
    const std::vector<uint32_t> white(9, 0x00FFFFFF);
    EXPECT_EQ(kernel_.Apply(white.data(), BlurMode{}), 0x00FFFFFFu);
    EXPECT_EQ(kernel_.Apply(white.data(), BlurMode{.transparency_aware = true}), 0x00FFFFFFu);
    const std::vector<uint32_t> top(9, 0xFF000000);
    EXPECT_EQ(kernel_.Apply(top.data(), BlurMode{.top_only = true}), 0xFF000000u);
}

// A picture of pseudo-random words, read through the kernel's window fetch.
class BlurPictureTest : public BlurKernelTest {
  protected:
    static constexpr int16_t kSide = 300; // more than one tile and more than one sum chunk
    void SetUp() override
    {
        BlurKernelTest::SetUp();
        picture_ = layer_new_image(kSide, kSide, 0);
        ASSERT_NE(picture_, nullptr);
        std::vector<uint32_t> row(kSide);
        uint32_t state = 12345;
        for (int16_t y = 0; y < kSide; ++y) {
            for (uint32_t& word : row) {
                state = state * 1664525u + 1013904223u;
                word = state;
            }
            ASSERT_TRUE(tile_grid_put_row(&picture_->color_plane, y, 0, kSide, row.data()));
        }
    }
    void TearDown() override
    {
        picture_release(picture_);
        BlurKernelTest::TearDown();
    }
    FloaterRecord* picture_ = nullptr;
};

TEST_F(BlurPictureTest, EdgeCopiesCountAsEmptyWhenTheTopByteIsTransparency)
{
    // An opaque picture: at column 0 the window's left column is outside.
    std::vector<uint32_t> row(kSide, 0x00204060);
    for (int16_t y = 0; y < kSide; ++y)
        ASSERT_TRUE(tile_grid_put_row(&picture_->color_plane, y, 0, kSide, row.data()));
    build(0x18000);
    std::vector<uint32_t> window(9);
    ASSERT_TRUE(kernel_.FetchWindow(picture_, nullptr, 5, 0, window.data()));
    EXPECT_EQ(window[0], 0xFF204060u);
    const uint32_t value = kernel_.Apply(window.data(), BlurMode{.transparency_aware = true});
    EXPECT_EQ(value & 0xFFFFFF, 0x204060u);
    const uint32_t coverage = ((uint32_t(65535 - 298 - 8189 - 298) * 255) + 0x8000) >> 16;
    EXPECT_EQ(value >> 24, 255 - coverage);
}

// The AVX2 kernels against the portable code on random bands, for every
// run length around their steps (sixteen, eight) and stack chunks, in every
// reduction, for the built kernels (a radius of 1.0 has a centre weight past
// 16 bits, which the linear means leave to the portable code) and for
// made-up weights whose rows do not mirror and that use the whole 16-bit
// range. A third of the words are fully opaque and a third fully clear, so
// the coverage sums meet full, empty and partial windows.
TEST_F(BlurKernelTest, Avx2KernelsEqualThePortableOnes)
{
    if (!cpu_has_avx2())
        GTEST_SKIP() << "no AVX2 on this processor";
    uint32_t state = 99;
    const auto next = [&] {
        state = state * 1664525u + 1013904223u;
        return state;
    };
    const auto check = [&](const char* what) {
        const int32_t columns = kernel_.window_width();
        const int32_t rows = kernel_.window_height();
        for (const int32_t count : {0, 1, 7, 8, 9, 15, 16, 17, 31, 33, 203, 2100}) {
            const int32_t stride = count + columns + 3; // wider than the run needs
            std::vector<uint32_t> band(size_t(stride * rows));
            for (uint32_t& word : band) {
                const uint32_t r = next();
                word = r % 3 == 0 ? r | 0xFF000000u : r % 3 == 1 ? r & 0x00FFFFFFu : r;
            }
            for (const BlurMode mode : {BlurMode{}, BlurMode{.mask_lane = true}, BlurMode{.top_only = true},
                                        BlurMode{.transparency_aware = true},
                                        BlurMode{.transparency_aware = true, .top_is_coverage = true}}) {
                std::vector<uint32_t> portable(size_t(count) + 1, 0xDEADBEEF), avx2(portable);
                const bool saved = set_kernels_allow_avx2(false);
                kernel_.ApplyRow(band.data(), stride, count, mode, portable.data());
                (void)set_kernels_allow_avx2(true);
                kernel_.ApplyRow(band.data(), stride, count, mode, avx2.data());
                (void)set_kernels_allow_avx2(saved);
                ASSERT_EQ(avx2, portable)
                    << what << " count " << count << " mask " << mode.mask_lane << " top " << mode.top_only
                    << " coverage " << mode.transparency_aware << mode.top_is_coverage;
            }
        }
    };
    for (const int32_t radius : {0x10000, 0x18000, 0x50000, 0x5C000, 0x140000}) {
        build(radius);
        check("built");
    }
    build(0x30000);
    for (int32_t& w : weights_span())
        w = int32_t(next() % 65536) - 32768;
    check("random 16-bit");
    for (int32_t& w : weights_span())
        w = int32_t(next() % 4000);
    // Rows 0 and 6 mirror each other, rows 1 and 5 do not.
    std::copy_n(kernel_.weights, 7, kernel_.weights + 6 * 7);
    check("partly mirrored");
}

// Blocks of rows of centres against the portable code row by row, around
// the AVX2 steps (eight and sixteen centres) and tiles (64 centres), for one
// row and for many, in the transparency-aware reductions and a linear one.
// The kernels: built radii (a radius of
// 1.0 has a centre weight past 16 bits, and a window of one word has no
// neighbours), made-up weights that mirror nowhere, and weights the vector
// path must leave to the portable code (negative, past 16 bits, or summing
// so high that channel sums could pass 31 bits). A fifth of the words are
// fully opaque, a fifth fully clear and two fifths barely covered or barely
// clear, so the windows meet whole, empty and partial sums and edges between
// them; in every other band almost nothing is covered (with the top byte as
// coverage), so that totals are small enough for the quotient to saturate,
// and read the other way the same band is all but whole.
TEST_F(BlurKernelTest, BlockOfRowsEqualsThePortableRows)
{
    uint32_t state = 7;
    const auto next = [&] {
        state = state * 1664525u + 1013904223u;
        return state;
    };
    const auto check = [&](const std::string& what) {
        const int32_t columns = kernel_.window_width();
        const int32_t rows = kernel_.window_height();
        for (const int32_t count : {1, 7, 8, 9, 16, 17, 24, 63, 64, 65, 130, 203}) {
            for (const int32_t centre_rows : {1, 2, 5, 17}) {
                const int32_t stride = count + columns + 2; // wider than the run needs
                std::vector<uint32_t> band(size_t(stride) * (rows + centre_rows - 1));
                for (uint32_t& word : band) {
                    const uint32_t r = next();
                    static constexpr uint32_t kTops[5] = {0xFF000000u, 0x00000000u, 0x01000000u, 0xFE000000u,
                                                          0};
                    word = r % 5 == 4 ? r : (r & 0x00FFFFFFu) | kTops[r % 5];
                }
                // Every other band: with the top byte as coverage, nothing covered but one
                // word in 40, barely, so that some windows weigh almost nothing; read as
                // transparency, all opaque but those.
                if (count % 2 == 1)
                    for (uint32_t& word : band)
                        word = (word & 0x00FFFFFFu) | (next() % 40 == 0 ? 0x01000000u : 0);
                for (const BlurMode mode : {BlurMode{}, BlurMode{.transparency_aware = true},
                                            BlurMode{.transparency_aware = true, .top_is_coverage = true},
                                            BlurMode{.mask_lane = true}}) {
                    const int32_t out_stride = count + 3;
                    std::vector<uint32_t> portable(size_t(out_stride) * centre_rows, 0xDEADBEEF),
                        block(portable);
                    const bool saved = set_kernels_allow_avx2(false);
                    for (int32_t r = 0; r < centre_rows; ++r)
                        kernel_.ApplyRow(band.data() + r * stride, stride, count, mode,
                                         portable.data() + r * out_stride);
                    (void)set_kernels_allow_avx2(true);
                    kernel_.ApplyRows(band.data(), stride, count, centre_rows, mode, block.data(),
                                      out_stride);
                    (void)set_kernels_allow_avx2(saved);
                    ASSERT_EQ(block, portable)
                        << what << " count " << count << " rows " << centre_rows << " coverage "
                        << mode.transparency_aware << mode.top_is_coverage << " mask " << mode.mask_lane;
                }
            }
        }
    };
    for (const int32_t radius : {0x8000, 0x10000, 0x18000, 0x50000, 0x5C000, 0x140000}) {
        build(radius);
        check("radius " + std::to_string(radius));
    }
    build(0x30000);
    for (int32_t& w : weights_span())
        w = int32_t(next() % 2600); // at most 49 x 2599: within the vector path's bound
    check("made up");
    kernel_.weights[3] = -5;
    check("a negative weight");
    kernel_.weights[3] = 0x10000;
    check("a weight past 16 bits");
    for (int32_t& w : weights_span())
        w = 2700; // 49 x 2700 x 64 x 255 passes 2^31
    check("a sum past the bound");
}

// A band for several rows of centres holds, row after row, the window rows of each of them.
TEST_F(BlurPictureTest, BandOfSeveralRowsHoldsEveryRowsWindows)
{
    build(0x28000);
    const int32_t run = 30 + kernel_.window_width() - 1;
    const int32_t rows = kernel_.window_height();
    for (const int32_t y : {0, 3, kSide - 4}) { // the first and last read rows outside the picture
        std::vector<uint32_t> block(size_t(run) * (rows + 3));
        ASSERT_TRUE(kernel_.FetchBand(picture_, nullptr, y, -2, 30, block.data(), 4));
        for (int32_t r = 0; r < 4; ++r) {
            std::vector<uint32_t> single(size_t(run) * rows);
            ASSERT_TRUE(kernel_.FetchBand(picture_, nullptr, y + r, -2, 30, single.data()));
            EXPECT_TRUE(std::equal(single.begin(), single.end(), block.begin() + ptrdiff_t(r) * run))
                << "row " << y << " + " << r;
        }
    }
}

struct BlurModeCase {
    const char* name;
    BlurMode mode;
};

class BlurRowTest : public BlurPictureTest, public ::testing::WithParamInterface<BlurModeCase> {};

TEST_P(BlurRowTest, RowFormEqualsWindowForm)
{
    for (const int32_t radius : {0x18000, 0x5C000}) {
        build(radius);
        const int32_t y = 7;
        const int32_t first = -4;
        const int32_t count = kSide + 8; // past both edges
        std::vector<uint32_t> band(size_t((count + kernel_.window_width() - 1) * kernel_.window_height()));
        ASSERT_TRUE(kernel_.FetchBand(picture_, nullptr, y, first, count, band.data()));
        std::vector<uint32_t> row(static_cast<size_t>(count));
        kernel_.ApplyRow(band.data(), count + kernel_.window_width() - 1, count, GetParam().mode, row.data());
        std::vector<uint32_t> window(size_t(kernel_.window_width() * kernel_.window_height()));
        for (int32_t x = 0; x < count; ++x) {
            ASSERT_TRUE(kernel_.FetchWindow(picture_, nullptr, y, first + x, window.data()));
            ASSERT_EQ(row[size_t(x)], kernel_.Apply(window.data(), GetParam().mode)) << radius << " " << x;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, BlurRowTest,
                         ::testing::Values(BlurModeCase{"plain", BlurMode{}},
                                           BlurModeCase{"transparency", BlurMode{.transparency_aware = true}},
                                           BlurModeCase{"coverage", BlurMode{.transparency_aware = true,
                                                                             .top_is_coverage = true}},
                                           BlurModeCase{"mask_lane", BlurMode{.mask_lane = true}},
                                           BlurModeCase{"top_only", BlurMode{.top_only = true}}),
                         [](const auto& test) { return std::string(test.param.name); });

} // namespace
