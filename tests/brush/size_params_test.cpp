// The brush size on its logarithmic scale, the size tokens under a playback
// size scale, the angle and thinness parameters and the size displays.
#include "brush/size_params.h"

#include <cmath>
#include <string>

#include "brush/brush_params.h"
#include "brush/build_state.h"
#include "brush/engine_table.h"
#include "brush/variant_record.h"
#include "script/player.h"
#include "script/state_binding.h"
#include "tests/script/recorder_fixture.h"
#include "toolkit/fixed_math.h"

namespace {

using namespace recorder_test;

int32_t fixed_ln(double x)
{
    return int32_t(std::log(x) * 65536.0 + 0.5);
}

std::string text_of(const uint8_t* counted)
{
    return std::string(reinterpret_cast<const char*>(counted + 1), counted[0]);
}

class SizeParams : public RecorderTest {
  protected:
    void SetUp() override
    {
        RecorderTest::SetUp();
        saved_variant_ = current_variant;
        saved_fixed_ = brush_fixed_parameters;
        current_variant = BrushVariant{};
        current_variant.thinness = 1.0f;
        current_variant.radius_log = 1.5f;
        // The dab is built for the variant a case starts from: what the case
        // changes, and only that, makes it stale.
        saved_built_ = last_built_variant;
        last_built_variant = current_variant;
        target_ = recorder_test::open_recording_target(&sink_);
    }
    void TearDown() override
    {
        recorder_test::close_recording_target(target_);
        current_variant = saved_variant_;
        last_built_variant = saved_built_;
        brush_fixed_parameters = saved_fixed_;
        RecorderTest::TearDown();
    }
    // A variant of radius r and smallest fraction f made current.
    void make_current(float radius, float fraction)
    {
        current_variant.radius = radius;
        current_variant.min_radius_fraction = fraction;
        refresh_brush_parameters();
    }
    bool execute(int id, int32_t value, ScriptPlayer* player = nullptr)
    {
        return brush_param_execute(*brush_param_row(id), value, player);
    }
    static Bytes param32(int id, int32_t value)
    {
        Bytes b = hex("0005 0000 0000000C 00000000");
        b[3] = uint8_t(id);
        for (int i = 0; i < 4; ++i)
            b[size_t(8 + i)] = uint8_t(uint32_t(value) >> (24 - 8 * i));
        return b;
    }
    // A shaping parameter's record ends by rebuilding the dab, and the
    // rebuild that succeeds records the "build" command (33, 0).
    static Bytes then_built(Bytes recorded)
    {
        const Bytes build = hex("0006 0021 0000000A 0000");
        recorded.insert(recorded.end(), build.begin(), build.end());
        return recorded;
    }

    BrushFixedParameters& p = brush_fixed_parameters;
    ByteSink sink_;
    Session* target_ = nullptr;
    BrushVariant saved_variant_, saved_built_;
    BrushFixedParameters saved_fixed_;
};

TEST_F(SizeParams, TheRefreshDerivesLogSizeCentreAndHalfRange)
{
    make_current(20.0f, 0.25f);
    EXPECT_NEAR(p.radius_ln, fixed_ln(20), 2);
    EXPECT_NEAR(p.size_log_center, fixed_ln(10), 2);
    EXPECT_NEAR(p.size_log_half_width, fixed_ln(2), 2);
    EXPECT_EQ(p.min_radius_fraction, 0x4000);
}

TEST_F(SizeParams, TheHalfRangeMovesRadiusAndFractionAroundTheCentre)
{
    make_current(20.0f, 0.25f);
    ASSERT_TRUE(execute(26, fixed_ln(4)));
    EXPECT_NEAR(current_variant.radius, 40.0f, 0.01f);
    EXPECT_NEAR(current_variant.min_radius_fraction, 1.0f / 16, 1e-4);
    EXPECT_EQ(p.size_log_half_width, fixed_ln(4));
    EXPECT_EQ(p.radius_ln, p.size_log_center + p.size_log_half_width);
    EXPECT_EQ(sink_.got, param32(26, fixed_ln(4)));
}

TEST_F(SizeParams, AZeroFractionTakesHalfTheLogSizeAndKeepsTheRadius)
{
    make_current(20.0f, 0.25f);
    const int32_t size = p.radius_ln;
    set_plus_or_minus_size(0);
    EXPECT_EQ(p.size_log_half_width, size / 2);
    EXPECT_EQ(current_variant.min_radius_fraction, 0.0f);
    EXPECT_EQ(current_variant.radius, 20.0f);
}

TEST_F(SizeParams, TheLogSizeSetsTheRadiusAndBroadcasts)
{
    set_size_log(fixed_ln(8));
    EXPECT_NEAR(current_variant.radius, 8.0f, 1e-3);
    record_brush_size();
    EXPECT_EQ(sink_.got, then_built(param32(105, brush_fixed(current_variant.radius))));
}

TEST_F(SizeParams, MaxSizeFollowsThePlaybackSizeScale)
{
    ScriptPlayer player;
    player.map_to_selection = 1;
    player.mapping.scaleX = 0x20000;
    ASSERT_TRUE(execute(105, 10 << 16, &player));
    // Exactly the radius asked for, recorded as it is: a playback of the
    // recording sets the same size again.
    EXPECT_EQ(current_variant.radius, 20.0f);
    EXPECT_EQ(sink_.got, param32(105, 20 << 16));
    // Without the scale flag the token applies as it is.
    sink_.got.clear();
    player.map_to_selection = 0;
    ASSERT_TRUE(execute(105, 10 << 16, &player));
    EXPECT_EQ(current_variant.radius, 10.0f);
}

TEST_F(SizeParams, TheSizeCentreRecordsTheCentreItApplied)
{
    make_current(20.0f, 0.25f);
    ScriptPlayer player;
    player.map_to_selection = 1;
    player.mapping.scaleX = 0x20000;
    ASSERT_TRUE(execute(25, fixed_ln(10), &player));
    // e^C doubled: the centre moves by ln 2, the half range stays.
    EXPECT_NEAR(p.size_log_center, fixed_ln(20), 2);
    EXPECT_NEAR(current_variant.radius, 40.0f, 0.02f);
    EXPECT_EQ(sink_.got, param32(25, p.size_log_center));
    // Played again, the recorded value gives the same size without a scale.
    const float radius = current_variant.radius;
    ASSERT_TRUE(execute(25, p.size_log_center));
    EXPECT_EQ(current_variant.radius, radius);
}

TEST_F(SizeParams, TheSizeStepStoresAndRecords)
{
    set_percent_of_size(0x18000);
    EXPECT_EQ(current_variant.radius_log, 1.5f);
    p.radius_log = 0x1C000;
    percent_of_size_slider_action();
    EXPECT_EQ(current_variant.radius_log, 1.75f);
    EXPECT_TRUE(sink_.got.empty());
    record_percent_of_size();
    EXPECT_EQ(sink_.got, then_built(param32(27, 0x1C000)));
}

TEST_F(SizeParams, AnglesAndThinnessUpdateTheDabTransform)
{
    set_base_angle(0x1921F); // about a quarter turn
    EXPECT_NEAR(current_variant.base_angle, 1.5708f, 1e-4);
    EXPECT_NEAR(dab_transform.forward[0], 0, 2);
    set_thinness(0x8000);
    EXPECT_EQ(current_variant.thinness, 0.5f);
    EXPECT_NEAR(dab_transform.inverse[2], 0x20000, 4); // sin / thinness
    p.delta_angle = 0x1000;
    delta_angle_slider_action();
    EXPECT_EQ(current_variant.delta_angle, 0x1000 / 65536.0f);
    EXPECT_TRUE(sink_.got.empty());
    record_delta_angle();
    EXPECT_EQ(sink_.got, param32(29, 0x1000));
}

TEST(SizeDisplays, ShowDiameterRangeStepAndTaper)
{
    uint8_t text[256];
    slider_text_size(fixed_ln(10), text);
    EXPECT_EQ(text_of(text), "20.0");
    slider_text_size_step(0x18000, false, text);
    EXPECT_EQ(text_of(text), "50");
    slider_text_size_step(0x18000, true, text);
    EXPECT_EQ(text_of(text), "50%");
    slider_text_size_range(fixed_ln(2.5), text);
    EXPECT_EQ(text_of(text), "2.50");
    slider_text_resat_taper(0x20000, text); // e^2, leading blank removed
    EXPECT_EQ(text_of(text), "7.4");
}

} // namespace
