// tests/shell/alert_screen_fixture.h: a headless screen with the program's
// resource files open and alerts not silent, for the alert and progress tests.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "platform/okt_alerts.h"
#include "platform/okt_backend.h"
#include "platform/okt_headless.h"
#include "platform/okt_input.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_resources.h"
#include "platform/okt_windows.h"
#include "shell/alerts.h"
#include "tests/platform/window_test_support.h"
#include "tests/support/open_resource_files.h"
#include "toolkit/user_abort.h"

namespace alert_screen {

// Gives the tests built on it a fresh headless screen and an empty alert log. SetUp installs the
// backend before it resets windows, events and the port, and names the resource directory before
// opening the files. TearDown puts the silent flag back as it was found and removes the backend
// last.
class AlertScreen : public testing::Test {
  protected:
    void SetUp() override
    {
        OktSetBackend(OktMakeHeadlessBackend(window_test::kScreen));
        OktHeadlessResetEvents();
        OktHeadlessResetWindows();
        OktHeadlessResetAlertStage();
        OktSetPort(nullptr);
        setenv("LUMARTI_RESOURCE_DIR", LUMARTI_RUNTIME_DIR, 1);
        // A failure here leaves SetUp at once and the test body is skipped, but TearDown still
        // runs.
        ASSERT_EQ(OktOpenStandardResources(), kOktNoErr);
        was_silent_ = alerts_silent();
        set_alerts_silent(false);
        clear_alert_log();
    }
    void TearDown() override
    {
        OktHeadlessSetIdleHook(nullptr);
        set_alerts_silent(was_silent_);
        clear_alert_log();
        close_resources();
        unsetenv("LUMARTI_RESOURCE_DIR");
        OktHeadlessResetWindows();
        OktHeadlessResetEvents();
        OktSetPort(nullptr);
        OktSetBackend(nullptr);
    }

    // A test may call this early to work without resources; TearDown then calls it a second time.
    static void close_resources() { close_open_resource_files(); }

    static std::function<void()> key(uint8_t keycode, uint8_t character, uint16_t modifiers = 0)
    {
        // Nothing is posted until the closure is called; it holds copies of the key's values, so
        // it can outlive this call.
        return [=] {
            OktHeadlessPostKey(keycode, character, modifiers, true);
            OktHeadlessPostKey(keycode, character, modifiers, false);
        };
    }
    static std::function<void()> press_return() { return key(kOktKeyReturn, '\r'); }
    static std::function<void()> press_escape() { return key(kOktKeyEscape, 0x1B); }

  private:
    bool was_silent_ = false;
};

} // namespace alert_screen
