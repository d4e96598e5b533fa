// The packed-pixel cubic resampler with its AVX2 passes against the portable
// passes, on random pictures whose widths fall on and around the kernels'
// steps (four elements across, eight down) and on a wide one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "raster/cubic_tables.h"
#include "raster/resample_rows.h"
#include "raster/vector_switch.h"

namespace {

// Sizes run height before width, so {"to_7", 4, 3, 9, 7} takes 4 rows of 3 pixels to 9 rows of 7.
// The name becomes the suffix of the generated test's name, so it must be unique in its list.
struct CubicSizeCase {
    const char* name;
    int16_t height, width; // source
    int16_t destination_height, destination_width;
};

struct RandomPicture {
    int16_t width = 0;
    std::vector<uint32_t> pixels;
    int reads = 0;
    int16_t out_width = 0;
    std::vector<uint32_t> written;

    // The row served depends only on how many were served before, so rows must be asked for in
    // order and at most height times; one more would copy past the end of pixels.
    static void source(void* context, uint32_t* row)
    {
        auto* p = static_cast<RandomPicture*>(context);
        std::copy_n(p->pixels.begin() + std::ptrdiff_t(p->reads++) * p->width, p->width, row);
    }
    static int16_t sink(void* context, const uint32_t* row)
    {
        auto* p = static_cast<RandomPicture*>(context);
        p->written.insert(p->written.end(), row, row + p->out_width);
        return 0;
    }
};

std::vector<uint32_t> cubic_of(const CubicSizeCase& c, bool avx2)
{
    RandomPicture picture;
    picture.width = c.width;
    picture.out_width = c.destination_width;
    // The seed comes from the size alone, so both runs of a case resample the same picture; 3 rows
    // of 5 start from 5 x 31 + 3 = 158.
    uint32_t state = uint32_t(c.width) * 31u + uint32_t(c.height);
    picture.pixels.resize(std::size_t(c.width) * std::size_t(c.height));
    for (uint32_t& p : picture.pixels) {
        state = state * 1664525u + 1013904223u;
        // Every fourth pixel all 0 or all 255, so the cubic overshoots clamp.
        p = (state & 0x300) == 0 ? ((state & 1) != 0 ? 0xFFFFFFFFu : 0u) : state;
    }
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
    // The setting returned here goes back after the run, so neither the other run nor a later test
    // inherits this one's choice.
    const bool saved = set_kernels_allow_avx2(avx2);
    const uint16_t result = resample_cubic_pixels(r);
    (void)set_kernels_allow_avx2(saved);
    EXPECT_EQ(result, kResampleDone);
    // Two runs that both stopped short could still equal each other, so the full pixel count is
    // checked in each.
    EXPECT_EQ(picture.written.size(), std::size_t(c.destination_width) * std::size_t(c.destination_height));
    return picture.written;
}

class CubicAvx2Test : public ::testing::TestWithParam<CubicSizeCase> {};

TEST_P(CubicAvx2Test, EqualsThePortablePasses)
{
    if (!cpu_has_avx2())
        GTEST_SKIP() << "no AVX2 on this processor";
    ASSERT_TRUE(cubic_table16_init());
    // The two calls may be evaluated in either order, which is harmless because each sets and
    // restores the switch itself.
    EXPECT_EQ(cubic_of(GetParam(), true), cubic_of(GetParam(), false));
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, CubicAvx2Test,
    ::testing::Values(CubicSizeCase{"to_1", 3, 5, 2, 1}, CubicSizeCase{"to_2", 2, 2, 5, 2},
                      CubicSizeCase{"to_7", 4, 3, 9, 7}, CubicSizeCase{"to_8", 5, 6, 11, 8},
                      CubicSizeCase{"to_9", 5, 4, 7, 9}, CubicSizeCase{"to_31", 7, 13, 12, 31},
                      CubicSizeCase{"halved", 40, 1001, 20, 500}, CubicSizeCase{"doubled", 9, 517, 18, 1034},
                      CubicSizeCase{"single_source_column", 6, 1, 9, 17}),
    [](const auto& test) { return std::string(test.param.name); });

} // namespace
