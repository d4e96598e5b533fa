/*
 * Drives the tablet queue as both sides would: the test posts packets and proximity as the pen's
 * source, then reads them back through a context handle as the program. Nothing is queued until a
 * context is open and enabled, so the order of open, enable and post matters in these tests.
 * Proximity takes another path, through the native message queue, and is caught there by a message
 * filter.
 */
#include "platform/plat_tablet.h"

#include <vector>

#include <gtest/gtest.h>

#include "platform/okt_events.h"
#include "platform/okt_native.h"

namespace {

// A device small enough to reach its limits quickly: cursors numbered 1 and 2, room for three
// packets at first and for five at the largest.
PlatTabletQueue::Description small_pen()
{
    PlatTabletQueue::Description d;
    d.context.lcDevice = 0;
    d.context.lcInExtX = 100;
    d.context.lcInExtY = 100;
    d.device.firstCursor = 1;
    d.device.cursorTypes = 2;
    d.cursors = {{PK_X, 0x0802, 7, 0}, {PK_Y, 0x080A, 8, CRC_INVERT}};
    d.queueSize = 3;
    d.largestQueue = 5;
    return d;
}

// The time serves as the packet's label, so a test can tell which packets were kept and in what
// order.
PlatTabletPacket stamped(uint32_t time)
{
    PlatTabletPacket p;
    p.time = time;
    return p;
}

TEST(PlatTabletQueue, OneContextOnTheOneDevice)
{
    PlatTabletQueue queue(small_pen());
    PlatTabletContext c = queue.default_context();
    c.lcDevice = 1;
    EXPECT_EQ(queue.open(c, true), 0u) << "no such device";
    c.lcDevice = 0;
    c.lcMsgBase = 0x7FF0;
    const uintptr_t handle = queue.open(c, true);
    ASSERT_NE(handle, 0u);
    EXPECT_EQ(queue.open(c, true), 0u) << "a second context";
    PlatTabletContext back;
    ASSERT_TRUE(queue.get_context(handle, back));
    EXPECT_EQ(back.lcMsgBase, 0x7FF0u);
    // A number that was not handed out is refused even while a context is open.
    EXPECT_FALSE(queue.get_context(handle + 1, back));
    queue.close(handle);
    EXPECT_FALSE(queue.get_context(handle, back));
    const uintptr_t again = queue.open(c, true);
    EXPECT_NE(again, 0u);
    EXPECT_NE(again, handle) << "a closed handle is never reused";
}

TEST(PlatTabletQueue, DescribesItsDeviceAndCursors)
{
    PlatTabletQueue queue(small_pen());
    PlatTabletDevice device;
    EXPECT_TRUE(queue.device(0, device));
    EXPECT_EQ(device.cursorTypes, 2u);
    EXPECT_FALSE(queue.device(1, device));
    PlatTabletCursor cursor;
    EXPECT_FALSE(queue.cursor(0, cursor));
    // Cursor numbers start at firstCursor, so number 2 is the second entry (2 - 1 = 1), with
    // physical id 8; 0 and 3 fall on either side of the range.
    ASSERT_TRUE(queue.cursor(2, cursor));
    EXPECT_EQ(cursor.physicalId, 8u);
    EXPECT_EQ(cursor.capabilities, CRC_INVERT);
    EXPECT_FALSE(queue.cursor(3, cursor));
}

TEST(PlatTabletQueue, PacketsQueueInOrderWhileEnabledAndAFullQueueCountsTheRest)
{
    PlatTabletQueue queue(small_pen());
    queue.post_packet(stamped(1)); // no context yet
    const uintptr_t h = queue.open(queue.default_context(), false);
    queue.post_packet(stamped(2)); // disabled
    EXPECT_FALSE(queue.has_packets(h));
    queue.enable(h, true);
    for (uint32_t t = 10; t < 15; ++t)
        queue.post_packet(stamped(t));
    // Five packets meet room for three: 10, 11 and 12 stay, 13 and 14 are counted. The two posted
    // before the context was enabled are not in the count.
    EXPECT_EQ(queue.dropped(), 2u);
    PlatTabletPacket p;
    // Peeking leaves the packet in place, so the loop below still takes 12 last.
    ASSERT_TRUE(queue.peek_newest(h, p));
    EXPECT_EQ(p.time, 12u);
    std::vector<uint32_t> times;
    while (queue.take_oldest(h, p))
        times.push_back(p.time);
    EXPECT_EQ(times, (std::vector<uint32_t>{10, 11, 12}));
    EXPECT_FALSE(queue.peek_newest(h, p));
}

TEST(PlatTabletQueue, QueueSizesAboveTheLargestAreRefused)
{
    PlatTabletQueue queue(small_pen());
    EXPECT_EQ(queue.queue_size(1), 0u) << "not open";
    const uintptr_t h = queue.open(queue.default_context(), true);
    EXPECT_EQ(queue.queue_size(h), 3u);
    EXPECT_FALSE(queue.set_queue_size(h, 6));
    EXPECT_FALSE(queue.set_queue_size(h, 0));
    EXPECT_EQ(queue.queue_size(h), 3u);
    // The largest size itself is allowed, and the refusals before it left the size at 3. All five
    // packets then fit, with none dropped.
    EXPECT_TRUE(queue.set_queue_size(h, 5));
    for (uint32_t t = 0; t < 5; ++t)
        queue.post_packet(stamped(t));
    EXPECT_EQ(queue.dropped(), 0u);
}

class PlatTabletProximity : public testing::Test {
  protected:
    void SetUp() override
    {
        OktResetNativeMessages();
        OktSetMessageFilter(&PlatTabletProximity::keep, this);
    }
    void TearDown() override
    {
        // The filter holds a pointer to this fixture, so it must be removed before the fixture is
        // destroyed.
        OktSetMessageFilter(nullptr, nullptr);
        OktResetNativeMessages();
    }
    static bool keep(void* self, const OktNativeMessage* m)
    {
        static_cast<PlatTabletProximity*>(self)->seen.push_back(*m);
        return false;
    }
    std::vector<OktNativeMessage> seen;
};

TEST_F(PlatTabletProximity, ReachesTheFrameAtTheContextsMessageBase)
{
    PlatTabletQueue queue(small_pen());
    queue.post_proximity(true); // no context: nobody to tell
    PlatTabletContext c = queue.default_context();
    c.lcMsgBase = 0x7FF0;
    const uintptr_t h = queue.open(c, true);
    queue.post_proximity(true);
    queue.post_proximity(false);
    // Two, not three: the proximity posted before the context was opened left no message behind.
    EXPECT_EQ(OktDeliverPostedMessages(), 2);
    ASSERT_EQ(seen.size(), 2u);
    // The message number is the context's base plus 5: 0x7FF0 + 5 = 0x7FF5. On entering, lparam
    // has 1 in both 16-bit halves; on leaving it is 0.
    EXPECT_EQ(seen[0].message, 0x7FF5u);
    EXPECT_EQ(seen[0].wparam, h);
    EXPECT_EQ(seen[0].lparam, 0x00010001);
    EXPECT_EQ(seen[1].message, 0x7FF5u);
    EXPECT_EQ(seen[1].lparam, 0);
}

TEST(PlatTabletInstall, OneDriverAtATime)
{
    // The installed driver is shared by the whole process, so this also needs earlier tests to
    // have left none in place.
    EXPECT_EQ(plat_tablet_driver(), nullptr);
    auto queue = std::make_shared<PlatTabletQueue>(small_pen());
    plat_tablet_install(queue);
    EXPECT_EQ(plat_tablet_driver(), queue);
    plat_tablet_install(nullptr);
    EXPECT_EQ(plat_tablet_driver(), nullptr);
}

} // namespace
