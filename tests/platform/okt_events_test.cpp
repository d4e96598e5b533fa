#include "platform/okt_events.h"

#include <gtest/gtest.h>

namespace {

class EventQueue : public testing::Test {
  protected:
    void SetUp() override { OktHeadlessResetEvents(); }
    void TearDown() override { OktHeadlessResetEvents(); }

    static int queued()
    {
        int n = 0;
        for (const OktEventQueueElement* e = OktGetEvQHdr()->head; e; e = e->next)
            ++n;
        return n;
    }
};

} // namespace

TEST_F(EventQueue, RawKeysBecomeEventsWhenTheLayerTakesInput)
{
    OktHeadlessPostKey(0x2F, '.', kOktCmdKey | kOktShiftKey, true);
    OktHeadlessPostKey(0x2F, '.', 0, false);
    EXPECT_EQ(queued(), 0); // not taken yet
    EXPECT_FALSE(OktStillDown());
    ASSERT_EQ(queued(), 2);

    const OktEventQueueElement* down = OktGetEvQHdr()->head;
    EXPECT_EQ(down->what, kOktKeyDown);
    EXPECT_EQ(down->message, 0x2F2Eu);
    // No button is down, so the button-up bit joins the keys' modifiers.
    EXPECT_EQ(down->modifiers, 0x0380);
    EXPECT_EQ(down->next->what, kOktKeyUp);
    EXPECT_EQ(down->next->message, 0x2F2Eu);
    EXPECT_EQ(OktGetEvQHdr()->tail, down->next);
}

TEST_F(EventQueue, GetNextEventRemovesTheOldestOfTheMask)
{
    OktPPostEvent(kOktMouseDown, 1, nullptr);
    OktPPostEvent(kOktKeyDown, 2, nullptr);
    OktPPostEvent(kOktMouseUp, 3, nullptr);
    OktPPostEvent(kOktKeyDown, 4, nullptr);

    OktEventRecord event;
    ASSERT_TRUE(OktGetNextEvent(kOktKeyDownMask, &event));
    EXPECT_EQ(event.what, kOktKeyDown);
    EXPECT_EQ(event.message, 2u);
    ASSERT_TRUE(OktGetNextEvent(kOktMouseUpMask | kOktKeyDownMask, &event));
    EXPECT_EQ(event.message, 3u);
    EXPECT_EQ(queued(), 2);
    EXPECT_EQ(OktGetEvQHdr()->head->message, 1u);
    EXPECT_EQ(OktGetEvQHdr()->tail->message, 4u);

    EXPECT_FALSE(OktGetNextEvent(kOktAutoKeyMask, &event));
    EXPECT_EQ(event.what, kOktNullEvent);
    EXPECT_EQ(event.message, 0u);
    EXPECT_EQ(event.modifiers, kOktButtonUp);

    ASSERT_TRUE(OktGetNextEvent(kOktEveryEvent, &event));
    ASSERT_TRUE(OktGetNextEvent(kOktEveryEvent, &event));
    EXPECT_EQ(event.message, 4u);
    EXPECT_EQ(OktGetEvQHdr()->head, nullptr);
    EXPECT_EQ(OktGetEvQHdr()->tail, nullptr);
}

TEST_F(EventQueue, EventAvailLooksWithoutRemoving)
{
    OktHeadlessPostKey(0x0C, 'q', kOktOptionKey, true);
    OktEventRecord event;
    ASSERT_TRUE(OktOSEventAvail(kOktKeyDownMask, &event));
    EXPECT_EQ(event.message, 0x0C71u);
    EXPECT_EQ(event.modifiers, kOktOptionKey | kOktButtonUp);
    EXPECT_EQ(queued(), 1);
    // While the key is held the null event carries its modifiers.
    EXPECT_FALSE(OktOSEventAvail(kOktMouseDownMask, &event));
    EXPECT_EQ(event.what, kOktNullEvent);
    EXPECT_EQ(event.modifiers, kOktOptionKey | kOktButtonUp);
}

TEST_F(EventQueue, PostedElementMayBeChangedByTheCaller)
{
    OktEventQueueElement* element = nullptr;
    ASSERT_EQ(OktPPostEvent(kOktKeyDown, 0x51, &element), kOktNoErr);
    ASSERT_NE(element, nullptr);
    element->modifiers = kOktCmdKey;
    OktEventRecord event;
    ASSERT_TRUE(OktGetNextEvent(kOktKeyDownMask, &event));
    EXPECT_EQ(event.message, 0x51u);
    EXPECT_EQ(event.modifiers, kOktCmdKey);
}

TEST_F(EventQueue, AFullQueueDropsItsOldestEvent)
{
    for (uint32_t i = 0; i <= uint32_t(kOktEventQueueCapacity); ++i)
        OktPPostEvent(kOktKeyDown, i, nullptr);
    EXPECT_EQ(queued(), kOktEventQueueCapacity);
    EXPECT_EQ(OktGetEvQHdr()->head->message, 1u);
    EXPECT_EQ(OktGetEvQHdr()->tail->message, uint32_t(kOktEventQueueCapacity));
}

TEST_F(EventQueue, NoButtonWithoutABackendAndCaptureIsAFlag)
{
    EXPECT_FALSE(OktButton());
    EXPECT_FALSE(OktStillDown());
    EXPECT_FALSE(OktMouseCaptured());
    OktSetMouseCapture(true);
    EXPECT_TRUE(OktMouseCaptured());
    OktKeyScript(0);
    EXPECT_EQ(OktHeadlessLastKeyScript(), 0);
}
