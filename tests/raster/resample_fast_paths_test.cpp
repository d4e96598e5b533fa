// The packed-pixel resampler's fast paths against the portable code on
// random pictures: the cubic member's AVX2 passes, with widths on and around
// their steps (four elements across, eight down), and the area-averaging
// member's four-lane passes against the one-lane member of the top byte.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "raster/cubic_tables.h"
#include "raster/resample_rows.h"
#include "raster/vector_switch.h"

namespace {

struct CubicSizeCase {
    const char* name;
    int16_t height, width; // source
    int16_t destination_height, destination_width;
};

// Both ends of one run: source reads from pixels and sink appends to written, with reads as the
// row cursor. The cursor is never rewound, so each run needs a new object.
struct RandomPicture {
    int16_t width = 0;
    std::vector<uint32_t> pixels;
    int reads = 0;
    int16_t out_width = 0;
    std::vector<uint32_t> written;

    static void source(void* context, uint32_t* row)
    {
        auto* p = static_cast<RandomPicture*>(context);
        std::copy_n(p->pixels.begin() + std::ptrdiff_t(p->reads++) * p->width, p->width, row);
    }
    // A row arrives without its length, so out_width must be set before the run. Returning 0 lets
    // the resampler carry on.
    static int16_t sink(void* context, const uint32_t* row)
    {
        auto* p = static_cast<RandomPicture*>(context);
        p->written.insert(p->written.end(), row, row + p->out_width);
        return 0;
    }
};

// Random pixels; every fourth one all 0 or all 255, so the cubic overshoots clamp.
std::vector<uint32_t> random_pixels(int16_t height, int16_t width)
{
    std::vector<uint32_t> pixels(std::size_t(width) * std::size_t(height));
    // No outside seed is used: equal sizes give equal pixels, which lets cubic_of build its
    // picture anew for each run and still compare like with like.
    uint32_t state = uint32_t(width) * 31u + uint32_t(height);
    for (uint32_t& p : pixels) {
        state = state * 1664525u + 1013904223u;
        // Only the stored pixel is replaced by an extreme; state itself goes on unchanged, so the
        // sequence is not cut short. Bits 8 and 9 both zero pick the extremes, and bit 0 chooses
        // between 0 and 255 in all four bytes.
        p = (state & 0x300) == 0 ? ((state & 1) != 0 ? 0xFFFFFFFFu : 0u) : state;
    }
    return pixels;
}

// Calls the given member directly instead of going through resample_rows, so the test decides
// which implementation runs. The pixels are taken by value, leaving the caller's vector intact for
// further runs.
std::vector<uint32_t> resample_with(uint16_t (*member)(const ResampleRequest&), const CubicSizeCase& c,
                                    std::vector<uint32_t> pixels)
{
    RandomPicture picture;
    picture.width = c.width;
    picture.out_width = c.destination_width;
    picture.pixels = std::move(pixels);
    ResampleRequest r;
    r.cubic = 1;
    r.source_height = c.height;
    r.source_width = c.width;
    r.destination_height = c.destination_height;
    r.destination_width = c.destination_width;
    r.source = RandomPicture::source;
    r.source_context = &picture;
    r.sink = RandomPicture::sink;
    r.sink_context = &picture;
    EXPECT_EQ(member(r), kResampleDone);
    EXPECT_EQ(picture.written.size(), std::size_t(c.destination_width) * std::size_t(c.destination_height));
    return picture.written;
}

std::vector<uint32_t> cubic_of(const CubicSizeCase& c, bool avx2)
{
    // The switch is set around the whole run and then put back, so the flag decides the passes for
    // this call alone.
    const bool saved = set_kernels_allow_avx2(avx2);
    std::vector<uint32_t> out = resample_with(resample_cubic_pixels, c, random_pixels(c.height, c.width));
    (void)set_kernels_allow_avx2(saved);
    return out;
}

class CubicAvx2Test : public ::testing::TestWithParam<CubicSizeCase> {};

TEST_P(CubicAvx2Test, EqualsThePortablePasses)
{
    if (!cpu_has_avx2())
        GTEST_SKIP() << "no AVX2 on this processor";
    // An assertion rather than an expectation, so that a failed table set-up ends the test before
    // either run.
    ASSERT_TRUE(cubic_table16_init());
    EXPECT_EQ(cubic_of(GetParam(), true), cubic_of(GetParam(), false));
}

// Against four elements across, width 7 leaves three over, 8 is two whole steps and 9 leaves one
// over. The single source column makes every tap across fall on the same pixel.
INSTANTIATE_TEST_SUITE_P(
    Sizes, CubicAvx2Test,
    ::testing::Values(CubicSizeCase{"to_1", 3, 5, 2, 1}, CubicSizeCase{"to_2", 2, 2, 5, 2},
                      CubicSizeCase{"to_7", 4, 3, 9, 7}, CubicSizeCase{"to_8", 5, 6, 11, 8},
                      CubicSizeCase{"to_9", 5, 4, 7, 9}, CubicSizeCase{"to_31", 7, 13, 12, 31},
                      CubicSizeCase{"halved", 40, 1001, 20, 500}, CubicSizeCase{"doubled", 9, 517, 18, 1034},
                      CubicSizeCase{"single_source_column", 6, 1, 9, 17}),
    [](const auto& test) { return std::string(test.param.name); });

// A fixture of its own keeps the two size lists apart: the cubic list has cases that grow, such as
// 2 rows to 5, while no case for this one grows in either direction.
class ShrinkLanesTest : public ::testing::TestWithParam<CubicSizeCase> {};

// The packed picture is resampled once, then each of its four bytes is resampled alone as a top
// byte. Agreement shows that no lane carries into or borrows from its neighbour.
TEST_P(ShrinkLanesTest, EachByteEqualsTheTopByteMember)
{
    const CubicSizeCase& c = GetParam();
    const std::vector<uint32_t> source = random_pixels(c.height, c.width);
    const std::vector<uint32_t> pixels = resample_with(resample_shrink_pixels, c, source);
    for (int lane = 0; lane < 4; ++lane) {
        std::vector<uint32_t> tops(source.size());
        // Moves the lane's byte to the top and clears the rest: for lane 1, 0x10203040 becomes
        // 0x30000000.
        for (std::size_t i = 0; i < source.size(); ++i)
            tops[i] = (source[i] >> (8 * lane)) << 24;
        const std::vector<uint32_t> lane_out = resample_with(resample_shrink_byte_lanes, c, tops);
        // Must stop the test on a mismatch, since the loop below indexes lane_out by the size of
        // pixels.
        ASSERT_EQ(lane_out.size(), pixels.size());
        // The lane is shifted down from its own place in the packed result but from the top byte
        // in the single-lane one, so both sides are plain values from 0 to 255.
        for (std::size_t i = 0; i < pixels.size(); ++i)
            ASSERT_EQ((pixels[i] >> (8 * lane)) & 0xFF, lane_out[i] >> 24) << "lane " << lane << " at " << i;
    }
}

// Halving, odd steps, widths around four, and steps past the four-lane
// paths' bounds (255 across, 100 down) that take the portable passes.
INSTANTIATE_TEST_SUITE_P(Sizes, ShrinkLanesTest,
                         ::testing::Values(CubicSizeCase{"to_1", 9, 5, 2, 1},
                                           CubicSizeCase{"to_7", 20, 15, 7, 7},
                                           CubicSizeCase{"to_8", 33, 17, 9, 8},
                                           CubicSizeCase{"to_9", 31, 30, 8, 9},
                                           CubicSizeCase{"halved", 64, 1001, 32, 500},
                                           CubicSizeCase{"height_only", 50, 31, 17, 31},
                                           CubicSizeCase{"long_steps", 250, 600, 2, 2}),
                         [](const auto& test) { return std::string(test.param.name); });

} // namespace
