// The dab type, stroke type, brush source and tip changes: which controls
// each enables, the values they keep valid, what they record, and the revert
// after a failed dab build.
#include "brush/dab_type_controls.h"

#include <cmath>

#include <gtest/gtest.h>

#include "brush/variant_record.h"
#include "tests/brush/controls_fixture.h"

namespace dab_type_controls_test {

using namespace controls_test;

// States whose enabling the table checks.
enum : int {
    // These are the numbers under which controls are probed and told of changes, so they must
    // equal the ones the code under test uses.
    kBristleShape = 5, // Bristle Clumpiness, one of the bristle shape controls
    kAngle = 10,
    kDirectionAngle = 27,
    kDirectionJitter = 34,
    kBrushDryout = 42,
    kFeatureSize = 45,
    kSizePlusMinus = 70,
    kSizeStep = 71,
    kSmoothness = 72,
    kBrushSource = 73,
    kSpread = 74,
    kBrushTip = 76,
    kWetness = 79, // one of the water-colour controls
    kDabLocation = 142,
    kDabSpacing = 144,
    kExpressionColor = 150,
    kExpressionJitter = 160,
    kResaturation = 68,
    kExpressionVolume = 168,
    kRakeScale = 285, // one of the rake controls
    kWetDiffusion = 348,
};

// One row of the enabling table: the brush settings in force, the dab type to change to, and the
// controls to look at afterwards.
struct EnableCase {
    const char* name;
    int32_t dab_type;
    int16_t stroke_type;
    int16_t method;
    // Pairs of state number and whether it should be enabled. A state left out of a row is not
    // checked for that row, so a new control must be added wherever its enabling matters.
    std::vector<std::pair<int, bool>> expected;
};

// clang-format off
const EnableCase kEnableCases[] = {
    {"Circular", kDabCircular, kStrokeSingle, kMethodOpacity,
     {{kSizeStep, true}, {kSizePlusMinus, true}, {kFeatureSize, false}, {kBrushSource, false}, {kAngle, true},
      {kDirectionAngle, true}, {kSpread, false}, {kDabSpacing, true}, {kBrushDryout, true}, {kExpressionColor, true},
      {kExpressionJitter, true}, {kBrushTip, true}, {kExpressionVolume, false}, {kSmoothness, false},
      {kBristleShape, false}, {kRakeScale, false}, {kWetness, false}, {kWetDiffusion, false}}},
    {"SinglePixel", kDabSinglePixel, kStrokeSingle, kMethodOpacity,
     {{kSizeStep, false}, {kAngle, false}, {kBrushTip, false}, {kDabSpacing, true}}},
    {"StaticBristleRake", kDabStaticBristle, kStrokeRake, kMethodOpacity,
     {{kBristleShape, true}, {kAngle, false}, {kSizeStep, true}, {kRakeScale, true}, {kBrushTip, true}}},
    {"Airbrush", kDabAirbrush, kStrokeSingle, kMethodOpacity,
     {{kSpread, true}, {kFeatureSize, true}, {kSizeStep, false}, {kDabSpacing, false}, {kBrushDryout, false},
      {kExpressionColor, false}, {kBrushTip, true}, {kBrushSource, false}, {kDirectionAngle, false}}},
    {"Projection", kDabProjection, kStrokeSingle, kMethodOpacity,
     {{kExpressionJitter, false}, {kDabLocation, false}, {kDirectionJitter, false}, {kBrushSource, true},
      {kFeatureSize, false}, {kSpread, true}}},
    {"LineAirbrushOnAHose", kDabLineAirbrush, kStrokeImageHose, kMethodOpacity,
     {{kResaturation, false}, {kBrushSource, true}, {kSpread, true}, {kExpressionColor, false}}},
    {"LiquidInkKnife", kDabLiquidInkPaletteKnife, kStrokeSingle, kMethodOpacity,
     {{kSizePlusMinus, false}, {kExpressionVolume, true}, {kSmoothness, true}, {kDabSpacing, true},
      {kBrushTip, false}, {kSpread, false}, {kWetness, false}}},
    {"WaterColorAirbrush", kDabWaterColorAirbrush, kStrokeSingle, kMethodOpacity,
     {{kWetness, true}, {kSpread, true}, {kBrushTip, true}, {kExpressionVolume, false}, {kDabSpacing, false}}},
    {"DigitalWetMethod", kDabCircular, kStrokeSingle, kMethodDigitalWetRemoveDensity,
     {{kWetDiffusion, true}, {kWetness, true}}},
};
// clang-format on

class DabTypeEnabling : public ControlsTest, public testing::WithParamInterface<EnableCase> {};

// Puts the row's stroke type and method into the current variant, changes the dab type, then
// compares each listed control. The settings go in first because enabling depends on them as well
// as on the dab type: the Circular and DigitalWetMethod rows share a dab type but expect different
// wetness.
TEST_P(DabTypeEnabling, EnablesExactlyTheControlsThatApply)
{
    const EnableCase& c = GetParam();
    current_variant.stroke_type = c.stroke_type;
    current_variant.pen_type = c.method;
    // Keeps the wet flag in step with the method, since the test writes the fields directly:
    // methods from this constant upwards count as wet.
    current_variant.wet = c.method >= kMethodGrainDigitalWetSubtractive ? 1 : 0;
    // The same for every row, so that the direction angle, on for Circular and off for Airbrush,
    // can differ only through the dab type.
    current_variant.angle_animator = kExpressionAngle;
    // The results are dropped on purpose; asking before the change means each probe is in place to
    // receive it.
    for (const auto& [state, on] : c.expected)
        probe(state);
    change_dab_type(c.dab_type);
    EXPECT_EQ(current_variant.dab_type, c.dab_type);
    for (const auto& [state, on] : c.expected)
        EXPECT_EQ(probe(state).enabled, on ? 1 : 0) << "state " << state;
    // Only the last entry is compared, because a dab type may first record another setting it had
    // to alter, as the line airbrush does with its source.
    EXPECT_EQ(recorded().back(), param16(57, c.dab_type));
}

// Names each test after its row. The framework needs these names to be unique and free of spaces
// and punctuation, which binds the name of any new row.
INSTANTIATE_TEST_SUITE_P(Types, DabTypeEnabling, testing::ValuesIn(kEnableCases),
                         [](const testing::TestParamInfo<EnableCase>& param_info) {
                             return std::string(param_info.param.name);
                         });

// The line airbrush does not accept the pattern source, so the change falls back to colour.
// Comparing the whole list fixes the order, source (107) before dab type (57), and shows that
// nothing else is recorded.
TEST_F(ControlsTest, TheLineAirbrushTakesTheColourSourceAndRecordsItFirst)
{
    OktMenuHandle sources = install_menu(210, 6);
    current_variant.brush_source = kBrushSourcePattern;
    change_dab_type(kDabLineAirbrush);
    EXPECT_EQ(current_variant.brush_source, kBrushSourceColor);
    EXPECT_EQ(recorded(), (std::vector<Recorded>{param16(107, 0), param16(57, kDabLineAirbrush)}));
    EXPECT_TRUE(OktIsMenuItemEnabled(sources, 2));
    EXPECT_FALSE(OktIsMenuItemEnabled(sources, 3));
    EXPECT_FALSE(OktIsMenuItemEnabled(sources, 6));
}

// The fallback here is narrower than the line airbrush's: pattern as opacity becomes plain
// pattern, not colour, and only that menu item is checked as disabled.
TEST_F(ControlsTest, TheProjectedAirbrushRefusesOnlyPatternAsOpacity)
{
    OktMenuHandle sources = install_menu(210, 6);
    current_variant.brush_source = kBrushSourcePatternOpacity;
    change_dab_type(kDabProjection);
    EXPECT_EQ(current_variant.brush_source, kBrushSourcePattern);
    EXPECT_TRUE(OktIsMenuItemEnabled(sources, 5));
    EXPECT_FALSE(OktIsMenuItemEnabled(sources, 6));

    // The dab is already a projection at this point; the second call shows that a source it
    // accepts passes through unaltered.
    current_variant.brush_source = kBrushSourcePatternWithMask;
    change_dab_type(kDabProjection);
    EXPECT_EQ(current_variant.brush_source, kBrushSourcePatternWithMask);
}

TEST_F(ControlsTest, LiquidInkDrawsColourOnlyWhileTheDrawToMenuIsInstalled)
{
    OktMenuHandle draw_to = install_menu(300, 3);
    // Starts with both bits set, so that losing the depth bit can be seen in the mask, in state
    // 206 and in the recording.
    current_variant.z_drawing_mask = kDrawToColor | kDrawToDepth;
    watch({206});
    change_dab_type(kDabLiquidInkCamelHair);
    EXPECT_FALSE(OktIsMenuItemEnabled(draw_to, 2));
    EXPECT_FALSE(OktIsMenuItemEnabled(draw_to, 3));
    EXPECT_TRUE(OktIsMenuItemEnabled(draw_to, 1));
    EXPECT_EQ(current_variant.z_drawing_mask, kDrawToColor);
    EXPECT_EQ(probe(206).value, 0);
    // The mask that had to be altered is recorded first and the dab type last, the same order as
    // for the source.
    EXPECT_EQ(recorded(), (std::vector<Recorded>{param16(119, kDrawToColor), param16(57, 13)}));

    // Leaving liquid ink makes the depth items available again; the mask itself is not checked for
    // a return of the depth bit.
    change_dab_type(kDabCircular);
    EXPECT_TRUE(OktIsMenuItemEnabled(draw_to, 2));
    EXPECT_TRUE(OktIsMenuItemEnabled(draw_to, 3));
}

// A radius that is not a number makes every build of the dab fail (and the
// dab always stale); with auto-build on, each change tries one.
void make_every_build_fail()
{
    auto_build_brushes() = 1;
    // A NaN compares unequal even to itself, so no comparison of radii can find the dab up to
    // date.
    current_variant.radius = std::nanf("");
}

// Covers the worst path: the new dab fails to build, the change goes back to the old type, and
// that build fails too. The revert must stop there instead of setting off another.
TEST_F(ControlsTest, AFailedBuildRevertsOnceAndRecordsNothing)
{
    // Written straight into the record, so that no earlier change builds or records anything
    // before the one under test.
    current_variant.dab_type = kDabCaptured;
    make_every_build_fail();
    watch({145});
    change_dab_type(kDabStaticBristle); // fails, and so does the revert to the captured dab
    EXPECT_EQ(current_variant.dab_type, kDabCaptured);
    EXPECT_TRUE(recorded().empty());
    // The control must show the old type again, or it would disagree with the variant.
    EXPECT_EQ(probe(145).value, kDabCaptured);
    // The depth and the suppression count must both return to 0 on the failing path. Left raised,
    // either would carry over into later changes.
    EXPECT_EQ(dab_type_change_depth(), 0);
    EXPECT_EQ(recording_state().recording_suppressed, 0);
}

// The counterpart of the test above: here the revert builds, and without a check it could be
// recorded like an ordinary change.
TEST_F(ControlsTest, ASuccessfulRevertIsNotRecordedEither)
{
    // No captured dab is loaded, so building one fails; the round dab the
    // revert goes back to builds.
    auto_build_brushes() = 1;
    current_variant.dab_type = kDabCircular;
    change_dab_type(kDabCaptured);
    EXPECT_EQ(current_variant.dab_type, kDabCircular);
    EXPECT_TRUE(recorded().empty());
    EXPECT_EQ(dab_type_change_depth(), 0);
}

TEST_F(ControlsTest, ValuesOutsideTheirRangesAreRefused)
{
    current_variant.dab_type = kDabFlat;
    // Takes in the values just outside both ends, -1 and the count itself, as types run from 0 to
    // kDabTypeCount - 1.
    for (int32_t bad : {-1, kDabTypeCount, 1000})
        change_dab_type(bad);
    EXPECT_EQ(current_variant.dab_type, kDabFlat);
    change_stroke_type(7);
    change_brush_source(6);
    // The tip has two entry points with different ranges: an item index, for which 6 is too high,
    // and a stored code, for which 0 is no tip.
    set_brush_tip(6);
    set_brush_tip_code(0);
    // These three fields are not set in this test, so the checks rely on the values the fixture
    // starts with.
    EXPECT_EQ(current_variant.stroke_type, kStrokeSingle);
    EXPECT_EQ(current_variant.brush_source, kBrushSourceColor);
    EXPECT_EQ(current_variant.profile, kProfileCusp);
    EXPECT_TRUE(recorded().empty());
}

TEST_F(ControlsTest, TheImageHoseEnablesTheRanksAndDisablesTheColourControls)
{
    OktMenuHandle dab_types = install_menu(209, 23);
    // Stays set through both stroke changes, so state 36 going on for the hose and off again for a
    // single stroke is due to the stroke type alone.
    current_variant.rank2_animator = kExpressionAngle;
    watch({241, 243, 245, 36, 68, 14, 139, 140, 141, 101, 310, 7});
    change_stroke_type(kStrokeImageHose);
    for (int s : {241, 243, 245, 36})
        EXPECT_EQ(probe(s).enabled, 1) << s;
    for (int s : {68, 14, 139, 140, 141, 101, 7})
        EXPECT_EQ(probe(s).enabled, 0) << s;
    EXPECT_EQ(probe(310).value, kStrokeImageHose);
    // Items count from one and dab types from zero, so items 5 and 23 are types 4 and 22, the two
    // ends of the engine group; item 4 lies just before it.
    EXPECT_FALSE(OktIsMenuItemEnabled(dab_types, 5));
    EXPECT_FALSE(OktIsMenuItemEnabled(dab_types, 23));
    EXPECT_TRUE(OktIsMenuItemEnabled(dab_types, 4));
    EXPECT_EQ(recorded(), (std::vector<Recorded>{param16(58, kStrokeImageHose)}));

    // Going back must undo the disabling, not just skip it, for both the controls and the menu.
    change_stroke_type(kStrokeSingle);
    EXPECT_EQ(probe(36).enabled, 0);
    EXPECT_EQ(probe(68).enabled, 1);
    EXPECT_TRUE(OktIsMenuItemEnabled(dab_types, 5));
}

// Each call sets the stroke type outright. Turning multiple bristles off gives a single stroke,
// not the rake chosen by the earlier call, so no memory of the first flag remains.
TEST_F(ControlsTest, TheOlderStrokeFlagsSetTheStrokeTypeWithoutRecording)
{
    watch({310, 7, 285});
    set_new_brush_model(1);
    EXPECT_EQ(current_variant.stroke_type, kStrokeRake);
    EXPECT_EQ(probe(310).value, kStrokeRake);
    EXPECT_EQ(probe(285).enabled, 1);
    EXPECT_EQ(probe(7).enabled, 1);
    set_multiple_bristles(1);
    EXPECT_EQ(current_variant.stroke_type, kStrokeMulti);
    // The rake controls go off again with multiple strokes, so the older calls must refresh
    // enabling as well as the type.
    EXPECT_EQ(probe(285).enabled, 0);
    set_multiple_bristles(0);
    EXPECT_EQ(current_variant.stroke_type, kStrokeSingle);
    EXPECT_EQ(probe(7).enabled, 0);
    EXPECT_TRUE(recorded().empty());
}

TEST_F(ControlsTest, TheTipStoresItsCodeAndShowsTheItemIndex)
{
    watch({76});
    // Takes the item index and stores the matching profile code, while set_brush_tip_code below
    // takes the code. State 76 shows the index either way, so the two must not be mixed up.
    set_brush_tip(2);
    EXPECT_EQ(current_variant.profile, kProfileLinear);
    EXPECT_EQ(probe(76).value, 2);
    set_brush_tip_code(kProfileTrapezoid);
    EXPECT_EQ(current_variant.profile, kProfileTrapezoid);
    EXPECT_EQ(probe(76).value, 5);
    // The tip itself records nothing; the rebuild its change asked for records "build".
    EXPECT_EQ(recorded(), (std::vector<Recorded>{param16(33, 0)}));
}

TEST_F(ControlsTest, TheBrushSourceIsBroadcastAndRecorded)
{
    watch({73});
    change_brush_source(kBrushSourceGradientRepeat);
    EXPECT_EQ(current_variant.brush_source, kBrushSourceGradientRepeat);
    EXPECT_EQ(probe(73).value, kBrushSourceGradientRepeat);
    EXPECT_EQ(recorded(), (std::vector<Recorded>{param16(107, 2)}));
}

} // namespace dab_type_controls_test

namespace dab_type_controls_test {

// Scans one value beyond each end of the range, so a group that let in -1 or kDabTypeCount would
// fail. Groups overlap, as type 7 is in both Bristle and Spray, so a new dab type may need adding
// to several lists.
TEST(DabTypeGroups, HoldExactlyTheirDabTypes)
{
    const std::pair<DabGroup, std::vector<int32_t>> groups[] = {
        {DabGroup::Engine, {4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22}},
        {DabGroup::LiquidInkBristle, {13, 14, 15, 16}},
        {DabGroup::LiquidInk, {13, 14, 15, 16, 17}},
        {DabGroup::WaterColor, {18, 19, 20, 21, 22}},
        {DabGroup::Bristle, {4, 5, 6, 7, 13, 14, 15, 16, 18, 19, 20, 21}},
        {DabGroup::Spray, {7, 8, 9, 10, 11, 17, 22}},
        {DabGroup::Feature, {4, 5, 6, 7, 8, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22}},
        {DabGroup::Knife, {6, 15, 20}},
    };
    for (const auto& [group, members] : groups) {
        std::vector<int32_t> found;
        for (int32_t t = -1; t <= kDabTypeCount; ++t)
            if (dab_type_in_group(group, t))
                found.push_back(t);
        // Matches are collected in rising order, so the expected lists must be written in rising
        // order too.
        EXPECT_EQ(found, members) << int(group);
    }
    // These are the types shared by the WaterColor and Bristle groups; 22 is water colour too, but
    // a spray.
    for (int32_t t = 0; t < kDabTypeCount; ++t)
        EXPECT_EQ(is_watercolor_bristle_dab(t), t >= 18 && t <= 21) << t;
}

} // namespace dab_type_controls_test
