// Unit conversions of sizes and resolutions, against worked figures.
#include "shell/dialog_units.h"

#include <gtest/gtest.h>

#include <string>

namespace dialog_units_test {
namespace {

// The name a table row gives its case.
template <class Case> std::string case_name(const testing::TestParamInfo<Case>& row)
{
    return row.param.name;
}

struct UnitCase {
    const char* name;
    double pixels;
    int16_t unit;
    double resolution;
    double reference;
    double units;
};

// 72 pixels at 72 pixels per inch in every unit, and a few other figures.
const UnitCase kUnitCases[] = {
    {"pixels", 72, kUnitPixels, 72, 0, 72},
    {"inches", 72, kUnitInches, 72, 0, 1},
    {"centimetres", 72, kUnitCentimetres, 72, 0, 2.54},
    {"points", 72, kUnitPoints, 72, 0, 72.27},
    {"picas", 72, kUnitPicas, 72, 0, 6.0225},
    {"columns", 72, kUnitColumns, 72, 0, 0.5},
    {"percent", 72, kUnitPercent, 72, 144, 50},
    {"unknown_kind_unchanged", 72, 8, 72, 144, 72},
    {"kind_zero_unchanged", 72, 0, 72, 144, 72},
    {"inches_at_300", 750, kUnitInches, 300, 0, 2.5},
    {"centimetres_at_300", 300, kUnitCentimetres, 300, 0, 2.54},
    {"columns_at_150", 600, kUnitColumns, 150, 0, 2},
    {"percent_of_400", 100, kUnitPercent, 300, 400, 25},
    {"percent_above_100", 600, kUnitPercent, 300, 400, 150},
};

class UnitConversion : public testing::TestWithParam<UnitCase> {};

TEST_P(UnitConversion, PixelsToUnits)
{
    const UnitCase& c = GetParam();
    EXPECT_DOUBLE_EQ(pixels_to_units(c.pixels, c.unit, c.resolution, c.reference), c.units);
}

TEST_P(UnitConversion, UnitsToPixelsIsTheInverse)
{
    const UnitCase& c = GetParam();
    EXPECT_DOUBLE_EQ(units_to_pixels(c.units, c.unit, c.resolution, c.reference), c.pixels);
}

INSTANTIATE_TEST_SUITE_P(Units, UnitConversion, testing::ValuesIn(kUnitCases), case_name<UnitCase>);

TEST(UnitConversion, FactorsAreTheStoredConstants)
{
    // One pixel at one pixel per inch is one inch: the result is the
    // reciprocal of the factor, bit for bit.
    EXPECT_EQ(units_to_pixels(1, kUnitCentimetres, 1, 0), 0.39370078740157477);
    EXPECT_EQ(units_to_pixels(1, kUnitPoints, 1, 0), 0.013837000138370002);
    EXPECT_EQ(units_to_pixels(1, kUnitPicas, 1, 0), 0.16604400166044);
    EXPECT_EQ(units_to_pixels(1, kUnitColumns, 1, 0), 2.0);
    // Percent multiplies by the reference before scaling by 0.01.
    EXPECT_EQ(units_to_pixels(3, kUnitPercent, 0, 7), 21 * 0.01);
}

TEST(UnitConversion, CentimetresAndInchesWidenTheFloatFirst)
{
    EXPECT_EQ(cm_to_inches(1.0f), 0.39370078740157477);
    EXPECT_EQ(inches_to_cm(1.0f), 2.54);
    // 0.1f is 0.100000001490116...: widened, not rounded to 0.1.
    EXPECT_DOUBLE_EQ(inches_to_cm(0.1f), 0.25400000378489496);
    EXPECT_NE(inches_to_cm(0.1f), 0.254);
    EXPECT_DOUBLE_EQ(cm_to_inches(2.54f), 0.9999999849815068);
}

TEST(UnitConversion, WidenFloatAndFloatWord)
{
    EXPECT_EQ(widen_float(0.1f), 0.100000001490116119384765625);
    EXPECT_EQ(widen_float_word(0x3FC00000u), 1.5);
    EXPECT_EQ(widen_float_word(0xC0200000u), -2.5);
    EXPECT_EQ(widen_float_word(0x00000000u), 0.0);
}

} // namespace
} // namespace dialog_units_test
