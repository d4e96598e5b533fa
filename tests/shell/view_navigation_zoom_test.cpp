// The zoom: presets, the typed percentage and the magnifier driven by the mouse.
#include "shell/view_navigation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "platform/okt_textedit.h"
#include "platform/okt_time.h"
#include "shell/alerts.h"
#include "shell/dialog_controls.h"
#include "shell/dialog_numbers.h"
#include "shell/document_window.h"
#include "tests/shell/view_navigation_fixture.h"
#include "tests/support/silent_alerts.h"

namespace view_navigation_zoom_test {
namespace {

using window_test::Script;

// The expected zooms are 16.16 fixed-point factors, so 0x10000 is 100 %. Index 0 is actual size,
// positive indices enlarge and negative ones reduce.
struct PresetCase {
    const char* name;
    int16_t index;
    OktFixed zoom;
};

class ZoomPresets : public testing::TestWithParam<PresetCase> {};

TEST_P(ZoomPresets, Value)
{
    EXPECT_EQ(zoom_preset_value(GetParam().index), GetParam().zoom);
}

// Fractions are cut, not rounded: 65536 / 24 = 2730.67 is expected as 2730. The last two rows lie
// one past each end of the table (9 and -11), and an index out there gives 100 %.
INSTANTIATE_TEST_SUITE_P(
    Table, ZoomPresets,
    testing::Values(PresetCase{"Sixteen", 9, 16 << 16}, PresetCase{"Twelve", 8, 12 << 16},
                    PresetCase{"Five", 4, 5 << 16}, PresetCase{"Two", 1, 2 << 16},
                    PresetCase{"One", 0, 0x10000}, PresetCase{"Half", -1, 0x8000},
                    PresetCase{"Third", -2, 21845}, PresetCase{"Eighth", -6, 0x2000},
                    PresetCase{"Fifteenth", -9, 4369}, PresetCase{"TwentyFourth", -11, 2730},
                    PresetCase{"AboveTheTable", 10, 0x10000}, PresetCase{"BelowTheTable", -12, 0x10000}),
    [](const testing::TestParamInfo<PresetCase>& case_info) { return std::string(case_info.param.name); });

TEST_F(NavigationTest, ThePresetListZoomsTheFrontDocument)
{
    DocumentRecord* doc = open_document(100, 100, 400, 400, false);
    ASSERT_NE(doc, nullptr);
    // Item 13 of the list is index 13 - 11 = 2: 300 %.
    EXPECT_EQ(zoom_preset_list_changed(13), 14);
    // The call returns one more than the chosen item, while the stored index is the item itself.
    EXPECT_EQ(zoom_preset_index, 13);
    // The scale is stored as the zoom slider shows it (log10 in 16.16).
    EXPECT_NEAR(doc->zoom, 3 << 16, 8);
    set_zoom_preset_index(11);
    apply_zoom_preset();
    // Item 11 is index 11 - 11 = 0, or 100 %. Its logarithm is exactly 0, so no rounding creeps in
    // and the comparison can be exact, unlike the 300 % above, which comes back about 3 units off.
    EXPECT_EQ(doc->zoom, 0x10000);
}

TEST(ZoomPercentText, IsTheRoundedPercentageOfTheLogarithm)
{
    uint8_t text[256];
    // 10 ^ (26079 / 65536) is 2.49997, which rounds to 250 %. The result is a counted string with
    // its length in text[0], and the last argument decides whether the percent sign is appended.
    zoom_percent_text(26079, text, false);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), "250");
    // -131072 is -2.0 in 16.16, and 10 ^ -2 is 1 %.
    zoom_percent_text(-131072, text, true);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), "1%");
    zoom_percent_text(0, text, true);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), "100%");
}

class ZoomField : public NavigationTest {
  protected:
    // Opens the field and replaces its text, but leaves applying it to zoom_field_changed. A
    // document must be open already. A failed ASSERT here returns from this helper alone; the
    // calling test runs on.
    void type(const char* text)
    {
        open_zoom_field(document_);
        ASSERT_NE(document_->zoom_field, nullptr);
        OktTESetText(text, int32_t(std::strlen(text)), document_->zoom_field->edit);
    }
};

TEST_F(ZoomField, OpensWithTheCurrentPercentageSelected)
{
    ASSERT_NE(open_document(100, 100, 300, 400, true), nullptr);
    // Just the slider value is changed and the document's zoom is left at 100 %, so a "250" in the
    // field must come from the slider's logarithm.
    document_->zoom_slider_value = 26079;
    open_zoom_field(document_);
    ASSERT_NE(document_->zoom_field, nullptr);
    const OktEditRecord* edit = document_->zoom_field->edit;
    // The edit text is read through a handle and bounded by teLength, not by a terminating zero.
    EXPECT_EQ(std::string(*edit->hText, size_t(edit->teLength)), "250");
    EXPECT_EQ(edit->selStart, 0);
    EXPECT_EQ(edit->selEnd, 3);
    // 13 pixels high above the bottom edge, right of the slider's well (three
    // pixels outside its box), its frame ending where the horizontal bar
    // begins (238 pixels in), and wide enough for "1600%".
    OktRect rect;
    const int16_t width = zoom_field_rect(&rect);
    const OktRect slider = document_chrome_layout(*document_, document_->window->portRect).zoom_slider;
    EXPECT_EQ(rect, (OktRect{286, int16_t(slider.right + 3), 299, 237}));
    EXPECT_EQ(width, rect.right - rect.left);
    static const uint8_t kWidest[] = {5, '1', '6', '0', '0', '%'};
    EXPECT_GE(width, string_width_in_font(kWidest, 4, 9));
    EXPECT_EQ(document_->zoom_field->rect, rect);
}

// The typed percentage passes through the slider's rounded logarithm, so the zoom ends at 163838,
// two units under 2.5 x 65536 = 163840.
TEST_F(ZoomField, TypingTwoHundredFiftyZoomsToTwoAndAHalf)
{
    ASSERT_NE(open_document(100, 100, 400, 400, true), nullptr);
    type("250");
    zoom_field_changed();
    EXPECT_EQ(document_->zoom_slider_value, 26079); // round(65536 x log10(2.5))
    // 10 ^ (26079 / 65536), the nearest zoom the slider can show to 2.5.
    EXPECT_EQ(document_->zoom, 163838);
    EXPECT_EQ(document_->zoom_field, nullptr) << "the field closes";
}

// Whatever the text, the field closes and both the zoom and the slider keep their values. "0"
// differs from the other rows in that it is turned down without an alert.
TEST_F(ZoomField, TextThatDoesNotParseLeavesTheZoom)
{
    ASSERT_NE(open_document(100, 100, 400, 400, true), nullptr);
    struct Case {
        const char* text;
        int16_t message; // 0: none
    };
    for (const Case& c : {Case{"abc", kMessageNotARealNumber}, Case{"", kMessageNotARealNumber},
                          Case{"-50", kMessageOutOfRange}, Case{"0", 0}}) {
        SCOPED_TRACE(c.text);
        // The log gathers alerts across rows, so without this the count of one would fail from the
        // second row on.
        clear_alert_log();
        type(c.text);
        zoom_field_changed();
        EXPECT_EQ(document_->zoom, 0x10000);
        EXPECT_EQ(document_->zoom_slider_value, 0);
        EXPECT_EQ(document_->zoom_field, nullptr);
        // This must be an ASSERT: it stops the test before alert_log()[0] is read from an empty
        // log.
        ASSERT_EQ(alert_log().size(), c.message != 0 ? 1u : 0u);
        if (c.message != 0) {
            EXPECT_EQ(alert_log()[0].index, c.message);
        }
    }
}

// Picture and window are both 400 x 400, so at 100 % a band's size in window pixels is also its
// size in picture pixels.
class Magnifier : public NavigationTest {
  protected:
    void SetUp() override
    {
        NavigationTest::SetUp();
        ASSERT_NE(open_document(400, 400, 400, 400, true), nullptr);
    }
    // A press at `at`, the steps played while it is held, then the tool.
    void track(OktPoint at, std::vector<std::function<void()>> steps, bool zoom_in = true)
    {
        const OktEventRecord down = press(at);
        // The script has to be in place before the tool starts, because the release that ends the
        // tracking comes from its steps.
        Script script(std::move(steps));
        zoom_tool_track(&down, zoom_in);
        take_input();
    }
};

TEST_F(Magnifier, AClickZoomsOneStepKeepingThePointUnderTheMouse)
{
    // The point is well away from the window centre (200, 200), so a zoom about the centre would
    // shift the picture under it and fail the checks below, which allow 4/65536 of a pixel.
    const OktPoint at{100, 300};
    const FixedPoint before = picture_window_point_to_fixed(*document_, at);
    track(at, {[at] { post_release(at); }});
    EXPECT_EQ(document_->zoom, 81920);             // 1.0 + (1.25 - 1.0)
    EXPECT_EQ(document_->zoom_slider_value, 6351); // round(65536 x log10(1.25))
    const FixedPoint after = picture_window_point_to_fixed(*document_, at);
    EXPECT_NEAR(after.x, before.x, 4);
    EXPECT_NEAR(after.y, before.y, 4);
    // Zooming out takes the step back.
    track(at, {[at] { post_release(at); }}, false);
    EXPECT_EQ(document_->zoom, 0x10000);
}

TEST_F(Magnifier, DoesNothingAtItsLimits)
{
    const OktPoint at{200, 200};
    set_zoom(kViewZoomMax);
    const FixedPoint origin = document_->picture_origin;
    track(at, {[at] { post_release(at); }});
    EXPECT_EQ(document_->zoom, kViewZoomMax);
    EXPECT_EQ(document_->picture_origin.x, origin.x);
    set_zoom(kViewZoomMin);
    track(at, {[at] { post_release(at); }}, false);
    EXPECT_EQ(document_->zoom, kViewZoomMin);
    // Near a limit the step stops at it.
    set_zoom(kViewZoomMax - 100);
    track(at, {[at] { post_release(at); }});
    EXPECT_EQ(document_->zoom, kViewZoomMax);
}

TEST_F(Magnifier, ARubberBandOfTenByFortyZoomsTenByTenDoesNot)
{
    const OktPoint at{100, 100};
    const OktPoint corner{110, 140};
    track(at, {[corner] { post_move(corner); }, [corner] { post_release(corner); }});
    // 400 / 10 rows or 400 / 40 columns: the smaller, 10.
    EXPECT_EQ(document_->zoom, 10 << 16);
    EXPECT_FALSE(zoom_rubber_band.drawn) << "the band is erased";

    // Back at 100 %, a band mistaken for a click would show as 81920, and one that was used would
    // ask for 400 / 10 = 40 times.
    set_zoom(0x10000);
    const OktPoint small{110, 110};
    track(at, {[small] { post_move(small); }, [small] { post_release(small); }});
    EXPECT_EQ(document_->zoom, 0x10000) << "a band is never a click either";
}

TEST_F(Magnifier, ATinyBandZoomsToSixteenNotMore)
{
    set_zoom(4 << 16);
    // 16 window pixels at 400 %: 4 x 4 picture pixels, which would be 100 times.
    const OktPoint at{100, 100};
    const OktPoint corner{116, 116};
    track(at, {[corner] { post_move(corner); }, [corner] { post_release(corner); }});
    // 16.0 as the zoom slider can show it.
    EXPECT_LE(document_->zoom, kViewZoomMax);
    // Near 16.0 one slider unit changes the zoom by about 37, so rounding the logarithm costs some
    // accuracy: log10(16) x 65536 = 78913.2 is held as 78913, about 8 below the maximum.
    EXPECT_GE(document_->zoom, kViewZoomMax - 16);
}

// Holds the press still until the picture's zoom has reached the limit (a
// slow machine takes longer to get there), then releases it.
struct HoldThenRelease {
    // Runs as the idle hook while the tool tracks the press. The hook is a plain function, so its
    // state lives in statics that the test must set before installing it.
    static OktIdleAnswer run()
    {
        // The release is posted once, at the limit or after 300 ticks, whichever comes first.
        if (!released && (watched->zoom >= kViewZoomMax || OktTickCount() - start > 300)) {
            released = true;
            // The point is in window coordinates but the mouse event needs global ones; the call
            // also takes h before v, the reverse of OktPoint.
            const OktPoint g{int16_t(at.v + NavigationTest::kWindowAt.v),
                             int16_t(at.h + NavigationTest::kWindowAt.h)};
            OktHeadlessPostMouse(g.h, g.v, 1, false);
        }
        // A second bound of 600 ticks asks the wait to stop if the release did not end the
        // tracking.
        return OktTickCount() - start < 600 ? kOktIdleContinue : kOktIdleStop;
    }
    static inline bool released = false;
    static inline uint32_t start = 0;
    static inline OktPoint at{};
    static inline const DocumentRecord* watched = nullptr;
};

TEST_F(Magnifier, HoldingThePressZoomsOnUpToTheLimit)
{
    HoldThenRelease::at = {200, 200};
    const OktEventRecord down = press(HoldThenRelease::at);
    HoldThenRelease::released = false;
    HoldThenRelease::watched = document_;
    HoldThenRelease::start = OktTickCount();
    OktHeadlessSetIdleHook(&HoldThenRelease::run);
    zoom_tool_track(&down, true);
    // The hook is removed at once so that it cannot run in later tests with a stale document
    // pointer.
    OktHeadlessSetIdleHook(nullptr);
    // This also holds when the 300-tick fallback let go of the button; the zoom check below is
    // what proves the limit was reached.
    EXPECT_TRUE(HoldThenRelease::released);
    EXPECT_EQ(document_->zoom, kViewZoomMax);
}

} // namespace
} // namespace view_navigation_zoom_test
