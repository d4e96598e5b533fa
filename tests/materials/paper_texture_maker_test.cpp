// Papers made from a periodic pattern: the lattice, the levels, tiling, the
// stored paper and the memory fallback.
#include "materials/paper_texture_maker.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "materials/paper_grain.h"
#include "platform/okt_memory.h"
#include "shell/alerts.h"
#include "tests/support/silent_alerts.h"

namespace paper_texture_maker_test {

constexpr float kPi = std::numbers::pi_v<float>;

// Angles go in and are compared as floats made by this one helper, so the exact comparison in the
// fallback test relies on the same rounding on both sides.
float degrees(float d)
{
    return d * kPi / 180.0f;
}

// (x, y) is the spacing vector rounded to whole pixels, g the greatest common divisor of its
// parts, count = x² + y² the number of cells, and n = count / g the edge of the square that
// repeats. At spacing 5 and 45 degrees both parts are 3.54, rounded to 4, so g is 4, count is 32
// and n is 8.
struct LatticeCase {
    const char* name;
    float spacing;
    float angle_degrees;
    int64_t x, y, g, count, n;
};

const LatticeCase kLattices[] = {
    {"Five_Flat", 5.0f, 0, 5, 0, 5, 25, 5},
    {"Five_Diagonal", 5.0f, 45, 4, 4, 4, 32, 8},
    {"OnePointFour_Thirty", 1.4f, 30, 1, 1, 1, 2, 2},
    {"Hundred_Thirty", 100.0f, 30, 87, 50, 1, 10069, 10069},
    {"Hundred_Diagonal", 100.0f, 45, 71, 71, 71, 10082, 142},
    {"Hundred_Upright", 100.0f, 90, 0, 100, 100, 10000, 100},
    {"Seven_Hundred", 7.0f, 100, -1, 7, 1, 50, 50},
};

class Lattice : public testing::TestWithParam<LatticeCase> {};

TEST_P(Lattice, HasTheVectorCountAndEdge)
{
    const LatticeCase& c = GetParam();
    const PaperLattice lattice = paper_lattice(c.spacing, degrees(c.angle_degrees));
    EXPECT_EQ(lattice.x, c.x);
    EXPECT_EQ(lattice.y, c.y);
    EXPECT_EQ(lattice.g, c.g);
    EXPECT_EQ(lattice.count, c.count);
    EXPECT_EQ(lattice.n, c.n);
}

// Pixel (i, j) and the pixels n further down or right lie in cells of one number.
TEST_P(Lattice, RepeatsEveryEdgeBothWays)
{
    const LatticeCase& c = GetParam();
    const PaperLattice lattice = paper_lattice(c.spacing, degrees(c.angle_degrees));
    const int64_t n = lattice.n;
    // Samples the square instead of walking all of it: n = 10069 gives a step of 1438 and eight
    // positions each way. For n = 2 or 5 the quotient is 0, and without the lower bound of 1 the
    // loops would not advance.
    const int64_t step = std::max<int64_t>(1, n / 7);
    for (int64_t i = 0; i < n; i += step)
        for (int64_t j = 0; j < n; j += step) {
            const int64_t cell = paper_lattice_cell(lattice, i, j);
            ASSERT_GE(cell, 0);
            ASSERT_LT(cell, lattice.count);
            EXPECT_EQ(paper_lattice_cell(lattice, i + n, j), cell) << i << "," << j;
            EXPECT_EQ(paper_lattice_cell(lattice, i, j + n), cell) << i << "," << j;
        }
}

INSTANTIATE_TEST_SUITE_P(Papers, Lattice, testing::ValuesIn(kLattices),
                         [](const testing::TestParamInfo<LatticeCase>& p) { return p.param.name; });

// The work of a 30 degree lattice at spacing 100 counts past what 32-bit
// products of the edge would hold in pieces, and is refused by a small budget.
TEST(PaperLatticeWork, CountsInSixtyFourBits)
{
    const PaperLattice lattice = paper_lattice(100.0f, degrees(30));
    EXPECT_EQ(paper_lattice_work_bytes(lattice), int64_t(5) * 10069 * 10069 + 17 * 10069);
    EXPECT_EQ(paper_lattice_work_bytes(lattice), 507094978);
    EXPECT_TRUE(paper_lattice_buildable(lattice));
    PaperLattice wide = lattice;
    // Only the edge is changed. By the formula above it would need 5 x 40000 x 40000 + 17 x 40000
    // = 8,000,680,000 bytes, more than 32 bits can count.
    wide.n = 40000;
    EXPECT_FALSE(paper_lattice_buildable(wide));
}

// Counts the pixels at each level. The size of the map is then the number of distinct levels, and
// each value tells how often a level is used.
std::map<int, int> level_uses(const std::vector<uint8_t>& levels)
{
    std::map<int, int> uses;
    for (uint8_t v : levels)
        ++uses[v];
    return uses;
}

TEST(PeriodicPaper, FiveAtZeroTakesTwentyFiveEvenLevels)
{
    const std::vector<uint8_t> levels = periodic_paper_levels(paper_lattice(5.0f, 0), 1);
    ASSERT_EQ(levels.size(), 25u);
    // Sorting leaves only the set of levels to compare, so this test does not fix which pixel gets
    // which level.
    std::vector<uint8_t> sorted = levels;
    std::sort(sorted.begin(), sorted.end());
    std::vector<uint8_t> expected;
    // Rank r of 25 cells becomes 256 x (r + 1) / 26, rounded down: rank 0 gives 9, rank 1 gives 19
    // and rank 24 gives 246, so both 0 and 255 stay unused.
    for (int r = 0; r < 25; ++r)
        expected.push_back(uint8_t(256 * (r + 1) / 26));
    EXPECT_EQ(sorted, expected);
    EXPECT_EQ(sorted.front(), 9);
    EXPECT_EQ(sorted[1], 19);
    EXPECT_EQ(sorted.back(), 246);
}

TEST(PeriodicPaper, FiveAtFortyFiveUsesThirtyTwoLevelsTwice)
{
    const PaperLattice lattice = paper_lattice(5.0f, degrees(45));
    for (int16_t type = 1; type <= kPaperPatternTypes; ++type) {
        const std::vector<uint8_t> levels = periodic_paper_levels(lattice, type);
        ASSERT_EQ(levels.size(), 64u);
        const std::map<int, int> uses = level_uses(levels);
        // The 8 x 8 square holds 64 pixels for 32 cells, so each cell covers two pixels. With 33
        // as the divisor the levels lie more than 7 apart and no two cells share one.
        EXPECT_EQ(uses.size(), 32u) << "type " << type;
        for (const auto& [level, count] : uses)
            EXPECT_EQ(count, 2) << "type " << type << " level " << level;
        // Pixels of one cell share its level.
        for (int i = 0; i < 8; ++i)
            for (int j = 0; j < 8; ++j)
                for (int k = 0; k < 8; ++k)
                    for (int l = 0; l < 8; ++l)
                        if (paper_lattice_cell(lattice, i, j) == paper_lattice_cell(lattice, k, l)) {
                            // Levels are stored row by row, so pixel (i, j) is at i * 8 + j. The
                            // four loops compare all 4096 ordered pairs, which ties the level to
                            // the cell number and not just to the totals counted above.
                            ASSERT_EQ(levels[size_t(i * 8 + j)], levels[size_t(k * 8 + l)]);
                        }
    }
}

TEST(PeriodicPaper, OnePointFourAtThirtyIsTwoByTwo)
{
    const std::vector<uint8_t> levels = periodic_paper_levels(paper_lattice(1.4f, degrees(30)), 6);
    ASSERT_EQ(levels.size(), 4u);
    // Two cells: ranks 0 and 1 give 256 / 3 and 512 / 3.
    const std::map<int, int> uses = level_uses(levels);
    EXPECT_EQ(uses, (std::map<int, int>{{85, 2}, {170, 2}}));
}

TEST(PeriodicPaper, RefusesATypeOutsideOneToEight)
{
    // A refused type shows as an empty list here and as a null handle from the maker below, so
    // callers of either have to test the result.
    EXPECT_TRUE(periodic_paper_levels(paper_lattice(5.0f, 0), 0).empty());
    EXPECT_TRUE(periodic_paper_levels(paper_lattice(5.0f, 0), 9).empty());
    EXPECT_EQ(make_periodic_paper(5.0f, 0, 0), nullptr);
    EXPECT_EQ(make_periodic_paper(5.0f, 0, 9), nullptr);
}

// The paper resource: the header as a library stores it, then the levels.
TEST(PeriodicPaper, IsStoredAsAnEightBitPaper)
{
    OktHandle paper = make_periodic_paper(5.0f, degrees(45), 2);
    ASSERT_NE(paper, nullptr);
    ASSERT_EQ(OktGetHandleSize(paper), 22 + 64);
    const auto* bytes = reinterpret_cast<const uint8_t*>(*paper);
    const uint8_t head[22] = {0, 2, 0, 8, 0, 8, 0, 0, 0, 1, 0, 0, 0x48, 0, 0, 0, 0, 0, 22, 0, 0, 0};
    // The header is compared byte by byte, which pins the stored byte order whatever the host's
    // own order is.
    EXPECT_TRUE(std::equal(head, head + 22, bytes));
    const std::vector<uint8_t> levels = periodic_paper_levels(paper_lattice(5.0f, degrees(45)), 2);
    EXPECT_TRUE(std::equal(levels.begin(), levels.end(), bytes + 22));
    // The maker hands the handle over to its caller, who has to dispose of it.
    OktDisposeHandle(paper);
}

// to_degrees is compared only when snaps is true; in the other rows its 0 is a filler.
struct FallbackCase {
    const char* name;
    float from_degrees;
    bool snaps;
    float to_degrees;
};

// Angles on an axis (0, 90, 180) have nowhere to go. The diagonals 45 and 135 step down to 0 and
// 90, so repeated calls come to an end: 160 goes to 135, then to 90, then stops. Note that 160
// goes to 135 although 180 is nearer.
const FallbackCase kFallbacks[] = {
    {"Thirty", 30, true, 45},
    {"Hundred", 100, true, 90},
    {"Zero", 0, false, 0},
    {"Ninety", 90, false, 0},
    {"FortyFive", 45, true, 0},
    {"HundredThirtyFive", 135, true, 90},
    {"Ten", 10, true, 0},
    {"Seventy", 70, true, 90},
    {"HundredSixty", 160, true, 135},
    {"HundredEighty", 180, false, 0},
};

class Fallback : public testing::TestWithParam<FallbackCase> {};

TEST_P(Fallback, SnapsTheAngle)
{
    const FallbackCase& c = GetParam();
    float next = -1;
    EXPECT_EQ(paper_maker_fallback_angle(degrees(c.from_degrees), &next), c.snaps);
    if (c.snaps) {
        // Exact float equality: the snapped angle has to be the same float that degrees() gives,
        // not merely close to it.
        EXPECT_EQ(next, degrees(c.to_degrees));
    }
}

INSTANTIATE_TEST_SUITE_P(Angles, Fallback, testing::ValuesIn(kFallbacks),
                         [](const testing::TestParamInfo<FallbackCase>& p) { return p.param.name; });

// With memory short the paper is built at the snapped angle, and an
// axis-aligned angle gives up with alert 11.
class ShortMemory : public testing::Test {
  protected:
    void SetUp() override
    {
        saved_ = OktMemoryBudget();
        // Free bytes read below 2 GB, where they are not clipped.
        OktSetMemoryBudget(int64_t(1) << 30);
        // Budget minus free bytes is what is already in use. Adding it to a wanted amount gives a
        // budget that leaves just that amount free, here 600000 bytes, however much earlier tests
        // still hold.
        live_ = (int64_t(1) << 30) - OktFreeMem();
        OktSetMemoryBudget(live_ + 600000);
        clear_alert_log();
    }
    void TearDown() override
    {
        // The budget and the alert log outlive the test, so both are put back; otherwise later
        // tests would run short of memory or count these alerts.
        OktSetMemoryBudget(saved_);
        clear_alert_log();
    }
    int64_t saved_ = 0;
    int64_t live_ = 0;
};

TEST_F(ShortMemory, BuildsThirtyDegreesAtFortyFive)
{
    OktHandle paper = make_periodic_paper(100.0f, degrees(30), 1);
    ASSERT_NE(paper, nullptr);
    // 142 is the edge of the 45 degree lattice. The 30 degree one asked for has an edge of 10069
    // and needs some 507 million bytes of work, far beyond the 600000 left free.
    EXPECT_EQ(read_paper_header(reinterpret_cast<const uint8_t*>(*paper), true).width, 142);
    EXPECT_EQ(OktGetHandleSize(paper), 22 + 142 * 142);
    OktDisposeHandle(paper);
    // Falling back to another angle is silent; the user hears of it only when no paper can be
    // made.
    EXPECT_TRUE(alert_log().empty());
}

TEST_F(ShortMemory, BuildsHundredDegreesAtNinety)
{
    OktHandle paper = make_periodic_paper(100.0f, degrees(100), 3);
    ASSERT_NE(paper, nullptr);
    // The lattice at 100 degrees has the vector (-17, 98) and an edge of 9893; the width of 100
    // shows that the upright lattice was built in its place.
    EXPECT_EQ(read_paper_header(reinterpret_cast<const uint8_t*>(*paper), true).width, 100);
    OktDisposeHandle(paper);
}

TEST_F(ShortMemory, GivesUpAtZero)
{
    // Replaces the fixture's 600000 free bytes with 100000. The angle is already on an axis, so
    // there is no other one to try.
    OktSetMemoryBudget(live_ + 100000);
    EXPECT_EQ(make_periodic_paper(100.0f, 0, 1), nullptr);
    ASSERT_EQ(alert_log().size(), 1u);
    EXPECT_EQ(alert_log()[0].index, 11);
}

} // namespace paper_texture_maker_test
