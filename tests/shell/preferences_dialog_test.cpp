// The preferences hub: what it stores when a page is confirmed or cancelled,
// and how it handles the pages that are not built, driven by posted clicks
// and keys on a headless screen.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "brush/brush_tracking.h"
#include "shell/filecmds_services.h"
#include "shell/preferences_dialog.h"
#include "tests/brush/brush_prefs_fixture.h"
#include "tests/platform/window_test_support.h"

namespace preferences_dialog_test {
namespace {

using window_test::Script;

constexpr int32_t kOne = 0x10000;

const BrushTracking kChosen{50 * kOne, -3 * kOne / 2, kOne / 2, 3 * kOne};

BrushTracking current()
{
    BrushTracking t{0, 0, 0, 0};
    get_brush_tracking(&t);
    return t;
}

class Preferences : public brush_prefs::BrushPrefsScreen {
  protected:
    void SetUp() override
    {
        BrushPrefsScreen::SetUp();
        set_brush_tracking(&kChosen);
    }
    // A click in the middle of the first slider's track: it moves the velocity scale.
    static std::function<void()> click_first_slider() { return click_slider(kTrackingItemFirstSlider); }
    // A step that notes whether the front window is the "not available"
    // note (its text item), then dismisses it.
    std::function<void()> dismiss_not_available()
    {
        return [this] {
            not_available_shown_ = item_text(kNoteTextItem).find("is not available") != std::string::npos;
            press_return()();
        };
    }
    bool not_available_shown_ = false;

  private:
    static constexpr int16_t kNoteTextItem = 2;
};

TEST_F(Preferences, ConfirmingStoresTheEditedTrackingAndCancellingStoresNothing)
{
    {
        Script script({click_first_slider(), press_escape()});
        EXPECT_EQ(preferences_dialog(2), kPreferencesCancelled);
        EXPECT_EQ(current(), kChosen);
    }
    Script script({click_first_slider(), press_return()});
    EXPECT_EQ(preferences_dialog(2), kPreferencesConfirmed);
    EXPECT_NE(current().velocity_scale, kChosen.velocity_scale);
    EXPECT_EQ(current().pressure_power, kChosen.pressure_power);
    const BrushTracking confirmed = current();
    load_brush_tracking();
    EXPECT_EQ(current(), confirmed) << "the confirmed values are the stored ones";
}

TEST_F(Preferences, APageNotBuiltIsReportedAndTheChoosingPageComesBack)
{
    std::vector<std::function<void()>> steps = choose_page(4);
    steps.push_back(dismiss_not_available());
    steps.push_back(click_first_slider());
    steps.push_back(press_return()); // page 2 again, confirmed
    Script script(steps);
    EXPECT_EQ(preferences_dialog(2), kPreferencesConfirmed);
    EXPECT_TRUE(not_available_shown_);
    EXPECT_NE(current().velocity_scale, kChosen.velocity_scale);
}

TEST_F(Preferences, OpeningOnAPageNotBuiltReportsItAndStoresNothing)
{
    Script script({dismiss_not_available()});
    EXPECT_EQ(preferences_dialog(1), kPreferencesCancelled);
    EXPECT_TRUE(not_available_shown_);
    EXPECT_EQ(current(), kChosen);
}

} // namespace
} // namespace preferences_dialog_test
