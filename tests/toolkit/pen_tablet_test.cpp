#include "toolkit/pen_tablet.h"

#include <gtest/gtest.h>

namespace {

// A tablet that hands out one scripted sample and converts orientation with
// the default table.
class ScriptedTablet final : public TQZTablet {
  public:
    bool NextPacket(TabletSample& s) override
    {
        if (!pending)
            return false;
        static_cast<TabletRawSample&>(s) = next;
        pending = false;
        return true;
    }
    bool FindPacket(uint32_t, int32_t, int32_t) override { return false; }
    void Enable() override {}
    void Disable() override {}
    void SetActive(bool) override {}
    void ResetRing() override {}

    TabletRawSample next;
    bool pending = false;
};

// Input bytes as the default conversion reads them: x in the altitude
// field's low byte, y in the azimuth field's.
TabletSample tilted(int8_t x, int8_t y)
{
    TabletSample s;
    s.rawAltitude = 0x1200 | uint8_t(x); // the high bytes are not read
    s.rawAzimuth = 0x3400 | uint8_t(y);
    return s;
}

TEST(TabletTiltTable, CellsHoldMagnitudeAndDirection)
{
    const ScriptedTablet t;
    const auto cell = [&](int row, int column) { return t.tiltTable[(row + 15) * 31 + column + 15]; };
    EXPECT_EQ(cell(0, 0), 0);
    // 5 degrees: 255 / 15 = 17, direction 0.
    EXPECT_EQ(cell(0, 1), 17 << 8);
    // (5, 5) degrees: 7.07 degrees = 24.04, at an eighth of a turn = 31.87.
    EXPECT_EQ(cell(1, 1), (24 << 8) | 31);
    // (-5, 5): seven eighths of a turn = 223.1.
    EXPECT_EQ(cell(-1, 1), (24 << 8) | 223);
    // 75 degrees and beyond saturate at 255.
    EXPECT_EQ(cell(0, 15), 255 << 8);
    EXPECT_EQ(cell(15, 15), (255 << 8) | 31);
    // Inputs: floor(v / 7) and the remainder in 16.16 sevenths.
    EXPECT_EQ(t.tiltColumn[100 + 10], 16);
    EXPECT_EQ(t.tiltFraction[100 + 10], (3 << 16) / 7);
    EXPECT_EQ(t.tiltColumn[100 - 3], 14);
    EXPECT_EQ(t.tiltRowOffset[100 - 3], 14 * 31);
    EXPECT_EQ(t.tiltFraction[100 - 3], (4 << 16) / 7);
    EXPECT_EQ(t.tiltColumn[0], 0); // -100: cell -15
    EXPECT_EQ(t.tiltFraction[0], (5 << 16) / 7);
    EXPECT_EQ(t.tiltColumn[200], 29); // 100: cell 14, remainder 2
}

struct TiltCase {
    const char* name;
    int8_t x, y;
    double tilt, bearing; // worked in 16.16 from the cells above
};
class TabletDefaultOrientation : public testing::TestWithParam<TiltCase> {};

TEST_P(TabletDefaultOrientation, InterpolatesTheTable)
{
    const TiltCase& c = GetParam();
    ScriptedTablet t;
    TabletSample s = tilted(c.x, c.y);
    t.ConvertOrientation(s);
    EXPECT_DOUBLE_EQ(s.tilt, c.tilt);
    EXPECT_DOUBLE_EQ(s.bearing, c.bearing);
}
const TiltCase kTiltCases[] = {
    {"upright", 0, 0, 0.0, 0.0},
    {"on_a_cell", 7, 7, 24.0 / 256, 31.0 / 256},
    // x 10 is 3/7 of the way from cell 1 to cell 2 (38, 18):
    // 24 + 14 * 28086 / 65536 and 31 - 13 * 28086 / 65536.
    {"between_cells", 10, 7, 1966068.0 / 65536 / 256, 1666498.0 / 65536 / 256},
    // y -3 is 4/7 of the way from row -1 (24, 223) to row 0 (17, 0): the
    // direction 0 past half a turn counts as 256, so the bearing stays near
    // a full turn instead of sweeping back through a half.
    {"across_the_seam", 7, -3, 1310721.0 / 65536 / 256, 15850345.0 / 65536 / 256},
    // Bytes beyond +-100 count as +-100: 2/7 of the way from 70 degrees
    // (237) to 75 (255), 237 + 18 * 18724 / 65536.
    {"beyond_the_range", 127, 0, 15869064.0 / 65536 / 256, 0.0},
};
INSTANTIATE_TEST_SUITE_P(Cases, TabletDefaultOrientation, testing::ValuesIn(kTiltCases),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST(TabletSampleConversion, AMouseSampleHasFullPressureAndNoTilt)
{
    ScriptedTablet t;
    t.xScale = 3;
    t.next.kind = 1;
    t.next.rawX = -12;
    t.next.rawY = 34;
    t.next.hasOrientation = 1;
    t.next.rawPressure = 5;
    t.pending = true;
    TabletSample s;
    s.tilt = s.bearing = s.z = 0.7; // left over from an earlier sample
    ASSERT_TRUE(t.GetSample(s));
    EXPECT_EQ(s.x, -12.0); // unscaled
    EXPECT_EQ(s.y, 34.0);
    EXPECT_EQ(s.pressure, 1.0);
    EXPECT_EQ(s.tilt, 0.0);
    EXPECT_EQ(s.bearing, 0.0);
    EXPECT_EQ(s.z, 0.0);
    EXPECT_FALSE(t.GetSample(s));
}

TEST(TabletSampleConversion, ATabletSampleIsScaledAndClampedAboveOnly)
{
    ScriptedTablet t;
    t.xScale = 0.5;
    t.xOffset = 10;
    t.yScale = 0.25;
    t.yOffset = -4;
    t.zScale = 0.01;
    t.pressureScale = 1.0 / 1000;
    t.tangentScale = 1.0 / 100;
    t.twistScale = 1.0 / 1000;
    t.next.kind = 2;
    t.next.rawX = 100;
    t.next.rawY = 40;
    t.next.rawZ = 50;
    t.next.hasZ = t.next.hasPressure = t.next.hasTangentPressure = t.next.hasTwist = 1;
    t.next.rawPressure = -10;        // no lower clamp
    t.next.rawTangentPressure = 250; // above the range: 1.0
    t.next.rawTwist = 2000;
    t.pending = true;
    TabletSample s;
    ASSERT_TRUE(t.GetSample(s));
    EXPECT_EQ(s.x, 60.0);
    EXPECT_EQ(s.y, 6.0);
    EXPECT_EQ(s.z, 0.5);
    EXPECT_EQ(s.pressure, -10 * (1.0 / 1000));
    EXPECT_EQ(s.tangentPressure, 1.0);
    EXPECT_EQ(s.twist, 1.0);
    EXPECT_EQ(s.tilt, 0.0); // no orientation
}

} // namespace
