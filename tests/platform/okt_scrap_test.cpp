#include "platform/okt_scrap.h"

#include <cstring>

#include <gtest/gtest.h>

#include "platform/okt_memory.h"

TEST(SystemClipboard, TextRoundTripsAsACopy)
{
    OktSystemClipboardClear();
    EXPECT_FALSE(OktSystemClipboardHasText());
    EXPECT_EQ(OktSystemClipboardGetText(), nullptr);

    ASSERT_TRUE(OktSystemClipboardPutText("abc\xE9", 4));
    EXPECT_TRUE(OktSystemClipboardHasText());
    OktHandle first = OktSystemClipboardGetText();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(OktGetHandleSize(first), 4);
    EXPECT_EQ(std::memcmp(*first, "abc\xE9", 4), 0);
    (*first)[0] = 'X'; // the caller's copy, not the clipboard
    OktDisposeHandle(first);

    OktHandle second = OktSystemClipboardGetText();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ((*second)[0], 'a');
    OktDisposeHandle(second);

    ASSERT_TRUE(OktSystemClipboardPutText("", 0)); // empty text is still text
    EXPECT_TRUE(OktSystemClipboardHasText());
    OktSystemClipboardClear();
    EXPECT_FALSE(OktSystemClipboardHasText());
}

TEST(SystemClipboard, FailedPutKeepsTheOldText)
{
    OktSystemClipboardClear();
    ASSERT_TRUE(OktSystemClipboardPutText("keep", 4));
    OktSetMemoryBudget(OktLiveBytes() + 16);
    const bool put = OktSystemClipboardPutText(std::string(1000, 'z').c_str(), 1000);
    OktSetMemoryBudget(0);
    EXPECT_FALSE(put);
    OktHandle h = OktSystemClipboardGetText();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(OktGetHandleSize(h), 4);
    OktDisposeHandle(h);
    OktSystemClipboardClear();
}
