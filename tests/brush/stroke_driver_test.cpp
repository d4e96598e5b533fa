// The stroke driver's placement: the first dab at the press, the next one
// spacing on, the carry across segments, the minimum advance, the channels
// interpolated (the bearing the short way round), the abort by Escape, the
// recorded copy's cap while the stroke paints whole, and the undo step.
#include "brush/stroke_driver.h"

#include <gtest/gtest.h>

#include "platform/okt_geometry.h"
#include "raster/undo/undo_engine.h"
#include "tests/brush/stroke_driver_fixture.h"

namespace {

using StrokePlacement = StrokeDriverTest;

// Spacing: advance 0.5 x extent 1.0 x dab size 4.0 = 2 pixels.
TEST_F(StrokePlacement, FirstDabAtThePressThenOneSpacingOnWithTheCarryAcrossSegments)
{
    ASSERT_TRUE(stroke_start(pen_at(10, 10)));
    EXPECT_EQ(seen_x(), (std::vector<double>{10}));

    stroke_add_point(pen_at(20, 10));
    EXPECT_EQ(seen_x(), (std::vector<double>{10, 12, 14, 16, 18, 20}));
    EXPECT_EQ(stroke_state.spacing_carry, 2 << 16); // the segment ended on a dab

    // Shorter than the carry: nothing, and the carry shrinks by its length.
    stroke_add_point(pen_at(21, 10));
    EXPECT_EQ(g_seen_dabs.size(), 6u);
    EXPECT_EQ(stroke_state.spacing_carry, 1 << 16);

    // The carry left over places the next dab one pixel into this segment.
    stroke_add_point(pen_at(25, 10));
    EXPECT_EQ(seen_x(), (std::vector<double>{10, 12, 14, 16, 18, 20, 22, 24}));
    EXPECT_EQ(stroke_state.spacing_carry, 1 << 16);
    for (const SeenDab& dab : g_seen_dabs)
        EXPECT_EQ(dab.point.y, 10 << 16);
    stroke_end();
}

TEST_F(StrokePlacement, AMinimumAdvanceAboveTheSpacingSetsTheDistance)
{
    current_variant.min_advance = 3.0f;
    ASSERT_TRUE(stroke_start(pen_at(10, 10)));
    stroke_add_point(pen_at(40, 10));
    EXPECT_EQ(seen_x(), (std::vector<double>{10, 13, 16, 19, 22, 25, 28, 31, 34, 37, 40}));
    stroke_end();
}

TEST_F(StrokePlacement, TheSpacingFollowsTheDabExtentAlongTheDirection)
{
    // A dab squeezed to half its height: travelling down, the extent is 0.5
    // and the dabs come every pixel instead of every two.
    const OktFixed squeezed[4] = {0x10000, 0, 0, 0x8000};
    std::memcpy(dab_rotation + 4, squeezed, sizeof squeezed);
    ASSERT_TRUE(stroke_start(pen_at(10, 10)));
    stroke_add_point(pen_at(10, 14));
    ASSERT_EQ(g_seen_dabs.size(), 5u);
    for (size_t i = 0; i < g_seen_dabs.size(); ++i)
        EXPECT_EQ(g_seen_dabs[i].point.y, int32_t(10 + i) << 16) << i;
    EXPECT_EQ(g_seen_dabs[1].direction_x, 0);
    EXPECT_EQ(g_seen_dabs[1].direction_y, 0x10000);
    stroke_end();
}

// Worked by hand: 10 pixels, five dabs 2 pixels apart. The bearing's slope
// is OktFixDiv(3277 - (62259 - 65536), 10.0) = 655, 1310 per dab, from the
// last bearing lowered by a whole turn; each dab's bearing is brought back
// into 0..1.0. Pressure: slope 6553, 13106 per dab.
TEST_F(StrokePlacement, BearingFromNinetyFiveHundredthsToFiveGoesRoundThroughOne)
{
    StrokePoint from = pen_at(10, 10);
    from.bearing = 62259; // 0.95
    from.pressure = 0;
    StrokePoint to = pen_at(20, 10);
    to.bearing = 3277; // 0.05
    to.pressure = 0x10000;
    ASSERT_TRUE(stroke_start(from));
    stroke_add_point(to);
    ASSERT_EQ(g_seen_dabs.size(), 6u);
    const int32_t bearings[] = {62259, 63569, 64879, 653, 1963, 3273};
    const int32_t pressures[] = {0, 13106, 26212, 39318, 52424, 65530};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(g_seen_dabs[i].point.bearing, bearings[i]) << i;
        EXPECT_EQ(g_seen_dabs[i].point.pressure, pressures[i]) << i;
    }
    // The segment's end is the input point itself.
    EXPECT_EQ(stroke_state.last_dab_point, to);
    stroke_end();
}

// With the use-saved-stroke option the pen's channels come from the loaded
// stroke point by point; past its end the pressure is 0 and the last point's
// tilt, bearing and wheel stay.
TEST_F(StrokePlacement, ASavedStrokeGivesThePenItsChannels)
{
    StrokePoint first = pen_at(0, 0), second = pen_at(5, 5);
    first.pressure = 0x4000;
    first.tilt = 0x1000;
    second.pressure = 0xC000;
    second.tilt = 0x2000;
    second.bearing = 0x3000;
    second.wheel = 0x8000;
    ASSERT_TRUE(recorded_stroke.append(first));
    ASSERT_TRUE(recorded_stroke.append(second));
    use_saved_stroke = 1;
    ASSERT_TRUE(stroke_start(pen_at(10, 10)));
    stroke_add_point(pen_at(12, 10));
    stroke_add_point(pen_at(14, 10));
    stroke_end();
    ASSERT_EQ(g_seen_dabs.size(), 3u);
    const int32_t pressures[] = {0x4000, 0xC000, 0};
    const int32_t tilts[] = {0x1000, 0x2000, 0x2000};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(g_seen_dabs[i].point.pressure, pressures[i]) << i;
        EXPECT_EQ(g_seen_dabs[i].point.tilt, tilts[i]) << i;
    }
    EXPECT_EQ(g_seen_dabs[2].point.bearing, 0x3000);
    EXPECT_EQ(g_seen_dabs[2].point.wheel, 0x8000);
    EXPECT_EQ(recorded_stroke.count, 2); // only read
}

TEST_F(StrokePlacement, APenAtRestDepositsOnlyWithContinuousTimeDeposition)
{
    ASSERT_TRUE(stroke_start(pen_at(10, 10)));
    stroke_add_point(pen_at(10, 10));
    EXPECT_EQ(g_seen_dabs.size(), 1u);

    // At rest there is no direction, so no extent: the spacing is the minimum advance.
    current_variant.continuous_time_deposition = 1;
    current_variant.min_advance = 1.0f;
    stroke_add_point(pen_at(10, 10));
    stroke_add_point(pen_at(10, 10));
    EXPECT_EQ(seen_x(), (std::vector<double>{10, 10, 10}));
    EXPECT_EQ(stroke_state.spacing_carry, 1 << 16);
    stroke_end();
}

struct CancelKey {
    const char* name;
    uint32_t character;
    uint16_t modifiers;
    bool aborts;
};
const CancelKey kCancelKeys[] = {
    {"escape", 27, 0, true},
    {"command_period", '.', kOktCmdKey, true},
    {"plain_period", '.', 0, false},
};

class StrokeCancel : public StrokeDriverTest, public testing::WithParamInterface<CancelKey> {};

// A stroke nobody tracks (as from a script): the key aborts it, later points
// paint nothing, and its end closes the undo step once and draws what is
// pending, so Undo takes the painted part back.
TEST_P(StrokeCancel, EscapeMidStrokeEndsItWithItsUndoStepClosed)
{
    const CancelKey& key = GetParam();
    std::vector<OktRect> refreshed;
    static std::vector<OktRect>* s_refreshed = nullptr;
    s_refreshed = &refreshed;
    stroke_state.refresh_procedure = [](DocumentRecord*, const OktRect* rect, OktRegion*) {
        s_refreshed->push_back(*rect);
        return false;
    };
    const std::vector<uint32_t> before = read_plane(&document_->color_plane, kHeight, kWidth);
    ASSERT_TRUE(stroke_start(pen_at(10, 10)));
    stroke_add_point(pen_at(14, 10));
    ASSERT_EQ(g_seen_dabs.size(), 3u);

    OktEventQueueElement* element = nullptr;
    ASSERT_EQ(OktPPostEvent(kOktKeyDown, key.character, &element), 0);
    element->modifiers = key.modifiers;
    stroke_add_point(pen_at(20, 10));
    stroke_add_point(pen_at(30, 10));
    EXPECT_EQ(stroke_state.aborted, key.aborts);
    EXPECT_EQ(g_seen_dabs.size(), key.aborts ? 3u : 11u);
    OktEventRecord left;
    EXPECT_EQ(OktOSEventAvail(kOktKeyDownMask, &left), !key.aborts); // an abort takes the keys

    stroke_end();
    EXPECT_FALSE(stroke_in_progress());
    EXPECT_EQ(stroke_undo_snapshot, 0);
    ASSERT_FALSE(refreshed.empty());
    OktRect drawn = refreshed[0];
    for (const OktRect& rect : refreshed)
        OktUnionRect(&drawn, &rect, &drawn);
    EXPECT_EQ(drawn, (OktRect{10, 10, 11, int16_t(key.aborts ? 15 : 31)}));
    stroke_end(); // a second end changes nothing
    ASSERT_TRUE(undo_perform(0));
    EXPECT_EQ(read_plane(&document_->color_plane, kHeight, kWidth), before);
    s_refreshed = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Keys, StrokeCancel, testing::ValuesIn(kCancelKeys),
                         [](const auto& row) { return std::string(row.param.name); });

// 1201 points with the next stroke recorded: the recorded copy keeps 1200
// and says it is partial; the stroke itself paints to its last point.
TEST_F(StrokePlacement, TheRecordedCopyKeepsTwelveHundredPointsWhileTheStrokePaintsWhole)
{
    record_next_stroke_pending = 1;
    ASSERT_TRUE(stroke_start(pen_at(10, 10)));
    for (int i = 1; i <= 1200; ++i)
        stroke_add_point(pen_at(10 + 2 * i, 10)); // one spacing apart: a dab at each point
    EXPECT_EQ(recorded_stroke.count, kRecordedStrokeCapacity);
    EXPECT_EQ(recorded_stroke.dropped, 1u);
    EXPECT_TRUE(recorded_stroke.partial());
    EXPECT_EQ(recorded_stroke.points[kRecordedStrokeCapacity - 1].x, (10 + 2 * 1199) << 16);
    ASSERT_EQ(g_seen_dabs.size(), 1201u);
    EXPECT_EQ(g_seen_dabs.back().point.x, (10 + 2 * 1200) << 16);
    stroke_end();
    EXPECT_EQ(record_next_stroke_pending, 0);
    EXPECT_EQ(recorded_stroke.count, kRecordedStrokeCapacity);

    // A new recording starts whole again.
    record_next_stroke_pending = 1;
    ASSERT_TRUE(stroke_start(pen_at(10, 10)));
    stroke_add_point(pen_at(20, 10));
    stroke_end();
    EXPECT_EQ(recorded_stroke.count, 2);
    EXPECT_FALSE(recorded_stroke.partial());
}

TEST_F(StrokePlacement, AStrokeOpensAnUndoStepOrPaintsWithoutOne)
{
    ASSERT_TRUE(stroke_start(pen_at(10, 10)));
    EXPECT_EQ(stroke_undo_snapshot, 1);
    stroke_end();
    EXPECT_EQ(stroke_undo_snapshot, 0);

    document_->undo_off = 1;
    ASSERT_TRUE(stroke_start(pen_at(10, 10)));
    EXPECT_EQ(stroke_undo_snapshot, 0);
    EXPECT_EQ(g_seen_dabs.size(), 2u); // it still paints
    stroke_end();
    document_->undo_off = 0;
}

TEST_F(StrokePlacement, PointsAfterTheEndAreIgnored)
{
    ASSERT_TRUE(stroke_start(pen_at(10, 10)));
    stroke_end();
    stroke_add_point(pen_at(20, 10));
    EXPECT_EQ(g_seen_dabs.size(), 1u);
}

} // namespace
