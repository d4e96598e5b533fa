// The CUPS destinations as the job dialog's printer pop-up offers them: one
// item a queue, whatever its name holds, so that each item prints to its own
// queue.
#include "platform/okt_print_queues.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/okt_print.h"
#include "tests/platform/menu_test_support.h"

namespace {

using menu_test::item_text;

TEST(PrintQueues, TheDefaultComesFirstAndInstancesAreLeftOut)
{
    char office[] = "Office", photo[] = "Photo", glossy[] = "glossy", pdf[] = "PDF";
    cups_dest_t dests[] = {
        {office, nullptr, 0, 0, nullptr},
        {photo, glossy, 0, 0, nullptr},
        {photo, nullptr, 1, 0, nullptr},
        {pdf, nullptr, 0, 0, nullptr},
    };
    EXPECT_EQ(OktPrQueuesOfDests(dests, 4), (std::vector<std::string>{"Photo", "Office", "PDF"}));
}

TEST(PrintQueues, EveryQueueIsOneItemWhateverItsNameHolds)
{
    const std::vector<std::string> queues{"Office", "Front\rDesk", "semi;colon/K", "(dim"};
    OktMenuHandle menu = OktPrQueueMenu(queues);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(OktCountMenuItems(menu), 5);
    EXPECT_EQ(item_text(menu, 2), "Front Desk");
    EXPECT_EQ(item_text(menu, 3), "semi colon K");
    EXPECT_EQ(item_text(menu, 4), " dim");
    EXPECT_EQ(item_text(menu, 5), "PostScript File");
    OktPrSetDestination({false, "semi;colon/K"});
    EXPECT_EQ(OktPrChosenQueueItem(queues), 3);
    OktPrSetDestination({true, ""});
    EXPECT_EQ(OktPrChosenQueueItem(queues), 5);
    OktDisposeMenu(menu);
}

} // namespace
