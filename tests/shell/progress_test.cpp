// The progress window on a headless screen with the program's resources:
// the delayed opening, the marker, nested levels and the user's cancel.
#include "shell/progress.h"

#include "platform/okt_events.h"
#include "platform/okt_time.h"
#include "tests/shell/alert_screen_fixture.h"
#include "toolkit/user_abort.h"

#include <chrono>
#include <string>
#include <thread>

namespace progress_test {
namespace {

// Dialog 99 is 280 x 100: centred on the 640-pixel screen, its top at 25% of
// the 380 rows below the 20-row menu bar: 20 + 25 x (380 - 100) / 100.
constexpr OktRect kProgressWindow{90, 180, 190, 460};
// Item 3 of dialog 99, the marker's track, and item 1, the title (^3).
constexpr OktRect kTrack{38, 16, 62, 264};
constexpr OktRect kTitleItem{10, 16, 30, 264};

// The level stack, the cancel flag and the start-up flag are globals, so each test starts with no
// cancel pending and leaves no level open for the next one.
class Progress : public alert_screen::AlertScreen {
  protected:
    void SetUp() override
    {
        AlertScreen::SetUp();
        user_cancelled = 0;
    }
    void TearDown() override
    {
        // A test that stops at a failed ASSERT leaves its levels open. Each progress_end lowers
        // the depth by one until it is 0, before the base class takes down what it set up.
        while (progress_depth > 0)
            progress_end();
        app_starting = 0;
        user_cancelled = 0;
        AlertScreen::TearDown();
    }

    // Waits until more than the delay has passed since the current level began.
    static void wait_past_delay()
    {
        // Polls the tick count that the delay is measured in, instead of sleeping a fixed time.
        // The start belongs to the current level, so call this after progress_begin. A difference
        // equal to the delay still waits.
        while (OktTickCount() - progress_current().start_tick <= kProgressDelayTicks)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    static std::string title()
    {
        // The title is a counted string: byte 0 is its length, the characters follow.
        return std::string(reinterpret_cast<const char*>(progress_current().title + 1),
                           progress_current().title[0]);
    }

    // The colour bits of a pixel of the current level's window (local h, v).
    static uint32_t window_pixel(int h, int v)
    {
        // Reads from whichever level is current, so the same coordinates mean another window after
        // a nested begin. The level needs a real window, not the delayed mark or null.
        return OktHeadlessWindowPixels(progress_current().window).at(h, v) & 0xFFFFFF;
    }

    static std::vector<uint32_t> pixels_in(const OktRect& r)
    {
        // Row by row, with bottom and right excluded: kTitleItem gives 20 x 248 = 4960 values. Two
        // copies of one rectangle can be compared directly.
        std::vector<uint32_t> out;
        for (int v = r.top; v < r.bottom; ++v)
            for (int h = r.left; h < r.right; ++h)
                out.push_back(window_pixel(h, v));
        return out;
    }

    // The marker's middle row lies 4 rows above the track's bottom.
    static constexpr int kMarkerRow = kTrack.bottom - 4;
};

TEST_F(Progress, ADelayedWindowOpensOnlyAfterNinetyTicksAndCloses)
{
    progress_begin(reinterpret_cast<const uint8_t*>("\x07"
                                                    "Filling"));
    EXPECT_EQ(progress_depth, 1);
    // A mark in the window field that stands for "not opened yet"; it is no window to draw in.
    EXPECT_EQ(progress_current().window, kProgressWindowDelayed);
    EXPECT_FALSE(progress_update(0x4000, 0));
    EXPECT_EQ(OktFrontWindow(), nullptr);
    wait_past_delay();
    // The same fraction as before the delay: the window must open although no progress was made
    // since the last call.
    EXPECT_FALSE(progress_update(0x4000, 0));
    OktWindowRecord* window = OktFrontWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window, progress_current().window);
    EXPECT_EQ(plat_get_window_user_data(OktGetWindowHWND(window)), kProgressWindowTag);
    EXPECT_EQ(window->contentRect, kProgressWindow);
    EXPECT_EQ(progress_current().bar, kTrack);
    // (0x4000 x 201) >> 16 = 50 pixels of travel, from 5 inside the track.
    EXPECT_EQ(progress_current().marker_position, 50 + 16 + 5);
    progress_end();
    EXPECT_EQ(progress_depth, 0);
    EXPECT_EQ(OktFrontWindow(), nullptr);
}

TEST_F(Progress, AShortOperationShowsNothing)
{
    progress_begin(reinterpret_cast<const uint8_t*>("\x05"
                                                    "Quick"));
    // The counter is 32 bits wide so that the loop ends: after 0xF000 it reaches 0x10000, where a
    // 16-bit one would wrap to 0. That makes 16 updates, all expected within the delay.
    for (uint32_t fraction = 0; fraction <= 0xFFFF; fraction += 0x1000) {
        EXPECT_FALSE(progress_update(uint16_t(fraction), 1));
        EXPECT_EQ(OktFrontWindow(), nullptr);
    }
    progress_end();
    EXPECT_EQ(OktFrontWindow(), nullptr);
}

TEST_F(Progress, ALevelThreeQuartersDoneWhenTheDelayEndsNeverShows)
{
    progress_begin(reinterpret_cast<const uint8_t*>("\x04"
                                                    "Late"));
    // The delay is over before the first update, so only the fraction can keep the window closed.
    wait_past_delay();
    EXPECT_FALSE(progress_update(0xC000, 0)); // exactly three quarters: too late
    EXPECT_FALSE(progress_update(0xCCCC, 0));
    EXPECT_FALSE(progress_update(0xFFFF, 0));
    EXPECT_EQ(OktFrontWindow(), nullptr);
    EXPECT_EQ(progress_current().window, kProgressWindowDelayed);
}

TEST_F(Progress, TheMarkerMovesForwardOnly)
{
    // With false as the second argument there is no delay: the window is there before any update.
    progress_begin_ex(reinterpret_cast<const uint8_t*>("\x04"
                                                       "Now!"),
                      false);
    OktWindowRecord* window = OktFrontWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window, progress_current().window);
    EXPECT_EQ(window->contentRect, kProgressWindow);

    EXPECT_FALSE(progress_update(0x8000, 0));
    // (0x8000 x 201) >> 16 = 100, the half pixel cut off; 21 is the track's left edge, 16, plus 5.
    EXPECT_EQ(progress_current().marker_position, 100 + 21);
    EXPECT_EQ(window_pixel(121, kMarkerRow), 0x000000u);

    EXPECT_FALSE(progress_update(0x4000, 0)); // backwards: nothing moves
    EXPECT_EQ(progress_current().fraction, 0x8000);
    EXPECT_EQ(progress_current().marker_position, 121);
    EXPECT_EQ(window_pixel(121, kMarkerRow), 0x000000u);
    // 71 = 50 + 21 is where 0x4000 would have put the marker; white shows that nothing was drawn
    // there.
    EXPECT_EQ(window_pixel(71, kMarkerRow), 0xFFFFFFu);

    EXPECT_FALSE(progress_update(0xFFFF, 0));
    // (0xFFFF x 201) >> 16 = 200, so even the largest fraction stops one pixel short of the full
    // 201.
    EXPECT_EQ(progress_current().marker_position, 200 + 21);
    EXPECT_EQ(window_pixel(221, kMarkerRow), 0x000000u);
    EXPECT_EQ(window_pixel(121, kMarkerRow), 0xFFFFFFu); // the old marker is erased
}

TEST_F(Progress, AnInnerLevelGivesBackTheOuterWindowAndTitle)
{
    progress_begin_ex(reinterpret_cast<const uint8_t*>("\x05"
                                                       "Outer"),
                      false);
    OktWindowRecord* outer = progress_current().window;
    ASSERT_NE(outer, nullptr);
    // A fraction other than 0, so that the restored value can be told from the 0 a new level
    // starts with.
    EXPECT_FALSE(progress_update(0x4000, 0));
    const std::vector<uint32_t> outer_title = pixels_in(kTitleItem);

    progress_begin_ex(reinterpret_cast<const uint8_t*>("\x05"
                                                       "Inner"),
                      false);
    EXPECT_EQ(progress_depth, 2);
    OktWindowRecord* inner = progress_current().window;
    ASSERT_NE(inner, nullptr);
    EXPECT_NE(inner, outer);
    EXPECT_EQ(progress_current().fraction, 0);
    // pixels_in now reads the inner window. Without this difference the later comparison with
    // outer_title would prove nothing.
    EXPECT_NE(pixels_in(kTitleItem), outer_title); // the titles differ on the screen
    progress_end();

    EXPECT_EQ(progress_depth, 1);
    EXPECT_EQ(progress_current().window, outer);
    // The fraction returns with the level, so the next update has to pass 0x4000 to count as
    // forward; 0x5000 does.
    EXPECT_EQ(progress_current().fraction, 0x4000);
    EXPECT_EQ(title(), "Outer");
    // The outer window redraws what the inner one covered, with ^3 its own
    // title again.
    EXPECT_FALSE(progress_update(0x5000, 0));
    EXPECT_EQ(pixels_in(kTitleItem), outer_title);
    progress_end();
    EXPECT_EQ(progress_depth, 0);
    EXPECT_EQ(OktFrontWindow(), nullptr);
}

// Each begin saves the level before it, up to a depth of 15. The sixteenth finds no room: the
// depth stays 15 and L16 replaces L15 in the current record. The first end therefore brings back
// L14 at depth 14, and fourteen more bring back the state from before L1.
TEST_F(Progress, ASixteenthLevelIsNotSavedAndEndsRestoreOneStepEarlier)
{
    const std::string before = title();
    for (int level = 1; level <= 16; ++level) {
        const std::string name = "L" + std::to_string(level);
        // One length byte and up to seven characters. The array is gone after each turn while the
        // titles are still checked later, so progress_begin has to copy the text.
        uint8_t counted[8] = {uint8_t(name.size())};
        std::copy(name.begin(), name.end(), counted + 1);
        progress_begin(counted);
    }
    EXPECT_EQ(progress_depth, kProgressMaxDepth);
    EXPECT_EQ(title(), "L16");
    progress_end();
    EXPECT_EQ(progress_depth, 14);
    EXPECT_EQ(title(), "L14"); // L15 was overwritten by L16
    for (int level = 14; level > 0; --level)
        progress_end();
    EXPECT_EQ(progress_depth, 0);
    EXPECT_EQ(title(), before);
    // The sixteenth end for sixteen begins. The last begin added no depth, so this end is one too
    // many and must leave the depth at 0, not below.
    progress_end(); // nothing open: nothing happens
    EXPECT_EQ(progress_depth, 0);
}

// A key press that must count as a cancel. The name becomes part of the test's name, where only
// letters, digits and underscores are allowed.
struct CancelCase {
    const char* name;
    uint8_t keycode;
    uint8_t character;
    uint16_t modifiers;
};

const CancelCase kCancelKeys[] = {
    {"Escape", kOktKeyEscape, 0x1B, 0},
    {"CommandPeriod", kOktKeyPeriod, '.', kOktCmdKey},
};

class ProgressCancel : public Progress, public testing::WithParamInterface<CancelCase> {};

TEST_P(ProgressCancel, IsReportedToCallersThatCheckAndStaysUntilTheNextBegin)
{
    const CancelCase& c = GetParam();
    progress_begin(reinterpret_cast<const uint8_t*>("\x04"
                                                    "Long"));
    OktHeadlessPostKey(c.keycode, c.character, c.modifiers, true);
    // A second argument of 0 leaves the posted key waiting, so the next call, which does ask,
    // still finds it.
    EXPECT_FALSE(progress_update(0x1000, 0)); // not asked
    EXPECT_TRUE(progress_update(0x2000, 1));
    EXPECT_EQ(user_cancelled, 1);
    // No second key was posted: the answer comes from user_cancelled, which stays set.
    EXPECT_TRUE(progress_update(0x3000, 1)); // latched
    progress_end();
    progress_begin(reinterpret_cast<const uint8_t*>("\x05"
                                                    "Again"));
    // A new level clears the flag, so an old cancel does not stop the next operation.
    EXPECT_EQ(user_cancelled, 0);
    EXPECT_FALSE(progress_update(0x1000, 1));
}

INSTANTIATE_TEST_SUITE_P(Keys, ProgressCancel, testing::ValuesIn(kCancelKeys),
                         [](const testing::TestParamInfo<CancelCase>& param_info) {
                             return param_info.param.name;
                         });

TEST_F(Progress, AnOtherKeyIsNoCancel)
{
    progress_begin(reinterpret_cast<const uint8_t*>("\x04"
                                                    "Long"));
    // The same key and character as CommandPeriod, without the command modifier.
    OktHeadlessPostKey(kOktKeyPeriod, '.', 0, true);
    EXPECT_FALSE(progress_update(0x2000, 1));
    EXPECT_EQ(user_cancelled, 0);
}

TEST_F(Progress, WithoutDialog99OnlyTheCancelIsReported)
{
    // The dialog comes from the resources, so closing them first makes the opening fail. The level
    // is counted all the same, which keeps begin and end paired for the caller.
    close_resources();
    progress_begin_ex(reinterpret_cast<const uint8_t*>("\x04"
                                                       "Blind"),
                      false);
    EXPECT_EQ(progress_depth, 1);
    EXPECT_EQ(progress_current().window, nullptr);
    EXPECT_FALSE(progress_update(0x8000, 0));
    // Stays 0 although half is done, as there is no track to place a marker in.
    EXPECT_EQ(progress_current().marker_position, 0);
    OktHeadlessPostKey(kOktKeyEscape, 0x1B, 0, true);
    EXPECT_TRUE(progress_update(0x9000, 1));
    progress_end();
    EXPECT_EQ(progress_depth, 0);
}

TEST_F(Progress, DuringStartUpNothingHappens)
{
    app_starting = 1;
    progress_begin_ex(reinterpret_cast<const uint8_t*>("\x05"
                                                       "Start"),
                      false);
    EXPECT_EQ(progress_depth, 0);
    EXPECT_EQ(OktFrontWindow(), nullptr);
    OktHeadlessPostKey(kOktKeyEscape, 0x1B, 0, true);
    // Even a caller that asks gets no cancel from the waiting Escape while app_starting is set.
    EXPECT_FALSE(progress_update(0x8000, 1));
    EXPECT_EQ(user_cancelled, 0);
}

} // namespace
} // namespace progress_test
