/*
 * Checks the colour picker at three levels: queued replies that answer in place of the dialog, the
 * arithmetic behind the dialog, and the dialog itself on a headless screen. The arithmetic tests
 * call the conversion functions and ColorModel directly, with no window involved. The on-screen
 * tests queue an on-screen answer, set up a Script whose steps run while OktGetColor waits, and
 * let a later step look at what earlier input did. Colours have 16 bits a channel at the
 * OktGetColor boundary and 8 bits inside, related by a factor of 257.
 */
#include "platform/okt_colorpicker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/okt_colorpicker_model.h"
#include "platform/okt_headless.h"
#include "platform/okt_input.h"
#include "platform/okt_resources.h"
#include "tests/platform/colorpicker_scene.h"
#include "tests/platform/window_test_support.h"
#include "tests/support/temp_folder.h"

// Named apart from the other tests' helpers, which share unity builds.
namespace colorpicker_test {

using okt_picker::at_slider;
using okt_picker::at_square;
using okt_picker::channel_text;
using okt_picker::ColorModel;
using okt_picker::Hsv;
using okt_picker::hsv_to_rgb;
using okt_picker::kSliderHeight;
using okt_picker::kSquareHeight;
using okt_picker::kSquareWidth;
using okt_picker::narrow;
using okt_picker::parse_channel;
using okt_picker::Rgb8;
using okt_picker::rgb_to_hsv;
using okt_picker::slider_color;
using okt_picker::slider_mark;
using okt_picker::square_color;
using okt_picker::square_mark;
using okt_picker::widen;

TEST(ColorPicker, AnswersFromTheReplyQueueInOrder)
{
    OktHeadlessResetColorReplies();
    OktHeadlessQueueColorReply(true, OktRGBColor{1, 2, 3});
    OktHeadlessQueueColorReply(false, OktRGBColor{9, 9, 9});
    const OktRGBColor start{0x8080, 0x4040, 0x2020};
    OktRGBColor out{7, 7, 7};

    ASSERT_TRUE(OktGetColor(OktPoint{}, nullptr, &start, &out));
    EXPECT_EQ(out, (OktRGBColor{1, 2, 3}));
    EXPECT_EQ(OktHeadlessLastColorShown(), start);

    // The accepted reply overwrote the marker value, so it is set again; otherwise the check below
    // could not tell an untouched result from a stale one. The 9, 9, 9 queued with the cancelled
    // reply must not come through.
    out = OktRGBColor{7, 7, 7};
    EXPECT_FALSE(OktGetColor(OktPoint{}, nullptr, &start, &out)); // cancelled
    EXPECT_FALSE(OktGetColor(OktPoint{}, nullptr, &start, &out)); // nothing queued
    EXPECT_EQ(out, (OktRGBColor{7, 7, 7}));
}

// Hue runs from 0 to 1535, 256 steps for each of the six stretches between neighbouring pure
// colours; saturation and value run from 0 to 255. The label becomes part of the test's name, so
// it may hold letters and digits but no spaces.
struct HsvCase {
    const char* label;
    Hsv hsv;
    Rgb8 rgb;
};

class HsvToRgb : public testing::TestWithParam<HsvCase> {};

TEST_P(HsvToRgb, GivesTheChannels)
{
    EXPECT_EQ(hsv_to_rgb(GetParam().hsv), GetParam().rgb);
}

// Orange lies half way from red to yellow, so hue 128 raises green to 128. PaleGreen at saturation
// 128 keeps green at 255 and lifts the other two to 255 - 128 = 127. Grey and Black carry a hue of
// 900 that must have no effect.
INSTANTIATE_TEST_SUITE_P(
    ColorModel, HsvToRgb,
    testing::Values(
        HsvCase{"Red", {0, 255, 255}, {255, 0, 0}}, HsvCase{"Yellow", {256, 255, 255}, {255, 255, 0}},
        HsvCase{"Green", {512, 255, 255}, {0, 255, 0}}, HsvCase{"Cyan", {768, 255, 255}, {0, 255, 255}},
        HsvCase{"Blue", {1024, 255, 255}, {0, 0, 255}}, HsvCase{"Magenta", {1280, 255, 255}, {255, 0, 255}},
        HsvCase{"Orange", {128, 255, 255}, {255, 128, 0}}, HsvCase{"LastHue", {1535, 255, 255}, {255, 0, 1}},
        HsvCase{"PaleGreen", {512, 128, 255}, {127, 255, 127}},
        HsvCase{"DarkRed", {0, 255, 128}, {128, 0, 0}}, HsvCase{"Grey", {900, 0, 200}, {200, 200, 200}},
        HsvCase{"Black", {900, 255, 0}, {0, 0, 0}}),
    [](const testing::TestParamInfo<HsvCase>& row) { return std::string(row.param.label); });

TEST(ColorModel, HueAndSaturationOfAColour)
{
    const Hsv previous{700, 33, 10};
    EXPECT_EQ(rgb_to_hsv(Rgb8{255, 0, 0}, previous), (Hsv{0, 255, 255}));
    EXPECT_EQ(rgb_to_hsv(Rgb8{0, 0, 255}, previous), (Hsv{1024, 255, 255}));
    EXPECT_EQ(rgb_to_hsv(Rgb8{255, 0, 1}, previous), (Hsv{1535, 255, 255}));
    // Green is the largest channel, so the hue starts from 512; blue is at half of green and adds
    // 128 of the 256 steps towards cyan. The value is the largest channel, 128.
    EXPECT_EQ(rgb_to_hsv(Rgb8{0, 128, 64}, previous), (Hsv{512 + 128, 255, 128}));
    // A grey leaves the hue open, black the hue and the saturation: they stay.
    EXPECT_EQ(rgb_to_hsv(Rgb8{90, 90, 90}, previous), (Hsv{700, 0, 90}));
    EXPECT_EQ(rgb_to_hsv(Rgb8{0, 0, 0}, previous), (Hsv{700, 33, 0}));
}

TEST(ColorModel, EveryColourComesBackWithinOneStepThroughHueSaturationAndValue)
{
    int worst = 0;
    for (int r = 0; r < 256; ++r)
        for (int g = 0; g < 256; ++g)
            for (int b = 0; b < 256; ++b) {
                const Rgb8 c{uint8_t(r), uint8_t(g), uint8_t(b)};
                // An empty previous colour is enough here: it matters for greys and black alone,
                // and those come back the same whatever hue they are given.
                const Rgb8 back = hsv_to_rgb(rgb_to_hsv(c, Hsv{}));
                worst = std::max(
                    {worst, std::abs(back.red - r), std::abs(back.green - g), std::abs(back.blue - b)});
            }
    // Checked once after the loops, so the 16,777,216 colours give one result, the largest
    // difference met in any channel.
    EXPECT_LE(worst, 1);
}

TEST(ColorModel, SixteenBitChannelsNarrowToTheNearestAndWidenTimes257)
{
    EXPECT_EQ(narrow(OktRGBColor{0xFFFF, 0x8080, 0}), (Rgb8{255, 128, 0}));
    // The nearest multiple of 257 wins: 128 / 257 is just under a half and gives 0, 129 / 257 is
    // just over and gives 1, and 7 * 257 + 128 still falls to 7.
    EXPECT_EQ(narrow(OktRGBColor{128, 129, 257 * 7 + 128}), (Rgb8{0, 1, 7}));
    EXPECT_EQ(widen(Rgb8{255, 1, 0}), (OktRGBColor{0xFFFF, 257, 0}));
    for (int c = 0; c < 256; ++c)
        EXPECT_EQ(narrow(widen(Rgb8{uint8_t(c), 0, 0})).red, c);
}

TEST(ColorModel, EveryPixelOfTheSquareAndTheSliderIsItsOwnMark)
{
    // Picking a pixel and asking for the mark of the colour found must lead back to the same
    // pixel, or the mark would jump away from the mouse. OktPoint holds v before h.
    for (int16_t v = 0; v < kSquareHeight; ++v)
        for (int16_t h = 0; h < kSquareWidth; ++h)
            ASSERT_EQ(square_mark(at_square(Hsv{}, OktPoint{v, h})), (OktPoint{v, h}));
    for (int16_t v = 0; v < kSliderHeight; ++v)
        ASSERT_EQ(slider_mark(at_slider(Hsv{}, v)), v);

    // The corners, and points outside taken at the nearest edge.
    const Hsv current{300, 40, 77};
    EXPECT_EQ(at_square(current, OktPoint{0, 0}), (Hsv{0, 255, 77}));
    // The last column stands for hue 1530, not 1535, so the few hues beyond it cannot be picked in
    // the square. Saturation falls from 255 in the top row to 0 in the bottom row, and the value
    // of 77 is carried over untouched.
    EXPECT_EQ(at_square(current, OktPoint{kSquareHeight - 1, kSquareWidth - 1}), (Hsv{1530, 0, 77}));
    EXPECT_EQ(at_square(current, OktPoint{-9, 400}), (Hsv{1530, 255, 77}));
    EXPECT_EQ(at_slider(current, -3), (Hsv{300, 40, 255}));
    EXPECT_EQ(at_slider(current, 500), (Hsv{300, 40, 0}));
}

TEST(ColorModel, TheSquareShowsFullValueAndTheSliderTheCurrentHue)
{
    EXPECT_EQ(square_color(0, 0), (Rgb8{255, 0, 0}));
    // square_color takes h before v, the reverse of OktPoint. The middle column is hue 768, cyan.
    EXPECT_EQ(square_color(kSquareWidth / 2, 0), (Rgb8{0, 255, 255}));
    EXPECT_EQ(square_color(100, kSquareHeight - 1), (Rgb8{255, 255, 255}));
    const Hsv green{512, 255, 10};
    // The value of 10 in the current colour plays no part: the slider's colour takes its value
    // from the row, full at the top and none at the bottom.
    EXPECT_EQ(slider_color(green, 0), (Rgb8{0, 255, 0}));
    EXPECT_EQ(slider_color(green, kSliderHeight - 1), (Rgb8{0, 0, 0}));
}

TEST(ColorModel, ChannelFieldsReadDigitsOnly)
{
    // The texts are length-prefixed, and an octal escape takes at most three digits, so "\0010" is
    // the length 1 followed by the character 0. Numbers above 255 are held at 255, even eleven
    // nines, which 32 bits could not hold; an empty text, a letter or a sign gives no number.
    const struct {
        const char* text;
        int expected; // -1: no number
    } cases[] = {
        {"\0", -1},     {"\0010", 0},   {"\003255", 255}, {"\003256", 255},
        {"\003007", 7}, {"\0021a", -1}, {"\002-1", -1},   {"\013999999999999", 255},
    };
    for (const auto& c : cases) {
        const std::optional<uint8_t> got = parse_channel(reinterpret_cast<const uint8_t*>(c.text));
        EXPECT_EQ(got ? int(*got) : -1, c.expected) << c.text + 1;
    }
    for (int channel : {0, 9, 10, 99, 100, 255}) {
        // Room for the length byte and three digits. There is no terminator, so the string below
        // is built from the length.
        uint8_t text[4];
        channel_text(uint8_t(channel), text);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(text + 1), text[0]), std::to_string(channel));
    }
}

// Follows one model through a chain of edits, so each step starts from the hue, saturation and
// value that the steps before it left. The channel last typed or the place last clicked must be
// kept as given, while the other description of the colour follows it.
TEST(ColorModel, WhatTheUserTouchedLastIsExact)
{
    ColorModel model(Rgb8{10, 20, 30});
    model.set_channel(ColorModel::kRed, 200);
    EXPECT_EQ(model.rgb(), (Rgb8{200, 20, 30}));
    EXPECT_EQ(model.hsv().value, 200);

    // A click at the square's top-left: pure red at the value held.
    model.pick_square(OktPoint{0, 0});
    EXPECT_EQ(model.rgb(), (Rgb8{200, 0, 0}));
    // The slider's bottom gives black, and the hue and saturation stay for
    // the way back up.
    model.pick_slider(kSliderHeight - 1);
    EXPECT_EQ(model.rgb(), (Rgb8{0, 0, 0}));
    EXPECT_EQ(model.hsv(), (Hsv{0, 255, 0}));
    model.pick_slider(0);
    EXPECT_EQ(model.rgb(), (Rgb8{255, 0, 0}));

    // Typing a grey keeps the hue where the square's mark was.
    model.pick_square(OktPoint{0, kSquareWidth / 2});
    // The click left cyan, 0, 255, 255, so typing green and blue changes nothing. Red then makes
    // white, which has no hue of its own: the saturation drops to 0 and the hue stays at 768.
    model.set_channel(ColorModel::kGreen, 255);
    model.set_channel(ColorModel::kBlue, 255);
    model.set_channel(ColorModel::kRed, 255);
    EXPECT_EQ(model.rgb(), (Rgb8{255, 255, 255}));
    EXPECT_EQ(model.hsv(), (Hsv{768, 0, 255}));
}

using picker_scene::centre;
using picker_scene::in_square;
using picker_scene::kCancel;
using picker_scene::kNewSwatch;
using picker_scene::kOK;
using picker_scene::kOldSwatch;
using picker_scene::on_slider;
using window_test::Script;

// Posts without taking anything from the queue; the dialog's own event loop receives both halves
// of the click. The posting call takes h before v.
void click(OktPoint at)
{
    OktHeadlessPostMouse(at.h, at.v, 1, true);
    OktHeadlessPostMouse(at.h, at.v, 1, false);
}

void press(uint8_t keycode, uint8_t character)
{
    OktHeadlessPostKey(keycode, character, 0, true);
    OktHeadlessPostKey(keycode, character, 0, false);
}

uint32_t screen_at(OktPoint p)
{
    return window_test::pixel(p.h, p.v);
}

// The picker on a small headless screen, with the layer's resource file
// open, answered on screen through posted input.
class PickerOnScreen : public window_test::WindowTest {
  protected:
    // The replies are reset before the on-screen answer is queued, since the reset would otherwise
    // drop it. One answer is queued, which matches the single pick that each test below makes.
    void SetUp() override
    {
        WindowTest::SetUp();
        layerFile_ = OktOpenResFile(LUMARTI_RUNTIME_DIR "/OKTPORT.RSR", kOktResReadOnly);
        ASSERT_GT(layerFile_, 0);
        OktHeadlessResetColorReplies();
        OktHeadlessQueueColorOnScreen();
    }
    // Runs even when the assertion in SetUp stopped it early, hence the test for a file that was
    // really opened.
    void TearDown() override
    {
        OktHeadlessResetColorReplies();
        if (layerFile_ > 0)
            OktCloseResFile(layerFile_);
        WindowTest::TearDown();
    }

    // Does not return until the dialog is answered, so the Script that answers it must exist
    // before this call.
    bool pick(OktRGBColor* out)
    {
        const OktRGBColor start = picker_scene::kStart;
        return OktGetColor(picker_scene::kWhere, Counted("Choose a colour"), &start, out);
    }

    int16_t layerFile_ = 0;
};

TEST_F(PickerOnScreen, AClickInTheSquareSetsHueAndSaturationAndOKAnswersIt)
{
    uint32_t oldShown = 0, newShown = 0, newPicked = 0;
    Script script({
        [&] {
            oldShown = screen_at(centre(kOldSwatch));
            newShown = screen_at(centre(kNewSwatch));
            // The start colour is 128, 64, 32, whose value is 128. Hue 0 at full saturation and
            // that value gives 128, 0, 0, seen as 0x800000 on the swatch and answered as 128 *
            // 257.
            click(in_square(0, 0)); // pure red at the value held
        },
        [&] {
            newPicked = screen_at(centre(kNewSwatch));
            click(centre(kOK));
        },
    });
    OktRGBColor out{1, 2, 3};
    ASSERT_TRUE(pick(&out));
    EXPECT_EQ(oldShown, 0x804020u);
    EXPECT_EQ(newShown, 0x804020u);
    EXPECT_EQ(newPicked, 0x800000u);
    EXPECT_EQ(out, (OktRGBColor{128 * 257, 0, 0}));
}

TEST_F(PickerOnScreen, TypedNumbersSetTheirChannelsAndReturnAnswersThem)
{
    uint32_t newTyped = 0;
    int32_t beeps = 0;
    Script script({
        [&] {
            // The red field opens with its text selected: typing replaces it.
            press(kOktKey2, '2');
            press(kOktKey0, '0');
            press(kOktKey0, '0');
            // Tab moves on to the green field and selects its text as well, so the digits replace
            // the 64 there and give 10. Blue is never visited and answers with its 32.
            press(kOktKeyTab, kOktCharTab);
            press(kOktKey1, '1');
            press(kOktKey0, '0');
        },
        [&] {
            // Read before the letter is posted, so that the subtraction in the next step counts
            // the beeps this letter caused.
            beeps = OktHeadlessBeepCount();
            press(kOktKeyA, 'a'); // not a digit: refused with a beep
        },
        [&] {
            beeps = OktHeadlessBeepCount() - beeps;
            newTyped = screen_at(centre(kNewSwatch));
            press(kOktKeyReturn, kOktCharReturn);
        },
    });
    OktRGBColor out{};
    ASSERT_TRUE(pick(&out));
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(newTyped, 0xC80A20u);
    EXPECT_EQ(out, (OktRGBColor{200 * 257, 10 * 257, 32 * 257}));
}

TEST_F(PickerOnScreen, ADragDownTheSliderDarkensAndCancelLeavesTheColour)
{
    uint32_t top = 0, bottom = 0;
    // The press, the move and the release are in separate steps so that the swatch can be read
    // while the button is still down. The move ends 40 pixels below the slider, where the value is
    // held at 0.
    Script script({
        [&] { OktHeadlessPostMouse(on_slider(0).h, on_slider(0).v, 1, true); },
        [&] {
            top = screen_at(centre(kNewSwatch));
            OktHeadlessPostMove(on_slider(okt_picker::kSliderHeight + 40).h,
                                on_slider(okt_picker::kSliderHeight + 40).v);
        },
        [&] {
            bottom = screen_at(centre(kNewSwatch));
            OktHeadlessPostMouse(on_slider(okt_picker::kSliderHeight + 40).h,
                                 on_slider(okt_picker::kSliderHeight + 40).v, 1, false);
        },
        [&] { click(centre(kCancel)); },
    });
    OktRGBColor out{1, 2, 3};
    EXPECT_FALSE(pick(&out));
    // From 128, 64, 32 the saturation is 255 * 96 / 128 = 191 and the hue 256 * 32 / 96 = 85.
    EXPECT_EQ(top, 0xFF7F40u); // hue 85, saturation 191 of the start at full value
    EXPECT_EQ(bottom, 0x000000u);
    EXPECT_EQ(out, (OktRGBColor{1, 2, 3}));
}

TEST_F(PickerOnScreen, EscapeCancels)
{
    Script script({[&] { press(kOktKeyEscape, kOktCharEscape); }});
    OktRGBColor out{1, 2, 3};
    EXPECT_FALSE(pick(&out));
    EXPECT_EQ(out, (OktRGBColor{1, 2, 3}));
    // The dialog is gone: nothing of it is left on the desktop.
    EXPECT_EQ(screen_at(picker_scene::centre(picker_scene::kOK)), window_test::kDesktop);
}

} // namespace colorpicker_test
