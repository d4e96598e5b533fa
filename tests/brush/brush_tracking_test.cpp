// Brush tracking: the defaults, the stored 'BTST' record and what happens to
// a damaged one, the fit of a scribble, and the preferences page driven by
// posted clicks and keys on a headless screen.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "brush/brush_tracking.h"
#include "platform/okt_dialog_mgr.h"
#include "shell/preferences_dialog.h"
#include "tests/brush/brush_prefs_fixture.h"
#include "tests/brush/tablet_fixture.h"
#include "tests/platform/window_test_support.h"

namespace brush_tracking_test {
namespace {

using brush_prefs::BrushPrefsScreen;
using window_test::Script;

// One in 16.16 fixed point, the format of all four tracking values and of the scribble's positions
// and pressures.
constexpr int32_t kOne = 0x10000;

// 36.0, 0.34375, 1.0 and 2.0, in the order velocity scale, velocity power, pressure scale,
// pressure power. kChosen differs in all four, so a test can tell which record it got.
const BrushTracking kDefaults{0x240000, 0x5800, 0x10000, 0x20000};
// 50.0, -1.5, 0.5, 3.0
const BrushTracking kChosen{50 * kOne, -3 * kOne / 2, kOne / 2, 3 * kOne};
// Four 32-bit words, high byte first. The second is the negative one: -1.5 is 0xFFFE8000.
const std::vector<uint8_t> kChosenBytes = {0x00, 0x32, 0x00, 0x00, 0xFF, 0xFE, 0x80, 0x00,
                                           0x00, 0x00, 0x80, 0x00, 0x00, 0x03, 0x00, 0x00};

std::vector<uint8_t> stored_form(const BrushTracking& t)
{
    uint8_t bytes[kBrushTrackingBytes];
    encode_brush_tracking(t, bytes);
    return std::vector<uint8_t>(bytes, bytes + sizeof bytes);
}

// Starts from zeros, which match neither kDefaults nor kChosen, so a getter that wrote nothing
// would fail the comparisons.
BrushTracking current()
{
    BrushTracking t{0, 0, 0, 0};
    get_brush_tracking(&t);
    return t;
}

class TrackingSettings : public BrushPrefsScreen {
  protected:
    void SetUp() override
    {
        // The base must run first because it sets up the preferences that the load reads. Loading
        // then brings the global record back to the defaults, whatever an earlier test left in it.
        BrushPrefsScreen::SetUp();
        load_brush_tracking(); // an empty preferences file: the defaults
    }
};

TEST_F(TrackingSettings, StartWithoutAResourceGivesTheDefaults)
{
    // Makes the current values differ from the defaults first, so that the defaults seen at the
    // end can only come from the load. Setting also stores the record, which is why it is removed
    // next.
    set_brush_tracking(&kChosen);
    Remove(kBrushTrackingType, kBrushTrackingId);
    load_brush_tracking();
    EXPECT_EQ(current(), kDefaults);
}

TEST_F(TrackingSettings, SavedValuesAreTheDocumentedSixteenBytesAndLoadBack)
{
    EXPECT_EQ(stored_form(kChosen), kChosenBytes);
    set_brush_tracking(&kChosen);
    EXPECT_EQ(current(), kChosen);
    const auto stored = StoredOf(kBrushTrackingType);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].id, kBrushTrackingId);
    EXPECT_EQ(stored[0].bytes, kChosenBytes);

    Add(kBrushTrackingType, 1, stored_form(kDefaults)); // another id is not read
    // The file number is global and is put back before the second load. Getting kChosen again then
    // shows that loading without a file changed only the values in memory and left the stored
    // record alone.
    const int16_t prefs = prefs_file_refnum;
    prefs_file_refnum = -1; // no preferences file: the defaults
    load_brush_tracking();
    EXPECT_EQ(current(), kDefaults);
    prefs_file_refnum = prefs;
    load_brush_tracking();
    EXPECT_EQ(current(), kChosen);
}

TEST_F(TrackingSettings, SavingReplacesTheStoredRecord)
{
    // A record with the same type and id exists before the save. Finding exactly one afterwards,
    // with the new bytes, shows that saving does not add a second one beside it.
    Add(kBrushTrackingType, kBrushTrackingId, stored_form(kDefaults));
    set_brush_tracking(&kChosen);
    const auto stored = StoredOf(kBrushTrackingType);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].bytes, kChosenBytes);
}

struct DamagedCase {
    const char* name;
    std::vector<uint8_t> bytes;
};

// Gives the valid record with one of its four words replaced, high byte first. Index 2, for
// example, overwrites bytes 8 to 11, the pressure scale. The other words stay valid, so a refusal
// can only be due to the one changed.
std::vector<uint8_t> with_word(int index, uint32_t word)
{
    std::vector<uint8_t> bytes = kChosenBytes;
    for (int i = 0; i < 4; ++i)
        bytes[size_t(index * 4 + i)] = uint8_t(word >> (24 - 8 * i));
    return bytes;
}

// The lengths miss 16 by one on either side, apart from the empty record. Most values sit one unit
// outside a limit: 6552 is just below the lowest velocity scale, 6553. The last, 0xFFDC0000, is
// -36.0 and catches a word read as unsigned or checked against the upper end only.
const DamagedCase kDamagedCases[] = {
    {"Empty", {}},
    {"FifteenBytes", std::vector<uint8_t>(kChosenBytes.begin(), kChosenBytes.end() - 1)},
    {"SeventeenBytes",
     [] {
         std::vector<uint8_t> b = kChosenBytes;
         b.push_back(0);
         return b;
     }()},
    {"VelocityScaleBelowOneTenth", with_word(0, 6552)},
    {"VelocityScaleAboveOneHundred", with_word(0, 100 * kOne + 1)},
    {"VelocityPowerAboveFour", with_word(1, 4 * kOne + 1)},
    {"PressureScaleZero", with_word(2, 0)},
    {"PressureScaleAboveOne", with_word(2, kOne + 1)},
    {"PressurePowerBelowMinusFour", with_word(3, uint32_t(-4 * kOne - 1))},
    {"NegativeVelocityScale", with_word(0, 0xFFDC0000)},
};

class DamagedRecords : public TrackingSettings, public testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedRecords, AreIgnoredForTheDefaults)
{
    // Filled with valid values beforehand to check that a failed decode leaves the caller's record
    // untouched, with no half-read fields.
    BrushTracking decoded = kChosen;
    EXPECT_FALSE(decode_brush_tracking(GetParam().bytes, &decoded));
    EXPECT_EQ(decoded, kChosen);

    // Current values other than the defaults are needed here, or a load that did nothing would
    // pass as well. The good record this stores is then removed, so the damaged one is the only
    // one to be found.
    set_brush_tracking(&kChosen);
    Remove(kBrushTrackingType, kBrushTrackingId);
    Add(kBrushTrackingType, kBrushTrackingId, GetParam().bytes);
    load_brush_tracking();
    EXPECT_EQ(current(), kDefaults);
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedRecords, testing::ValuesIn(kDamagedCases),
                         [](const testing::TestParamInfo<DamagedCase>& case_info) {
                             return std::string(case_info.param.name);
                         });

TEST(TrackingRecord, TheSlidersEndsAreTaken)
{
    // The lower scale ends are 0.1 and 0.01 cut down to whole units: 6553.6 becomes 6553 and
    // 655.36 becomes 655. The limits themselves are valid, so a slider pushed to its end can be
    // stored and loaded again.
    const BrushTracking lowest{6553, -4 * kOne, 655, -4 * kOne};
    const BrushTracking highest{100 * kOne, 4 * kOne, kOne, 4 * kOne};
    for (const BrushTracking& t : {lowest, highest}) {
        BrushTracking decoded;
        ASSERT_TRUE(decode_brush_tracking(stored_form(t), &decoded));
        EXPECT_EQ(decoded, t);
    }
}

// ---- The fit

// A sample at (x, y) pixels with a 16.16 pressure at packet time t.
ScribbleSample at(int32_t x, int32_t y, int32_t pressure, int32_t t)
{
    return ScribbleSample{x * kOne, y * kOne, pressure, t};
}

// The page's values after a scribble of these samples.
BrushTracking fit_brush_tracking(std::span<const ScribbleSample> samples, const BrushTracking& current)
{
    // A new measure for each call, so no samples carry over. Samples go in one at a time and in
    // order, because each speed is taken from the sample before; the overload that takes a measure
    // then does the fit.
    ScribbleMeasure measure;
    for (const ScribbleSample& s : samples)
        (void)scribble_add_sample(measure, s, nullptr);
    return fit_brush_tracking(measure, current);
}

TEST(ScribbleFit, SpeedsAveragingAQuarterOfTheirMaximumGivePowerOneHalf)
{
    // Speeds 4, 0, 0, 0 pixels per time unit: the mean is 1, a quarter of 4.
    const ScribbleSample samples[] = {at(0, 0, kOne, 0), at(4, 0, kOne, 1), at(4, 0, kOne, 2),
                                      at(4, 0, kOne, 3), at(4, 0, kOne, 4)};
    // Five samples give four speeds, as the first has nothing before it. The fitted scale is the
    // maximum, and the power is the exponent that turns the mean's share of it into one half: 0.25
    // to the power 0.5 is 0.5.
    const BrushTracking fitted = fit_brush_tracking(samples, kDefaults);
    EXPECT_EQ(fitted.velocity_scale, 4 * kOne);
    EXPECT_EQ(fitted.velocity_power, 0x8000); // ln 0.5 / ln 0.25
    // Full pressure only: the mean equals the maximum.
    EXPECT_EQ(fitted.pressure_scale, kDefaults.pressure_scale);
    // A mean equal to the maximum has the ratio 1, whose logarithm is 0, so no power would bring
    // it to one half. The whole pair then keeps its current values, the scale included.
    EXPECT_EQ(fitted.pressure_power, kDefaults.pressure_power);
}

TEST(ScribbleFit, AMaximumSpeedAboveOneHundredStopsAtTheSlidersEnd)
{
    // Speeds 200 and 0: mean one half of the maximum, power 1.0.
    const ScribbleSample samples[] = {at(0, 0, kOne, 10), at(120, 160, kOne, 11), at(120, 160, kOne, 12)};
    // The distance is the root of 120² + 160², which is 200, in one time unit. The ratio is taken
    // against the measured 200 and not the limited 100: 100 / 200 gives power 1.0, whereas 100 /
    // 100 would give none.
    const BrushTracking fitted = fit_brush_tracking(samples, kDefaults);
    EXPECT_EQ(fitted.velocity_scale, 100 * kOne);
    EXPECT_EQ(fitted.velocity_power, kOne);
}

TEST(ScribbleFit, PressureFitsLikeSpeed)
{
    // Pressures 0.8 and 0 after the first sample: the mean is half of 0.8.
    const ScribbleSample samples[] = {at(0, 0, kOne, 0), at(1, 0, 52429, 1), at(2, 0, 0, 2)};
    // The first sample's full pressure is not counted; otherwise the maximum would be 1.0 instead
    // of 0.8. The pen moves one pixel per time unit throughout, so the speed ratio is 1.
    const BrushTracking fitted = fit_brush_tracking(samples, kDefaults);
    EXPECT_EQ(fitted.pressure_scale, 52429);
    EXPECT_EQ(fitted.pressure_power, kOne);
    // The speed was steady: the velocity pair stays.
    EXPECT_EQ(fitted.velocity_scale, kDefaults.velocity_scale);
    EXPECT_EQ(fitted.velocity_power, kDefaults.velocity_power);
}

TEST(ScribbleFit, AMeanNearItsMaximumStopsAtTheLargestPower)
{
    // Speeds 100 and 99: ln 0.5 / ln 0.995 is far above 4.
    const ScribbleSample samples[] = {at(0, 0, kOne, 0), at(100, 0, kOne, 1), at(199, 0, kOne, 2)};
    // The mean is 99.5, and the quotient comes to about 138, which is cut to the top of the
    // slider's range.
    EXPECT_EQ(fit_brush_tracking(samples, kDefaults).velocity_power, 4 * kOne);
}

TEST(ScribbleFit, SamplesThatMeasureNothingChangeNothing)
{
    // A speed divides by the time passed, so equal or falling times can give none. These cases
    // must come through without a division by zero or a negative speed.
    const std::vector<std::vector<ScribbleSample>> cases = {
        {},
        {at(0, 0, kOne / 2, 5)},                                               // one sample only
        {at(0, 0, kOne / 2, 5), at(40, 0, kOne / 4, 5)},                       // no time passed
        {at(0, 0, kOne / 2, 5), at(40, 0, kOne / 4, 4)},                       // time ran backwards
        {at(0, 0, kOne / 2, 5), at(0, 0, kOne / 4, 6), at(0, 0, kOne / 4, 7)}, // no speed, even pressure
    };
    for (const auto& samples : cases) {
        // Fitted against kChosen and not kDefaults, so that falling back to the defaults would not
        // pass for leaving the values alone.
        const BrushTracking fitted = fit_brush_tracking(samples, kChosen);
        EXPECT_EQ(fitted.velocity_scale, kChosen.velocity_scale) << samples.size();
        EXPECT_EQ(fitted.velocity_power, kChosen.velocity_power) << samples.size();
    }
    // The last case counts two samples of equal pressure: the pressure pair stays too.
    EXPECT_EQ(fit_brush_tracking(cases.back(), kChosen), kChosen);
}

TEST(ScribbleFit, TheDotsHueFollowsTheSpeed)
{
    // The values fit speed x 256 / 75 with the fraction dropped and only the low eight bits kept:
    // 37.5 gives 128, just under 75 gives 255, and 75 gives 256, which wraps to 0.
    EXPECT_EQ(scribble_dot_hue(0), 0);
    EXPECT_EQ(scribble_dot_hue(75 * kOne / 2), 128); // half of 75 px per unit: half the circle
    EXPECT_EQ(scribble_dot_hue(75 * kOne - 1), 255);
    EXPECT_EQ(scribble_dot_hue(75 * kOne), 0); // a full turn starts again at 0
}

// ---- The page

using TrackingPage = TrackingSettings;

TEST_F(TrackingPage, CancelLeavesTheCurrentAndStoredValues)
{
    set_brush_tracking(&kChosen);
    BrushTracking page = kChosen;
    // The steps are set up before the dialog is called, because that call does not return until
    // one of them closes it.
    Script script({click_slider(kTrackingItemFirstSlider), press_escape()});
    EXPECT_EQ(brush_tracking_dialog(&page), kPreferencesCancelled);
    // The dialog edits the caller's record in place, and Cancel does not undo that. A caller must
    // look at the result before using the record.
    EXPECT_NE(page.velocity_scale, kChosen.velocity_scale) << "the click moved the slider";
    EXPECT_EQ(current(), kChosen);
    const auto stored = StoredOf(kBrushTrackingType);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].bytes, kChosenBytes);
}

TEST_F(TrackingPage, OkConfirmsTheEditedRecordWithinTheSlidersRanges)
{
    BrushTracking page = kDefaults;
    // The sliders follow the order of the record's fields, so the first item plus 2 is the
    // pressure scale. Where the click lands on the slider is left open, hence the range checks
    // instead of an exact value.
    Script script({click_slider(kTrackingItemFirstSlider + 2), press_return()});
    EXPECT_EQ(brush_tracking_dialog(&page), kPreferencesConfirmed);
    EXPECT_NE(page.pressure_scale, kDefaults.pressure_scale);
    EXPECT_GE(page.pressure_scale, kPressureScaleRange.minimum);
    EXPECT_LE(page.pressure_scale, kPressureScaleRange.maximum);
    EXPECT_EQ(page.velocity_scale, kDefaults.velocity_scale);
    EXPECT_EQ(current(), kDefaults) << "only the preferences hub stores the page";
}

TEST_F(TrackingPage, AScribbleWithoutATabletMeasuresNothingAndRestoresThePressure)
{
    set_brush_tracking(&kChosen);
    BrushTracking page = kChosen;
    // The zeros are overwritten by the step between the click and the escape. If that step did not
    // run, they would remain and fail the comparison with kChosen.
    BrushTracking during{0, 0, 0, 0};
    // The point is handed over as a lambda because the dialog that holds the pad is not yet open
    // when the script is built.
    Script script({click([] { return item_point(kTrackingItemPad, 20, 20); }), [&] { during = current(); },
                   press_escape()});
    EXPECT_EQ(brush_tracking_dialog(&page), kPreferencesCancelled);
    EXPECT_EQ(during, kChosen);
    EXPECT_EQ(page, kChosen);
}

TEST_F(TrackingPage, AScribbleFitsTheSlidersThroughALinearPressureCurve)
{
    tablet_fixture::InstalledTablet pen;
    pen.install();
    // A curve this far from linear makes the test sensitive: if the pressures passed through it,
    // the fitted pressure power would not come out near 1.0.
    set_brush_tracking(&kChosen); // pressure scale 0.5, power 3: far from linear
    // Speeds 4, 0, 0, 0 pixels per time unit: the mean a quarter of the
    // maximum. Pressures 1, 1/3, 1/3, 1/3 through a linear curve: the mean
    // half the maximum (through the user's curve it would be 0.47).
    const struct {
        double x;
        int16_t level;
    } samples[] = {{100, 1023}, {104, 1023}, {104, 341}, {104, 341}, {104, 341}};
    // Times rise by one per sample, so the distance between two samples is also their speed: 100
    // to 104 is 4, and the rest are 0. As in the fit tests, the first sample is only the starting
    // point.
    uint32_t time = 50;
    for (const auto& sample : samples) {
        TabletRawSample raw = tablet_fixture::pen_sample(sample.x, 90, sample.level, true);
        raw.time = time++;
        pen.scripted.queue.push_back(raw);
    }
    pen.scripted.queue.push_back(tablet_fixture::pen_sample(104, 90, 0, false));
    pen.scripted.find_answers = {true};

    BrushTracking page = kChosen;
    Script script({click([] { return item_point(kTrackingItemPad, 20, 20); }), press_return()});
    EXPECT_EQ(brush_tracking_dialog(&page), kPreferencesConfirmed);
    // The pen is taken out before the results are checked, and nothing above leaves the test
    // early, so it does not stay installed for later tests.
    pen.remove();
    EXPECT_EQ(page.velocity_scale, 4 * kOne);
    EXPECT_EQ(page.velocity_power, kOne / 2); // ln 0.5 / ln 0.25
    EXPECT_EQ(page.pressure_scale, kOne);
    // The tolerance of 64 is about 0.001 in 16.16. A level of 341 out of 1023 is one third, which
    // 16.16 cannot hold exactly, while the speeds are whole numbers and are compared exactly.
    EXPECT_NEAR(page.pressure_power, kOne, 64); // ln 0.5 / ln 0.5
    EXPECT_EQ(current(), kChosen) << "the user's pressure curve is back and nothing is stored";
}

TEST_F(TrackingPage, ChoosingAnotherPageReturnsItsNumber)
{
    BrushTracking page = kDefaults;
    // The escape comes after the page choice. A result of 4 rather than kPreferencesCancelled
    // shows that the choice decides what the dialog returns.
    std::vector<std::function<void()>> steps = choose_page(4);
    steps.push_back(press_escape());
    Script script(steps);
    EXPECT_EQ(brush_tracking_dialog(&page), 4);
}

TEST_F(TrackingPage, ANullRecordIsACancel)
{
    // No script is set up here, so the call has to return without waiting for a click or a key.
    EXPECT_EQ(brush_tracking_dialog(nullptr), kPreferencesCancelled);
}

} // namespace
} // namespace brush_tracking_test
