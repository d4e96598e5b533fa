/*
 * Posts synthetic events to the headless queue and checks when user_abort_requested reports an
 * abort and which events it takes out. A command-period or Escape key-down sets user_cancelled,
 * which makes later calls return true until a caller clears it. The queue and that latch outlive a
 * single test, so the fixture resets both before and after each one. A last test covers the
 * silent-alerts flag on its own.
 */
#include "toolkit/user_abort.h"

#include <gtest/gtest.h>

#include "platform/okt_events.h"
#include "platform/okt_headless.h"

namespace {

constexpr uint8_t kPeriodKeyCode = 47;
constexpr uint8_t kEscapeKeyCode = 53;
constexpr uint8_t kAKeyCode = 0;

class UserAbort : public testing::Test {
  protected:
    void SetUp() override
    {
        OktHeadlessResetEvents();
        user_cancelled = 0;
    }
    void TearDown() override
    {
        OktHeadlessResetEvents();
        user_cancelled = 0;
    }

    // Walks the linked queue without removing anything, so counts can be taken in any order.
    static int pending(int16_t what)
    {
        int n = 0;
        for (const OktEventQueueElement* e = OktGetEvQHdr()->head; e; e = e->next)
            n += e->what == what;
        return n;
    }
};

} // namespace

TEST_F(UserAbort, CommandPeriodLatchesAndDrainsMouseAndKeyDowns)
{
    // The click and the plain 'a' are queued ahead of the abort key, so it must be found behind
    // other events and they must be removed with it.
    OktPPostEvent(kOktMouseDown, 0, nullptr);
    OktPPostEvent(kOktUpdateEvt, 0x1234, nullptr);
    OktHeadlessPostKey(kAKeyCode, 'a', 0, true);
    OktHeadlessPostKey(kPeriodKeyCode, '.', kOktCmdKey, true);
    OktHeadlessPostKey(kPeriodKeyCode, '.', kOktCmdKey, false);

    EXPECT_TRUE(user_abort_requested());
    EXPECT_EQ(user_cancelled, 1);
    EXPECT_EQ(pending(kOktKeyDown), 0);
    EXPECT_EQ(pending(kOktMouseDown), 0);
    // Only mouse-down, mouse-up and key-down events are removed.
    EXPECT_EQ(pending(kOktKeyUp), 1);
    EXPECT_EQ(pending(kOktUpdateEvt), 1);

    // The latch holds with nothing pending until a caller clears it.
    OktHeadlessResetEvents();
    EXPECT_TRUE(user_abort_requested());
    user_cancelled = 0;
    EXPECT_FALSE(user_abort_requested());
}

TEST_F(UserAbort, EscapeAbortsWithoutTheCommandKey)
{
    OktHeadlessPostKey(kEscapeKeyCode, 27, 0, true);
    EXPECT_TRUE(user_abort_requested());
    EXPECT_EQ(user_cancelled, 1);
    EXPECT_EQ(pending(kOktKeyDown), 0);
}

TEST_F(UserAbort, OtherKeysDoNotAbortAndStayQueued)
{
    OktHeadlessPostKey(kPeriodKeyCode, '.', 0, true);     // period without the command key
    OktHeadlessPostKey(kAKeyCode, 'a', kOktCmdKey, true); // another command key
    OktHeadlessPostKey(kEscapeKeyCode, 27, 0, false);     // Escape released, not pressed
    // With no abort key found, both key-downs must stay for the program to handle.
    EXPECT_FALSE(user_abort_requested());
    EXPECT_EQ(user_cancelled, 0);
    EXPECT_EQ(pending(kOktKeyDown), 2);
    EXPECT_EQ(pending(kOktKeyUp), 1);
}

TEST_F(UserAbort, TheCharacterIsTheMessagesLowSevenBits)
{
    // '.' is 0x2E, so 0xAE is posted; keeping the low seven bits gives 0x2E back.
    OktHeadlessPostKey(kPeriodKeyCode, '.' | 0x80, kOktCmdKey, true);
    EXPECT_TRUE(user_abort_requested());
}

TEST(SilentAlerts, FlagWritesAndReadsTheByte)
{
    set_alerts_silent(true);
    EXPECT_EQ(g_alertsSilent, 1);
    EXPECT_TRUE(alerts_silent());
    // Leaves the flag off, as this test has no fixture to restore it.
    set_alerts_silent(false);
    EXPECT_EQ(g_alertsSilent, 0);
    EXPECT_FALSE(alerts_silent());
}
