/*
 * Checks a slider whose value is one of a few evenly spaced positions. The first tests cover the
 * arithmetic that turns a track, a thumb and a count into a whole-pixel step; the rest read the
 * object from stored bytes, drag it with scripted mouse moves or set its value. One header helper
 * and one payload helper supply the bytes, so these tests differ in position and count alone. What
 * a drag sends is read from the recorded calls after the click has returned.
 */
#include "palettes/narrow_slider_object.h"

#include <gtest/gtest.h>

#include "tests/palettes/slider_text_fixture.h"

namespace slider_text_test {
namespace {

struct StepsCase {
    const char* name;
    int16_t track, thumb, count;
    int16_t step, positions;
};

// The step is the free travel divided by the gaps between positions, cut to whole pixels: (100 -
// 20) / 4 = 20 with a thumb, 100 / 3 = 33 for four positions. Without a gap or free travel the
// step is 0 and one position is left.
const StepsCase kSteps[] = {
    {"FivePositions", 100, 0, 5, 25, 5},        {"ThumbTakesItsHeight", 100, 20, 5, 20, 5},
    {"WholePixels", 100, 0, 4, 33, 4},          {"OnePosition", 100, 0, 1, 0, 1},
    {"NoPositions", 100, 0, 0, 0, 1},           {"NegativeCount", 100, 0, -3, 0, 1},
    {"TrackAsTallAsTheThumb", 12, 12, 3, 0, 1}, {"TrackBelowTheThumb", 10, 12, 3, 0, 1},
};

class NarrowSteps : public testing::TestWithParam<StepsCase> {};

TEST_P(NarrowSteps, StepsAreWholePixelsAndNeverDivideByZero)
{
    const StepsCase& c = GetParam();
    const NarrowSliderSteps steps = NarrowSliderSteps::Of(c.track, c.thumb, c.count);
    EXPECT_EQ(steps.step, c.step);
    EXPECT_EQ(steps.positions, c.positions);
    // With a step of 25 this gives (40 + 12) / 25 = 2. A step of 0 has to give position 0 without
    // a division.
    EXPECT_EQ(steps.PositionAt(40), c.step == 0 ? 0 : (40 + c.step / 2) / c.step);
}

// The names become part of the test names, so they must be unique and hold no spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, NarrowSteps, testing::ValuesIn(kSteps),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

TEST(NarrowSteps, TheNearestPositionAndTheHeldOffset)
{
    const NarrowSliderSteps steps = NarrowSliderSteps::Of(100, 0, 5); // 25 a step
    // Half of 25 is cut to 12, so the change falls between 12 and 13: 24 / 25 = 0, 25 / 25 = 1.
    EXPECT_EQ(steps.PositionAt(12), 0);
    EXPECT_EQ(steps.PositionAt(13), 1);
    EXPECT_EQ(steps.PositionAt(37), 1);
    EXPECT_EQ(steps.PositionAt(38), 2);
    // The second argument is a distance in pixels added to the position's own offset: 4 x 25 + 30
    // = 130 is held to 100.
    EXPECT_EQ(steps.OffsetAt(2, 0), 50);
    EXPECT_EQ(steps.OffsetAt(4, 30), 100) << "held to the last position";
    EXPECT_EQ(steps.OffsetAt(0, -5), 0) << "held to the first";
}

constexpr OktRect kTrack{20, 30, 120, 42};

StoredBytes narrow_payload(int16_t position, int16_t count)
{
    // Sixteen bytes of numbers and three texts of 64 make the 208 bytes the object reports.
    StoredBytes p;
    p.s16(-1).s16(position).s16(count).s16(0x0102).s16(0x0304).s16(200).s16(100).u8(0).u8(0x5A);
    p.counted("kept label", 64).counted(kChoiceCommand, 64).counted("", 64);
    return p;
}

StoredBytes narrow_header()
{
    StoredHeader h;
    h.type = kNarrowSliderObject;
    h.bounds = kTrack;
    h.draw_rect = kTrack;
    h.name = "Steps";
    return stored_header(h);
}

class NarrowSlider : public PaletteWindowTest {
  protected:
    std::unique_ptr<narrow_slider_object> make(int16_t position, int16_t count)
    {
        return build<narrow_slider_object>(joined(narrow_header(), narrow_payload(position, count)),
                                           &palette_);
    }
};

TEST_F(NarrowSlider, WritesItsPayloadBack)
{
    const std::vector<uint8_t> bytes = joined(narrow_header(), narrow_payload(2, 5));
    const auto slider = build<narrow_slider_object>(bytes, &palette_);
    EXPECT_EQ(slider->PayloadSize(), 208u);
    EXPECT_EQ(written(*slider), bytes);
    EXPECT_TRUE(slider->HasIndexValue());
    EXPECT_EQ(slider->GetIndexValue(), 2);
}

// Without the widget pictures the thumb has no size: a track 100 high with
// five positions steps by 25, and the thumb's hit area is the 8 by 8 square
// around its place.
TEST_F(NarrowSlider, ADragOfLessThanHalfAStepSendsNothing)
{
    // The press is 1 pixel off the thumb's place. Moving 12 brings the offset to 37, and (37 + 12)
    // / 25 is still 1.
    const auto slider = make(1, 5);
    const int16_t h = kTrack.left;
    const int16_t v = int16_t(kTrack.top + 25 + 1);
    EXPECT_TRUE(click(*slider, h, v,
                      {[&] { move_to(h, int16_t(v + 12)); }, [&] { release_at(h, int16_t(v + 12)); }}));
    EXPECT_EQ(slider->position, 1);
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(slider->dragging, 0);
}

TEST_F(NarrowSlider, ADragPastHalfAStepMovesAndSendsOnce)
{
    // The first move reaches offset 38, which is position 2; the single call expected below shows
    // that this passing position is not sent.
    const auto slider = make(1, 5);
    const int16_t h = kTrack.left;
    const int16_t v = int16_t(kTrack.top + 25 + 1);
    EXPECT_TRUE(click(*slider, h, v,
                      {[&] { move_to(h, int16_t(v + 13)); }, [&] { move_to(h, int16_t(v + 40)); },
                       [&] { release_at(h, int16_t(v + 40)); }}));
    // 25 + 40 = 65 is nearest to position 3 (75 - 65 < 65 - 50).
    EXPECT_EQ(slider->position, 3);
    EXPECT_EQ(sent(), (dispatch_recorder::Calls{std::string(kChoiceRoutine) + "(3)"}));
}

TEST_F(NarrowSlider, AClickAwayFromTheThumbIsNotTaken)
{
    // The thumb stands at offset 0. The press is 60 below it but still on the track, so the track
    // alone takes no click.
    const auto slider = make(0, 5);
    EXPECT_FALSE(click(*slider, kTrack.left, int16_t(kTrack.top + 60), {[] { release_at(30, 80); }}));
    EXPECT_TRUE(sent().empty());
}

TEST_F(NarrowSlider, OnePositionOnlyEverStaysThere)
{
    // With one position the step is 0: the press on the thumb is taken, but a drag of 90 changes
    // nothing.
    const auto slider = make(0, 1);
    const int16_t h = kTrack.left;
    const int16_t v = kTrack.top;
    EXPECT_TRUE(click(*slider, h, v,
                      {[&] { move_to(h, int16_t(v + 90)); }, [&] { release_at(h, int16_t(v + 90)); }}));
    EXPECT_EQ(slider->position, 0);
    EXPECT_TRUE(sent().empty());
}

TEST_F(NarrowSlider, SettingTheValueMovesTheThumb)
{
    const auto slider = make(0, 5);
    slider->SetIndexValue(4, false);
    EXPECT_EQ(slider->position, 4);
    EXPECT_EQ(slider->ThumbRect().top, kTrack.top + 100);
}

} // namespace
} // namespace slider_text_test
