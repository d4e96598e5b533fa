// The colour variability type with its relabelled amount controls, and the
// amounts' set, record and playback operations.
#include "brush/color_variability_params.h"

#include <gtest/gtest.h>

#include "tests/brush/controls_fixture.h"

namespace color_variability_params_test {

using namespace controls_test;

// Each test starts from zeroed amounts, known label texts and probes already bound to the type
// (state 101) and the three amounts (139 to 141), so the probes hear whatever the operation
// broadcasts.
class ColorVariability : public ControlsTest {
  protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        // The amounts are stored apart from current_variant, so the fresh variant made by the base
        // SetUp does not clear them; without this loop a value from an earlier test could carry
        // over.
        for (ColorAmount a : {ColorAmount::Hue, ColorAmount::Saturation, ColorAmount::Value})
            color_variability_value(a) = 0;
        // A label is a colour word, a space and item 21 of list 24, so item 313 gives "Red
        // Variability". The list and item numbers must be the ones the labelling code looks up.
        use_strings({{24, {{21, "Variability"}, {313, "Red"}, {314, "Green"}, {315, "Blue"}}},
                     {13, {{5, "Hue"}}},
                     {2, {{79, "Saturation"}, {80, "Value"}}}});
        watch({101, 139, 140, 141});
    }
    std::vector<std::string> labels() { return {probe(139).label(), probe(140).label(), probe(141).label()}; }
};

TEST_F(ColorVariability, RgbRelabelsTheAmountsAndEnablesThem)
{
    change_color_variability_type(kColorVariabilityRGB);
    EXPECT_EQ(current_variant.color_variability_type, kColorVariabilityRGB);
    EXPECT_EQ(probe(101).value, kColorVariabilityRGB);
    EXPECT_EQ(labels(),
              (std::vector<std::string>{"Red Variability", "Green Variability", "Blue Variability"}));
    for (int s : {139, 140, 141})
        EXPECT_EQ(probe(s).enabled, 1) << s;
    // The change itself records, and only once: a single 16-bit token for parameter 108.
    EXPECT_EQ(recorded(), (std::vector<Recorded>{param16(108, 1)}));

    change_color_variability_type(kColorVariabilityHSV);
    EXPECT_EQ(labels(),
              (std::vector<std::string>{"Hue Variability", "Saturation Variability", "Value Variability"}));
}

TEST_F(ColorVariability, GradientColourSetAndTheHoseDisableTheAmountsAndKeepTheirLabels)
{
    // Starting from RGB puts the red label in place, so the checks below can tell a label that was
    // kept from one that was rewritten.
    change_color_variability_type(kColorVariabilityRGB);
    for (int16_t type : {kColorVariabilityGradient, kColorVariabilityColorSet}) {
        change_color_variability_type(type);
        EXPECT_EQ(current_variant.color_variability_type, type);
        for (int s : {139, 140, 141})
            EXPECT_EQ(probe(s).enabled, 0) << s;
        EXPECT_EQ(labels()[0], "Red Variability");
    }
    // With the default stroke type HSV enables the amounts and writes "Hue Variability", as the
    // test above shows; with the image hose neither happens.
    current_variant.stroke_type = kStrokeImageHose;
    change_color_variability_type(kColorVariabilityHSV);
    EXPECT_EQ(probe(139).enabled, 0);
    EXPECT_EQ(labels()[0], "Red Variability");
}

TEST_F(ColorVariability, AnUnknownTypeIsRefused)
{
    // A known type is stored first, so a refusal shows as no change at all. Both the direct change
    // and the playback entry must refuse.
    current_variant.color_variability_type = kColorVariabilityGradient;
    change_color_variability_type(4);
    change_color_variability_type(-1);
    play_color_variability_type(9);
    EXPECT_EQ(current_variant.color_variability_type, kColorVariabilityGradient);
    EXPECT_TRUE(recorded().empty());
}

TEST_F(ColorVariability, EachActionCallbackRecordsTheSliderValueOfThatMoment)
{
    // Writing the amount directly stands in for moving the slider. In 16.16 fixed point 0x2000 is
    // 8192 / 65536 = 0.125, the jitter expected after the second callback.
    color_variability_value(ColorAmount::Hue) = 0x1000;
    record_hue_variability();
    color_variability_value(ColorAmount::Hue) = 0x2000;
    record_hue_variability();
    EXPECT_FLOAT_EQ(current_variant.h_jitter, 0.125f);
    EXPECT_EQ(probe(139).fixed, 0x2000);
    EXPECT_FALSE(probe(139).last_draw_now);
    EXPECT_EQ(recorded(), (std::vector<Recorded>{param32(35, 0x1000), param32(35, 0x2000)}));
}

TEST_F(ColorVariability, SetStoresBroadcastsAndClampsWithoutRecording)
{
    set_saturation_variability(0x4000);
    EXPECT_FLOAT_EQ(current_variant.s_jitter, 0.25f);
    EXPECT_EQ(probe(140).fixed, 0x4000);
    EXPECT_TRUE(probe(140).last_draw_now);
    set_value_variability(0x30000); // 3.0 is past the slider's 0.5
    EXPECT_EQ(color_variability_value(ColorAmount::Value), kMaxColorVariability);
    EXPECT_FLOAT_EQ(current_variant.v_jitter, 0.5f);
    set_hue_variability(-5);
    EXPECT_EQ(current_variant.h_jitter, 0.0f);
    EXPECT_TRUE(recorded().empty());
}

TEST_F(ColorVariability, PlayingAnAmountRecordsTheClampedValue)
{
    // 0x9000 is 0.5625, above the 0.5 limit, so the variant, the probe and the recorded token must
    // all hold the limit and not the requested amount.
    play_color_variability_amount(ColorAmount::Value, 0x9000);
    EXPECT_FLOAT_EQ(current_variant.v_jitter, 0.5f);
    EXPECT_EQ(probe(141).fixed, kMaxColorVariability);
    EXPECT_EQ(recorded(), (std::vector<Recorded>{param32(34, kMaxColorVariability)}));
}

TEST_F(ColorVariability, PlayingTheTypeChangesItAroundOneRecord)
{
    play_color_variability_type(kColorVariabilityRGB);
    EXPECT_EQ(current_variant.color_variability_type, kColorVariabilityRGB);
    // A plain change records one token, so two changes with one record between them account for
    // these three equal tokens.
    EXPECT_EQ(recorded(), (std::vector<Recorded>(3, param16(108, 1))));
}

} // namespace color_variability_params_test
