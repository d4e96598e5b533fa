// The captured dab's sampler: bilinear with 15-bit fractions, held half a
// pixel in from every edge.
#include "brush/captured_dab.h"

#include <vector>

#include <gtest/gtest.h>

namespace {

struct SampleCase {
    const char* name;
    std::vector<uint8_t> pixels;
    int32_t height, width;
    OktFixed x, y;
    uint8_t want;
};

// The 2 x 2 bitmap 0 255 / 100 50.
const std::vector<uint8_t> kSquare = {0, 255, 100, 50};

const SampleCase kCases[] = {
    {"first_pixel_centre", kSquare, 2, 2, 0x8000, 0x8000, 0},
    // The last column's centre is held one step short of it: 255 x 0x7FFF x 2 >> 16.
    {"second_pixel_centre", kSquare, 2, 2, 0x18000, 0x8000, 254},
    // Halfway down both columns: 0 + 100 / 2 = 50 and 255 + (-205 / 2, floored) = 152;
    // halfway across: 50 + 102 / 2 = 101.
    {"middle", kSquare, 2, 2, 0x10000, 0x10000, 101},
    // Left of and far below the bitmap: held to column 0 and to one step
    // short of row 1, so fy = 0x7FFF: 0 + 100 x 65534 >> 16 = 99.
    {"held_in_from_the_edges", kSquare, 2, 2, -5 << 16, 100 << 16, 99},
    // One pixel across has no neighbour: it is its own.
    {"one_pixel", {77}, 1, 1, 0x30000, -0x30000, 77},
    {"one_column", {10, 90}, 2, 1, 0x10000, 0x10000, 50},
};

class CapturedDabSampler : public testing::TestWithParam<SampleCase> {
  protected:
    void TearDown() override { captured_dab = CapturedDabBitmap{}; }
};

TEST_P(CapturedDabSampler, Samples)
{
    const SampleCase& c = GetParam();
    // A copy of exactly the bitmap's size, so that a read past it shows under the sanitizer.
    const std::vector<uint8_t> pixels = c.pixels;
    captured_dab = CapturedDabBitmap{pixels.data(), c.height, c.width};
    EXPECT_EQ(sample_captured_dab(c.x, c.y), c.want);
}

INSTANTIATE_TEST_SUITE_P(Cases, CapturedDabSampler, testing::ValuesIn(kCases),
                         [](const auto& c) { return std::string(c.param.name); });

TEST(CapturedDabSamplerWithoutBitmap, GivesNothing)
{
    captured_dab = CapturedDabBitmap{};
    EXPECT_EQ(sample_captured_dab(0x8000, 0x8000), 0);
}

} // namespace
