// Impasto, liquid-ink, resaturation taper, wind direction and clone-colour
// options.
#include "brush/media_options.h"

#include <cmath>
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

#include "shell/toolbox.h"
#include "tests/brush/controls_fixture.h"

namespace media_options_test {

using namespace controls_test;

// One row per draw-to change: the mask before, the pop-up choice, and the mask expected after. The
// low two bits hold the choice plus one, so 0 gives 0x1 (colour), 1 gives 0x2 (depth) and 2 gives
// 0x3 (both). The invert bit 0x4 and the subtract bit 0x8 must survive: 0x5 with choice 1 becomes
// 0x6, and 0xA with choice 2 becomes 0xB.
struct DrawToCase {
    const char* name;
    int16_t mask;
    int16_t choice;
    int16_t expected;
};

// clang-format off
const DrawToCase kDrawToCases[] = {
    {"InvertedColourToDepth", 0x5, 1, 0x6},
    {"DepthToColour", 0x2, 0, 0x1},
    {"SubtractedDepthToBoth", 0xA, 2, 0xB},
    {"BothToDepth", 0x3, 1, 0x2},
};
// clang-format on

class ImpastoDrawTo : public ControlsTest, public testing::WithParamInterface<DrawToCase> {};

TEST_P(ImpastoDrawTo, SetsTheDrawBitsAndRecordsTheWholeMask)
{
    const DrawToCase& c = GetParam();
    watch({152, 210});
    current_variant.z_drawing_mask = c.mask;
    change_impasto_draw_to(c.choice);
    EXPECT_EQ(current_variant.z_drawing_mask, c.expected);
    // Controls 152 and 210 follow the depth bit, so they are on for "depth" and "both" and off for
    // "colour".
    const bool depth = (c.expected & kDrawToDepth) != 0;
    EXPECT_EQ(probe(152).enabled, depth ? 1 : 0);
    EXPECT_EQ(probe(210).enabled, depth ? 1 : 0);
    // The recorded value is the resulting mask with its flag bits, not the pop-up choice, so
    // playback can restore the whole word at once.
    EXPECT_EQ(recorded(), (std::vector<Recorded>{param16(119, c.expected)}));
}

INSTANTIATE_TEST_SUITE_P(Choices, ImpastoDrawTo, testing::ValuesIn(kDrawToCases),
                         [](const testing::TestParamInfo<DrawToCase>& param_info) {
                             // GoogleTest needs these names to be unique and made of letters,
                             // digits or underscores, which limits what a new row may use as its
                             // name.
                             return std::string(param_info.param.name);
                         });

// 3 and -1 lie just outside the valid choices 0 to 2. Both must leave the mask alone and add no
// record.
TEST_F(ControlsTest, AnUnknownDrawToChoiceChangesNothing)
{
    current_variant.z_drawing_mask = 0x5;
    change_impasto_draw_to(3);
    change_impasto_draw_to(-1);
    EXPECT_EQ(current_variant.z_drawing_mask, 0x5);
    EXPECT_TRUE(recorded().empty());
}

// Playback takes a complete mask rather than a choice, so 0xD is replaced by 0x3 and its old flag
// bits go too. Reading the choice back ignores the flags: 0xD has low bits 0x1, which is choice 0.
TEST_F(ControlsTest, PlayingDrawToStoresTheWholeWordAndShowsItsChoice)
{
    watch({206});
    current_variant.z_drawing_mask = 0xD;
    play_impasto_draw_to(3);
    EXPECT_EQ(current_variant.z_drawing_mask, 0x3);
    EXPECT_EQ(probe(206).value, 2);
    EXPECT_EQ(impasto_draw_to_choice(0x2), 1);
    EXPECT_EQ(impasto_draw_to_choice(0xD), 0);
    EXPECT_TRUE(recorded().empty());
}

// Index 2 is stored and recorded as 3, and playing back the weaving method shows index 4. Index 5
// is past the end, so it neither changes the method nor adds a second record.
TEST_F(ControlsTest, TheDepthMethodIsStoredOneAboveThePopUpIndex)
{
    watch({205});
    change_impasto_depth_method(2);
    EXPECT_EQ(current_variant.z_drawing_type, kDepthPenGrain);
    change_impasto_depth_method(5);
    EXPECT_EQ(current_variant.z_drawing_type, kDepthPenGrain);
    EXPECT_EQ(recorded(), (std::vector<Recorded>{param16(120, 3)}));
    play_impasto_depth_method(kDepthPenWeaving);
    EXPECT_EQ(current_variant.z_drawing_type, kDepthPenWeaving);
    EXPECT_EQ(probe(205).value, 4);
}

// Each flag changes its own bit and leaves the draw-to bits and the other flag as they were. The
// change functions record under 121 and 122, while the set function updates the bit and the
// control without recording, which is why the final list has three entries and not four.
TEST_F(ControlsTest, TheImpastoFlagsSetTheirBits)
{
    watch({207, 208});
    current_variant.z_drawing_mask = kDrawToColor;
    change_impasto_invert(0, 1);
    change_impasto_negative_depth(0, 1);
    EXPECT_EQ(current_variant.z_drawing_mask, kDrawToColor | kDrawToInvert | kDrawToSubtract);
    EXPECT_EQ(probe(207).flag, 1);
    change_impasto_invert(0, 0);
    EXPECT_EQ(current_variant.z_drawing_mask, kDrawToColor | kDrawToSubtract);
    EXPECT_EQ(probe(207).flag, 0);
    set_impasto_negative_depth(0);
    EXPECT_EQ(current_variant.z_drawing_mask, kDrawToColor);
    EXPECT_EQ(probe(208).flag, 0);
    EXPECT_EQ(recorded(), (std::vector<Recorded>{param16(121, 1), param16(122, 1), param16(121, 0)}));
}

TEST_F(ControlsTest, LiquidInkIndexSixIsResistAndRecordsSix)
{
    watch({50});
    change_liquid_ink_type(6);
    EXPECT_EQ(current_variant.liquid_ink_type, kInkResist);
    EXPECT_EQ(probe(50).value, 6);
    // Both out-of-range indexes must keep the earlier choice, and the single record expected below
    // shows they are not recorded either.
    change_liquid_ink_type(9);
    change_liquid_ink_type(-1);
    EXPECT_EQ(current_variant.liquid_ink_type, kInkResist);
    EXPECT_EQ(recorded(), (std::vector<Recorded>{param16(133, 6)}));
}

// The slider holds a 16.16 fixed-point natural logarithm of the taper distance: 0x20000 is 2.0,
// giving e^2 = 7.389, and 0x18000 is 1.5, giving about 4.48. Switching off clears the tapering
// flag but keeps the stored distance of 3.5.
TEST_F(ControlsTest, TheDryoutSliderTurnsTaperingOnAndOff)
{
    watch({42});
    current_variant.resat_taper_dist = 3.5f;
    current_variant.tapering_resat = 1;
    set_resat_taper(kResatTaperOff);
    EXPECT_EQ(current_variant.tapering_resat, 0);
    EXPECT_EQ(current_variant.resat_taper_dist, 3.5f);
    EXPECT_EQ(probe(42).fixed, kResatTaperOff);

    set_resat_taper(0x20000);
    EXPECT_EQ(current_variant.tapering_resat, 1);
    EXPECT_NEAR(current_variant.resat_taper_dist, 7.389056f, 1e-4);

    // 0xC0000 is 12.0 in fixed point. It is not clamped to the maximum but turns tapering off, and
    // the slider's own value is reset to match.
    set_resat_taper(0xC0000); // past the slider's 10.0
    EXPECT_EQ(resat_taper_value(), kResatTaperOff);
    EXPECT_EQ(current_variant.tapering_resat, 0);
    EXPECT_TRUE(recorded().empty());

    // The slider action reads the shared value, so it has to be set first. The drag and the
    // separate record call together leave one entry, holding the fixed-point logarithm rather than
    // the distance.
    resat_taper_value() = 0x18000;
    resat_taper_slider_action();
    EXPECT_NEAR(current_variant.resat_taper_dist, std::exp(1.5f), 1e-4);
    EXPECT_FALSE(probe(42).last_draw_now);
    record_resat_taper();
    EXPECT_EQ(recorded(), (std::vector<Recorded>{param32(44, 0x18000)}));
}

TEST_F(ControlsTest, TheTaperRefreshReadsTheDistanceOrOff)
{
    current_variant.tapering_resat = 1;
    current_variant.resat_taper_dist = float(std::exp(3.0));
    EXPECT_NEAR(refresh_resat_taper(), 3 << 16, 2);
    // The refresh above has already stored its result in the shared value, so the two sides agree
    // whichever argument is evaluated first.
    EXPECT_EQ(resat_taper_value(), refresh_resat_taper());

    current_variant.tapering_resat = 0;
    EXPECT_EQ(refresh_resat_taper(), kResatTaperOff);

    // A flag other than 0 or 1 counts as off, and the refresh also writes it back as 0.
    current_variant.tapering_resat = 7;
    EXPECT_EQ(refresh_resat_taper(), kResatTaperOff);
    EXPECT_EQ(current_variant.tapering_resat, 0);

    // Distances with no usable logarithm give no tapering, not garbage.
    current_variant.tapering_resat = 1;
    // A logarithm of zero is minus infinity, and one of a negative number or NaN is NaN. None of
    // these can be converted to a fixed-point integer with a defined result.
    for (float bad : {0.0f, -2.0f, std::numeric_limits<float>::quiet_NaN()}) {
        current_variant.resat_taper_dist = bad;
        EXPECT_EQ(refresh_resat_taper(), kResatTaperOff) << bad;
    }
    current_variant.resat_taper_dist = 0.5f; // ln below 0
    EXPECT_EQ(refresh_resat_taper(), 0);
}

// Radians become whole degrees held to 0 through 359. Values beyond the range are clamped, not
// wrapped, so a full turn gives 359 and -0.5 gives 0. Infinity gives 0 rather than 359, so
// non-finite input is handled apart from the clamp.
TEST(WindDirection, DegreesStayWithinOneTurn)
{
    EXPECT_EQ(wind_direction_degrees(0.0f), 0);
    EXPECT_EQ(wind_direction_degrees(3.14159265f), 180);
    EXPECT_EQ(wind_direction_degrees(1.5707964f), 90);
    EXPECT_EQ(wind_direction_degrees(6.2831855f), 359);
    EXPECT_EQ(wind_direction_degrees(-0.5f), 0);
    EXPECT_EQ(wind_direction_degrees(1.0e9f), 359);
    EXPECT_EQ(wind_direction_degrees(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(wind_direction_degrees(std::numeric_limits<float>::infinity()), 0);
}

// Builds a length-prefixed string: one count byte, then the characters with no terminating zero.
// The count limits the text to 255 bytes, and an empty text becomes a single zero byte.
std::vector<uint8_t> counted(const char* text)
{
    std::vector<uint8_t> out{uint8_t(std::strlen(text))};
    out.insert(out.end(), text, text + std::strlen(text));
    return out;
}

struct TextCase {
    const char* format;
    std::string shown; // for 42 degrees
};

// clang-format off
const TextCase kTextCases[] = {
    {"Wind %d\xA1", "Wind 42\xA1"},
    {"%3d deg", " 42 deg"},
    {"100%% at %-4i|", "100% at 42  |"},
    {"%s", "42"},          // a string conversion would read past the argument
    {"%d and %d", "42"},   // two conversions
    {"%n", "42"},
    {"%*d", "42"},
    {"%ld", "42"},
    {"%99d|", std::string(97, ' ') + "42|"},
    {"%100d", "42"}, // a width of billions would take printf seconds to count
    {"%.123d", "42"},
    {"no conversion", "42"},
    {"%", "42"},
    {"", "42"},
};
// clang-format on

TEST(WindDirection, TheLocalizedFormatIsUsedOnlyWhenItReadsExactlyOneWholeNumber)
{
    // The temporary vector lives until the end of the full expression, so the pointer from data()
    // stays valid throughout the call.
    for (const TextCase& c : kTextCases)
        EXPECT_EQ(wind_direction_text(42, counted(c.format).data()), c.shown) << c.format;
    EXPECT_EQ(wind_direction_text(7, nullptr), "7");
}

// An argument of 1 leaves the redraw for later, while the next test passes 0 and expects an
// immediate draw.
TEST_F(ControlsTest, TheIndicatorTextFollowsTheDirection)
{
    use_strings({{400, {{106, "Wind: %d"}}}});
    watch({351});
    current_variant.diffuse_direction = 1.5707964f;
    update_wind_direction_text(1);
    EXPECT_EQ(probe(351).shown_text, "Wind: 90");
    EXPECT_FALSE(probe(351).last_draw_now);
}

// The format holds a valid %d, but the extra %s disqualifies the whole text, so even its plain
// words are dropped.
TEST_F(ControlsTest, ALocalizedTextThatIsNoSafeFormatShowsTheBareDegrees)
{
    use_strings({{400, {{106, "%s at %d"}}}});
    watch({351});
    current_variant.diffuse_direction = 3.14159265f;
    update_wind_direction_text(0);
    EXPECT_EQ(probe(351).shown_text, "180");
    EXPECT_TRUE(probe(351).last_draw_now);
}

// A wind indicator picture of 21 x 21 pixels, its corners masked out.
struct IndicatorBench {
    // A high byte of 0xFF marks a masked-out pixel, here the one at (0, 0). The rectangle is top,
    // left, bottom, right, with the last two exclusive. The picture points into this object's own
    // vector, so the bench must outlive it and should not be copied.
    IndicatorBench()
    {
        pixels.assign(21 * 21, 0x00123456);
        pixels[0] = 0xFF123456;
        picture = {pixels.data(), 21, 21, 21, OktRect{100, 200, 121, 221}};
    }
    uint32_t at(int x, int y) const { return pixels[size_t(y * 21 + x)]; }
    std::vector<uint32_t> pixels;
    WindIndicatorPicture picture;
};

TEST_F(ControlsTest, TheIndicatorDrawsTheArrowAlongTheWindAndKeepsTheMask)
{
    IndicatorBench bench;
    current_variant.diffuse_direction = 0.0f; // pointing right
    ASSERT_TRUE(wind_indicator_draw(bench.picture));
    // Painting replaces the low three bytes and leaves the mask byte in place.
    EXPECT_EQ(bench.at(0, 0), 0xFF000000u | kWindIndicatorGrey);
    EXPECT_EQ(bench.at(1, 1), kWindIndicatorGrey);
    EXPECT_EQ(bench.at(10, 10), kWindIndicatorArrow); // the centre mark
    EXPECT_EQ(bench.at(16, 10), kWindIndicatorArrow); // near the tip
    EXPECT_EQ(bench.at(10, 2), kWindIndicatorGrey);   // above the shaft
    EXPECT_EQ(bench.at(4, 10), kWindIndicatorArrow);  // the shaft's tail
    EXPECT_EQ(bench.at(2, 10), kWindIndicatorGrey);   // behind it

    current_variant.diffuse_direction = 1.5707964f; // pointing up
    ASSERT_TRUE(wind_indicator_draw(bench.picture));
    EXPECT_EQ(bench.at(10, 4), kWindIndicatorArrow);
    // The earlier arrow passed through this pixel, so grey here shows that each draw repaints the
    // background first.
    EXPECT_EQ(bench.at(16, 10), kWindIndicatorGrey);

    EXPECT_FALSE(wind_indicator_draw(WindIndicatorPicture{}));
}

// Plays a drag: the positions the mouse reports while the button is down.
class ScriptedPointer : public WindPointer {
  public:
    explicit ScriptedPointer(std::vector<OktPoint> path) : path_(std::move(path)) {}
    // Asking whether the button is down does not advance the script, but reading the mouse does.
    // Each read must follow a true answer, since reading past the end of the path is undefined.
    bool StillDown() override { return next_ < path_.size(); }
    OktPoint Mouse() override { return path_[next_++]; }

  private:
    std::vector<OktPoint> path_;
    size_t next_ = 0;
};

// Points are given vertical first. {100, 210} is ten pixels above the centre and {110, 200} ten to
// its left, so the drag ends at pi. Intermediate positions redraw the indicator, but a single
// record is made, on release.
TEST_F(ControlsTest, DraggingTheIndicatorSetsTheWindAndRecordsItOnRelease)
{
    IndicatorBench bench;
    watch({350});
    current_variant.diffuse_direction = 1.0f;
    // The centre is (210, 110); straight up, then straight left.
    ScriptedPointer pointer({{100, 210}, {110, 200}});
    ASSERT_TRUE(wind_indicator_click(bench.picture, OktPoint{105, 210}, pointer));
    EXPECT_FLOAT_EQ(current_variant.diffuse_direction, 3.1415927f);
    EXPECT_GE(probe(350).redraws, 2);
    const std::vector<Recorded> r = recorded();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].token, 320);
    float stored = 0;
    // The record's 32-bit value carries the bit pattern of the float, so it is copied back byte
    // for byte instead of being converted.
    std::memcpy(&stored, &r[0].value, sizeof stored);
    EXPECT_FLOAT_EQ(stored, 3.1415927f);
}

TEST_F(ControlsTest, ClicksNearTheCentreOrOffThePictureChangeNothing)
{
    IndicatorBench bench;
    current_variant.diffuse_direction = 1.0f;
    // These points are within two pixels of the centre, too close to give a direction, yet the
    // click still counts as handled.
    ScriptedPointer near_centre({{111, 211}, {108, 210}});
    ASSERT_TRUE(wind_indicator_click(bench.picture, OktPoint{110, 210}, near_centre));
    EXPECT_EQ(current_variant.diffuse_direction, 1.0f);
    EXPECT_EQ(recorded().size(), 1u); // the release still records

    // Dropping the release record from the first click lets the final check cover the refused
    // clicks alone.
    sink_.got.clear();
    ScriptedPointer unused({{100, 200}});
    EXPECT_FALSE(wind_indicator_click(bench.picture, OktPoint{130, 210}, unused)); // outside the rect
    EXPECT_FALSE(wind_indicator_click(bench.picture, OktPoint{100, 200}, unused)); // masked-out pixel
    EXPECT_EQ(current_variant.diffuse_direction, 1.0f);
    EXPECT_TRUE(recorded().empty());
}

// The current tool is global state, so the fixture saves it and puts it back before the base
// teardown, keeping one test's choice from reaching the next.
class CloneColor : public ControlsTest {
  protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        saved_tool_ = current_tool;
        watch({330, 126, 4, 395, 89});
    }
    void TearDown() override
    {
        current_tool = saved_tool_;
        ControlsTest::TearDown();
    }
    int16_t saved_tool_ = 0;
};

// With tool 1 active, turning clone colour on disables controls 126 and 4, sets the flag on 395
// and enables 89; the second toggle undoes this. Each toggle records its new state, 1 and then 0.
TEST_F(CloneColor, TheCloneToolReplacesTheColourControls)
{
    current_tool = 1;
    toggle_use_clone_color();
    EXPECT_EQ(current_variant.clone_sample, 1);
    EXPECT_EQ(probe(330).value, 1);
    EXPECT_EQ(probe(126).enabled, 0);
    EXPECT_EQ(probe(4).enabled, 0);
    EXPECT_EQ(probe(395).flag, 1);
    EXPECT_EQ(probe(89).enabled, 1); // clone controls

    toggle_use_clone_color();
    EXPECT_EQ(current_variant.clone_sample, 0);
    EXPECT_EQ(probe(126).enabled, 1);
    EXPECT_EQ(probe(395).flag, 0);
    EXPECT_EQ(probe(89).enabled, 0);
    EXPECT_EQ(recorded(), (std::vector<Recorded>{param16(18, 1), param16(18, 0)}));
}

// With another tool the setting is still stored and shown on 330, but the colour controls stay
// enabled. The nonzero argument 3 is stored as 1.
TEST_F(CloneColor, OtherToolsKeepTheColourControlsAndPlaybackDoesNotRecord)
{
    current_tool = 0;
    set_use_clone_color(3);
    EXPECT_EQ(current_variant.clone_sample, 1);
    EXPECT_EQ(probe(330).value, 1);
    EXPECT_EQ(probe(126).enabled, 1);
    EXPECT_EQ(probe(395).flag, 0);
    EXPECT_TRUE(recorded().empty());
}

} // namespace media_options_test
