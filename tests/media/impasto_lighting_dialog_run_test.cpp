// tests/media/impasto_lighting_dialog_run_test.cpp: the lighting dialog run
// on the headless screen by posted clicks and drags: a marker dragged moves
// its light; Cancel puts back the lights, weights, exposure and visible flag
// and leaves no dialog pointers in the settings; OK keeps them and records
// impasto_lighting, and impasto_toggle only when the flag ended otherwise
// than it started; Delete removes a light but never the last; the swatch
// recolours the selected light through the colour picker; with twenty
// lights a click beside the markers only beeps; a picture closing under the
// open dialog ends it as by Cancel.
#include "media/impasto_lighting_dialog.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "media/impasto_settings.h"
#include "platform/okt_colorpicker.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_headless.h"
#include "platform/okt_input.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "shell/front_document.h"
#include "tests/layers/channel_list_fixture.h"

namespace impasto_lighting_dialog_run_test {
namespace {

using window_test::click_dialog_item;
using window_test::press_key;
using window_test::Script;

OktDialogRecord* front_dialog()
{
    return static_cast<OktDialogRecord*>(OktFrontWindow());
}

// A point of the front dialog's content, on the screen.
OktPoint on_screen(OktPoint local)
{
    const OktDialogRecord* dialog = front_dialog();
    return OktPoint{int16_t(dialog->contentRect.top + local.v), int16_t(dialog->contentRect.left + local.h)};
}

using Steps = std::vector<std::function<void()>>;

// A press at `from` (local to the dialog), moves to `to` and the release
// there, as three steps: the dialog's tracking takes the moves while the
// button is down.
Steps drag(OktPoint from, OktPoint to)
{
    return {[from] {
                const OktPoint a = on_screen(from);
                OktHeadlessPostMouse(a.h, a.v, 1, true);
            },
            [from, to] {
                const OktPoint a = on_screen(from), b = on_screen(to);
                for (int i = 1; i <= 4; ++i)
                    OktHeadlessPostMove(int16_t(a.h + (b.h - a.h) * i / 4),
                                        int16_t(a.v + (b.v - a.v) * i / 4));
            },
            [to] {
                const OktPoint b = on_screen(to);
                OktHeadlessPostMouse(b.h, b.v, 1, false);
            }};
}
// A click at `at` (local to the dialog).
Steps click_at(OktPoint at)
{
    return {[at] {
        const OktPoint a = on_screen(at);
        OktHeadlessPostMouse(a.h, a.v, 1, true);
        OktHeadlessPostMouse(a.h, a.v, 1, false);
    }};
}
Steps then(Steps a, const Steps& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
Steps step(std::function<void()> f)
{
    return {std::move(f)};
}

int32_t count_token(const recorder_test::Bytes& bytes, uint16_t id)
{
    int32_t n = 0;
    for (size_t i = 0; i + 8 <= bytes.size();) {
        const uint16_t token = uint16_t(bytes[i] << 8 | bytes[i + 1]);
        const uint16_t length = uint16_t(bytes[i + 6] << 8 | bytes[i + 7]);
        if (length < 8)
            break;
        n += token == id ? 1 : 0;
        i += length;
    }
    return n;
}

// The default light's marker centre: direction (-4, 4, 4) normalised on the
// dialog's preview (item 7 less 7 pixels: 176 x 176 at (17, 17)).
constexpr OktPoint kDefaultMarker{76, 76};
constexpr OktPoint kRight{104, 165};

class LightingDialogRun : public channel_list_test::ChannelListTest {
  protected:
    void SetUp() override
    {
        ChannelListTest::SetUp();
        ASSERT_TRUE(impasto_ensure(document_));
        settings_ = document_->impasto_settings;
        ASSERT_NE(settings_, nullptr);
        ASSERT_EQ(settings_->lightCount, 1);
        document_->impasto_shown = 1;
        forget_recorded();
    }
    ImpastoSettings* settings_ = nullptr;
};

TEST_F(LightingDialogRun, CancelPutsBackWhatTheDialogChangedAndNoDialogPointers)
{
    const LightRecord light = settings_->lights[0];
    const float exposure = settings_->exposure;
    bool opened = false, moved = false, added = false, hidden = false;
    {
        Steps steps = step([&] {
            opened = impasto_lighting_dialog_document() == document_ &&
                     settings_->dialogWindow == front_dialog() && settings_->lightMarkers != nullptr;
            // One dialog at a time: a second one does not open.
            opened = opened && !impasto_lighting_dialog(settings_);
        });
        steps = then(steps, drag(kDefaultMarker, kRight));
        steps = then(steps, step([&] { moved = settings_->lights[0].direction[0] > 0.5f; }));
        steps = then(steps, click_at(OktPoint{150, 60})); // beside the marker: a new light
        steps = then(steps, step([&] { added = settings_->lightCount == 2; }));
        steps = then(steps, step([] { click_dialog_item(kLightingItemVisible); }));
        steps = then(steps, step([&] { hidden = document_->impasto_shown == 0; }));
        steps = then(steps, step([] { click_dialog_item(kLightingItemCancel); }));
        Script script(steps);
        EXPECT_FALSE(impasto_lighting_dialog(settings_));
    }
    EXPECT_TRUE(opened) << "the dialog did not open on the settings";
    EXPECT_TRUE(moved) << "the dragged marker did not move its light to the right";
    EXPECT_TRUE(added) << "a click beside the marker added no light";
    EXPECT_TRUE(hidden) << "the check box did not hide the relief";
    EXPECT_EQ(impasto_lighting_dialog_document(), nullptr);
    EXPECT_EQ(settings_->lightCount, 1);
    for (int c = 0; c < 3; ++c)
        EXPECT_FLOAT_EQ(settings_->lights[0].direction[c], light.direction[c]);
    EXPECT_FLOAT_EQ(settings_->exposure, exposure);
    EXPECT_EQ(document_->impasto_shown, 1);
    EXPECT_EQ(settings_->dialogWindow, nullptr);
    EXPECT_EQ(settings_->lightMarkers, nullptr);
    EXPECT_EQ(settings_->previewPixels, nullptr);
    for (DialogSlider* slider : settings_->sliders)
        EXPECT_EQ(slider, nullptr);
    EXPECT_NE(settings_->lightMap, nullptr); // lit again
    EXPECT_EQ(count_token(recorded(), kTokenImpastoLighting), 0);
    EXPECT_EQ(count_token(recorded(), kTokenImpastoToggle), 0);
}

TEST_F(LightingDialogRun, OkKeepsTheMovedLightAndRecordsTheLighting)
{
    const LightRecord light = settings_->lights[0];
    {
        // The visible flag off and on again: no toggle is recorded.
        Script script(then(drag(kDefaultMarker, kRight), {[] { click_dialog_item(kLightingItemVisible); },
                                                          [] { click_dialog_item(kLightingItemVisible); },
                                                          [] { click_dialog_item(kLightingItemOk); }}));
        EXPECT_TRUE(impasto_lighting_dialog(settings_));
    }
    EXPECT_EQ(settings_->lightCount, 1);
    EXPECT_GT(settings_->lights[0].direction[0], 0.5f) << "the light did not move to the right";
    EXPECT_NE(settings_->lights[0].direction[0], light.direction[0]);
    EXPECT_EQ(document_->impasto_shown, 1);
    EXPECT_EQ(count_token(recorded(), kTokenImpastoLighting), 1);
    EXPECT_EQ(count_token(recorded(), kTokenImpastoToggle), 0);
    EXPECT_EQ(document_->changed, 1);
    EXPECT_EQ(settings_->dialogWindow, nullptr);

    // Turned off and kept off: the toggle is recorded with 0.
    forget_recorded();
    {
        Script script(
            {[] { click_dialog_item(kLightingItemVisible); }, [] { click_dialog_item(kLightingItemOk); }});
        EXPECT_TRUE(impasto_lighting_dialog(settings_));
    }
    EXPECT_EQ(document_->impasto_shown, 0);
    EXPECT_EQ(count_token(recorded(), kTokenImpastoToggle), 1);
}

TEST_F(LightingDialogRun, DeleteRemovesTheSelectedLightButNeverTheLast)
{
    {
        Steps steps = step([] { press_key(kOktKeyBackspace, kOktCharBackspace); }); // one light: stays
        steps = then(steps, click_at(OktPoint{150, 60}));
        steps = then(steps, click_at(OktPoint{60, 150}));
        steps = then(steps, step([] { press_key(kOktKeyDelete, 127); }));
        steps = then(steps, step([] { click_dialog_item(kLightingItemOk); }));
        Script script(steps);
        EXPECT_TRUE(impasto_lighting_dialog(settings_));
    }
    EXPECT_EQ(settings_->lightCount, 2) << "one light was added twice, then the selected one removed";
    EXPECT_FLOAT_EQ(settings_->lights[1].brightness, 1.2f);
    EXPECT_EQ(settings_->lights[1].concentration, 4);
}

TEST_F(LightingDialogRun, APictureClosingUnderTheDialogEndsItAsByCancel)
{
    const LightRecord light = settings_->lights[0];
    bool was_open = false;
    OktWindowRecord* dialog = nullptr;
    {
        Script script(then(drag(kDefaultMarker, kRight), {[&] {
                                                              dialog = front_dialog();
                                                              was_open = impasto_lighting_dialog_document() ==
                                                                         document_;
                                                              impasto_lighting_dialog_end_for(document_);
                                                              // Nothing of the dialog is left in the settings
                                                              // at once.
                                                              was_open = was_open &&
                                                                         settings_->dialogWindow == nullptr &&
                                                                         settings_->lightMarkers == nullptr;
                                                          },
                                                          [] {}}));
        EXPECT_FALSE(impasto_lighting_dialog(settings_));
    }
    EXPECT_TRUE(was_open);
    EXPECT_EQ(impasto_lighting_dialog_document(), nullptr);
    EXPECT_NE(dialog, nullptr);
    EXPECT_NE(OktFrontWindow(), dialog); // closed
    for (int c = 0; c < 3; ++c)
        EXPECT_FLOAT_EQ(settings_->lights[0].direction[c], light.direction[c]);
    EXPECT_EQ(count_token(recorded(), kTokenImpastoLighting), 0);
    // Ending the dialog of another picture, or with none open, does nothing.
    impasto_lighting_dialog_end_for(document_);
    impasto_lighting_dialog_end_for(nullptr);
}

TEST_F(LightingDialogRun, TheSwatchRecoloursTheSelectedLightAndAFullListOnlyBeeps)
{
    OktHeadlessResetColorReplies();
    OktHeadlessQueueColorReply(true, OktRGBColor{0xFFFF, 0x8000, 0});
    const float d[3] = {0, 0, 1}, white[3] = {1, 1, 1};
    while (settings_->lightCount < kLightCapacity)
        ASSERT_TRUE(settings_->AddLight(1.0f, d, white, 4));
    settings_->lights[0].direction[0] = -0.5f; // keep light 0's marker apart from the others
    int32_t beeps_before = 0, beeps_after = 0;
    {
        Steps steps = step([] { click_dialog_item(kLightingItemColor); });
        steps = then(steps, step([&] { beeps_before = OktHeadlessBeepCount(); }));
        steps = then(steps, click_at(OktPoint{150, 60})); // no room for a 21st light
        steps = then(steps, step([&] { beeps_after = OktHeadlessBeepCount(); }));
        steps = then(steps, step([] { click_dialog_item(kLightingItemOk); }));
        Script script(steps);
        EXPECT_TRUE(impasto_lighting_dialog(settings_));
    }
    OktHeadlessResetColorReplies();
    // Light 0 was selected when the dialog opened: 16-bit channels / 65535.
    EXPECT_FLOAT_EQ(settings_->lights[0].color[0], 1.0f);
    EXPECT_FLOAT_EQ(settings_->lights[0].color[1], float(0x8000) / 65535.0f);
    EXPECT_FLOAT_EQ(settings_->lights[0].color[2], 0.0f);
    EXPECT_EQ(settings_->lightCount, kLightCapacity);
    EXPECT_EQ(beeps_after, beeps_before + 1);
}

TEST_F(LightingDialogRun, NoDialogWithoutTheFrontPicturesSettings)
{
    ImpastoSettings other;
    EXPECT_FALSE(impasto_lighting_dialog(&other));
    EXPECT_FALSE(impasto_lighting_dialog(nullptr));
    g_front_document = nullptr;
    EXPECT_FALSE(impasto_lighting_dialog(settings_));
    EXPECT_EQ(impasto_lighting_dialog_document(), nullptr);
}

} // namespace
} // namespace impasto_lighting_dialog_run_test
