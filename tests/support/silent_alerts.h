// tests/support/silent_alerts.h: a test executable that includes this header
// runs with silent alerts (g_alertsSilent): every alert the code under test
// raises beeps and answers 1 instead of waiting for a user who is not there,
// and the messages are still recorded in the alert log, which the tests read.
// A test that answers an alert itself holds a LiveAlerts for its run.
#pragma once
#include <gtest/gtest.h>

#include "toolkit/user_abort.h"

class SilentAlertsEnvironment : public testing::Environment {
  public:
    void SetUp() override { set_alerts_silent(true); }
    void TearDown() override { set_alerts_silent(false); }
};

// One environment for the whole executable, however many files include this.
inline testing::Environment* const kSilentAlertsEnvironment =
    testing::AddGlobalTestEnvironment(new SilentAlertsEnvironment);

// Alerts show, and wait for their answer, while one of these lives.
class LiveAlerts {
  public:
    LiveAlerts() : was_silent_(alerts_silent()) { set_alerts_silent(false); }
    ~LiveAlerts() { set_alerts_silent(was_silent_); }
    LiveAlerts(const LiveAlerts&) = delete;
    LiveAlerts& operator=(const LiveAlerts&) = delete;

  private:
    bool was_silent_;
};
