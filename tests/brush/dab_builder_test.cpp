// Building the dab table: its counts and sets, the dab types that build
// nothing, and every failure leaving the previous table as it was.
#include "brush/dab_builder.h"

#include <cmath>
#include <limits>
#include <numbers>

#include "platform/okt_events.h"
#include "platform/okt_input.h"
#include "platform/okt_memory.h"
#include "tests/brush/dab_builder_fixture.h"

namespace dab_builder_test {
namespace {

using dab_builder_fixture::DabBuild;

// What a table holds, to tell it is untouched.
struct TableShape {
    DabSet** sets = nullptr;
    int16_t size_steps = 0, angle_steps = 0;
    const DabMask* first_mask = nullptr;
    friend bool operator==(const TableShape&, const TableShape&) = default;
};

TableShape table_shape()
{
    const DabTable& t = current_dab_table;
    return {t.sets, t.size_steps, t.angle_steps, t.sets != nullptr ? t.set(0, 0)->mask(0) : nullptr};
}

std::vector<int> logged_alerts()
{
    std::vector<int> out;
    for (const AlertLogEntry& e : alert_log())
        out.push_back(e.index);
    return out;
}

class Builds : public DabBuild {
  protected:
    // A small table to be kept or replaced.
    void build_old_table()
    {
        ASSERT_EQ(build(round_variant(3)), kDabBuildDone);
        old_ = table_shape();
        ASSERT_NE(old_.sets, nullptr);
        clear_alert_log();
    }
    // The failed build left the old table and marked the built copy stale.
    void expect_old_table_and_stale()
    {
        EXPECT_EQ(table_shape(), old_);
        EXPECT_EQ(built_variant.radius, 0.0f);
        EXPECT_EQ(built_variant.min_radius_fraction, 0.0f);
    }

    TableShape old_;
};

TEST_F(Builds, RangesOfSizeAndAngle)
{
    // Radius 10 from half size in steps of 1.1: 8 sizes from 5 to 10; a
    // quarter turn at the least step: 46 angles.
    BrushVariant v = round_variant(10);
    v.min_radius_fraction = 0.5f;
    v.delta_angle = float(std::numbers::pi / 2);
    v.thinness = 0.5f;
    ASSERT_EQ(build(v), kDabBuildDone);
    const DabTable& t = current_dab_table;
    EXPECT_EQ(t.size_steps, 8);
    EXPECT_EQ(t.angle_steps, 46);
    EXPECT_EQ(t.set_count, 8 * 46);
    EXPECT_EQ(t.set(0, 0)->size, 5 << 16);
    EXPECT_EQ(t.set(0, 0)->phases, 4);
    const OktFixed last = t.set(7, 0)->size;
    EXPECT_NEAR(last / 65536.0, 10.0, 0.02);
    EXPECT_EQ(t.set(7, 0)->phases, last < (10 << 16) ? 4 : 2);
    // Each set of a size step has that size at every angle.
    EXPECT_EQ(t.set(3, 45)->size, t.set(3, 0)->size);
    // Rotations are kept with more than one angle step: at angle 0, cos 1 and
    // sin x thinness 0; the last step is 45 x 2287 = 102915, cos about 0.
    EXPECT_EQ(t.set(0, 0)->rotation[0], 0x10000);
    EXPECT_EQ(t.set(0, 0)->rotation[1], 0);
    EXPECT_EQ(t.set(0, 0)->rotation[3], 0x8000);
    EXPECT_NEAR(t.set(0, 45)->rotation[2] / 65536.0, -1.0, 0.001);
    // The largest mask is that of the largest size: (2l + 4) square.
    const int16_t side = int16_t(2 * (last >> 16) + 4);
    EXPECT_EQ(t.largest_height, side);
    EXPECT_EQ(t.largest_width, side);
    EXPECT_EQ(t.union_rect,
              (OktRect{int16_t(-side / 2), int16_t(-side / 2), int16_t(side / 2), int16_t(side / 2)}));
    EXPECT_FALSE(built_variant.Differs(current_variant));
}

TEST_F(Builds, OneSizeAndAngleGiveOneSetWithoutRotation)
{
    ASSERT_EQ(build(round_variant(6)), kDabBuildDone);
    EXPECT_EQ(current_dab_table.set_count, 1);
    EXPECT_EQ(current_dab_table.set(0, 0)->rotation[0], 0);
    EXPECT_EQ(current_dab_table.set(0, 0)->profile, kProfileLinear);
}

TEST_F(Builds, DynamicDabsAndHosesBuildNothing)
{
    build_old_table();
    BrushVariant flat = round_variant(10);
    flat.dab_type = kDabFlat;
    BrushVariant hose = round_variant(10);
    hose.stroke_type = kStrokeImageHose;
    for (const BrushVariant& v : {flat, hose}) {
        EXPECT_EQ(build(v), kDabBuildDone);
        EXPECT_EQ(table_shape(), old_);
        EXPECT_FALSE(built_variant.Differs(v));
    }
    EXPECT_TRUE(alert_log().empty());
}

TEST_F(Builds, CapturedDabWithoutBitmapFails)
{
    build_old_table();
    BrushVariant v = round_variant(10);
    v.dab_type = kDabCaptured;
    EXPECT_EQ(build(v), kDabBuildNoCaptured);
    expect_old_table_and_stale();
    EXPECT_EQ(logged_alerts(), std::vector<int>{292});
}

struct RefusedCase {
    const char* name;
    float radius, fraction, size_step, range;
};

const RefusedCase kRefusedCases[] = {
    // (2 x 4000 + 4)^2 bytes per mask alone is over 20,000,000.
    {"over_the_limit", 4000, 1, 1.1f, 0},
    {"size_step_one", 10, 0.5f, 1.0f, 0},
    {"radius_negative", -10, 1, 1.1f, 0},
    {"radius_nan", std::numeric_limits<float>::quiet_NaN(), 1, 1.1f, 0},
    {"range_infinite", 10, 1, 1.1f, std::numeric_limits<float>::infinity()},
    // 157.1 rad in steps of 2288 / 65536: 4501 angles, x 8 sizes more sets
    // than the 16-bit count holds.
    {"too_many_sets", 10, 0.5f, 1.1f, 157.1f},
};

class RefusedBuilds : public Builds, public testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedBuilds, KeepTheOldTable)
{
    build_old_table();
    const RefusedCase& c = GetParam();
    BrushVariant v = round_variant(c.radius);
    v.min_radius_fraction = c.fraction;
    v.radius_log = c.size_step;
    v.delta_angle = c.range;
    EXPECT_EQ(build(v), kDabBuildNoMemory);
    expect_old_table_and_stale();
    EXPECT_EQ(logged_alerts(), std::vector<int>{11});
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedBuilds, testing::ValuesIn(kRefusedCases),
                         [](const auto& c) { return std::string(c.param.name); });

TEST_F(Builds, MemoryRunningOutMidwayKeepsTheOldTableAndLeaksNothing)
{
    build_old_table();
    // Room for the first few sets of a 5-megabyte table, not for all.
    BrushVariant v = round_variant(40);
    v.min_radius_fraction = 0.5f;
    v.delta_angle = 1.0f;
    const int64_t live = OktLiveBytes();
    OktSetMemoryBudget(live + 600000);
    const int16_t result = build(v);
    OktSetMemoryBudget(0);
    EXPECT_EQ(result, kDabBuildNoMemory);
    expect_old_table_and_stale();
    EXPECT_EQ(OktLiveBytes(), live);
    EXPECT_EQ(logged_alerts(), std::vector<int>{11});
}

TEST_F(Builds, CancelKeepsTheOldTableAndTheNextBuildWorks)
{
    build_old_table();
    BrushVariant v = round_variant(10);
    v.delta_angle = 1.0f;
    const int64_t live = OktLiveBytes();
    ASSERT_TRUE(OktHeadlessPostKey(kOktKeyEscape, 0x1B, 0, true));
    EXPECT_EQ(build(v), kDabBuildCancelled);
    expect_old_table_and_stale();
    EXPECT_EQ(OktLiveBytes(), live);
    EXPECT_TRUE(alert_log().empty());
    OktHeadlessResetEvents();
    // The staleness shows, and the next build makes the new table.
    EXPECT_TRUE(built_variant.Differs(current_variant));
    EXPECT_EQ(build_current_dab(false), kDabBuildDone);
    // 1 rad in steps of 2288 / 65536: round(28.64) = 29 steps, 30 angles.
    EXPECT_EQ(current_dab_table.angle_steps, 30);
}

TEST_F(Builds, FreeingEmptiesTheTable)
{
    ASSERT_EQ(build(round_variant(6)), kDabBuildDone);
    free_dab_table();
    EXPECT_EQ(current_dab_table.sets, nullptr);
    EXPECT_EQ(current_dab_table.set_count, 0);
    free_dab_table();
}

// pick_dab_mask over a set whose mask i is marked by its height i + 1.
class PickMask : public testing::Test {
  protected:
    void make_set(int16_t phases)
    {
        set_.phases = phases;
        for (int16_t i = 0; i < phases * phases; ++i) {
            set_.masks[i] = OktNewHandle(int32_t(sizeof(DabMask)));
            reinterpret_cast<DabMask*>(*set_.masks[i])->height = int16_t(i + 1);
        }
    }
    void TearDown() override
    {
        for (OktHandle& h : set_.masks)
            OktDisposeHandle(h);
    }
    DabSet set_;
};

struct PickCase {
    const char* name;
    int16_t phases;
    double x, y;
    int32_t want_x, want_y, want_index;
};

const PickCase kPickCases[] = {
    // 10.3 x 4 = 41.2 -> 41: pixel 41 >> 2 = 10, phase 41 mod 4 = 1.
    {"ten_point_three", 4, 10.3, 0, 10, 0, 1},
    {"rows_pick_row_phases", 4, 0, 10.3, 0, 10, 4},
    // -0.3 x 4 = -1.2 -> -1: the pixel to the left, -1, at phase 3.
    {"negative_floors", 4, -0.3, -0.3, -1, -1, 3 + 4 * 3},
    // -2.6 x 8 = -20.8 -> -21: pixel -3, phase 3.
    {"negative_eighths", 8, -2.6, 5.0, -3, 5, 3},
    // Half a step rounds up: 2.125 x 8 = 17.0 exactly; 2.0625 x 8 = 16.5 -> 17.
    {"half_step_rounds_up", 8, 2.0625, 0, 2, 0, 1},
    {"one_phase_rounds", 1, 10.6, -0.5, 11, 0, 0},
    {"two_phases", 2, 7.75, 7.2, 8, 7, 0},
};

class PickMaskCases : public PickMask, public testing::WithParamInterface<PickCase> {};

TEST_P(PickMaskCases, PositionAndMask)
{
    const PickCase& c = GetParam();
    make_set(c.phases);
    const PickedDabMask picked =
        pick_dab_mask(OktFixed(std::lround(c.x * 65536)), OktFixed(std::lround(c.y * 65536)), set_);
    EXPECT_EQ(picked.x, c.want_x);
    EXPECT_EQ(picked.y, c.want_y);
    ASSERT_NE(picked.mask, nullptr);
    EXPECT_EQ(picked.mask->height, c.want_index + 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, PickMaskCases, testing::ValuesIn(kPickCases),
                         [](const auto& c) { return std::string(c.param.name); });

} // namespace
} // namespace dab_builder_test
