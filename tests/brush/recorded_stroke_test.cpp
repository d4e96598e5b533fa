// The recorded stroke: centring, bounds and moves; its replay centred or from
// its first point, a stroke of one point, the time budget against a fake
// clock, and Multi strokes painted whole pass after pass.
#include "brush/recorded_stroke.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "brush/variant_record.h"
#include "shell/alerts.h"
#include "tests/brush/stroke_driver_fixture.h"

namespace {

class RecordedStrokeTest : public StrokeDriverTest {
  protected:
    // Paints (10, 10) to (30, 20) with the next stroke recorded; the dabs it laid.
    std::vector<SeenDab> record_the_stroke()
    {
        record_next_stroke_pending = 1;
        EXPECT_TRUE(stroke_start(pen_at(10, 10)));
        stroke_add_point(pen_at(30, 20));
        stroke_end();
        std::vector<SeenDab> live = g_seen_dabs;
        g_seen_dabs.clear();
        return live;
    }
    void set_recorded(const std::vector<StrokePoint>& points)
    {
        recorded_stroke.clear();
        for (const StrokePoint& point : points)
            ASSERT_TRUE(recorded_stroke.append(point));
    }
};

TEST_F(RecordedStrokeTest, ARecordingIsStoredCentredWithItsBounds)
{
    record_the_stroke();
    ASSERT_EQ(recorded_stroke.count, 2);
    EXPECT_EQ(recorded_stroke.points[0].x, -10 << 16);
    EXPECT_EQ(recorded_stroke.points[0].y, -5 << 16);
    EXPECT_EQ(recorded_stroke.points[1].x, 10 << 16);
    EXPECT_EQ(recorded_stroke.points[1].y, 5 << 16);
    EXPECT_EQ(recorded_stroke_bounds(), (OktRect{-6, -11, 6, 11}));

    // Moved back to where it was painted, and centred again.
    offset_stroke_points(true);
    EXPECT_EQ(recorded_stroke.points[0], pen_at(10, 10));
    EXPECT_EQ(recorded_stroke_bounds(), (OktRect{9, 9, 21, 31}));
    offset_stroke_points(false);
    // Relative to its first point, and back.
    shift_recorded_stroke_to_first_point(true);
    EXPECT_EQ(recorded_stroke.points[0].x, 0);
    EXPECT_EQ(recorded_stroke.points[1].x, 20 << 16);
    EXPECT_EQ(recorded_stroke.points[1].y, 10 << 16);
    shift_recorded_stroke_to_first_point(false);
    EXPECT_EQ(recorded_stroke_bounds(), (OktRect{-6, -11, 6, 11}));
}

struct ReplayCase {
    const char* name;
    bool centred;
    uint8_t playback_mode;
    int32_t dx, dy; // each replayed dab is the live dab moved by this (pixels)
};
const ReplayCase kReplayCases[] = {
    {"centred_at_100_100", true, 1, 80, 85},      // from (90, 95) to (110, 105)
    {"starting_at_100_100", false, 1, 90, 90},    // from (100, 100) to (120, 110)
    {"without_playback_mode", true, 0, -20, -15}, // the position is not applied
};

class StrokeReplay : public RecordedStrokeTest, public testing::WithParamInterface<ReplayCase> {};

TEST_P(StrokeReplay, PaintsTheSameStrokeAtThePosition)
{
    const ReplayCase& c = GetParam();
    const std::vector<SeenDab> live = record_the_stroke();
    ASSERT_EQ(live.size(), 12u);
    stroke_playback_mode = c.playback_mode;
    EXPECT_TRUE(replay_stroke(100 << 16, 100 << 16, c.centred, true, 1, 0));
    ASSERT_EQ(g_seen_dabs.size(), live.size());
    for (size_t i = 0; i < live.size(); ++i) {
        EXPECT_EQ(g_seen_dabs[i].point.x, live[i].point.x + (c.dx << 16)) << i;
        EXPECT_EQ(g_seen_dabs[i].point.y, live[i].point.y + (c.dy << 16)) << i;
    }
    // The replay leaves the recording centred.
    EXPECT_EQ(recorded_stroke.points[0].x, -10 << 16);
    EXPECT_EQ(recorded_stroke_bounds(), (OktRect{-6, -11, 6, 11}));
}

INSTANTIATE_TEST_SUITE_P(Positions, StrokeReplay, testing::ValuesIn(kReplayCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(RecordedStrokeTest, AStrokeOfOnePointPaintsOneDab)
{
    for (uint8_t timed : {0, 1}) {
        current_variant.continuous_time_deposition = timed;
        g_seen_dabs.clear();
        set_recorded({pen_at(0, 0)});
        stroke_playback_mode = 1;
        EXPECT_TRUE(replay_stroke(100 << 16, 100 << 16, true, true, 1, 0));
        ASSERT_EQ(g_seen_dabs.size(), 1u) << int(timed);
        EXPECT_EQ(g_seen_dabs[0].point.x, 100 << 16);
        EXPECT_EQ(g_seen_dabs[0].point.y, 100 << 16);
    }
}

TEST_F(RecordedStrokeTest, NothingToReplayOrNowhereToPaint)
{
    EXPECT_FALSE(replay_stroke(100 << 16, 100 << 16, true, true, 1, 0)); // no points
    set_recorded({pen_at(0, 0), pen_at(4, 0)});
    g_front_document = nullptr;
    clear_alert_log();
    EXPECT_FALSE(replay_stroke(100 << 16, 100 << 16, true, true, 1, 0));
    ASSERT_FALSE(alert_log().empty());
    EXPECT_EQ(alert_log().back().index, 606);
    g_front_document = document_;
    EXPECT_TRUE(g_seen_dabs.empty());
}

// ---- the time budget

struct PaceCase {
    const char* name;
    int32_t i, n, step, elapsed, budget, advance;
    ReplayPace want;
    int32_t want_advance;
};
const PaceCase kPaceCases[] = {
    {"no_budget_keeps_the_step", 5, 40, 1, 900, 0, 1, ReplayPace::kGoOn, 1},
    {"on_time", 2, 40, 1, 8, 10, 1, ReplayPace::kGoOn, 1},
    {"on_time_shrinks_toward_the_step", 2, 40, 2, 8, 10, 5, ReplayPace::kGoOn, 4},
    // 12 / 10 = 1 > (3 + 1) / 40: E += (12 - floor(10 x 0.1)) x 1.
    {"late_grows", 3, 40, 1, 12, 10, 1, ReplayPace::kGoOn, 12},
    {"late_with_step_two", 3, 100, 2, 12, 10, 2, ReplayPace::kGoOn, 26}, // E = 2 + (12 - 0) x 2
    // 1 > 27 / 40: E = 12 + 16 - floor(6.75) = 22; 66 > 40 and 150 >= 40.
    {"far_behind_late_in_the_stroke_stops_early", 15, 40, 1, 16, 10, 12, ReplayPace::kStopEarly, 22},
    // 2 > 2 / 40: E = 1 + 20 - 0 = 21; 63 > 40 and 10 < 40.
    {"far_behind_early_gives_up", 1, 40, 1, 20, 10, 1, ReplayPace::kGiveUp, 21},
};

class ReplayPacing : public testing::TestWithParam<PaceCase> {};

TEST_P(ReplayPacing, FollowsTheBudget)
{
    const PaceCase& c = GetParam();
    int32_t advance = c.advance;
    EXPECT_EQ(pace_replay(c.i, c.n, c.step, c.elapsed, c.budget, &advance), c.want);
    EXPECT_EQ(advance, c.want_advance);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReplayPacing, testing::ValuesIn(kPaceCases),
                         [](const auto& row) { return std::string(row.param.name); });

// The clock moves `g_ticks_per_point` each time the replay reaches a point;
// a plug-in segment procedure stands in for the dabs and notes the points.
std::vector<int32_t> g_points_reached;
uint32_t g_ticks_per_point = 0;

void note_point(const DabContext* context)
{
    g_points_reached.push_back(context->point->x >> 16);
    g_fake_ticks += g_ticks_per_point;
}

struct BudgetCase {
    const char* name;
    uint32_t ticks_per_point;
    bool result;
    std::vector<int32_t> reached;
};

class ReplayBudget : public RecordedStrokeTest, public testing::WithParamInterface<BudgetCase> {};

TEST_P(ReplayBudget, ALateReplaySkipsAheadOrGivesUp)
{
    const BudgetCase& c = GetParam();
    std::vector<StrokePoint> points;
    for (int i = 0; i < 40; ++i)
        points.push_back(pen_at(i, 0));
    set_recorded(points);
    ASSERT_TRUE(setup_stroke_target());
    g_points_reached.clear();
    g_ticks_per_point = c.ticks_per_point;
    stroke_state.plugin_segment = note_point;
    EXPECT_EQ(replay_recorded_points(0, 0, 0, 0, 0, false, 1, 10), c.result);
    EXPECT_EQ(g_points_reached, c.reached);
}

const BudgetCase kBudgetCases[] = {
    // Worked through the pacing rule with a budget of 10 ticks for 40 points.
    {"on_time_then_late", 4, true, {1, 2, 3, 15, 39}},
    {"hopelessly_late", 20, false, {1}},
    {"never_late", 0, true,
     [] {
         std::vector<int32_t> all;
         for (int i = 1; i < 40; ++i)
             all.push_back(i);
         return all;
     }()},
};

INSTANTIATE_TEST_SUITE_P(Clocks, ReplayBudget, testing::ValuesIn(kBudgetCases),
                         [](const auto& row) { return std::string(row.param.name); });

// ---- Multi strokes

std::vector<uint32_t> g_pass_colors;
uint32_t g_next_pass_color = 0;

int32_t active_color_procedure(int16_t operation, uint32_t* color, const DabContext* context)
{
    if (operation == kColorProcWorksOnHls)
        return 0;
    if (operation == kColorProcCompute) {
        *color = ++g_next_pass_color;
        return 1;
    }
    recording_color_procedure(operation, color, context);
    return 1;
}

int32_t colour_noting_routine(DepositRow*, DabPaintRecord* paint)
{
    g_pass_colors.push_back(paint->primary_color);
    return 0;
}

// njitter 3 and jitter 0: the collected points painted three times on top of
// each other, each pass in its own variability colour, all of them however
// many there are; the Multi stroke leaves no recorded stroke behind.
TEST_F(RecordedStrokeTest, AMultiStrokePaintsItsWholePathOncePerPass)
{
    current_variant.stroke_type = kStrokeMulti;
    current_variant.njitter = 3;
    current_variant.jitter = 0.0f;
    stroke_state.color_procedure = active_color_procedure;
    stroke_state.variability_procedure = active_color_procedure;
    paint_procs.row = colour_noting_routine;
    g_pass_colors.clear();
    g_next_pass_color = 0;
    set_recorded({pen_at(1, 1)});

    constexpr int kPoints = 1301;
    ASSERT_TRUE(stroke_start(pen_at(10, 10)));
    for (int i = 1; i < kPoints; ++i)
        stroke_add_point(pen_at(10 + 2 * i, 10)); // a dab at each point
    EXPECT_TRUE(g_seen_dabs.empty());             // only collected while the pen moves
    stroke_end();

    ASSERT_EQ(g_seen_dabs.size(), size_t(3 * kPoints));
    for (int pass = 0; pass < 3; ++pass)
        for (int i = 0; i < kPoints; i += 100)
            EXPECT_EQ(g_seen_dabs[size_t(pass * kPoints + i)].point.x, (10 + 2 * i) << 16)
                << pass << " " << i;
    // Each pass paints in the colour the variability procedure gave it (the
    // rows of dabs on the canvas: the first 345 of each pass).
    ASSERT_FALSE(g_pass_colors.empty());
    EXPECT_EQ(g_pass_colors.front(), 1u);
    EXPECT_EQ(g_pass_colors.back(), 3u);
    EXPECT_EQ(recorded_stroke.count, 0);
}

} // namespace
