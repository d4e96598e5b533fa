// The tablet adapter: the pressure curve, the tablet data of a click, and
// samples turned into stroke point values, against a scripted tablet.
#include "brush/tablet_adapter.h"

#include <gtest/gtest.h>

#include "brush/brush_params.h"
#include "brush/brush_tracking.h"
#include "brush/variant_record.h"
#include "platform/okt_backend.h"
#include "platform/okt_events.h"
#include "platform/okt_headless.h"
#include "platform/okt_memory.h"
#include "platform/okt_quickdraw.h"
#include "shell/alerts.h"
#include "shell/app_startup.h"
#include "tests/brush/tablet_fixture.h"
#include "tests/support/silent_alerts.h"

namespace tablet_adapter_test {

using tablet_fixture::pen_sample;
using tablet_fixture::TabletTest;

constexpr int32_t kOne = 0x10000;

struct CurveCase {
    const char* name;
    uint16_t levels;
    int32_t scale, power;
    int32_t size;
    std::vector<std::pair<int32_t, int32_t>> entries; // level, 16.16 pressure
};

// Worked by hand: t = trunc(i x 65536 / top) divided by the scale (at most
// 1.0), then t ^ power rounded (x 65536 + 0.5 truncated).
const CurveCase kCurveCases[] = {
    // 512 / 1023 = 32800 / 65536; squared 0.250489 x 65536 = 16416.06.
    {"Levels1024", 1024, kOne, 2 * kOne, 1024, {{0, 0}, {1, 0}, {512, 16416}, {1023, kOne}}},
    // 511: 32735 / 0.5 = 65470, squared 65404.03; 512 and up reach 1.0.
    {"HalfScale", 1024, kOne / 2, 2 * kOne, 1024, {{511, 65404}, {512, kOne}, {1023, kOne}}},
    // 256 / 1023 = 16400; its square root 0.500244 x 65536 = 32784.0.
    {"PowerHalf", 1024, kOne, kOne / 2, 1024, {{256, 32784}, {1023, kOne}}},
    {"OneLevel", 1, kOne, 2 * kOne, 2, {{0, kOne}, {1, kOne}}},
    {"TwoLevels", 2, kOne, 2 * kOne, 2, {{0, kOne}, {1, kOne}}},
    // No pressure axis: counted as one level, never as 65535 wrapped from 0 - 1.
    {"NoPressureAxis", 0, kOne, 2 * kOne, 2, {{0, kOne}, {1, kOne}}},
};

class PressureCurve : public TabletTest, public testing::WithParamInterface<CurveCase> {};

TEST_P(PressureCurve, MapsEachLevelThroughScaleAndPower)
{
    const CurveCase& c = GetParam();
    tablet_.pressureLevels = c.levels;
    BrushTracking tracking;
    tracking.pressure_scale = c.scale;
    tracking.pressure_power = c.power;
    set_brush_tracking(&tracking); // rebuilds the curve
    EXPECT_EQ(tablet_pressure_curve_size(), c.size);
    for (const auto& [level, pressure] : c.entries)
        EXPECT_EQ(tablet_pressure_at_level(level), pressure) << "level " << level;
}

std::string curve_case_name(const testing::TestParamInfo<CurveCase>& info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, PressureCurve, testing::ValuesIn(kCurveCases), curve_case_name);

// Whether a rebuild allocates shows while no memory is to be had.
TEST_F(TabletTest, ANewTableIsMadeOnlyForAnotherLevelCount)
{
    tablet_.pressureLevels = 1024;
    build_pressure_curve(false);
    EXPECT_EQ(tablet_pressure_at_level(512), 16416);
    clear_alert_log();
    OktSetMemoryBudget(1);
    // The same tablet: the table stays, forced or not (forced, it is refilled).
    build_pressure_curve(false);
    build_pressure_curve(true);
    EXPECT_FALSE(tablet_pressure_curve_is_linear_fallback());
    EXPECT_EQ(tablet_pressure_curve_size(), 1024);
    EXPECT_TRUE(alert_log().empty());
    // Another level count needs a table of its own, even unforced.
    tablet_.pressureLevels = 256;
    build_pressure_curve(false);
    OktSetMemoryBudget(0);
    EXPECT_TRUE(tablet_pressure_curve_is_linear_fallback());
    EXPECT_EQ(tablet_pressure_at_level(255), kOne);
    build_pressure_curve(false);
    EXPECT_EQ(tablet_pressure_curve_size(), 0); // same count: no new attempt unforced
    build_pressure_curve(true);
    EXPECT_EQ(tablet_pressure_curve_size(), 256);
}

TEST_F(TabletTest, WithoutATabletNothingIsBuilt)
{
    tablet_free_pressure_curve();
    tablet_present = 0;
    tablet_.pressureLevels = 1024;
    tablet_init_pressure_curve();
    build_pressure_curve(true);
    EXPECT_EQ(tablet_pressure_curve_size(), 0);
}

TEST_F(TabletTest, AFailedAllocationFallsBackToTheLinearCurveAndSaysSo)
{
    tablet_free_pressure_curve();
    clear_alert_log();
    OktSetMemoryBudget(1); // no room for any block
    build_pressure_curve(true);
    OktSetMemoryBudget(0);
    EXPECT_TRUE(tablet_pressure_curve_is_linear_fallback());
    EXPECT_EQ(tablet_pressure_curve_size(), 0);
    ASSERT_EQ(alert_log().size(), 1u);
    EXPECT_EQ(alert_log()[0].index, 11);
    EXPECT_EQ(tablet_pressure_at_level(512), 32800); // 512 / 1023, unshaped
    EXPECT_EQ(tablet_pressure_at_level(1023), kOne);

    // A pen sample still reads its pressure, through the fallback.
    tablet_.queue.push_back(pen_sample(100.0, 50.0, 512, true));
    read_click();
    int32_t x, y, pressure, time, tilt, bearing, wheel;
    ASSERT_TRUE(tablet_get_pen_state(&x, &y, &pressure, &time, &tilt, &bearing, &wheel));
    EXPECT_EQ(pressure, 32800);

    // With memory again, a forced rebuild makes the table.
    build_pressure_curve(true);
    EXPECT_FALSE(tablet_pressure_curve_is_linear_fallback());
    EXPECT_EQ(tablet_pressure_at_level(512), 16416);
}

TEST_F(TabletTest, ALevelOutsideTheTableReadsTheNearestEnd)
{
    tablet_.pressureLevels = 1024;
    build_pressure_curve(true);
    EXPECT_EQ(tablet_pressure_at_level(-5), 0);
    EXPECT_EQ(tablet_pressure_at_level(5000), kOne);
}

TEST_F(TabletTest, AClickFindsItsPacketAtTheGlobalPointOrAsksAgain)
{
    OktPort port;
    ASSERT_TRUE(OktOpenPort(&port));
    OktMovePortTo(40, 60); // local (0, 0) is global (40, 60)
    tablet_.find_answers = {false, true};
    OktEventRecord event;
    event.where = OktPoint{10, 20}; // v, h
    event.when = 777;
    tablet_read_packet(&event);
    EXPECT_TRUE(tablet_data_present());
    ASSERT_EQ(tablet_.find_calls.size(), 2u); // none at first: asked once more
    for (const auto& call : tablet_.find_calls) {
        EXPECT_EQ(call.ticks, 777u);
        EXPECT_EQ(call.h, 60);
        EXPECT_EQ(call.v, 70);
    }
    EXPECT_EQ(event.where.h, 20); // the event keeps its local point
    EXPECT_EQ(event.where.v, 10);

    tablet_.find_answers = {false, false};
    tablet_read_packet(&event);
    EXPECT_FALSE(tablet_data_present());
    OktClosePort(&port);
}

TEST_F(TabletTest, WithoutTabletDataNoSampleIsTakenAndNothingWritten)
{
    tablet_.queue.push_back(pen_sample(1.0, 2.0, 10, true));
    int32_t x = 7, y = 7, pressure = 7, time = 7, tilt = 7, bearing = 7, wheel = 7;
    EXPECT_FALSE(tablet_get_pen_state(&x, &y, &pressure, &time, &tilt, &bearing, &wheel));
    EXPECT_EQ(tablet_.queue.size(), 1u);
    for (int32_t v : {x, y, pressure, time, tilt, bearing, wheel})
        EXPECT_EQ(v, 7);

    // Tablet data, but no sample pending: the same.
    tablet_.queue.clear();
    read_click();
    EXPECT_FALSE(tablet_get_pen_state(&x, &y, &pressure, &time, &tilt, &bearing, &wheel));
    EXPECT_EQ(x, 7);
    EXPECT_TRUE(tablet_data_present());
}

TEST_F(TabletTest, APenSampleGivesEveryChannelItCarries)
{
    tablet_.pressureLevels = 1024;
    build_pressure_curve(true);
    TabletRawSample s = pen_sample(100.25, 50.5, 512, true);
    s.hasOrientation = 1;
    s.hasTangentPressure = 1;
    s.rawTangentPressure = 300; // x tangentScale 1/1000 = 0.3
    s.time = 123456;
    tablet_.tangentScale = 1.0 / 1000.0;
    tablet_.tilt = 0.25;
    tablet_.bearing = 0.75;
    tablet_.queue.push_back(s);
    read_click();
    int32_t x, y, pressure, time, tilt, bearing, wheel;
    ASSERT_TRUE(tablet_get_pen_state(&x, &y, &pressure, &time, &tilt, &bearing, &wheel));
    EXPECT_EQ(x, int32_t(100.25 * kOne));
    EXPECT_EQ(y, int32_t(50.5 * kOne));
    EXPECT_EQ(pressure, 16416);
    EXPECT_EQ(time, 123456);
    EXPECT_EQ(tilt, kOne / 4);
    EXPECT_EQ(bearing, 3 * kOne / 4);
    EXPECT_EQ(wheel, 19661); // 0.3 x 65536 = 19660.8
}

TEST_F(TabletTest, WhatThePenDoesNotReportComesFromTheMouseSettings)
{
    brush_param_sliders.mouse_pressure = 0x6000;
    brush_param_sliders.mouse_wheel = 0x3000;
    current_variant.mouse_tilt = 0.5f;
    current_variant.mouse_bearing = 0.125f;
    TabletRawSample mouse; // a mouse entry: no pressure, orientation or wheel
    mouse.kind = 1;
    mouse.down = 1;
    mouse.rawX = 30;
    mouse.rawY = 40;
    tablet_.queue.push_back(mouse);
    read_click();
    int32_t x, y, pressure, time, tilt, bearing, wheel;
    ASSERT_TRUE(tablet_get_pen_state(&x, &y, &pressure, &time, &tilt, &bearing, &wheel));
    EXPECT_EQ(x, 30 * kOne);
    EXPECT_EQ(y, 40 * kOne);
    EXPECT_EQ(pressure, 0x6000);
    EXPECT_EQ(tilt, kOne / 2);
    EXPECT_EQ(bearing, kOne / 8);
    EXPECT_EQ(wheel, 0x3000);
}

TEST_F(TabletTest, TheSampleThatSaysThePenWentUpEndsTheData)
{
    tablet_.queue.push_back(pen_sample(5.0, 6.0, 0, true));
    tablet_.queue.push_back(pen_sample(7.0, 8.0, 0, false));
    tablet_.queue.push_back(pen_sample(9.0, 9.0, 0, true));
    read_click();
    int32_t x, y, pressure, time, tilt, bearing, wheel;
    EXPECT_TRUE(tablet_get_pen_state(&x, &y, &pressure, &time, &tilt, &bearing, &wheel));
    EXPECT_FALSE(tablet_get_pen_state(&x, &y, &pressure, &time, &tilt, &bearing, &wheel));
    EXPECT_EQ(x, 7 * kOne); // that sample's values are still given
    EXPECT_FALSE(tablet_data_present());
    // Nothing more is taken until the next click.
    EXPECT_FALSE(tablet_get_pen_state(&x, &y, &pressure, &time, &tilt, &bearing, &wheel));
    EXPECT_EQ(tablet_.queue.size(), 1u);
}

} // namespace tablet_adapter_test
