// The radial row's AVX2 build against its portable one, pixel for pixel, over
// rows that cross the centre, wrap their 16-bit offsets and reach the clamp.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <vector>

#include "materials/gradation_radial.h"
#include "raster/vector_switch.h"

namespace {

struct RadialCase {
    const char* name;
    int32_t dx0;
    int16_t dy;
    int32_t count;
    double per_unit;
};

const RadialCase kRadialCases[] = {
    {"ThroughTheCentre", -37, 0, 75, 65536.0 / (50 << 16)},
    {"AboveTheCentre", -2000, -17, 4000, 65536.0 / (2500 << 16)},
    {"ShortTail", 3, 5, 7, 65536.0 / (20 << 16)},
    {"LongerLeftSide", -900, 44, 1000, 65536.0 / (1000 << 16)},
    {"EndsAtTheCentre", -64, 3, 65, 65536.0 / (64 << 16)},
    {"StartsAtTheCentre", 0, -3, 65, 65536.0 / (64 << 16)},
    {"PastTheFarthest", -300, 90, 600, 65536.0 / (100 << 16)},
    {"WrappingOffsets", 32760, -32768, 40, 65536.0 / double(INT32_MAX)},
    {"LargestDistances", -32768, 32767, 64, 65536.0 / (1 << 30)},
};

class RadialRow : public testing::TestWithParam<RadialCase> {
  protected:
    void SetUp() override { std::iota(ramp_.begin(), ramp_.end(), 0u); }
    void TearDown() override { set_kernels_allow_avx2(true); }

    std::vector<uint32_t> portable() const
    {
        const RadialCase& c = GetParam();
        std::vector<uint32_t> row(size_t(c.count));
        radial_gradation_row_portable(ramp_.data(), c.dx0, c.dy, c.count, c.per_unit, row.data());
        return row;
    }

    // A ramp whose entries are their own indices shows the index taken.
    std::vector<uint32_t> ramp_ = std::vector<uint32_t>(8192);
};

// The row as the gradation asks for it, with the mirrored half and either
// build, is the portable row pixel for pixel.
TEST_P(RadialRow, MirroredRowEqualsPortable)
{
    const RadialCase& c = GetParam();
    for (const bool avx2 : {false, true}) {
        set_kernels_allow_avx2(avx2);
        std::vector<uint32_t> row(size_t(c.count));
        radial_gradation_row(ramp_.data(), c.dx0, c.dy, c.count, c.per_unit, row.data());
        EXPECT_EQ(row, portable()) << (avx2 ? "avx2" : "portable");
    }
}

TEST_P(RadialRow, Avx2EqualsPortable)
{
    if (!cpu_has_avx2())
        GTEST_SKIP() << "no AVX2 on this processor";
    const RadialCase& c = GetParam();
    std::vector<uint32_t> avx2(size_t(c.count));
    radial_gradation_row_avx2(ramp_.data(), c.dx0, c.dy, c.count, c.per_unit, avx2.data());
    const std::vector<uint32_t> expected = portable();
    EXPECT_EQ(avx2, expected);
    EXPECT_LE(*std::max_element(expected.begin(), expected.end()), 4096u);
}

INSTANTIATE_TEST_SUITE_P(Rows, RadialRow, testing::ValuesIn(kRadialCases),
                         [](const testing::TestParamInfo<RadialCase>& row) { return row.param.name; });

} // namespace
