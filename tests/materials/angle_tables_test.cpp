/*
 * Checks a table-driven arctangent and vector length, in which a turn is 65536 units, against the
 * C library's floating-point results. The tables' own contents come first, then fixed_atan2 on
 * exact cases built from one table entry, then both functions over grids of vectors and near the
 * ends of the int16_t range. true_angle gives the reference angle in the same unit as the code
 * under test, and lengths are compared as 16.16 fixed point.
 */
#include <cmath>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "materials/angle_tables.h"

namespace angle_tables_test {

constexpr double kTurn = 65536.0;

// 65536 x atan2(dy, dx) / (2 pi), in 0 .. 65536.
double true_angle(int dy, int dx)
{
    // atan2 gives -pi .. pi, so a negative dy comes out negative and is moved up by a turn: (-2,
    // 0) gives -16384, then 49152, which is 0xC000.
    double a = std::atan2(double(dy), double(dx)) / (2 * M_PI) * kTurn;
    return a < 0 ? a + kTurn : a;
}

TEST(AngleTables, TablesHoldTheirDefiningValues)
{
    const uint16_t* atan = arctangent_table();
    EXPECT_EQ(atan[0], 0);
    EXPECT_EQ(atan[4096], 8192); // one eighth of a turn
    const uint16_t* secant = secant_table();
    // The table holds the secant minus 1, so it starts at 0 and its largest entry, (sqrt(2) - 1) x
    // 65536 or about 27146, fits 16 bits.
    EXPECT_EQ(secant[0], 0);
    for (int i : {0, 1, 1000, 2048, 3000, 4095, 4096})
        EXPECT_NEAR(atan[i], kTurn * std::atan(i / 4096.0) / (2 * M_PI), 1.0) << i;
    for (int i : {0, 1, 4096, 6712, 8191, 8192})
        EXPECT_NEAR(secant[i], (1 / std::cos(i * M_PI / 32768) - 1) * 65536, 2.0) << i;
    for (int i = 1; i < kArctangentEntries; ++i)
        ASSERT_GE(atan[i], atan[i - 1]) << i;
    for (int i = 1; i < kSecantEntries; ++i)
        ASSERT_GE(secant[i], secant[i - 1]) << i;
}

struct AngleCase {
    int16_t dy, dx;
    uint16_t angle;
};

TEST(AngleTables, FixedAtan2ByOctant)
{
    // Index 2048 is the ratio 0.5 in steps of 1/4096; the eight cases below mirror this one entry
    // into the other octants.
    const uint16_t half_ratio = arctangent_table()[2048]; // atan(1/2)
    const AngleCase cases[] = {
        {0, 0, 0},
        {0, 5, 0},
        {7, 0, 0x4000},
        {0, -3, 0x8000},
        {-2, 0, 0xC000},
        {4, 4, 0x2000},
        {4, -4, 0x6000},
        {-4, -4, 0xA000},
        {-4, 4, 0xE000},
        {1, 2, half_ratio},
        {2, 1, uint16_t(0x4000 - half_ratio)},
        {2, -1, uint16_t(0x4000 + half_ratio)},
        {1, -2, uint16_t(0x8000 - half_ratio)},
        {-1, -2, uint16_t(0x8000 + half_ratio)},
        {-2, -1, uint16_t(0xC000 - half_ratio)},
        {-2, 1, uint16_t(0xC000 + half_ratio)},
        {-1, 2, uint16_t(0x10000 - half_ratio)},
    };
    for (const AngleCase& c : cases)
        EXPECT_EQ(fixed_atan2(c.dy, c.dx), c.angle) << c.dy << ", " << c.dx;
}

TEST(AngleTables, FixedAtan2FollowsTheTrueAngleEverywhere)
{
    // The ratio is truncated to 1/4096 (up to 2.5 steps of lag) and the table
    // entries are truncated (up to one more).
    for (int dy = -300; dy <= 300; dy += 7)
        for (int dx = -300; dx <= 300; dx += 11) {
            if (dx == 0 && dy == 0)
                continue;
            double error = std::fabs(true_angle(dy, dx) - fixed_atan2(int16_t(dy), int16_t(dx)));
            // Angles wrap, so a true 65535.9 against a result of 0 is an error of 0.1, not
            // 65535.9.
            error = std::fmin(error, kTurn - error);
            ASSERT_LE(error, 3.6) << dy << ", " << dx;
        }
    EXPECT_NEAR(fixed_atan2(32767, 32766), true_angle(32767, 32766), 3.6);
    EXPECT_NEAR(fixed_atan2(-32768, 1), true_angle(-32768, 1), 3.6);
}

TEST(AngleTables, VectorLengthsAgainstWorkedLengths)
{
    EXPECT_EQ(table_vector_length(0, 0), 0);
    EXPECT_EQ(table_vector_length(5, 0), 5 * 65536);
    EXPECT_EQ(table_vector_length(0, -7), 7 * 65536);
    EXPECT_NEAR(table_vector_length(3, 4) / 65536.0, 5.0, 0.002);
    EXPECT_NEAR(table_vector_length(-5, 12) / 65536.0, 13.0, 0.005);
    EXPECT_NEAR(table_vector_length(100, 100) / 65536.0, 100 * std::sqrt(2.0), 0.05);
    for (int dy = -500; dy <= 500; dy += 13)
        for (int dx = -500; dx <= 500; dx += 17) {
            if (dx == 0 && dy == 0)
                continue;
            const double truth = std::hypot(dx, dy);
            ASSERT_NEAR(table_vector_length(int16_t(dx), int16_t(dy)) / 65536.0, truth, truth * 0.0008)
                << dx << ", " << dy;
        }
}

TEST(AngleTables, LengthsBeyondTheFixedRangeSaturate)
{
    // 32767 x 65536 still fits, while a length of 32768 would be 2^31, one more than an int32_t
    // holds.
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    EXPECT_EQ(table_vector_length(32767, 32767), kMax);
    EXPECT_EQ(table_vector_length(-32768, 0), kMax);
    EXPECT_EQ(table_vector_length(32767, 0), 32767 * 65536);
}

} // namespace angle_tables_test
