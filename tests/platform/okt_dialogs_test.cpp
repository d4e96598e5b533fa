#include "platform/okt_dialogs.h"
#include "platform/okt_memory.h"

#include <cstring>

#include <gtest/gtest.h>

TEST(OktDialogItemText, SetReplacesTheHandleContent)
{
    OktHandle item = OktNewHandle(0);
    ASSERT_NE(item, nullptr);
    const uint8_t text[] = {5, 'h', 'e', 'l', 'l', 'o'};
    OktSetDialogItemText(item, text);
    EXPECT_EQ(OktGetHandleSize(item), 5);
    EXPECT_EQ(std::memcmp(*item, "hello", 5), 0);
    uint8_t back[256];
    OktGetDialogItemText(item, back);
    EXPECT_EQ(back[0], 5);
    EXPECT_EQ(std::memcmp(back + 1, "hello", 5), 0);
    const uint8_t empty[] = {0};
    OktSetDialogItemText(item, empty);
    EXPECT_EQ(OktGetHandleSize(item), 0);
    OktDisposeHandle(item);
}

TEST(OktDialogItemText, FailedResizeKeepsTheOldText)
{
    OktHandle item = OktNewHandle(2);
    ASSERT_NE(item, nullptr);
    std::memcpy(*item, "ok", 2);
    OktSetMemoryBudget(OktLiveBytes() + 1);
    uint8_t longer[256] = {200};
    std::memset(longer + 1, 'x', 200);
    OktSetDialogItemText(item, longer);
    OktSetMemoryBudget(0);
    EXPECT_EQ(OktGetHandleSize(item), 2);
    EXPECT_EQ(std::memcmp(*item, "ok", 2), 0);
    OktDisposeHandle(item);
}
