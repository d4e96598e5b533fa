// The cubic weight tables: phases worked by hand from the Lagrange weights.
#include "raster/cubic_tables.h"

#include <array>
#include <string>

#include <gtest/gtest.h>

namespace cubic_tables_test {

struct Phase16 {
    const char* name;
    int phase;
    std::array<int16_t, 4> weights;
};

// x = 1/256: w0 x 8192 = -130305 / 12288 = -10.6, truncated toward zero to
// -10 (not -11); w1 = 33488385 / 4096 = 8175.9; w2 = 131327 / 4096 = 32.06;
// w3 = -65535 / 12288 = -5.3. x = 1/4 and 1/2 are exact.
const Phase16 kPhases16[] = {
    {"zero", 0, {0, 8192, 0, 0}},
    {"first", 1, {-10, 8175, 32, -5}},
    {"quarter", 64, {-448, 6720, 2240, -320}},
    {"half", 128, {-512, 4608, 4608, -512}},
};

class CubicTable16 : public testing::TestWithParam<Phase16> {};

TEST_P(CubicTable16, HoldsTheTruncatedWeights)
{
    ASSERT_TRUE(cubic_table16_init());
    const int16_t* table = cubic_table16();
    ASSERT_NE(table, nullptr);
    const Phase16& c = GetParam();
    const std::array<int16_t, 4> got{table[4 * c.phase], table[4 * c.phase + 1], table[4 * c.phase + 2],
                                     table[4 * c.phase + 3]};
    EXPECT_EQ(got, c.weights);
}

INSTANTIATE_TEST_SUITE_P(Phases, CubicTable16, testing::ValuesIn(kPhases16),
                         [](const auto& test_case) { return std::string(test_case.param.name); });

TEST(CubicTable, ReproducesSamplesAtPhaseZeroAndHalvesExactly)
{
    ASSERT_TRUE(cubic_table_init());
    const float* table = cubic_table();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table[0], 0.0f);
    EXPECT_EQ(table[1], 1.0f);
    EXPECT_EQ(table[2], 0.0f);
    EXPECT_EQ(table[3], 0.0f);
    // x = 1/2: -1/16, 9/16, 9/16, -1/16, all exact in single precision.
    EXPECT_EQ(table[4 * 2048 + 0], -0.0625f);
    EXPECT_EQ(table[4 * 2048 + 1], 0.5625f);
    EXPECT_EQ(table[4 * 2048 + 2], 0.5625f);
    EXPECT_EQ(table[4 * 2048 + 3], -0.0625f);
    // x = 3/4: w3 = (3/4)(7/4)(-1/4)/6 = -7/128.
    EXPECT_EQ(table[4 * 3072 + 3], -0.0546875f);
    // Every phase's weights sum to 1 (within single-precision rounding).
    for (int i = 0; i < kCubicPhases; ++i) {
        const float* w = table + 4 * i;
        EXPECT_NEAR(double(w[0]) + w[1] + w[2] + w[3], 1.0, 1e-6) << "phase " << i;
    }
}

} // namespace cubic_tables_test
