/*
 * Checks the dialog slider from its arithmetic up to live mouse tracking. The first tests build
 * sliders without a window and compare geometry, the conversions between value and position, and
 * the value texts. The later ones put a slider in a headless window, post mouse input, let an idle
 * hook play the rest while the tracking call waits, and then read the variable, the change count
 * or the pixels. The slider works on a variable owned by the test, which therefore has to be set
 * before the slider is created and must outlive it. Posted input is global, so tests drain what
 * they leave queued.
 */
#include "shell/dialog_slider.h"

#include "shell/dialog_controls.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/okt_events.h"
#include "platform/okt_headless.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_time.h"
#include "platform/okt_windows.h"
#include "tests/platform/window_test_support.h"
#include "toolkit/number_text.h"

namespace dialog_slider_test {
namespace {

using window_test::Script;

// Converts a counted string, whose first byte is the length, so the text needs no terminating zero
// and is limited to 255 characters.
std::string text_of(const uint8_t* counted)
{
    return std::string(reinterpret_cast<const char*>(counted + 1), counted[0]);
}

// Item rectangle {10, 20, 30, 220}: inset by 1 and the bottom raised by 3
// gives the frame {11, 21, 26, 219}, 15 high, so the arrow boxes are 16
// wide and the track runs from 37 to 203: 166 pixels.
constexpr OktRect kItem{10, 20, 30, 220};
constexpr int16_t kTrackLength = 166;

struct SliderDeleter {
    void operator()(DialogSlider* s) const { slider_dispose(s); }
};

TEST(SliderGeometry, FrameTrackAndThumbFollowTheItemRectangle)
{
    // Fixed-point values have 16 fraction bits: 0x10000 is 1.0 and 0x8000 is 0.5, so the position
    // is half of 166, or 83.
    OktFixed value = 0x8000;
    DialogSlider* s = slider_new(kItem, 0, 0x10000, &value, nullptr, nullptr, nullptr, nullptr, 0x100, false);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->frame, (OktRect{11, 21, 26, 219}));
    EXPECT_EQ(s->track, (OktRect{11, 37, 26, 203}));
    EXPECT_EQ(s->length, kTrackLength);
    // Position 83: the thumb is centred on x = 37 + 83 - 1.
    EXPECT_EQ(s->position, 83);
    // The centre is x = 119 and the thumb is 7 pixels wide, 116 up to but not including 123. Its
    // bottom is 28 while the frame ends at 26, so two rows of it hang below the frame.
    EXPECT_EQ(s->thumb, (OktRect{22, 116, 28, 123}));
    slider_dispose(s);
}

TEST(SliderGeometry, AVariableOutsideTheRangeIsHeldToIt)
{
    OktFixed value = 0x30000;
    DialogSlider* s = slider_new(kItem, 0, 0x20000, &value, nullptr, nullptr, nullptr, nullptr, 0x100, false);
    ASSERT_NE(s, nullptr);
    // The limit is written back to the caller's variable, not just applied to the thumb: 3.0
    // becomes the maximum, 2.0.
    EXPECT_EQ(value, 0x20000);
    EXPECT_EQ(s->position, kTrackLength);
    EXPECT_EQ(s->thumb.left, 37 + kTrackLength - 1 - 3);
    slider_dispose(s);
}

TEST(SliderGeometry, InsetRect)
{
    // The inset is not symmetric: top and bottom move in by 1, the left edge by 8 and the right
    // edge by 11.
    EXPECT_EQ(slider_inset_rect(OktRect{10, 20, 30, 220}, 5, 7), (OktRect{11, 28, 29, 209}));
}

struct PositionCase {
    const char* name;
    OktFixed minimum, maximum, value;
    int16_t position;
};

class SliderPosition : public testing::TestWithParam<PositionCase> {};

TEST_P(SliderPosition, FromValue)
{
    const PositionCase& c = GetParam();
    // Starting at the minimum gives slider_new nothing to correct. The value under test goes
    // straight to slider_position_of, so the rows outside the range exercise that function's own
    // limits.
    OktFixed value = c.minimum;
    DialogSlider* s =
        slider_new(kItem, c.minimum, c.maximum, &value, nullptr, nullptr, nullptr, nullptr, 1, false);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(slider_position_of(*s, c.value), c.position);
    slider_dispose(s);
}

// A third is 0x5555, and 166 times that is 55.3, which rounds to 55. For an empty range the
// expected position is 0 whatever the value, since there is no span to divide by. The span from
// INT32_MIN to INT32_MAX does not fit in a signed 32-bit number, which is why the widest bounds
// are tried at both ends.
INSTANTIATE_TEST_SUITE_P(
    Cases, SliderPosition,
    testing::Values(PositionCase{"Half", 0, 0x10000, 0x8000, 83},
                    PositionCase{"Third", 0, 0x10000, 0x5555, 55}, PositionCase{"Minimum", 0, 0x10000, 0, 0},
                    PositionCase{"Maximum", 0, 0x10000, 0x10000, 166},
                    // 0.25 of 166 is 41.5: half a pixel rounds up.
                    PositionCase{"HalfPixelRoundsUp", -0x20000, 0x20000, -0x10000, 42},
                    PositionCase{"WideRange", 0, 100 << 16, 50 << 16, 83},
                    PositionCase{"BelowRangeHeldAtZero", 0, 0x10000, -0x8000, 0},
                    PositionCase{"AboveRangeHeldAtLength", 0, 0x10000, 0x18000, 166},
                    // A palette's stored bounds may be equal or as far apart as
                    // 32 bits allow: no overflow, the ends hold.
                    PositionCase{"EmptyRange", 0x30000, 0x30000, 0x7FFFFFFF, 0},
                    PositionCase{"WidestBoundsFarBelow", INT32_MIN, INT32_MAX, INT32_MIN, 0},
                    PositionCase{"WidestBoundsFarAbove", INT32_MIN, INT32_MAX, INT32_MAX, 166}),
    [](const testing::TestParamInfo<PositionCase>& case_info) { return std::string(case_info.param.name); });

struct ValueCase {
    const char* name;
    OktFixed minimum, maximum;
    int16_t position;
    OktFixed value;
};

class SliderValue : public testing::TestWithParam<ValueCase> {};

TEST_P(SliderValue, FromPosition)
{
    const ValueCase& c = GetParam();
    OktFixed value = c.minimum;
    DialogSlider* s =
        slider_new(kItem, c.minimum, c.maximum, &value, nullptr, nullptr, nullptr, nullptr, 1, false);
    ASSERT_NE(s, nullptr);
    // The reverse of slider_position_of, though not an exact one: many values share a pixel, so a
    // value converted to a position and back may change.
    EXPECT_EQ(slider_value_at(*s, c.position), c.value);
    slider_dispose(s);
}

// The ratio is truncated to 16 fraction bits before it is multiplied by the span, and the expected
// numbers depend on that order. Position 100 gives 65536 * 100 / 166 = 39479, times 4 is 157916,
// less 131072 is 26844. Position 33 gives 13028, times 100 is 1302800. At 166 the ratio is exactly
// 1, so the maximum is reached without loss.
INSTANTIATE_TEST_SUITE_P(Cases, SliderValue,
                         testing::Values(ValueCase{"Half", 0, 0x10000, 83, 0x8000},
                                         // FixRatio(1, 166) truncates to 394.
                                         ValueCase{"OnePixel", 0, 0x10000, 1, 394},
                                         ValueCase{"End", 0, 0x10000, 166, 0x10000},
                                         ValueCase{"Start", 0, 0x10000, 0, 0},
                                         ValueCase{"NegativeMinimum", -0x20000, 0x20000, 100, 26844},
                                         ValueCase{"WideRange", 0, 100 << 16, 33, 1302800}),
                         [](const testing::TestParamInfo<ValueCase>& case_info) {
                             return std::string(case_info.param.name);
                         });

struct FormatCase {
    const char* name;
    SliderValueFormatter formatter;
    OktFixed value;
    bool with_unit;
    const char* text;
};

class SliderFormat : public testing::TestWithParam<FormatCase> {
  protected:
    void SetUp() override
    {
        // The separator is a global shared with other tests. It is fixed to a point here so that
        // the expected texts do not depend on the locale, and TearDown puts the old one back.
        saved_ = g_decimalChar;
        g_decimalChar = '.';
    }
    void TearDown() override { g_decimalChar = saved_; }
    char saved_ = 0;
};

TEST_P(SliderFormat, Text)
{
    const FormatCase& c = GetParam();
    // Room for the length byte and the longest counted string of 255 characters.
    uint8_t text[256] = {};
    c.formatter(c.value, text, c.with_unit);
    EXPECT_EQ(text_of(text), c.text);
}

// The pixel rows sit on either side of the rounding point: 0x18000 is 1.5 and gives 2, while
// 0x17FFF is one unit less and gives 1. The plain percent text is padded to three characters, so a
// twentieth, truncated to 3276 or 4.9988 percent, reads as two blanks and a 5. The signed percent
// text and the real numbers carry no padding.
INSTANTIATE_TEST_SUITE_P(
    Cases, SliderFormat,
    testing::Values(FormatCase{"PixelsRoundHalfUp", format_pixels_value, 0x18000, true, "2 px"},
                    FormatCase{"PixelsBelowHalf", format_pixels_value, 0x17FFF, false, "1 px"},
                    FormatCase{"PercentPadded", format_percent_value, 0x8000, true, " 50%"},
                    FormatCase{"PercentWithoutUnit", format_percent_value, 0x10000 / 20, false, "  5"},
                    FormatCase{"PercentRounds", format_percent_value, 0x10000 * 2 / 3, false, " 67"},
                    FormatCase{"PercentSignedNatural", format_percent_value_signed, -0x8000, true, "-50%"},
                    FormatCase{"Real1", format_real1_value, 0x18000, false, "1.5"},
                    FormatCase{"Real2", format_real2_value, 0x10000 / 3, false, "0.33"},
                    FormatCase{"Real3LeadingBlanksDropped", format_real3_value, 0x10000 / 8, false, "0.125"},
                    FormatCase{"Real1Negative", format_real1_value, -0x28000, false, "-2.5"}),
    [](const testing::TestParamInfo<FormatCase>& case_info) { return std::string(case_info.param.name); });

TEST(SliderFormatLocale, RealFormattersUseTheLocaleSeparator)
{
    const char saved = g_decimalChar;
    g_decimalChar = ',';
    uint8_t text[256] = {};
    format_real2_value(0x28000, text, false);
    // Restored before the check, so the separator is back whatever the comparison finds.
    g_decimalChar = saved;
    EXPECT_EQ(text_of(text), "2,50");
}

TEST(SliderTrim, LeadingBlanksOnly)
{
    // The length byte 6 counts two blanks, the three characters of "a b" and one trailing blank.
    // The hex escape ends at the blank that follows; a hex digit there would be read as part of
    // it. Trimming works in place and shortens the count to 4, keeping the inner and trailing
    // blanks.
    uint8_t text[] = "\x06  a b ";
    dialog_trim_leading_spaces(text);
    EXPECT_EQ(text_of(text), "a b ");
    uint8_t blanks[] = "\x02  ";
    dialog_trim_leading_spaces(blanks);
    // A text of blanks alone becomes an empty string with length 0.
    EXPECT_EQ(blanks[0], 0);
}

// A slider in a window, tracked by posted mouse input.
class SliderTracking : public window_test::WindowTest {
  protected:
    static constexpr OktRect kContent{60, 100, 160, 500}; // global

    void SetUp() override
    {
        WindowTest::SetUp();
        window_ = open(kContent);
        // The pixel tests compare with white, so the window has to be settled in that colour
        // before anything is drawn.
        settle(window_test::kWhite);
        // The counter is static and would otherwise carry its count over from the previous test.
        g_changes = 0;
    }
    void TearDown() override
    {
        // Done before the base fixture is torn down, because the slider was made for a window
        // opened through it. Tests that make no slider arrive here with null, so slider_dispose
        // has to accept that.
        slider_dispose(slider_);
        WindowTest::TearDown();
    }

    // Set value_ before calling this, since slider_new reads it for the first position and holds
    // it to the range. The slider keeps the address and later writes through it.
    void make(OktFixed minimum, OktFixed maximum, OktFixed step)
    {
        slider_ = slider_new(kItem, minimum, maximum, &value_, window_, &count_change, nullptr,
                             &format_percent_value, step, true);
        // A fatal check in a helper leaves only the helper; the calling test goes on.
        ASSERT_NE(slider_, nullptr);
    }

    // Takes h before v, as the posting calls do, and returns a point, which stores v first. Local
    // (25, 15) becomes global h 125, v 75.
    OktPoint global(int16_t h, int16_t v) const
    {
        return OktPoint{int16_t(kContent.top + v), int16_t(kContent.left + h)};
    }

    // Presses at the local point and tracks with `steps` played by the idle hook.
    void track_from(int16_t h, int16_t v, std::vector<std::function<void()>> steps)
    {
        const OktPoint at = global(h, v);
        OktHeadlessPostMouse(at.h, at.v, 1, true);
        OktEventRecord down;
        // The press is taken off the queue first and handed over as the event, the way a program's
        // event loop would do it. Tracking then finds only what the steps post.
        ASSERT_TRUE(OktGetNextEvent(kOktMouseDownMask, &down));
        Script script(std::move(steps));
        // Returns once tracking has ended. Each list of steps ends with a release, because an
        // enabled slider tracks for as long as the button is down.
        slider_track_click(slider_, &down);
    }

    void move_to(int16_t h, int16_t v) const
    {
        const OktPoint at = global(h, v);
        OktHeadlessPostMove(at.h, at.v);
    }
    void release_at(int16_t h, int16_t v) const
    {
        const OktPoint at = global(h, v);
        OktHeadlessPostMouse(at.h, at.v, 1, false);
    }

    // The slider takes a plain function pointer, so the callback and its counter are both static.
    static void count_change(DialogSlider*) { ++g_changes; }
    static inline int g_changes = 0;

    OktWindowRecord* window_ = nullptr;
    DialogSlider* slider_ = nullptr;
    OktFixed value_ = 0;
};

TEST_F(SliderTracking, DraggingTheThumbMovesItByTheDistanceMoved)
{
    value_ = 0x8000;
    make(0, 0x10000, 0x100);
    // Three pixels in is the centre of the 7-pixel thumb. Grabbing the thumb itself must not make
    // it jump; only the distance moved from here counts.
    const int16_t x = int16_t(slider_->thumb.left + 3);
    const int16_t y = int16_t(slider_->thumb.top + 2);
    track_from(x, y,
               {[&] { move_to(int16_t(x + 20), y); }, [&] { move_to(int16_t(x + 41), int16_t(y + 30)); },
                [&] { release_at(int16_t(x + 41), int16_t(y + 30)); }});
    // 83 + 41 = 124: 0x10000 x FixRatio(124, 166) = 48954.
    EXPECT_EQ(slider_->position, 124);
    EXPECT_EQ(value_, 48954);
    // One change for each move, to 103 and then 124. The release is at the last position and adds
    // none, and being 30 rows off the slider does not stop the drag.
    EXPECT_EQ(g_changes, 2);
    OktEventRecord up;
    EXPECT_FALSE(OktGetNextEvent(kOktMouseUpMask, &up)) << "the mouse-up is taken by the tracking";
}

TEST_F(SliderTracking, AMovedThumbLeavesNothingBelowTheFrame)
{
    value_ = 0x8000;
    make(0, 0x10000, 0x100);
    slider_draw(slider_, nullptr, slider_->position);
    const auto at = [](int h, int v) { return window_test::pixel(kContent.left + h, kContent.top + v); };
    // Remembered before the move, because slider_set_value changes the thumb rectangle.
    const int old_centre = slider_->thumb.left + 3;
    ASSERT_NE(at(old_centre, slider_->thumb.bottom - 1), window_test::kWhite) << "the thumb is drawn";
    slider_set_value(slider_, 0);
    // These are rows 27 and 26, the part of the old thumb that hung below the frame. Redrawing the
    // frame alone would not clear them.
    EXPECT_EQ(at(old_centre, slider_->thumb.bottom - 1), window_test::kWhite);
    EXPECT_EQ(at(old_centre, slider_->thumb.bottom - 2), window_test::kWhite);
}

TEST_F(SliderTracking, DraggingPastTheEndHoldsTheThumbAtTheEnd)
{
    value_ = 0x8000;
    make(0, 0x10000, 0x100);
    const int16_t x = int16_t(slider_->thumb.left + 3);
    const int16_t y = int16_t(slider_->thumb.top + 2);
    // A drag of 200 to the left would put the thumb at 83 - 200 = -117, which is held at 0.
    track_from(x, y, {[&] { move_to(int16_t(x - 200), y); }, [&] { release_at(int16_t(x - 200), y); }});
    EXPECT_EQ(slider_->position, 0);
    EXPECT_EQ(value_, 0);
}

TEST_F(SliderTracking, AClickInTheTrackJumpsThereAndThenFollows)
{
    // value_ is 0, so the thumb stands at the left end and the press at x = 120 hits bare track
    // rather than the thumb.
    make(0, 0x10000, 0x100);
    // Local x 37 + 83 is position 83.
    track_from(int16_t(37 + 83), 15,
               {[&] { move_to(int16_t(37 + 93), 15); }, [&] { release_at(int16_t(37 + 93), 15); }});
    EXPECT_EQ(slider_->position, 93);
    EXPECT_EQ(value_, slider_value_at(*slider_, 93));
    // One change for the jump to 83 and one for the drag on to 93.
    EXPECT_EQ(g_changes, 2);
}

TEST_F(SliderTracking, AnArrowStepsOnceAtThePress)
{
    value_ = 0x8000;
    make(0, 0x10000, 0x1000);
    // Local x 25 lies in the left arrow box, 21 to 37. The release comes before any repeat, so
    // 0x8000 drops by one step of 0x1000.
    track_from(25, 15, {[&] { release_at(25, 15); }});
    EXPECT_EQ(value_, 0x7000);
    EXPECT_EQ(g_changes, 1);
}

TEST_F(SliderTracking, TheRightArrowAtTheMaximumLeavesTheMaximum)
{
    value_ = 0x10000;
    make(0, 0x10000, 0x1000);
    // Local x 212 lies in the right arrow box, 203 to 219. Another step would give 0x11000, which
    // is held to the maximum.
    track_from(212, 15, {[&] { release_at(212, 15); }});
    EXPECT_EQ(value_, 0x10000);
    EXPECT_EQ(slider_->position, kTrackLength);
}

TEST_F(SliderTracking, ADisabledSliderDoesNotTrack)
{
    value_ = 0x8000;
    make(0, 0x10000, 0x1000);
    slider_enable(slider_, false);
    // The same arrow would raise an enabled slider from 0x8000 to 0x9000; here neither the
    // variable nor the change count may move.
    track_from(212, 15, {[&] { release_at(212, 15); }});
    EXPECT_EQ(value_, 0x8000);
    EXPECT_EQ(g_changes, 0);
}

TEST_F(SliderTracking, TheValueTextShowsTheFormattedVariableRightOfTheFrame)
{
    value_ = 0x8000;
    make(0, 0x10000, 0x1000);
    slider_draw(slider_, nullptr, slider_->position);
    // " 50%" is four characters: the box is 4 digits + 5 wide, 5 right of the frame.
    const OktRect box = slider_value_box(*slider_);
    EXPECT_EQ(box.left, 219 + 5);
    EXPECT_EQ(box.top, 11 - 3);
    EXPECT_EQ(box.bottom, 26 + 3);
    bool drawn = false;
    // One pixel that is not white is proof enough, so both loops stop at the first.
    for (int v = box.top; v < box.bottom && !drawn; ++v)
        for (int h = box.left; h < box.right && !drawn; ++h)
            drawn = window_test::pixel(kContent.left + h, kContent.top + v) != window_test::kWhite;
    EXPECT_TRUE(drawn) << "the value text is drawn";
}

// A new value text leaves nothing of the old one: the band right of the
// frame reads as it does when the new text is drawn on a clean window.
TEST_F(SliderTracking, ANewValueTextLeavesNothingOfTheOldOne)
{
    struct Change {
        OktFixed from, to;
    };
    // Reads to column 400, the full width of the content, so that remains outside the value box
    // are found too.
    const auto band = [] {
        std::vector<uint32_t> pixels;
        for (int v = 11 - 3; v < 26 + 3; ++v)
            for (int h = 219 + 5; h < 400; ++h)
                pixels.push_back(window_test::pixel(kContent.left + h, kContent.top + v));
        return pixels;
    };
    // Erasing acts on the current port, so the window is made current for it and the previous port
    // is put back.
    const auto clean = [this] {
        OktPort* saved = nullptr;
        OktGetPort(&saved);
        OktSetPort(window_);
        const OktRect right_of_frame{11 - 3, 219 + 5, 26 + 3, 400};
        OktEraseRect(&right_of_frame);
        OktSetPort(saved);
    };
    // The changes cover texts that get shorter, such as 100% to 5% (0x0CCD is 3277 / 65536), texts
    // of similar length, and one that grows from 6% to 100%.
    for (const Change c :
         {Change{0x10000, 0x0CCD}, Change{0x8000, 0}, Change{0x10000, 0x8000}, Change{0x1000, 0x10000}}) {
        SCOPED_TRACE(testing::Message() << c.from << " to " << c.to);
        clean();
        value_ = c.from;
        make(0, 0x10000, 0x1000);
        slider_draw(slider_, nullptr, slider_->position);
        // Written directly rather than through slider_set_value, so slider_draw_value alone is
        // responsible for removing the old text.
        value_ = c.to;
        slider_draw_value(slider_);
        const std::vector<uint32_t> changed = band();
        clean();
        // The same text on an erased band gives the reference picture, which avoids any fixed
        // pixel values for the glyphs.
        slider_draw_value(slider_);
        EXPECT_EQ(changed, band());
        slider_dispose(slider_);
        // Cleared because TearDown disposes of slider_ again, and this one is already gone.
        slider_ = nullptr;
    }
}

TEST_F(SliderTracking, TheTrackIsFilledToTheThumbAndADisabledSliderIsGreyWithoutThumbOrValue)
{
    value_ = 0x8000;
    make(0, 0x10000, 0x1000);
    const auto at = [](int h, int v) { return window_test::pixel(kContent.left + h, kContent.top + v); };
    slider_draw(slider_, nullptr, slider_->position);
    // Track 37..203 from row 12 to 24 inside the frame; the thumb at 119.
    EXPECT_EQ(at(40, 15), 0x0A246Au) << "highlight left of the thumb";
    EXPECT_EQ(at(200, 15), 0xC0C0C0u) << "track colour right of it";
    EXPECT_EQ(at(21, 11 - 3), 0x555555u) << "the well's dark top edge";
    // Taken while the slider is enabled, so that the loop at the end looks where the text was
    // really drawn.
    const OktRect box = slider_value_box(*slider_);
    slider_enable(slider_, false);
    slider_draw(slider_, nullptr, slider_->position);
    EXPECT_EQ(at(40, 15), 0xAAAAAAu);
    EXPECT_EQ(at(200, 15), 0xE0E0E0u);
    EXPECT_EQ(at(21, 11 - 3), 0x777777u);
    // Rows 27 and 26 lie just below the frame, where the enabled thumb was drawn at x = 119. They
    // must be white again.
    EXPECT_EQ(at(119, slider_->thumb.top + 5), window_test::kWhite) << "no thumb below the frame";
    EXPECT_EQ(at(119, slider_->thumb.top + 4), window_test::kWhite);
    // The value text of the enabled drawing stays until something erases it:
    // a disabled slider draws none of its own.
    int value_pixels = 0;
    for (int v = box.top; v < box.bottom; ++v)
        for (int h = box.left; h < box.right; ++h)
            value_pixels += at(h, v) != window_test::kWhite;
    EXPECT_GT(value_pixels, 0);
}

// One call of the custom drawer. The text is copied, and grey records whether a colour was passed
// at all, not which one.
struct DrawnText {
    std::string text;
    OktRect box;
    bool grey;
};
std::vector<DrawnText> g_drawn;
void record_text(void* data, const uint8_t* text, const OktRect& box, const OktRGBColor* color)
{
    // The pointer registered with the drawer must come back unchanged in each call.
    EXPECT_EQ(data, &g_drawn);
    g_drawn.push_back({text_of(text), box, color != nullptr});
}

TEST_F(SliderTracking, ACustomDrawerGetsTheLabelAndTheValueText)
{
    value_ = 0x8000;
    // Created directly because make() passes no label.
    slider_ =
        slider_new(kItem, 0, 0x10000, &value_, window_, nullptr, "Size", &format_percent_value, 0x100, true);
    ASSERT_NE(slider_, nullptr);
    slider_set_value_draw_proc(slider_, &record_text, &g_drawn);
    g_drawn.clear();
    slider_draw(slider_, nullptr, slider_->position);
    // Fatal, because the checks that follow index both entries. The label is expected first and
    // the value second.
    ASSERT_EQ(g_drawn.size(), 2u);
    EXPECT_EQ(g_drawn[0].text, "Size");
    EXPECT_EQ(g_drawn[0].box.right, 21 - 5) << "the label ends 5 pixels before the frame";
    EXPECT_FALSE(g_drawn[0].grey);
    EXPECT_EQ(g_drawn[1].text, " 50%");
    EXPECT_EQ(g_drawn[1].box, (OktRect{8, 224, 29, 254})) << "30 wide with a custom drawer";
    slider_enable(slider_, false);
    g_drawn.clear();
    slider_draw(slider_, nullptr, slider_->position);
    ASSERT_EQ(g_drawn.size(), 1u) << "a disabled slider shows no value text";
    EXPECT_TRUE(g_drawn[0].grey) << "its label is drawn in the grey-text colour";
}

// An idle hook that runs `step` on every call until it says stop.
class HookWhile {
  public:
    // The step is static because the hook is a plain function, so only one of these may exist at a
    // time. The step is stored before the hook is installed, since the hook calls it without
    // checking for an empty function.
    explicit HookWhile(std::function<bool()> step)
    {
        step_ = std::move(step);
        OktHeadlessSetIdleHook(&HookWhile::run);
    }
    // The steps refer to local variables of the test, so the hook has to be removed before those
    // go out of scope.
    ~HookWhile() { OktHeadlessSetIdleHook(nullptr); }
    HookWhile(const HookWhile&) = delete;
    HookWhile& operator=(const HookWhile&) = delete;

  private:
    static OktIdleAnswer run() { return step_() ? kOktIdleContinue : kOktIdleStop; }
    static inline std::function<bool()> step_;
};

// Replaces the plain change count with the tick of each change, so that the pace of the repeat can
// be measured.
class SliderRepeat : public SliderTracking {
  protected:
    static void record_tick(DialogSlider*) { g_ticks.push_back(OktTickCount()); }
    static inline std::vector<uint32_t> g_ticks;
};

TEST_F(SliderRepeat, HoldingAnArrowStepsAtThePressThen33TicksLaterThenEvery3Ticks)
{
    value_ = 0;
    // The maximum is 16.0 and a step is 0x1000, so four steps stay far from the end and none is
    // lost to clamping.
    slider_ = slider_new(kItem, 0, 0x100000, &value_, window_, &record_tick, nullptr, nullptr, 0x1000, false);
    ASSERT_NE(slider_, nullptr);
    g_ticks.clear();
    const OktPoint at = global(212, 15);
    OktHeadlessPostMouse(at.h, at.v, 1, true);
    OktEventRecord down;
    ASSERT_TRUE(OktGetNextEvent(kOktMouseDownMask, &down));
    bool released = false;
    const HookWhile hook([&] {
        // Releases after the fourth change. The flag is needed because the hook runs on each idle
        // call and would otherwise post further releases.
        if (g_ticks.size() >= 4 && !released) {
            released = true;
            OktHeadlessPostMouse(at.h, at.v, 1, false);
        }
        return true;
    });
    slider_track_click(slider_, &down);
    ASSERT_EQ(g_ticks.size(), 4u);
    EXPECT_EQ(value_, 4 * 0x1000);
    EXPECT_GE(g_ticks[1] - g_ticks[0], 33u);
    // Two full waits of 33 ticks would come to 66 and fail. The slack below that allows for a late
    // idle call.
    EXPECT_LT(g_ticks[1] - g_ticks[0], 36u + 30u) << "the first wait is 30 + 3 ticks, not two of 30";
    // Starts at the third change, because the gap before the second is the long first wait checked
    // above.
    for (size_t i = 2; i < g_ticks.size(); ++i) {
        EXPECT_GE(g_ticks[i] - g_ticks[i - 1], 3u);
        EXPECT_LT(g_ticks[i] - g_ticks[i - 1], 30u);
    }
}

TEST_F(SliderTracking, TimedStepReportsReleaseMoveAndTimeOut)
{
    struct Case {
        const char* name;
        double timeout;
        int release_after; // hook calls; -1 never (ends by time-out)
        int16_t kind;
    };
    // A time-out of 0 means 99999 seconds: a release after many idle calls
    // still comes before any time-out.
    for (const Case& c : {Case{"ZeroMeansNoTimeOut", 0.0, 50, kTrackMouseUp},
                          Case{"ShortTimeOut", 2.0 / 60.0, -1, kTrackTimedOut}}) {
        SCOPED_TRACE(c.name);
        OktHeadlessPostMouse(150, 80, 1, true);
        OktEventRecord down;
        ASSERT_TRUE(OktGetNextEvent(kOktMouseDownMask, &down));
        int calls = 0;
        // The hook runs without sleeping, so only time bounds it: a wait that
        // never ends stops after ten seconds, never before the short time-out.
        const uint32_t first_tick = OktTickCount();
        const HookWhile hook([&] {
            // Equality, not a comparison with a limit, so the release is posted on call 50 only.
            // The counter does not reach -1, so that case gets no release.
            if (++calls == c.release_after)
                OktHeadlessPostMouse(150, 80, 1, false);
            return OktTickCount() - first_tick < 600;
        });
        OktPoint at;
        int16_t kind = 0;
        // Filled with a value that the check below can tell from one that was written.
        uint16_t modifiers = 0xFFFF;
        wait_mouse_move_or_up_timed(window_, kTrackKeepMouseUp, c.timeout, &at, &modifiers, &kind);
        EXPECT_EQ(kind, c.kind);
        // The pointer has not moved in either case, so global (150, 80) comes back as local h 50,
        // v 20.
        EXPECT_EQ(at, (OktPoint{int16_t(80 - kContent.top), int16_t(150 - kContent.left)}));
        EXPECT_NE(modifiers, 0xFFFF) << "the modifiers are read when asked";
        OktEventRecord up;
        // After a release the mouse-up must still be queued, and after a time-out there is none,
        // so the expected answer follows from the kind.
        EXPECT_EQ(OktGetNextEvent(kOktMouseUpMask, &up), c.kind == kTrackMouseUp)
            << "bit 0 keeps the mouse-up";
        // Brings the button up after the time-out case and empties the queue, so the next pass
        // starts from the same state.
        OktHeadlessPostMouse(150, 80, 1, false);
        OktGetNextEvent(kOktMouseUpMask, &up);
    }
}

TEST_F(SliderTracking, UntimedStepReportsTheMoveInThePortsCoordinates)
{
    OktHeadlessPostMouse(150, 80, 1, true);
    OktEventRecord down;
    ASSERT_TRUE(OktGetNextEvent(kOktMouseDownMask, &down));
    // The first step ends the first wait and the second step the second, so the two calls have to
    // report a move and then a release.
    Script script({[] { OktHeadlessPostMove(160, 85); }, [] { OktHeadlessPostMouse(160, 85, 1, false); }});
    OktPoint at;
    int16_t kind = 0;
    wait_mouse_move_or_up(window_, &at, &kind);
    EXPECT_EQ(kind, kTrackMouseMoved);
    EXPECT_EQ(at, (OktPoint{int16_t(85 - kContent.top), int16_t(160 - kContent.left)}));
    wait_mouse_move_or_up(window_, &at, &kind);
    EXPECT_EQ(kind, kTrackMouseUp);
    OktEventRecord up;
    EXPECT_FALSE(OktGetNextEvent(kOktMouseUpMask, &up)) << "the untimed step removes the mouse-up";
}

// A release followed at once by another press and drag (input that arrives
// in one batch, as it does when the program is busy) is reported where the
// button came up, not where the pointer has gone since.
TEST_F(SliderTracking, ReleaseIsReportedWhereTheButtonCameUp)
{
    // Both variants must answer alike. The timed one gets no flags, no time-out and null for the
    // modifiers, which a caller may leave out.
    for (const bool timed : {false, true}) {
        SCOPED_TRACE(timed ? "timed" : "untimed");
        OktHeadlessPostMouse(150, 80, 1, true);
        OktEventRecord down;
        ASSERT_TRUE(OktGetNextEvent(kOktMouseDownMask, &down));
        OktHeadlessPostMouse(150, 80, 1, false);
        OktHeadlessPostMouse(220, 130, 1, true);
        // The release, the next press and a drag are queued before the wait begins, so the pointer
        // is already at (240, 140) when the release is read.
        OktHeadlessPostMove(240, 140);
        OktPoint at;
        int16_t kind = 0;
        if (timed)
            wait_mouse_move_or_up_timed(window_, 0, 0.0, &at, nullptr, &kind);
        else
            wait_mouse_move_or_up(window_, &at, &kind);
        EXPECT_EQ(kind, kTrackMouseUp);
        // The place has to come from the mouse-up event itself; asking for the current pointer
        // would give the end of the second drag.
        EXPECT_EQ(at, (OktPoint{int16_t(80 - kContent.top), int16_t(150 - kContent.left)}));
        OktEventRecord next;
        ASSERT_TRUE(OktGetNextEvent(kOktMouseDownMask, &next)) << "the next press stays queued";
        // Ends the second press and takes its mouse-up, so that the timed pass does not begin with
        // the button down.
        OktHeadlessPostMouse(240, 140, 1, false);
        OktGetNextEvent(kOktMouseUpMask, &next);
    }
}

} // namespace
} // namespace dialog_slider_test
