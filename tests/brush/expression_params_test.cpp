// Expression sources and their inversions: the stored source codes, the
// direction-amount controls they enable and what they record.
#include "brush/expression_params.h"

#include <gtest/gtest.h>

#include "brush/dab_type_controls.h"
#include "tests/brush/controls_fixture.h"

namespace expression_params_test {

using namespace controls_test;

// Palette indices count from 0 and stored codes from 1, so choosing item 2 records the value 3
// under parameter 19. Control 38 is usable only while the size source is the angle.
TEST_F(ControlsTest, ASizeSourceOfAngleEnablesTheDirectionSizeControl)
{
    watch({38});
    change_expression_palette_radius(2);
    EXPECT_EQ(current_variant.radius_animator, kExpressionAngle);
    EXPECT_EQ(probe(38).enabled, 1);
    EXPECT_FALSE(probe(38).last_draw_now); // marked for redrawing
    EXPECT_EQ(recorded(), (std::vector<Recorded>{param16(19, 3)}));

    // The switch to another source proves that the control is turned off again, not just left as
    // it first came up.
    change_expression_palette_radius(3); // pressure
    EXPECT_EQ(current_variant.radius_animator, kExpressionPressure);
    EXPECT_EQ(probe(38).enabled, 0);
}

// Two conditions decide control 34: the jitter source must be the angle and the dab type must
// allow it. The source is stored and recorded even when the dab type keeps the control off.
TEST_F(ControlsTest, TheJitterDirectionStaysOffForProjectedAndRenderedDabs)
{
    watch({34});
    current_variant.dab_type = kDabRendered;
    change_expression_palette_jitter(2);
    EXPECT_EQ(current_variant.jitter_animator, kExpressionAngle);
    EXPECT_EQ(probe(34).enabled, 0);
    EXPECT_TRUE(probe(34).last_draw_now);

    current_variant.dab_type = kDabAirbrush;
    // Assigning dab_type directly refreshes no control, so the same index is sent again to have
    // the condition evaluated anew. Choosing an unchanged source still records, hence the two
    // equal entries below.
    change_expression_palette_jitter(2);
    EXPECT_EQ(probe(34).enabled, 1);
    EXPECT_EQ(recorded(), (std::vector<Recorded>{param16(20, 3), param16(20, 3)}));
}

// One row ties a palette function to the field it must write, the parameter it records and the
// direction control it governs, so a single test body serves every source in the table.
struct SourceCase {
    const char* name;
    void (*change)(int16_t);
    // A pointer to member lets the test read a different field of current_variant for each row.
    uint8_t BrushVariant::*source;
    int16_t param;
    int direction_state;
};

// clang-format off
const SourceCase kSourceCases[] = {
    {"Angle", change_expression_palette_angle, &BrushVariant::angle_animator, 24, 27},
    {"FeatureSize", change_expression_palette_feature_size, &BrushVariant::feature_size_animator, 82, 31},
    {"Flow", change_expression_palette_flow, &BrushVariant::flow_animator, 83, 32},
    {"Opacity", change_expression_palette_concentration, &BrushVariant::opacity_animator, 22, 35},
    {"Grain", change_expression_palette_penetration, &BrushVariant::grain_animator, 21, 33},
    {"Color", change_expression_palette_color, &BrushVariant::graduation_animator, 23, 29},
    {"Bleed", change_expression_palette_bleed, &BrushVariant::bleed_animator, 48, 28},
    {"Resaturation", change_expression_palette_resaturation, &BrushVariant::resat_animator, 47, 37},
    {"Depth", change_expression_palette_depth, &BrushVariant::depth_animator, 114, 30},
    {"Volume", change_expression_palette_volume, &BrushVariant::volume_animator, 135, 39},
};
// clang-format on

class SourceChange : public ControlsTest, public testing::WithParamInterface<SourceCase> {};

TEST_P(SourceChange, StoresTheCodeEnablesItsDirectionAndRecords)
{
    const SourceCase& c = GetParam();
    watch({c.direction_state});
    c.change(2);
    EXPECT_EQ(current_variant.*c.source, kExpressionAngle);
    EXPECT_EQ(probe(c.direction_state).enabled, 1);
    // Item 8 is stored as code 9. Going from angle to random within one test shows the control
    // following the source both ways.
    c.change(8); // random
    EXPECT_EQ(current_variant.*c.source, kExpressionRandom);
    EXPECT_EQ(probe(c.direction_state).enabled, 0);
    EXPECT_EQ(recorded(), (std::vector<Recorded>{param16(c.param, 3), param16(c.param, 9)}));
}

INSTANTIATE_TEST_SUITE_P(Sources, SourceChange, testing::ValuesIn(kSourceCases),
                         [](const testing::TestParamInfo<SourceCase>& param_info) {
                             // GoogleTest needs these suffixes to be unique and made of letters,
                             // digits or underscores, which limits what a row's name may hold.
                             return std::string(param_info.param.name);
                         });

TEST_F(ControlsTest, AnIndexThatIsNoSourceChangesNothing)
{
    // Starting from a source other than none makes a wrongly stored, cleared or clamped value show
    // up.
    current_variant.flow_animator = kExpressionVelocity;
    change_expression_palette_flow(10);
    change_expression_palette_flow(-1);
    change_rank_1(-5);
    EXPECT_EQ(current_variant.flow_animator, kExpressionVelocity);
    EXPECT_EQ(current_variant.rank1_animator, kExpressionNone);
    EXPECT_TRUE(recorded().empty());
}

// Control 36 needs both conditions at once, so each is taken away in turn while the other holds.
TEST_F(ControlsTest, TheDirectionRankControlNeedsTheHoseAndARankFollowingTheDirection)
{
    watch({36, 243});
    current_variant.stroke_type = kStrokeImageHose;
    change_rank_2(2);
    EXPECT_EQ(current_variant.rank2_animator, kExpressionAngle);
    EXPECT_EQ(probe(36).enabled, 1);
    EXPECT_EQ(probe(243).value, 2);
    EXPECT_EQ(recorded(), (std::vector<Recorded>{param16(53, 3)}));

    // Only the stroke type changes here, so this call must re-evaluate the rank's direction
    // control itself.
    change_stroke_type(kStrokeSingle);
    EXPECT_EQ(probe(36).enabled, 0);

    // With the hose back, the source is the only thing left that can keep the control off.
    current_variant.stroke_type = kStrokeImageHose;
    change_rank_2(0);
    EXPECT_EQ(probe(36).enabled, 0);
}

TEST_F(ControlsTest, InvertTogglesSetTheirBitRecordAndBroadcast)
{
    watch({153, 244});
    change_expression_depth_invert(0, 1);
    EXPECT_EQ(current_variant.behavior_flags, uint32_t(kBehaviorDepthInvert));
    EXPECT_EQ(probe(153).flag, 1);
    // Any non-zero argument counts as on: 5 sets the bit and is recorded as 1.
    change_expression_rank_2_invert(0, 5);
    EXPECT_EQ(current_variant.behavior_flags, uint32_t(kBehaviorDepthInvert | kBehaviorRank2Invert));
    EXPECT_EQ(probe(244).flag, 1);
    // Clearing one bit must leave the other inversion standing.
    change_expression_depth_invert(0, 0);
    EXPECT_EQ(current_variant.behavior_flags, uint32_t(kBehaviorRank2Invert));
    EXPECT_EQ(probe(153).flag, 0);
    EXPECT_EQ(recorded(), (std::vector<Recorded>{param16(115, 1), param16(117, 1), param16(115, 0)}));
}

// The three arrays run in parallel: entry i of each belongs to the same operation. A new operation
// needs its entry at the same position in all three, since the loop takes its length from toggles
// alone.
TEST_F(ControlsTest, EveryInvertOperationOwnsItsOwnBit)
{
    void (*const toggles[])(int16_t, int16_t) = {
        change_expression_size_invert,         change_expression_angle_invert,
        change_expression_feature_size_invert, change_expression_flow_invert,
        change_expression_jitter_invert,       change_expression_opacity_invert,
        change_expression_grain_invert,        change_expression_color_invert,
        change_expression_bleed_invert,        change_expression_resaturation_invert,
        change_expression_depth_invert,        change_expression_rank_1_invert,
        change_expression_rank_2_invert,       change_expression_rank_3_invert,
        change_expression_volume_invert};
    const uint32_t bits[] = {0x8,    0x800,  0x4000,  0x8000,  0x80,    0x100,   0x200,   0x400,
                             0x2000, 0x1000, 0x10000, 0x20000, 0x40000, 0x80000, 0x100000};
    const int16_t params[] = {85, 90, 93, 94, 86, 87, 88, 89, 92, 91, 115, 116, 117, 118, 136};
    for (size_t i = 0; i < std::size(toggles); ++i) {
        // Starting from zero lets the comparison cover the whole word, so a toggle that also
        // touched another's bit would fail.
        current_variant.behavior_flags = 0;
        // Records pile up across calls, so the list is emptied to leave just this toggle's entry.
        sink_.got.clear();
        toggles[i](0, 1);
        EXPECT_EQ(current_variant.behavior_flags, bits[i]) << i;
        EXPECT_EQ(recorded(), (std::vector<Recorded>{param16(params[i], 1)})) << i;
    }
}

// Playback takes the stored code, not the palette index: 3 goes into the field as it is and the
// palette shows item 2. Nothing is recorded during playback, neither for sources nor for
// inversions.
TEST_F(ControlsTest, PlayingASourceStoresTheCodeAndShowsTheItemIndex)
{
    watch({166, 38});
    play_expression_source(ExpressionProperty::Size, 3);
    EXPECT_EQ(current_variant.radius_animator, 3);
    EXPECT_EQ(probe(166).value, 2);
    EXPECT_EQ(probe(38).enabled, -1); // the direction control is left alone
    // Code 11 would be item 10, which the palette functions refuse as well, so the earlier source
    // stays.
    play_expression_source(ExpressionProperty::Size, 11);
    EXPECT_EQ(current_variant.radius_animator, 3);
    play_expression_invert(ExpressionProperty::Volume, 1);
    EXPECT_EQ(current_variant.behavior_flags, uint32_t(kBehaviorVolumeInvert));
    EXPECT_TRUE(recorded().empty());
}

} // namespace expression_params_test
