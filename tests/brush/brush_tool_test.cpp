// The brush tool's units on their own: the smoothing segment, damping, the
// constrained line, the eight directions of the straight-line style, and the
// text forms of the stroke playback tokens 68 to 72.
#include "brush/brush_tool.h"

#include <gtest/gtest.h>

#include "brush/brush_tool_internal.h"
#include "brush/engine_table.h"
#include "script/text_form_describe.h"
#include "tests/script/recorder_fixture.h"
#include "tests/support/silent_alerts.h"

namespace brush_tool_test {

using namespace brush_tool;
using recorder_test::Bytes;
using recorder_test::hex;
using recorder_test::RecorderTest;
using recorder_test::TextCase;

// One pixel, or a full channel value, in 16.16 fixed point. Both coordinates and the pressure,
// tilt and wheel channels below are scaled by it.
constexpr int32_t kOne = 0x10000;

// Takes pixels and fills in the position only; a test that needs pressure, time or bearing sets
// them afterwards. Quarter-pixel values such as 12.5 convert exactly, so the tests can compare
// them without a tolerance.
StrokePoint at(double x, double y)
{
    StrokePoint p;
    p.x = int32_t(x * kOne);
    p.y = int32_t(y * kOne);
    return p;
}

// Runs one segment and returns what reached the sink. The sink has no captures, so its state
// travels through the user pointer. It answers true while fewer than stop_after points are held:
// with 2, the first point gives true and the second false, which leaves two. The default of 100 is
// above the four points the largest segment here gives, so it stops nothing.
std::vector<StrokePoint> emitted(const StrokePoint (&four)[4], int intermediates, int stop_after = 100)
{
    struct Collect {
        std::vector<StrokePoint> points;
        int stop_after;
    } collect{{}, stop_after};
    emit_smoothed_segment(
        four, intermediates,
        [](const StrokePoint& p, void* user) {
            auto* c = static_cast<Collect*>(user);
            c->points.push_back(p);
            return int(c->points.size()) < c->stop_after;
        },
        &collect);
    return collect.points;
}

// ---- Smoothing

TEST(BrushToolSmoothing, EmitsIntermediatesPlusOnePointsFromTheSecondPointOn)
{
    // Evenly spaced points on a line: the Catmull-Rom segment is the line
    // itself, walked evenly from the second point towards the third.
    const StrokePoint four[4] = {at(0, 5), at(10, 5), at(20, 5), at(30, 5)};
    // Three intermediates cut the stretch from 10 to 20 into four steps of 2.5. The second point
    // is emitted and the third is not, hence 17.5 as the last value and not 20.
    const std::vector<StrokePoint> points = emitted(four, 3);
    ASSERT_EQ(points.size(), 4u);
    const double xs[4] = {10, 12.5, 15, 17.5};
    for (size_t i = 0; i < points.size(); ++i) {
        EXPECT_EQ(points[i].x, int32_t(xs[i] * kOne)) << i;
        EXPECT_EQ(points[i].y, 5 * kOne) << i;
    }
    EXPECT_EQ(emitted(four, 1).size(), 2u);
    // The sink can stop the segment.
    EXPECT_EQ(emitted(four, 3, 2).size(), 2u);
}

TEST(BrushToolSmoothing, ChannelsStayInRangeTimeAndBearingGoLinearly)
{
    StrokePoint four[4] = {at(0, 0), at(10, 0), at(20, 0), at(30, 0)};
    // Pressure 0, 1, 1, 0 overshoots to 1.125 halfway; tilt 1, 0, 0, 1 dips to -0.125.
    const int32_t pressure[4] = {0, kOne, kOne, 0}, tilt[4] = {kOne, 0, 0, kOne};
    for (int i = 0; i < 4; ++i) {
        four[i].pressure = pressure[i];
        four[i].tilt = tilt[i];
        four[i].wheel = kOne / 2;
    }
    four[1].time = 1000;
    four[2].time = 1003;
    // The plain difference is 3277 - 62259 = -58982, nearly a full turn back. Adding 65536 gives
    // 6554, the short way forward, which is the distance the expected values share out over four
    // steps.
    four[1].bearing = 62259; // 0.95
    four[2].bearing = 3277;  // 0.05: the short way is through 1.0
    const std::vector<StrokePoint> points = emitted(four, 3);
    ASSERT_EQ(points.size(), 4u);
    // Index 2 of four is the halfway point, where the overshoot is largest; pressure is held at
    // 1.0 and tilt at 0. The wheel is the same in all four points, so the curve must leave it
    // alone.
    EXPECT_EQ(points[2].pressure, kOne);
    EXPECT_EQ(points[2].tilt, 0);
    EXPECT_EQ(points[2].wheel, kOne / 2);
    // 1000.75, 1001.5, 1002.25 rounded.
    EXPECT_EQ(points[0].time, 1000);
    // Index 0 is the second point itself, time 1000. The fractions start here: 1000.75 gives 1001,
    // and 1001.5 rounds up to 1002.
    EXPECT_EQ(points[1].time, 1001);
    EXPECT_EQ(points[2].time, 1002);
    EXPECT_EQ(points[3].time, 1002);
    // 62259 + k x 6554 / 4: 63897.5 rounds up, 65536 wraps to 0, 67174.5 to 1639.
    EXPECT_EQ(points[0].bearing, 62259);
    EXPECT_EQ(points[1].bearing, 63898);
    EXPECT_EQ(points[2].bearing, 0);
    EXPECT_EQ(points[3].bearing, 1639);
}

// ---- Damping

TEST(BrushToolDamping, ASliderAtOneOrMoreDampsBy0xF800)
{
    // The parameters are global, so the old damping is put back after the loop. The checks in
    // between are EXPECT ones, which continue after a failure and so always reach the restore.
    const int32_t saved = brush_fixed_parameters.damping;
    // Pairs of slider value and expected factor. 1.0 and 1.5 both end at 0xF800, just below one,
    // so a damped point still moves a little; 0.5 and 0 pass through unchanged.
    const std::pair<int32_t, int32_t> cases[] = {
        {kOne, 0xF800}, {3 * kOne / 2, 0xF800}, {kOne / 2, kOne / 2}, {0, 0}};
    for (const auto& [slider, factor] : cases) {
        brush_fixed_parameters.damping = slider;
        EXPECT_EQ(damping_factor(), factor) << slider;
    }
    brush_fixed_parameters.damping = saved;

    // 0.96875 of the way back: 32 pixels out, 1 pixel remains.
    StrokePoint p = at(42, 10);
    // 32 x 0.96875 = 31, so x goes from 42 back to 11. Both points have y 10, so there is nothing
    // to damp on that axis.
    apply_damping(p, at(10, 10), 0xF800);
    EXPECT_EQ(p.x, 11 * kOne);
    EXPECT_EQ(p.y, 10 * kOne);
}

// ---- The constrained line

struct ConstrainCase {
    const char* name;
    double first_x, first_y; // fixes the direction (picture y grows down)
    double degrees;
    double later_x, later_y, projected_x, projected_y;
};
// Offsets are pixels from the anchor, and the degrees count upwards as positive although picture y
// grows down. In UpRight the later point (10, 0) falls on the 45 degree line at (5, -5), half its
// length on each axis. Left is close to a boundary: (-10, -4) is about 22 degrees off the axis and
// still goes to 180.
const ConstrainCase kConstrainCases[] = {
    {"NearlyRight", 10, -1, 0, 20, 7, 20, 0},   {"UpRight", 10, -10, 45, 10, 0, 5, -5},
    {"Down", 1, 10, -90, 4, 20, 0, 20},         {"Left", -10, -4, 180, -7, 3, -7, 0},
    {"DownLeft", -10, 10, -135, -10, 0, -5, 5},
};

class BrushToolConstrain : public testing::TestWithParam<ConstrainCase> {};

TEST_P(BrushToolConstrain, TheFirstPointFixesTheNearest45DegreesAndLaterPointsAreProjected)
{
    const ConstrainCase& c = GetParam();
    ToolState& g = tool_state();
    // The tool state is shared, so each case starts from a fresh one. The constrain flag and the
    // anchor must be in place before the first call, since that call derives the angle from them.
    g = ToolState{};
    g.constrain = true;
    g.constrain_anchor = FixedPoint{100 * kOne, 100 * kOne};
    (void)constrain_point(FixedPoint{int32_t((100 + c.first_x) * kOne), int32_t((100 + c.first_y) * kOne)});
    EXPECT_TRUE(g.constrain_angle_set);
    // The stored angle is in radians and is converted here for the comparison.
    EXPECT_NEAR(g.constrain_angle * 180 / 3.14159265358979, c.degrees, 1e-9);
    // The second call must use the stored angle and not choose again: in UpRight the later point
    // lies exactly to the right, yet it is projected onto the 45 degree line.
    const FixedPoint later =
        constrain_point(FixedPoint{int32_t((100 + c.later_x) * kOne), int32_t((100 + c.later_y) * kOne)});
    EXPECT_EQ(later.x, int32_t((100 + c.projected_x) * kOne));
    EXPECT_EQ(later.y, int32_t((100 + c.projected_y) * kOne));
    // Clears the constrain mode so that it does not carry over into later tests.
    g = ToolState{};
}

std::string constrain_case_name(const testing::TestParamInfo<ConstrainCase>& info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, BrushToolConstrain, testing::ValuesIn(kConstrainCases), constrain_case_name);

TEST(BrushToolEightDirections, PointsMoveOntoTheNearestAxisOrDiagonal)
{
    const OktPoint anchor{100, 200}; // v, h
    struct Case {
        int16_t h, v, want_h, want_v;
    };
    // The degrees noted here follow v, which grows downwards, so they have the opposite sign to
    // those of the constrained line. A diagonal move takes the mean of the two distances in whole
    // pixels, and each axis keeps its own sign.
    const Case cases[] = {
        {210, 102, 210, 100}, // 11 degrees: horizontal
        {190, 103, 190, 100}, // 163 degrees: horizontal, to the left
        {210, 109, 209, 109}, // 42 degrees: diagonal, (10 + 9) / 2 = 9 each way
        {192, 91, 192, 92},   // -132 degrees: the other diagonal, (8 + 9) / 2 = 8 each way
        {202, 110, 200, 110}, // 79 degrees: vertical
        {203, 85, 200, 85},   // -79 degrees: vertical, upwards
        {200, 100, 200, 100}, // at the anchor: stays
    };
    for (const Case& c : cases) {
        // The table lists h before v, but OktPoint takes v first, so the two are swapped here.
        const OktPoint got = constrain_to_eight_directions(anchor, OktPoint{c.v, c.h});
        EXPECT_EQ(got.h, c.want_h) << c.h << "," << c.v;
        EXPECT_EQ(got.v, c.want_v) << c.h << "," << c.v;
    }
}

// ---- Token text forms

// clang-format off
const TextCase kTokenTexts[] = {
    {"Record", "stroke_record", "0044 0000 00000008", "stroke_record\n"},
    {"StopPlayback", "stroke_stop_playback", "0046 0000 00000008", "stroke_stop_playback\n"},
    // Token 69's line reaches token 71's parser first, which hands it on.
    {"Playback", "stroke_playback", "0045 0000 00000008", "stroke_playback\n"},
    {"PlaybackAt", "stroke_playback x 10.5 y 20.25", "0047 0000 00000012 000A8000 00144000 0000",
     "stroke_playback x   10.50000 y   20.25000\n"},
    {"PlaybackAtCentred", "stroke_playback x -3 y 4 centered", "0047 0000 00000012 FFFD0000 00040000 0001",
     "stroke_playback x   -3.00000 y    4.00000 centered\n"},
    {"AutoPlayback", "auto_playback 25", "0048 0000 0000000C 00000019", "auto_playback 25\n"},
    {"AutoPlaybackZero", "auto_playback 0", "0048 0000 0000000C 00000000", "auto_playback 0\n"},
};
// clang-format on

class BrushToolTokenText : public RecorderTest, public testing::WithParamInterface<TextCase> {};

// The printed text need not equal the typed one: "x 10.5" comes back padded as "10.50000". The
// printed form must therefore parse to the same bytes too.
TEST_P(BrushToolTokenText, ParsePrintAndParseAgainGiveTheSameBytes)
{
    expect_text_round_trip(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Tokens, BrushToolTokenText, testing::ValuesIn(kTokenTexts),
                         recorder_test::text_case_name);

TEST_F(RecorderTest, BrushToolTokenLinesWithMissingOrExtraWordsAreRefused)
{
    // The wording is strict: x comes before y, both are required, and the flag is spelled
    // "centered". An empty result is how a refusal shows.
    for (const char* line :
         {"stroke_record now", "stroke_stop_playback 1", "stroke_playback x 1", "stroke_playback y 1 x 2",
          "stroke_playback x 1 y 2 centred", "stroke_playback x 1 y 2 3", "auto_playback",
          "auto_playback 5 6", "auto_playback many"})
        EXPECT_TRUE(parse_line(line).empty()) << line;
}

TEST_F(RecorderTest, BrushToolTokensOfTheWrongLengthDoNotPrint)
{
    // A token 68 that carries a payload, a token 71 two bytes short.
    EXPECT_EQ(print_tokens(hex("0044 0000 0000000C 00000000")), "");
    // The length counts the 8 header bytes: 0x10 leaves room for x and y only, while the full
    // token is 0x12 with the two-byte flag.
    EXPECT_EQ(print_tokens(hex("0047 0000 00000010 000A8000 00144000")), "");
}

} // namespace brush_tool_test

namespace brush_tool_test {

// The row callback below captures nothing, so it needs a place outside the test to collect into.
// Each case must clear it first.
std::vector<ParamDescriptor> g_described;

TEST_F(RecorderTest, BrushToolTokensDescribeTheirParameters)
{
    // kinds and offsets run in parallel, one entry per expected parameter. last_c and last_d are
    // compared only when the last kind is 11.
    struct Case {
        const char* stored;
        std::vector<int16_t> kinds;
        std::vector<int32_t> offsets; // into the payload
        int32_t last_c, last_d;
    };
    const Case cases[] = {
        // x and y as 16.16 numbers, the centred flag as a check box.
        {"0047 0000 00000012 000A8000 00144000 0001", {10, 10, 2}, {0, 4, 8}, 0, 0},
        {"0048 0000 0000000C 00000019", {11}, {0}, 1, 1000000000},
    };
    for (const Case& c : cases) {
        // The walk is shared state too: it is reset before each case, set up before the handler
        // runs, and reset again afterwards so the callback does not stay installed.
        describe_walk() = DescribeWalk{};
        describe_walk().row = [](const ParamDescriptor& d, int32_t) { g_described.push_back(d); };
        describe_walk().opened[0] = 1;
        g_described.clear();
        Session* s = reading(hex(c.stored));
        ScriptToken header;
        ASSERT_EQ(session_get_bytes(s, &header, sizeof header, kItemHeader), kSessionReadDone);
        // Taken after the header has been read, so this is where the payload begins; the described
        // positions are absolute and are compared with this plus the offset.
        const int32_t payload = session_tell(s);
        const ScriptHandler handler = script_token_entry(header.id)->handler;
        EXPECT_TRUE(handler(kScriptOpDescribe, s, &header, ScriptContext{}, 0)) << c.stored;
        // Describing must also consume the payload. For token 71 that is 4 + 4 + 2 bytes, after
        // which even a single byte cannot be read.
        uint8_t byte = 0;
        EXPECT_EQ(session_get_bytes(s, &byte, 1, kItemBytes), kSessionNoMoreData) << c.stored;
        session_close(s);
        session_free(s);
        describe_walk() = DescribeWalk{};
        // A failed ASSERT leaves the test, so the session is freed and the walk reset before it.
        // The sizes must agree before the loop indexes both lists.
        ASSERT_EQ(g_described.size(), c.kinds.size()) << c.stored;
        for (size_t i = 0; i < c.kinds.size(); ++i) {
            EXPECT_EQ(g_described[i].kind, c.kinds[i]) << c.stored << " " << i;
            EXPECT_EQ(g_described[i].position, payload + c.offsets[i]) << c.stored << " " << i;
        }
        if (c.kinds.back() == 11) {
            EXPECT_EQ(g_described.back().c, c.last_c);
            EXPECT_EQ(g_described.back().d, c.last_d);
        }
    }
}

} // namespace brush_tool_test
